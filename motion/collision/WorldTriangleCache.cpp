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
    if (boundsStamp_.size() != count) {
        boundsStamp_.assign(count, 0u);
        triangleStamp_.assign(count, 0u);
        columnStamp_.assign(count, 0u);
        bounds_.resize(count);
        triangles_.resize(count);
        columns_.resize(count);
        generation_ = 0;
    }
    if (++generation_ == 0) {
        std::fill(boundsStamp_.begin(), boundsStamp_.end(), 0u);
        std::fill(triangleStamp_.begin(), triangleStamp_.end(), 0u);
        std::fill(columnStamp_.begin(), columnStamp_.end(), 0u);
        generation_ = 1;
    }
}
