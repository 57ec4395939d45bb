/*
 * Steers an NPC by its movement controller, one step() per frame. The constructor sets up the
 * heading, raises the NPC's mover count and takes the first step itself; run() takes the later
 * ones and ends the process when step() returns true. terminate() undoes what the constructor set
 * up, so the two have to stay matched. save() and load() carry the walk across a save game,
 * turning the two pointers into NPC field offsets and back.
 */
#include "usecode/BeeLinePathFind.h"

#include "core/SaveFields.h"
#include "core/ScalarMath.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/HighwayManager.h"
#include "npc/NPCRecord.h"
#include "npc/NpcFieldPointers.h"
#include "usecode/NpcWalks.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

#include <cmath>

using namespace savefields;

namespace {

// The difference is normalized before its size is taken, so two headings on either side of the
// wrap point compare by the short way round instead of by nearly a full turn.
bool differs(float a, float b)
{
    return std::fabs(normalizeAngle(a - b)) > npcwalk::headingTolerance;
}

// Without a world there is no wrapping to apply and the plain difference is returned.
Vector3 wrappedDelta(const Vector3& to, const Vector3& from)
{
    const UsecodeWorld* world = usecodeWorld();
    return world ? world->wrapDelta(to, from) : to - from;
}


} // namespace

BeeLinePathFind::BeeLinePathFind()
{
    setName("BeeLinePathFind");
    procType = type;
    setRunMask(63);
}

// When the walker or its record is missing, the early return leaves busy_ false, which is how
// terminate() knows that there is no mover count to lower.
BeeLinePathFind::BeeLinePathFind(int npc, std::int32_t goalX, std::int32_t goalY, std::int32_t forward,
                                 std::int32_t* countdown, std::int32_t* watched, std::int32_t watchedValue,
                                 std::uint32_t flags, float arrivalRadiusSquared)
    : BeeLinePathFind()
{
    npc_ = npc;
    goalX_ = goalX;
    goalY_ = goalY;
    forward_ = forward;
    countdown_ = countdown;
    watched_ = watched;
    watchedValue_ = watchedValue;
    arrivalRadiusSquared_ = arrivalRadiusSquared;
    stopOnCollision_ = (flags & npcwalk::stopOnCollision) ? 1 : 0;
    turnFirst_ = (flags & npcwalk::turnFirst) ? 1 : 0;
    lastHeading_ = getNpcYaw(npc);
    Item* walker = npcwalk::item(npc);
    NPCRecord* record = npcwalk::record(npc);
    if (!walker || !record) {
        fail();
        return;
    }
    const Vector3 at = Vector3::fromPosition(getNpcPosition(npc));
    // The goal borrows the NPC's own height, so the delta is horizontal. Its unit length matters
    // later: step() reads the dot product with it as a distance in units.
    direction_ = wrappedDelta(Vector3(static_cast<float>(goalX), static_cast<float>(goalY), at.z), at);
    direction_.normalize();
    if (QOMovementCon* con = npcwalk::controller(npc))
        con->setCollisionCallback(npcwalk::beeLineCollisionCallback, getPid(), 0);
    // This has to be cleared before step() runs, because a flag left over from an earlier walk
    // would end this one on its first step.
    record->flags &= ~NPCRecord::flagTravelEnded;
    ++record->moverCount;
    busy_ = true;
    // A walk that is over already is just noted here; the next run() ends it without stepping
    // again.
    if (step())
        doneAtStart_ = 1;
    addItem(walker);
    setMapToCurrent();
}

// The tests run from cheapest stop to movement: watched value, countdown, NPC state, arrival,
// turning, then the forward command. True covers both reaching the goal and being cut short;
// arrive() is called just for the former.
bool BeeLinePathFind::step()
{
    if (watched_ && *watched_ != watchedValue_)
        return true;
    // A negative countdown means none is running. With 40 left and frames of 33, the first frame
    // leaves 7 and the second gives -26, which is stored as 0 and ends the walk.
    if (countdown_ && *countdown_ >= 0) {
        const UsecodeWorld* world = usecodeWorld();
        *countdown_ -= static_cast<std::int32_t>(world ? world->frameStep() : 0);
        // Clamping to 0 matters because a negative value left in the field would read as no
        // countdown the next time.
        if (*countdown_ <= 0) {
            *countdown_ = 0;
            return true;
        }
    }
    NPCRecord* record = npcwalk::record(npc_);
    // A hidden NPC gets a null controller here, so the test below ends its walk as well.
    QOMovementCon* con = npcwalk::shownItem(npc_) ? npcwalk::controller(npc_) : nullptr;
    if (!record || !con || record->hitPoints == 0 || record->isScriptHeld()
        || (record->flags & NPCRecord::flagTravelEnded))
        return true;

    const Vector3 at = con->getPositionRef();
    // Positions are cut to whole units to match the integer goal: x 100.7 counts as being at 100.
    // The exact match is tested apart from the radius because with a radius of 0 the comparison 0
    // < 0 would not succeed.
    const float dx = static_cast<float>(goalX_) - std::trunc(at.x);
    const float dy = static_cast<float>(goalY_) - std::trunc(at.y);
    if ((dx == 0.0f && dy == 0.0f) || dx * dx + dy * dy < arrivalRadiusSquared_) {
        arrive();
        return true;
    }
    // Yaw 0 faces +y and forward is (-sin, cos), hence the negated dx. A goal 10 units toward -x
    // gives atan2(10, 0), a quarter turn.
    const float toward = normalizeAngle(std::atan2(-dx, dy));
    con->setTargetYaw(toward, -1, false);
    const Vector3 delta = wrappedDelta(Vector3(static_cast<float>(goalX_), static_cast<float>(goalY_), at.z), at);
    // With turnFirst_ set, no forward command is given until the controller's yaw matches both its
    // own target and the direction to the goal.
    if (turnFirst_ && (differs(con->getYaw(), con->getTargetYaw()) || differs(con->getYaw(), toward))) {
        // A stride that carried the NPC past its goal ends the walk there instead of turning it
        // back, which would overshoot again.
        if (direction_.dot(delta) < 8.0f) {
            arrive();
            return true;
        }
        return false;
    }
    con->moveForward(-1, forward_);

    // direction_ is refreshed just when the heading changes. Recomputing it every frame would make
    // the dot product below equal the full distance to the goal, so passing the goal could not
    // show up as a negative value.
    if (differs(con->getYaw(), lastHeading_)) {
        lastHeading_ = con->getYaw();
        direction_ = delta;
        direction_.normalize();
    }
    // This is the distance left along the walking direction. A goal 5 units ahead gives 5 and one
    // already passed by 10 gives -10; both end the walk.
    if (direction_.dot(delta) < 8.0f) {
        arrive();
        return true;
    }
    return false;
}

// Places the NPC on the goal with its present heading and its own height, cut to a whole unit and
// raised to 0 if negative. The target yaw is set to the current yaw so that no turn is left
// pending, and the commands are reset last because step() may have queued a forward move in this
// same frame.
void BeeLinePathFind::arrive()
{
    QOMovementCon* con = npcwalk::controller(npc_);
    if (!con)
        return;
    float height = std::trunc(con->getPositionRef().z);
    if (height < 0.0f)
        height = 0.0f;
    const float heading = con->getYaw();
    con->setTargetYaw(heading, -1, false);
    con->cacheIn(Vector3(static_cast<float>(goalX_), static_cast<float>(goalY_), height), heading, false);
    con->resetCommands(false);
}

// arrived_ is set before fail() so that it is in place when terminate() reports it. It is set for
// each ending that step() signals, a countdown that ran out included.
void BeeLinePathFind::run()
{
    if (doneAtStart_ || step()) {
        arrived_ = 1;
        fail();
    }
}

// ended_ makes the cleanup happen once even if this is called again; a second pass would report
// the walk's end twice.
void BeeLinePathFind::terminate()
{
    if (!ended_) {
        ended_ = true;
        if (npcwalk::shownItem(npc_))
            if (QOMovementCon* con = npcwalk::controller(npc_))
                con->clearCollisionCallback();
        NPCRecord* record = npcwalk::record(npc_);
        // Both tests are needed: busy_ says this walk raised the count, and the check against 0
        // keeps the count from going below it.
        if (busy_ && record && record->moverCount > 0)
            --record->moverCount;
        busy_ = false;
        if (highwayManager)
            highwayManager->onStraightWalkEnded(npc_, arrived_ != 0);
    }
    ItemProcess::terminate();
}

// The && chain stops at the first failed write. busy_ and ended_ are not written, and the field
// order must match load().
int BeeLinePathFind::save(std::FILE* file)
{
    static const std::uint8_t reserved[16] = {};
    const bool written = Process::save(file) == 10 && writeWord(file, layerVersion) && writeInt(file, npc_)
        && writeInt(file, goalX_) && writeInt(file, goalY_) && writeInt(file, forward_) && writeWord(file, turnFirst_)
        && writeInt(file, npcwalk::savedFieldOffset(countdown_)) && writeInt(file, npcwalk::savedFieldOffset(watched_))
        && writeInt(file, watchedValue_) && writeFloat(file, lastHeading_) && writeVector(file, direction_)
        && writeFloat(file, arrivalRadiusSquared_) && writeWord(file, stopOnCollision_)
        && writeWord(file, doneAtStart_) && writeWord(file, arrived_) && writeBytes(file, reserved, sizeof reserved);
    return written ? 1 : 0;
}

// The layer is read into a local struct and checked as a whole, so a refused one leaves this
// class's own members unchanged.
int BeeLinePathFind::load(std::FILE* file)
{
    if (Process::load(file) != 10)
        return 0;
    struct Layer {
        std::uint32_t version = 0;
        std::int32_t npc = 0, goalX = 0, goalY = 0, forward = 0, countdown = 0, watched = 0, watchedValue = 0;
        std::uint32_t turnFirst = 0, stopOnCollision = 0, doneAtStart = 0, arrived = 0;
        float lastHeading = 0.0f, radius = 0.0f;
        Vector3 direction;
        std::uint8_t reserved[16];
    } l;
    const bool read = readWord(file, l.version) && l.version == layerVersion && readInt(file, l.npc)
        && readInt(file, l.goalX) && readInt(file, l.goalY) && readInt(file, l.forward) && readWord(file, l.turnFirst)
        && readInt(file, l.countdown) && readInt(file, l.watched) && readInt(file, l.watchedValue)
        && readFloat(file, l.lastHeading) && readVector(file, l.direction) && readFloat(file, l.radius)
        && readWord(file, l.stopOnCollision) && readWord(file, l.doneAtStart) && readWord(file, l.arrived)
        && readBytes(file, l.reserved, sizeof l.reserved);
    std::int32_t* countdown = nullptr;
    std::int32_t* watched = nullptr;
    // The NPC number is checked because it selects a table entry later, and the floats because a
    // NaN would make the distance comparisons in step() fail every time.
    if (!read || l.npc < 0 || l.npc >= NPCRecord::tableSize || !npcFieldFromSaveOffset(l.countdown, countdown)
        || !npcFieldFromSaveOffset(l.watched, watched) || !std::isfinite(l.lastHeading) || !isFinite(l.direction)
        || !std::isfinite(l.radius))
        return 0;
    npc_ = l.npc;
    goalX_ = l.goalX;
    goalY_ = l.goalY;
    forward_ = l.forward;
    turnFirst_ = l.turnFirst;
    countdown_ = countdown;
    watched_ = watched;
    watchedValue_ = l.watchedValue;
    lastHeading_ = l.lastHeading;
    direction_ = l.direction;
    arrivalRadiusSquared_ = l.radius;
    stopOnCollision_ = l.stopOnCollision;
    doneAtStart_ = l.doneAtStart;
    arrived_ = l.arrived;
    // A loaded walk is taken as one that had raised the mover count, so terminate() will lower it.
    busy_ = true;
    return 1;
}
