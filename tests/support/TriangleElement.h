#pragma once
// Models for tests from built meshes: any mesh on one node, and one flat triangle (one material,
// no texture) at the origin for lighting tests; their users link the scene library.

#include <cstdint>
#include <memory>

#include "scene/Element.h"
#include "scene/MeshBuffer.h"

namespace testsupport {

// A model of one node showing the built mesh; its bounds are worked out here.
inline std::unique_ptr<Element> elementOf(std::unique_ptr<MeshBuffer> buffer)
{
    buffer->computeBounds(true);
    auto mesh = std::make_unique<Mesh>();
    mesh->initFromBuffer(buffer.release(), true);
    auto node = std::make_unique<ElementInstance>();
    node->setMesh(std::move(mesh));
    auto element = std::make_unique<Element>();
    element->setRoot(std::move(node));
    return element;
}

// The triangle a, b, c with the material flags and the flat colour (red, green, blue); its plane
// normal is (c - a) x (b - a), normalised.
inline std::unique_ptr<Element> triangleElement(const Vector3& a, const Vector3& b, const Vector3& c,
                                                std::uint32_t materialFlags = 0, const std::uint8_t* colour = nullptr)
{
    auto buffer = MeshBuffer::withCapacity(1);
    std::uint8_t* t = buffer->addTriangle(a, b, c);
    MeshBuffer::setField(t, MeshBuffer::TriangleFlags, MeshBuffer::TriangleFlat);
    for (int k = 0; k < 3 && colour; ++k)
        t[MeshBuffer::TriangleColour + k] = colour[k];
    std::uint8_t* material = buffer->allocVertexBuffer(1);
    MeshBuffer::setField(material, MeshBuffer::MaterialFlags, materialFlags);
    MeshBuffer::setField(material, MeshBuffer::MaterialCount, static_cast<std::uint16_t>(1));
    auto element = elementOf(std::move(buffer));
    element->update();
    return element;
}

} // namespace testsupport
