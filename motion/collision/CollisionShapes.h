#pragma once
// Geometry helpers shared by the broadphase and the narrow tests: triangle bounds from a mesh's
// extreme-corner bytes, model centres, the generated box mesh and the check of a shape's data.

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Vector3.h"

class Element;
class ElementInstance;
class Mesh;
class MeshBuffer;

struct TriangleBounds {
    float lo[3];
    float hi[3];
};

inline bool isFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
// A coordinate truncated toward zero for the endpoint keys and vertical bounds, kept within
// +-2^29 so that twice it plus the margins stays inside 32 bits; NaN gives 0. Inline: every probe
// works out a dozen.
inline std::int32_t keyCoordinate(float value)
{
    constexpr float Limit = 1 << 29;
    if (std::isnan(value))
        return 0;
    if (value >= Limit)
        return 1 << 29;
    if (value <= -Limit)
        return -(1 << 29);
    return static_cast<std::int32_t>(value);
}

// The triangle's bounds in its mesh's space, read through its extreme-corner bytes.
TriangleBounds triangleBounds(const MeshBuffer& mesh, int triangle);
// One bound of triangleBounds alone: lo[axis] or hi[axis] (axis 0..2).
float triangleBound(const MeshBuffer& mesh, int triangle, bool high, int axis);
// The model's bounding-sphere centre in world space.
Vector3 modelWorldCentre(const Element& model);
// 8 corners (bit 0 of the index picks max x, bit 1 max y, bit 2 max z), 12 triangles flagged 0x8,
// with planes, classes, sorted lists and bounds built.
std::unique_ptr<MeshBuffer> makeBoxMesh(const Vector3& minimum, const Vector3& maximum);
// True when every corner, extreme-corner byte and sorted-list entry stays inside the mesh.
bool isSoundCollisionMesh(const MeshBuffer& mesh);
// True when the mesh (a run-time buffer or a stored record) has at least one triangle.
bool hasTriangles(const Mesh* mesh);
// The model's nodes that take part in collision: a current mesh with at least one triangle and
// no node flag 0x100, in node-list order.
std::vector<ElementInstance*> collisionMeshNodes(const Element& model);
// The model's node named "COLLISIONBOX", or null.
ElementInstance* collisionBoxNode(const Element& model);
