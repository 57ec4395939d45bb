#include "scene/Mesh.h"

Mesh::~Mesh() = default;

namespace {
Vector3 corner(const std::vector<Vector3>& vertices, int index)
{
    return index >= 0 && static_cast<std::size_t>(index) < vertices.size() ? vertices[static_cast<std::size_t>(index)]
                                                                           : Vector3::zero;
}
} // namespace

Vector3 Mesh::modelCorner(const Face& face, int i) const
{
    return corner(modelVertices, face.vertex[static_cast<std::size_t>(i)]);
}

Vector3 Mesh::worldCorner(const Face& face, int i) const
{
    return corner(worldVertices, face.vertex[static_cast<std::size_t>(i)]);
}
