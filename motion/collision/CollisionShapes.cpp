/*
 * Supplies the geometry that collision tests read: bounds per triangle, a model's centre in the
 * world, box meshes and the nodes that take part. The bounds helpers only read figures the mesh
 * already holds. makeBoxMesh fills a mesh by hand, corner by corner, and isSoundCollisionMesh
 * checks the corner links, order bytes and index lists of a mesh before they are relied on. No
 * state is kept between calls.
 */
#include "motion/collision/CollisionShapes.h"

#include <algorithm>
#include <cmath>

#include "core/RegistryManager.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "scene/Mesh.h"
#include "scene/MeshBuffer.h"

TriangleBounds triangleBounds(const MeshBuffer& mesh, int triangle)
{
    // The mesh hands back six floats: the low x, y, z, then the high x, y, z.
    const float* cached = mesh.triangleBounds(triangle);
    TriangleBounds b;
    std::copy_n(cached, 3, b.lo);
    std::copy_n(cached + 3, 3, b.hi);
    return b;
}

float triangleBound(const MeshBuffer& mesh, int triangle, bool high, int axis)
{
    return mesh.triangleBounds(triangle)[(high ? 3 : 0) + axis];
}

Vector3 modelWorldCentre(const Element& model)
{
    const Vector3& s = model.getScale();
    // Scale acts along the model's own axes, so it is applied before the rotation; the other order
    // would displace the centre of an unevenly scaled, turned model.
    const Vector3 scaled(model.centre.x * s.x, model.centre.y * s.y, model.centre.z * s.z);
    return model.getPosition() + scaled.rotated(model.getOrientation());
}

std::unique_ptr<MeshBuffer> makeBoxMesh(const Vector3& minimum, const Vector3& maximum)
{
    static constexpr int triangles[12][3] = {{0, 1, 3}, {0, 3, 2}, {0, 4, 5}, {0, 5, 1}, {0, 2, 6}, {0, 6, 4},
                                             {1, 5, 3}, {3, 5, 7}, {2, 3, 6}, {6, 3, 7}, {4, 6, 5}, {5, 6, 7}};
    auto mesh = std::make_unique<MeshBuffer>(12, 8);
    // Corner 5 is binary 101, so it takes maximum x, minimum y and maximum z; the triangle table
    // relies on this numbering.
    for (int i = 0; i < 8; ++i)
        mesh->setPosition(i, Vector3(i & 1 ? maximum.x : minimum.x, i & 2 ? maximum.y : minimum.y,
                                     i & 4 ? maximum.z : minimum.z));
    const std::uint8_t* positions = mesh->getPositions();
    for (int t = 0; t < 12; ++t) {
        std::uint8_t* record = mesh->getTriangle(t);
        for (int k = 0; k < 3; ++k) {
            std::uint8_t* corner = mesh->getCorner(t, k);
            MeshBuffer::setField<std::int32_t>(corner, MeshBuffer::CornerVertex, triangles[t][k]);
            MeshBuffer::setRelativePointer(corner, positions + triangles[t][k] * MeshBuffer::PositionSize);
        }
        MeshBuffer::setField<std::uint32_t>(record, MeshBuffer::TriangleFlags, 0x8);
        MeshBuffer::setField<std::int32_t>(record, MeshBuffer::TriangleTexture, -1);
        record[MeshBuffer::TriangleColour] = record[MeshBuffer::TriangleColour + 1] =
            record[MeshBuffer::TriangleColour + 2] = 255;
    }
    mesh->classifyTriangles();
    mesh->computeBounds(true);
    mesh->sortIndexLists();
    return mesh;
}

bool isSoundCollisionMesh(const MeshBuffer& mesh)
{
    const int triangles = mesh.triangleCount();
    const int positions = mesh.positionCount();
    // The sorted lists name triangles in 16 bits, which bounds the count from above.
    if (triangles <= 0 || triangles >= 0xFFFF || positions <= 0)
        return false;
    const std::uint8_t* first = mesh.getPositions();
    const std::ptrdiff_t size = static_cast<std::ptrdiff_t>(positions) * MeshBuffer::PositionSize;
    for (int t = 0; t < triangles; ++t) {
        for (int k = 0; k < 3; ++k) {
            const std::uint8_t* corner = mesh.getCorner(t, k);
            const std::int32_t vertex = MeshBuffer::field<std::int32_t>(corner, MeshBuffer::CornerVertex);
            // Offset of the linked position from the first one; the block holds both.
            const std::ptrdiff_t at = (corner - first) + MeshBuffer::field<std::int32_t>(corner, MeshBuffer::CornerLink);
            // A link must land on the start of a position inside the block: with 8 positions, only
            // 0 to 7 times PositionSize pass.
            if (vertex < 0 || vertex >= positions || at < 0 || at + std::ptrdiff_t{MeshBuffer::PositionSize} > size ||
                at % MeshBuffer::PositionSize != 0)
                return false;
        }
        const std::uint8_t* order = mesh.getTriangle(t) + MeshBuffer::TriangleOrderBytes;
        for (int i = 0; i < 6; ++i)
            if (order[i] > 2)
                return false;
    }
    // Entry 0 of a list is not checked as a triangle number; the triangles stand in entries 1 to
    // the triangle count.
    for (int k = 0; k < 4; ++k) {
        const std::uint16_t* list = mesh.getIndexList(k);
        for (int i = 1; i <= triangles; ++i)
            if (list[i] >= triangles)
                return false;
    }
    return true;
}

bool hasTriangles(const Mesh* mesh)
{
    if (!mesh)
        return false;
    // A run-time buffer decides alone when there is one, even if it is empty; the stored record is
    // asked only without it.
    if (const MeshBuffer* buffer = mesh->buffer())
        return buffer->triangleCount() > 0;
    return mesh->hasRecord() && mesh->record().triangleCount > 0;
}

std::vector<ElementInstance*> collisionMeshNodes(const Element& model)
{
    std::vector<ElementInstance*> nodes;
    model.forEachNode([&](ElementInstance& n) {
            if (!(n.flags & ElementInstance::NoCollision) && hasTriangles(n.mesh()))
                nodes.push_back(&n);
        });
    return nodes;
}

ElementInstance* collisionBoxNode(const Element& model)
{
    const int name = registryManager ? registryManager->getNumber("COLLISIONBOX") : 0;
    ElementInstance* box = nullptr;
    // The visit runs on after a match, so the test on box keeps the first node when several share
    // the name.
    model.forEachNode([&](ElementInstance& n) {
            if (!box && n.nameId == name)
                box = &n;
        });
    return box;
}
