#include "motion/CollisionPick.h"

#include <vector>

#include "motion/CollisionObject.h"
#include "motion/CollisionWorld.h"
#include "motion/TraceMovement.h"

void pickThroughCollision(CollisionWorld& world, const Vector3& from, const Vector3& to, float radius,
                          std::uint32_t mask, CameraWorld::Pick& result)
{
    result = CameraWorld::Pick();
    result.reached = traceMovement(world, from, to, radius, mask);
    if (result.reached == to)
        return;
    // The object the probe stopped against: the first on the segment a little past the stop.
    Vector3 direction = to - from;
    direction.normalize();
    const std::vector<CollisionObject*> hits =
        world.findObjectsOnSegment(from, result.reached + direction * (radius + 1.0f), false, false);
    if (!hits.empty())
        result.element = hits.front()->model;
}
