/*
 * Moves a temporary box through the collision world and reports where it stopped and what it hit.
 * The box is made active, listed and given its contacts at the start point before the sweep, and
 * it is removed on both paths.
 */
#include "motion/collision/TraceMovement.h"

#include <cmath>

#include "motion/collision/CollisionObject.h"
#include "motion/collision/CollisionShapes.h"
#include "motion/collision/CollisionWorld.h"
#include "motion/collision/SweepFlags.h"
#include "world/GameMap.h"
#include "world/fastarea/FastArea.h"

Vector3 traceMovement(CollisionWorld& world, const Vector3& from, const Vector3& to, float margin, std::uint32_t flags,
                      TraceHit* hit)
{
    if (fastArea)
        fastArea->activateCells(std::trunc(from.x), std::trunc(from.y), std::trunc(to.x), std::trunc(to.y), false);
    CollisionObject* probe = world.addBox(nullptr, Vector3(), Vector3());
    probe->flags |= CollisionObject::FlagActive;
    probe->insertEndpoints();
    Vector3 stop = from;
    // A start that is not finite skips the sweep: from comes back as given and hit keeps its old
    // contents.
    if (isFinite(from)) {
        probe->computeBounds(from);
        probe->refreshContacts();
        flags |= SweepFlags::Trace;
        if (world.map && (world.map->flags & GameMap::FlagWraps))
            flags |= SweepFlags::NoMapClamp;
        probe->sweep(stop, from, to, margin, flags);
        if (hit) {
            hit->model = probe->hitModel;
            hit->node = probe->hitNode;
            hit->triangle = probe->hitTriangle;
        }
    }
    world.removeObject(probe, false);
    return stop;
}
