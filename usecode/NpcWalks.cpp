/*
 * Resolves an NPC index to its record, item and movement controller, and starts walks on top of
 * that. Each lookup builds on an earlier one and passes a missing link on as null. Straight and
 * pathfound walks are handed to newly created objects, while walkForwardStep is called again and
 * again and keeps its progress in the controller and the record's flagTravelEnded. The collision
 * functions set that flag, so registerCallbacks has to install them before a collision can end a
 * walk.
 */
#include "usecode/NpcWalks.h"

#include "core/Process.h"
#include "core/ProcessTable.h"
#include "core/ScalarMath.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/Combatant.h"
#include "npc/NPCRecord.h"
#include "npc/NewPathfinder.h"
#include "npc/NpcFieldPointers.h"
#include "npc/PathRequest.h"
#include "usecode/BeeLinePathFind.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

#include <cmath>

namespace npcwalk {

NPCRecord* record(int npc)
{
    return getNpcRecord(npc);
}

Item* item(int npc)
{
    NPCRecord* r = record(npc);
    Item* found = r ? r->getItem() : nullptr;
    return Item::isLive(found) ? found : nullptr;
}

Item* shownItem(int npc)
{
    Item* found = item(npc);
    return found && (found->flags() & Item::flagShown) ? found : nullptr;
}

QOMovementCon* controller(int npc)
{
    Item* found = item(npc);
    return found ? QOMovementCon::controllerOf(ItemHandle(found)) : nullptr;
}

namespace {

void raiseSignal(int npc)
{
    if (NPCRecord* r = record(npc))
        r->flags |= NPCRecord::flagTravelEnded;
}

// Entry 7: first is the pid of the walking BeeLinePathFind.
void beeLineCollision(std::int32_t pid, std::int32_t, const ItemHandle&)
{
    // The pid may no longer belong to a BeeLinePathFind when the collision is reported; the cast
    // then gives null and no signal is raised.
    auto* walk = dynamic_cast<BeeLinePathFind*>(getProcess(pid));
    if (walk && walk->stopsOnCollision())
        raiseSignal(walk->npc());
}

// Entry 8: first is the NPC index.
void forwardCollision(std::int32_t npc, std::int32_t, const ItemHandle&)
{
    raiseSignal(npc);
}

} // namespace

std::int32_t savedFieldOffset(const std::int32_t* field)
{
    const std::int32_t offset = npcFieldSaveOffset(field);
    return offset == -2 ? -1 : offset;
}

void registerCallbacks()
{
    QOMovementCon::setCollisionHook(beeLineCollisionCallback, beeLineCollision);
    QOMovementCon::setCollisionHook(forwardCollisionCallback, forwardCollision);
    NewPathfinder::registerCallbacks();
    // Combat walks have no countdown and no watched field, hence the two null pointers and the
    // watched value 0.
    Combatant::setBeeLineStarter([](int npc, std::int32_t x, std::int32_t y, std::int32_t callbackValue,
                                    std::uint32_t flags, float arriveDistance) {
        startBeeLine(npc, x, y, callbackValue, nullptr, nullptr, 0, flags, arriveDistance);
    });
}

} // namespace npcwalk

BeeLinePathFind* startBeeLine(int npc, std::int32_t goalX, std::int32_t goalY, std::int32_t forward,
                              std::int32_t* countdown, std::int32_t* watched, std::int32_t watchedValue,
                              std::uint32_t flags, float arrivalRadiusSquared)
{
    return new BeeLinePathFind(npc, goalX, goalY, forward, countdown, watched, watchedValue, flags,
                               arrivalRadiusSquared);
}

NewPathfinder* startPathfind(int npc, std::int32_t forward, const PathRequest& request)
{
    // Works on a copy because the caller's request is const. Any npc or moveMode already in it is
    // overwritten.
    PathRequest walk = request;
    walk.npc = npc;
    walk.moveMode = forward;
    return new NewPathfinder(walk);
}

NewPathfinder* startPathfindToPoint(int npc, const Vector3& goal, std::uint32_t flags, float arrivalDistance)
{
    PathRequest request;
    request.goalX = goal.x;
    request.goalY = goal.y;
    request.goalZ = goal.z;
    request.flags = flags;
    request.arrivalDistance = arrivalDistance;
    request.targetNpc = -1;
    request.searchBatch = 3;
    request.searchBudget = 20;
    return startPathfind(npc, 0, request);
}

float getNpcYaw(int npc)
{
    const QOMovementCon* con = npcwalk::controller(npc);
    return con ? con->getYaw() : 0.0f;
}

WorldPoint getNpcPosition(int npc)
{
    const QOMovementCon* con = npcwalk::controller(npc);
    return con ? WorldPoint(con->getPositionRef()) : WorldPoint();
}

WorldPoint placeNpcAt(int npc, const WorldPoint& position, float heading)
{
    QOMovementCon* con = npcwalk::controller(npc);
    if (!con)
        return position;
    con->cacheIn(Vector3::fromPosition(position), heading, false);
    return WorldPoint(con->getPositionRef());
}

int walkForwardStep(int npc, float heading)
{
    QOMovementCon* con = npcwalk::shownItem(npc) ? npcwalk::controller(npc) : nullptr;
    NPCRecord* r = npcwalk::record(npc);
    if (!con || !r)
        return 2;
    // Tested before any turning or walking, and cleared at once, so one collision is answered with
    // 1 only once and the next call starts afresh.
    if (r->flags & NPCRecord::flagTravelEnded) {
        r->flags &= ~NPCRecord::flagTravelEnded;
        con->resetCommands(false);
        return 1;
    }
    const float yaw = con->getYaw();
    // The first test waits for an earlier turn to finish, the second checks that the NPC faces the
    // wanted heading. Normalizing matters near the half turn: 3.12 and -3.12 differ by 6.24, which
    // wraps to about -0.04 and so counts as the same heading.
    if (std::fabs(normalizeAngle(con->getTargetYaw() - yaw)) <= npcwalk::headingTolerance
        && std::fabs(normalizeAngle(heading - yaw)) <= npcwalk::headingTolerance) {
        // The NPC index travels as the callback's first value, which is what forwardCollision
        // needs to find the record.
        con->setCollisionCallback(npcwalk::forwardCollisionCallback, npc, 0);
        con->moveForward(-1, 0);
        return 0;
    }
    // Not facing the heading yet, so this call only sets the turn; walking begins on a later call
    // that passes both tests.
    con->setTargetYaw(heading, -1, false);
    return 0;
}
