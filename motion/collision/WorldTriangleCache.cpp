/*
 * Rebinding moves one generation number on, which makes the old entries stale without touching
 * them; the slots are rebuilt only when the triangle count changes.
 */
#include "motion/collision/WorldTriangleCache.h"

#include <algorithm>
#include <cstring>

#include "scene/MeshBuffer.h"

void WorldTriangleCache::bind(const MeshBuffer& mesh, const Matrix34& world)
{
    if (mesh_ == &mesh && revision_ == mesh.revision() && std::memcmp(world_.m, world.m, sizeof world.m) == 0)
        return;
    mesh_ = &mesh;
    revision_ = mesh.revision();
    world_ = world;
    const auto count = static_cast<std::size_t>(std::max(mesh.triangleCount(), 0));
    if (bounds_.size() != count) {
        bounds_.assign(count, BoundsSlot{});
        triangles_.assign(count, TriangleSlot{});
        generation_ = 0;
    }
    // Stamp 0 marks a slot never filled, so when the 32-bit counter wraps to 0 the stamps are
    // cleared and counting resumes at 1.
    if (++generation_ == 0) {
        for (BoundsSlot& slot : bounds_)
            slot.stamp = 0;
        for (TriangleSlot& slot : triangles_)
            slot.triangleStamp = slot.columnStamp = 0;
        generation_ = 1;
    }
}
