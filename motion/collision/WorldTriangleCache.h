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
        if (boundsStamp_[t] != generation_) {
            bounds_[t] = triangleColumnBounds(*mesh_, t, world_);
            boundsStamp_[t] = generation_;
        }
        return boundsClearOfColumn(bounds_[t], point, r);
    }
    // worldTriangle(mesh, t, world) for the bound mesh and transform.
    const WorldTriangle& triangle(int t)
    {
        if (triangleStamp_[t] != generation_) {
            triangles_[t] = worldTriangle(*mesh_, t, world_);
            triangleStamp_[t] = generation_;
        }
        return triangles_[t];
    }
    // columnTriangle(triangle(t)).
    const ColumnTriangle& column(int t)
    {
        if (columnStamp_[t] != generation_) {
            columns_[t] = columnTriangle(triangle(t));
            columnStamp_[t] = generation_;
        }
        return columns_[t];
    }

private:
    const MeshBuffer* mesh_ = nullptr;
    std::uint64_t revision_ = 0;
    Matrix34 world_;
    // An entry is current when its stamp is the generation, which moves on at every rebinding.
    std::uint32_t generation_ = 0;
    std::vector<std::uint32_t> boundsStamp_;
    std::vector<std::uint32_t> triangleStamp_;
    std::vector<std::uint32_t> columnStamp_;
    std::vector<ColumnBounds> bounds_;
    std::vector<WorldTriangle> triangles_;
    std::vector<ColumnTriangle> columns_;
};
