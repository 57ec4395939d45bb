#pragma once
// A mesh object's triangles as the floor and contact tests read them in world space: each
// triangle's corner bounds for the column test and its world triangle, worked out on first use and
// kept while the node's transform stays the same bit for bit and the mesh keeps its revision. A
// terrain cell's triangles are then taken into world space once, however many characters probe it.

#include <cstdint>
#include <vector>

#include "core/Matrix34.h"
#include "motion/collision/TriangleTests.h"

class MeshBuffer;

class WorldTriangleCache {
public:
    // Makes the cache answer for mesh placed by world, dropping what it kept for anything else.
    void bind(const MeshBuffer& mesh, const Matrix34& world);
    // True when the bound mesh is mesh (candidates may name another).
    bool holds(const MeshBuffer& mesh) const { return mesh_ == &mesh; }
    // triangleClearOfColumn(mesh, t, world, point, r) for the bound mesh and transform.
    bool clearOfColumn(int t, const Vector3& point, float r)
    {
        BoundsSlot& slot = bounds_[t];
        if (slot.stamp != generation_) {
            slot.bounds = triangleColumnBounds(*mesh_, t, world_);
            slot.stamp = generation_;
        }
        return boundsClearOfColumn(slot.bounds, point, r);
    }
    // worldTriangle(mesh, t, world) for the bound mesh and transform.
    const WorldTriangle& triangle(int t)
    {
        TriangleSlot& slot = triangles_[t];
        if (slot.triangleStamp != generation_) {
            slot.triangle = worldTriangle(*mesh_, t, world_);
            slot.triangleStamp = generation_;
        }
        return slot.triangle;
    }
    // columnTriangle(triangle(t)).
    const ColumnTriangle& column(int t)
    {
        TriangleSlot& slot = triangles_[t];
        if (slot.columnStamp != generation_) {
            slot.column = columnTriangle(triangle(t));
            slot.columnStamp = generation_;
        }
        return slot.column;
    }

private:
    const MeshBuffer* mesh_ = nullptr;
    std::uint64_t revision_ = 0;
    Matrix34 world_;
    // An entry is current when its stamp is the generation, which moves on at every rebinding. Each
    // triangle's stamps sit beside what they date, so that a look-up reads one place.
    struct BoundsSlot {
        ColumnBounds bounds{};
        std::uint32_t stamp = 0;
    };
    struct TriangleSlot {
        std::uint32_t triangleStamp = 0;
        std::uint32_t columnStamp = 0;
        WorldTriangle triangle;
        ColumnTriangle column;
    };
    std::uint32_t generation_ = 0;
    std::vector<BoundsSlot> bounds_;
    std::vector<TriangleSlot> triangles_;
};
