/*
 * Traces a movement of the given radius between two points and reports where it stopped and what
 * stopped it. The trace's own hit names the model and node; a segment query stands in when it has
 * no model.
 */
#include "motion/collision/CollisionPick.h"

#include <vector>

#include "motion/collision/CollisionObject.h"
#include "motion/collision/CollisionWorld.h"
#include "motion/collision/TraceMovement.h"
#include "scene/ElementInstance.h"

void pickThroughCollision(CollisionWorld& world, const Vector3& from, const Vector3& to, float radius,
                          std::uint32_t mask, CameraWorld::Pick& result)
{
    result = CameraWorld::Pick();
    TraceHit hit;
    result.reached = traceMovement(world, from, to, radius, mask, &hit);
    // Exact equality is the test for an unhindered trace, so the element keeps its default here
    // even if hit was filled.
    if (result.reached == to)
        return;
    if (hit.model) {
        result.element = hit.model;
        if (hit.node) {
            result.c = hit.node->nameId;
            result.d = static_cast<std::int32_t>(hit.node->instance);
        }
        return;
    }
    // Stopped without a model of its own (a map edge): the first object on the segment a little
    // past the stop.
    Vector3 direction = to - from;
    direction.normalize();
    // Searches from the start again, not from the stop; with radius 4 the segment ends 5 units
    // beyond result.reached.
    const std::vector<CollisionObject*> hits =
        world.findObjectsOnSegment(from, result.reached + direction * (radius + 1.0f), false, false);
    if (!hits.empty())
        result.element = hits.front()->model;
}
