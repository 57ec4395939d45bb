// The appearance record reader over arbitrary bytes: a record is refused whole or built whole,
// and every node and mesh of a built element can be transformed, switched between levels of
// detail, bounded and lit without reading outside the bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "scene/AppearanceRecord.h"
#include "scene/Element.h"
#include "scene/LightManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    Element::Header header;
    if (AppearanceRecord::readHeader(bytes, header) != (size >= 72))
        std::abort();

    LightManager lights;
    LightSource sun(LightSource::Params{200, 180, 160, Vector3(0, 0, 1000), 0.0f, 0.0f, 0});
    LightSource lamp(LightSource::Params{255, 128, 0, Vector3(10, 10, 10), 0.5f, 300.0f, 0});
    lights.addFreeLight(&sun, false);
    lights.addFreeLight(&lamp, false);

    auto element = std::make_unique<Element>();
    if (element->loadAppearance(-1, bytes)) {
        for (int level = 0; level < element->lodCount; ++level) {
            element->setLevelOfDetail(level);
            element->setPosition(Vector3(1, 2, 3));
            element->update();
            lights.lightElement(*element);
            element->stepMaterialFrames();
        }
        element->computeBounds();
        element->setAlpha(100);
        // Attachments on the loaded nodes, taken off again below.
        for (ElementInstance* node = element->root(); node; node = node->flatNext) {
            auto* part = new ElementInstance;
            part->nameId = node->nameId;
            const std::uint32_t number = element->attachSubtree(part, node);
            if (number == 0 || number == static_cast<std::uint32_t>(-2)) {
                delete part;
                break;
            }
            node = part; // go on after the new node
        }
        if (ElementInstance* root = element->root())
            delete element->detachNode(root->firstChild, false);
        ElementInstance* chain = element->detachInstance(0xFFFFFFFFu);
        while (chain) {
            ElementInstance* next = chain->nextSibling;
            chain->nextSibling = nullptr;
            delete chain;
            chain = next;
        }
    }
    lights.removeAll();
    return 0;
}
