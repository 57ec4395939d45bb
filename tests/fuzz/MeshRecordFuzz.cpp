// The mesh record reader over arbitrary bytes: a record that checks is transformed, lit and
// animated through a Mesh, and every corner, position, material and order entry it gives lies
// inside the bytes and its counts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "core/detail/LittleEndian.h"
#include "scene/Element.h"
#include "scene/LightManager.h"
#include "scene/MeshRecord.h"

// The parsed record is first walked directly, corner by corner and list by list. The same bytes
// then fill a Mesh, which passes to an ElementInstance and on to an Element, so that updating,
// lighting and material frames run on the loaded data.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    MeshRecord record;
    if (!MeshRecord::parse(bytes, record))
        return 0;
    for (int i = 0; i < record.triangleCount; ++i)
        for (int c = 0; c < 3; ++c) {
            const int index = record.cornerIndex(i, c);
            if (index < 0 || index >= record.positionCount)
                std::abort();
            record.position(index);
            record.cornerNormal(i, c);
        }
    // Entries start at the second 16-bit word, hence i from 1: with two triangles, offsets 2 and 4
    // are read. A null list is skipped.
    for (const std::uint8_t* list : record.indexLists)
        if (list)
            for (int i = 1; i <= record.triangleCount; ++i)
                if (detail::loadU16(list + 2 * i) >= record.triangleCount)
                    std::abort();

    // Bytes that parse() accepted must also load here, so a refusal aborts.
    auto mesh = std::make_unique<Mesh>();
    if (!mesh->initFromArchive(-1, bytes, 0))
        std::abort();
    auto node = std::make_unique<ElementInstance>();
    node->setMesh(std::move(mesh));
    Element element;
    element.setRoot(std::move(node));
    element.update();
    LightManager lights;
    LightSource lamp(LightSource::Params{255, 255, 255, Vector3(5, 5, 5), 0.0f, 500.0f, 0});
    LightSource sky(LightSource::Params{90, 90, 90, Vector3(0, 0, 1), 0.0f, 0.0f, 0});
    lights.addFreeLight(&lamp, false);
    lights.addFreeLight(&sky, false);
    // The input's length picks the mode: 100 bytes give 0, 101 give 1.
    lights.smoothAll = static_cast<int>(size & 1);
    lights.lightElement(element);
    Mesh* m = element.root()->mesh();
    m->flags |= Mesh::AnimatedMaterials;
    // Eight times, from 1 to 4901.
    for (std::uint32_t t = 1; t < 5000; t += 700)
        m->stepMaterialFrames(t);
    m->setMaterialFrame(-1, 2);
    // The lights are locals declared after the manager and so destroyed before it; they are taken
    // out while they still exist.
    lights.removeAll();
    return 0;
}
