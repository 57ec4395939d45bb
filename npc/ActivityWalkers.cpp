/*
 * Chooses where an NPC goes next and sends it there: to random points, along numbered markers, to
 * and fro on one heading, to a single marker, or by steering the ship it stands on. The
 * constructor taking an NPC sets up the home, heading, route or marker its class needs; the one
 * without sets just the name and type and leaves the state to a later load. That state lives
 * mostly in words_, plain integers whose meaning changes from class to class. update then starts a
 * movement or counts down a timer, and onPathFailed lets two of the patrols change their
 * behaviour.
 */
#include "npc/ActivityWalkers.h"

#include "core/Random.h"
#include "core/ScalarMath.h"
#include "motion/movement/QOMovementCon.h"
#include "motion/supports/MovingSupport.h"
#include "npc/ActivityWorld.h"
#include "npc/ActivityWorldQueries.h"
#include "npc/LoiterSounds.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"
#include "world/ItemSearch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace activitywalkers {

constexpr float degrees = 3.14159265f / 180.0f;
constexpr float pi = 3.14159265f;
constexpr int markerType = 1134;
constexpr int markerCandidates = 126;
constexpr std::int64_t arrivedSquared = 4096;

// base + randomBelow(spread) degrees, then a side draw: negated when it is 1, or when it is not
// 1 with negateUnlessOne.
float signedTurn(int base, int spread, bool negateUnlessOne = false)
{
    // signedTurn(20, 35) gives 20 to 54 degrees to either side, in radians.
    const float turn = static_cast<float>(base + randomBelow(spread)) * degrees;
    return (randomBelow(2) == 1) != negateUnlessOne ? -turn : turn;
}

Vector3 at(std::int32_t x, std::int32_t y)
{
    return Vector3(static_cast<float>(x), static_cast<float>(y), 0.0f);
}

void runMarkerScript(Item* marker)
{
    if (const ActivityWorld& world = ActivityWorld::get(); world.triggerItem)
        world.triggerItem(marker, 2);
}

} // namespace activitywalkers

Item* findTaggedMarker(int tag, std::int32_t x, std::int32_t y, std::int32_t radius)
{
    // The first marker among the tagged items of the square, shown or not: a route's next marker
    // may lie beyond the fast area.
    Item* tagged[activitywalkers::markerCandidates];
    // At most 126 tagged items are gathered and dying ones dropped; the first of the marker type
    // wins, which need not be the nearest.
    const int count = removeDyingItems(
        tagged, collectItemsWithTag(tagged, activitywalkers::markerCandidates, WorldPoint(x, y, 0), radius, tag));
    for (int i = 0; i < count; ++i)
        if (tagged[i]->type() == activitywalkers::markerType)
            return tagged[i];
    return nullptr;
}

namespace activitywalkers {

// Patrol words 0..2: the goal's x and y and the current tag. The goal becomes the marker with the
// current tag; false when there is none.
bool goalAtTag(const NPCRecord& r, std::array<std::int32_t, ActivityBase::wordCount>& words, std::int32_t radius)
{
    // The search is centred on the NPC, not on the old goal, so the next marker must lie within
    // radius of where it stands. On failure the old goal stays in words 0 and 1.
    Item* marker = findTaggedMarker(words[2], r.positionX, r.positionY, radius);
    if (!marker)
        return false;
    const WorldPoint p = marker->getWorldPosition();
    words[0] = p.x;
    words[1] = p.y;
    return true;
}

// At the marker of the current tag: its trigger script 2 runs and the goal moves on to the next
// tag, or back to the first (the activity argument); false when a marker is missing.
bool passMarker(const NPCRecord& r, std::array<std::int32_t, ActivityBase::wordCount>& words, std::int32_t radius)
{
    Item* marker = findTaggedMarker(words[2], r.positionX, r.positionY, radius);
    if (!marker)
        return false;
    // The script runs for the marker just reached, before the tag moves on. With a first tag of
    // 400 and markers up to 402, an NPC at 402 looks for 403, finds none and goes back to 400.
    runMarkerScript(marker);
    ++words[2];
    if (goalAtTag(r, words, radius))
        return true;
    words[2] = r.activityArg;
    return goalAtTag(r, words, radius);
}

} // namespace activitywalkers

// Wander ---------------------------------------------------------------------------------------

ActivityWander::ActivityWander()
{
    setName("ActivityWander");
    procType = type;
}

ActivityWander::ActivityWander(int npc) : ActivityBase(npc)
{
    setName("ActivityWander");
    procType = type;
}

float ActivityWander::yaw() const
{
    return moveCon_ ? moveCon_->getYaw() : 0.0f;
}

// Heading 0 points along +y and 90 degrees along -x: with a distance of 200, the second gives x -
// 200 and the same y.
void ActivityWander::goalAtHeading(float heading, float distance, std::int32_t& x, std::int32_t& y) const
{
    x = npcRecord_->positionX + static_cast<std::int32_t>(-std::sin(heading) * distance);
    y = npcRecord_->positionY + static_cast<std::int32_t>(std::cos(heading) * distance);
}

void ActivityWander::pickNext()
{
    words_[2] = 0;
    float turn = activitywalkers::signedTurn(90, 45, true);
    // The flag is used up here, so it bends just one pick: 150 to 209 degrees turns the NPC
    // roughly about, in place of the usual 90 to 134 to either side. Word 2 records that this
    // happened.
    if (npcRecord_->flags & NPCFlag::TravelEnded) {
        npcRecord_->flags &= ~NPCFlag::TravelEnded;
        words_[2] = 1;
        turn = static_cast<float>(150 + randomBelow(60)) * activitywalkers::degrees;
    }
    std::int32_t x = 0, y = 0;
    goalAtHeading(normalizeAngle(yaw() + turn), static_cast<float>(128 + randomBelow(256)), x, y);
    setGoal(x, y);
}

void ActivityWander::update()
{
    pickNext();
    startWalkTo(goalX(), goalY(), 0.0f, 32);
}

// Loiter ---------------------------------------------------------------------------------------

ActivityLoiter::ActivityLoiter()
{
    setName("ActivityLoiter");
    procType = type;
}

ActivityLoiter::ActivityLoiter(int npc) : ActivityWander(npc)
{
    setName("ActivityLoiter");
    procType = type;
    refreshHome();
}

// Words 3 and 4 hold the home that bounds the goals. Word 5, the timer, goes back to 0, so the
// next update acts at once.
void ActivityLoiter::refreshHome()
{
    std::int32_t home[3] = {};
    if (npcRecord_)
        npcRecord_->getHomePosition(home);
    words_[3] = home[0];
    words_[4] = home[1];
    words_[5] = 0;
}

void ActivityLoiter::update()
{
    std::int32_t& loiterTimer = words_[5];
    // A timer of 1200 with frames of 50 ms holds the NPC for 23 calls and lets the 24th through.
    if (loiterTimer != 0) {
        loiterTimer -= static_cast<std::int32_t>(frameMs());
        if (loiterTimer > 0)
            return;
        loiterTimer = 0;
    }
    // Set before the choice below, so a turn as well as a walk is followed by a wait of 1000 to
    // 4999 ms.
    loiterTimer = 1000 + randomBelow(4000);
    Item* item = body();
    // About three times in ten a shown NPC turns towards the NPC at index 0. If movers are counted
    // on it afterwards, no walk is started on top of them and the next choice waits for the timer.
    if (item && item->isShown() && randomBelow(100) < 30) {
        const NPCRecord& avatar = npcTable[0];
        faceToward(Vector3(static_cast<float>(avatar.positionX), static_cast<float>(avatar.positionY),
                           static_cast<float>(avatar.positionZ)),
                   0.0f, 0.05f);
        if (npcRecord_->moverCount != 0)
            return;
    }
    pickNext();
    playLoiterSound(item);
    startWalkTo(goalX(), goalY(), 0.0f, 32);
}

void ActivityLoiter::pickNext()
{
    words_[2] = 0;
    bool flipped = false;
    std::int32_t x = 0, y = 0;
    const ActivityWorld& world = ActivityWorld::get();
    // Tries up to 100 goals for one nearer to home than homeRadius. After a miss the half turn is
    // switched on or off, so tries alternate between ahead and behind, and an NPC at the edge can
    // find its way back in. If none fits, the last goal tried is used all the same.
    for (int attempt = 0; attempt < 100; ++attempt) {
        float turn = static_cast<float>(20 + randomBelow(35)) * activitywalkers::degrees;
        if (randomBelow(2) == 1)
            turn = -turn;
        if (flipped) {
            turn += activitywalkers::pi;
        } else if (npcRecord_->flags & NPCFlag::TravelEnded) {
            npcRecord_->flags &= ~NPCFlag::TravelEnded;
            turn = static_cast<float>(150 + randomBelow(60)) * activitywalkers::degrees;
        }
        goalAtHeading(normalizeAngle(yaw() + turn), static_cast<float>(128 + randomBelow(256)), x, y);
        if (world.delta(activitywalkers::at(homeX(), homeY()), activitywalkers::at(x, y)).length() < static_cast<float>(homeRadius))
            break;
        flipped = !flipped;
    }
    setGoal(x, y);
}

// Patrol ---------------------------------------------------------------------------------------

ActivityPatrol::ActivityPatrol()
{
    setName("ActivityPatrol");
    procType = type;
}

ActivityPatrol::ActivityPatrol(int npc, bool noLoiter) : ActivityBase(npc)
{
    setName("ActivityPatrol");
    procType = type;
    // Words 0 and 1 are the goal, 2 is the tag, 3 is set while loitering and 4 allows loitering.
    // Tag 0 means no route and is also what a missing record gives; testing it first keeps
    // findPatrolMarker from using a null record.
    words_[4] = noLoiter ? 0 : 1;
    words_[2] = npcRecord_ ? npcRecord_->activityArg : 0;
    if (words_[2] == 0 || !findPatrolMarker())
        terminate();
}

bool ActivityPatrol::findPatrolMarker()
{
    return activitywalkers::goalAtTag(*npcRecord_, words_, markerRadius);
}

void ActivityPatrol::update()
{
    if (words_[3]) {
        loiterStep();
        return;
    }
    const float radius = (npcRecord_->stateFlags & NPCStateFlag::LoiterSounds) ? 50.0f : 100.0f;
    // The differences are taken in 64 bits so that their squares do not overflow. Arrival means
    // closer than 64 units, 4096 being 64 squared; passMarker runs only then and has set the next
    // goal before the walk below starts.
    const std::int64_t dx = std::int64_t{words_[0]} - npcRecord_->positionX;
    const std::int64_t dy = std::int64_t{words_[1]} - npcRecord_->positionY;
    if (dx * dx + dy * dy < activitywalkers::arrivedSquared && !activitywalkers::passMarker(*npcRecord_, words_, markerRadius)) {
        fail();
        return;
    }
    startWalkTo(words_[0], words_[1], radius, 0);
}

void ActivityPatrol::onPathFailed()
{
    // Makes update loiter around the goal until loiterStep clears word 3. A patrol built with
    // noLoiter ignores the failure, and its next update starts the same walk again.
    if (words_[4])
        words_[3] = 1;
}

void ActivityPatrol::loiterStep()
{
    if (npcRecord_->flags & NPCFlag::TravelEnded) {
        npcRecord_->flags &= ~NPCFlag::TravelEnded;
        return;
    }
    if (moveCon_ && moveCon_->failedSteps() >= moveCon_->failedStepLimit() && randomBelow(100) < 60)
        return;
    // One chance in ten to go back to the route; the next update then heads for the marker again.
    if (randomBelow(100) < 10) {
        pathOption2_ = 30;
        words_[3] = 0;
        return;
    }
    // The limit follows the larger of the two axis differences: 1000 and 300 give 1200, while 200
    // and 100 give the floor of 512. With 1000 on both axes the NPC is about 1414 away, outside
    // the limit, so an accepted goal brings it nearer.
    const std::int32_t m = std::max(std::abs(words_[0] - npcRecord_->positionX), std::abs(words_[1] - npcRecord_->positionY));
    const float limit = std::max(1.2f * static_cast<float>(m), 512.0f);
    const float yaw = moveCon_ ? moveCon_->getYaw() : 0.0f;
    const ActivityWorld& world = ActivityWorld::get();
    bool flipped = false;
    // After 30 misses no walk is started, and the next call tries again.
    for (int attempt = 0; attempt < 30; ++attempt, flipped = !flipped) {
        float turn = activitywalkers::signedTurn(20, 35);
        if (flipped)
            turn += activitywalkers::pi;
        const float heading = normalizeAngle(yaw + turn);
        const float distance = static_cast<float>(128 + randomBelow(256));
        const std::int32_t x = npcRecord_->positionX + static_cast<std::int32_t>(-std::sin(heading) * distance);
        const std::int32_t y = npcRecord_->positionY + static_cast<std::int32_t>(std::cos(heading) * distance);
        if (world.delta(activitywalkers::at(words_[0], words_[1]), activitywalkers::at(x, y)).length() < limit) {
            playLoiterSound(body());
            pathOption2_ = 1;
            startWalkTo(x, y, 0.0f, 32);
            return;
        }
    }
}

// Pace -----------------------------------------------------------------------------------------

ActivityPace::ActivityPace()
{
    setName("ActivityPace");
    procType = type;
}

ActivityPace::ActivityPace(int npc) : ActivityBase(npc)
{
    setName("ActivityPace");
    procType = type;
    refreshPaceHeading();
}

float ActivityPace::paceHeading() const
{
    float heading = 0.0f;
    // The heading is a float kept bit for bit in an integer word. memcpy moves the bits without
    // converting them or breaking the aliasing rules, so word 0 must not be read as a number.
    std::memcpy(&heading, &words_[0], sizeof heading);
    return heading;
}

void ActivityPace::refreshPaceHeading()
{
    const float heading = normalizeAngle(static_cast<float>(npcRecord_ ? npcRecord_->activityArg : 0) * activitywalkers::degrees);
    std::memcpy(&words_[0], &heading, sizeof heading);
}

void ActivityPace::update()
{
    const ActivityWorld& world = ActivityWorld::get();
    // Result 1 turns the heading by half a turn for the next call, 2 gives up, and other results
    // leave it alone. A missing hook counts as 2.
    const int result = world.walkInDirection ? world.walkInDirection(npcIndex_, paceHeading()) : 2;
    if (result == 1) {
        const float heading = normalizeAngle(paceHeading() + activitywalkers::pi);
        std::memcpy(&words_[0], &heading, sizeof heading);
    } else if (result == 2) {
        fail();
    }
}

// Pausing patrol -------------------------------------------------------------------------------

ActivityPausingPatrol::ActivityPausingPatrol()
{
    setName("ActivityPausingPatrol");
    procType = type;
}

ActivityPausingPatrol::ActivityPausingPatrol(int npc) : ActivityBase(npc)
{
    setName("ActivityPausingPatrol");
    procType = type;
    // Words 0 to 2 are used as in ActivityPatrol; word 3 is the pause in ms, and word 4 is set
    // while the route is walked backwards.
    words_[2] = npcRecord_ ? npcRecord_->activityArg : 0;
    if (words_[2] == 0 || !lookUp())
        terminate();
}

bool ActivityPausingPatrol::lookUp()
{
    Item* marker = findTaggedMarker(words_[2], npcRecord_->positionX, npcRecord_->positionY, ActivityPatrol::markerRadius);
    if (!marker)
        return false;
    const WorldPoint p = marker->getWorldPosition();
    words_[0] = p.x;
    words_[1] = p.y;
    return true;
}

// A marker flagged taken holds the NPC that reached it for 4 to 10 seconds.
void ActivityPausingPatrol::pauseAt(const Item& marker)
{
    if (!(marker.flags() & ActivityQuery::takenFlag))
        return;
    words_[3] = 4000 + randomBelow(6000);
    const int pick = randomBelow(3);
    if (pick < 2)
        pendingAnimation_ = pick == 0 ? 494 : 495;
}

void ActivityPausingPatrol::update()
{
    std::int32_t& pauseTimer = words_[3];
    if (pauseTimer > 0) {
        restoreIdleAnimation();
        pauseTimer -= static_cast<std::int32_t>(frameMs());
        return;
    }
    const std::int64_t dx = std::int64_t{words_[0]} - npcRecord_->positionX;
    const std::int64_t dy = std::int64_t{words_[1]} - npcRecord_->positionY;
    if (dx * dx + dy * dy > 4095) {
        pathOption1_ = pathOption2_ = 1;
        startWalkTo(words_[0], words_[1], 0.0f, 0);
        return;
    }
    // Only the goal and the tag are stored, so the marker is looked up again, and it may be gone
    // by now.
    Item* marker = findTaggedMarker(words_[2], npcRecord_->positionX, npcRecord_->positionY, ActivityPatrol::markerRadius);
    if (!marker) {
        fail();
        return;
    }
    // The pause is set first, yet the script and advance still run in this call; the walk to the
    // new goal waits until the timer has run out.
    pauseAt(*marker);
    activitywalkers::runMarkerScript(marker);
    advance();
}

void ActivityPausingPatrol::advance()
{
    // Forwards, the route wraps from its last tag to its first. Backwards, it ends below the
    // first: with a first tag of 400, a failure on the way to 403 leads to 402, 401 and 400, and
    // 399 then gives up.
    if (words_[4] == 0) {
        ++words_[2];
        if (!lookUp()) {
            words_[2] = npcRecord_->activityArg;
            if (!lookUp())
                fail();
        }
        return;
    }
    --words_[2];
    if (words_[2] < npcRecord_->activityArg) {
        fail();
        return;
    }
    if (!lookUp())
        fail();
}

void ActivityPausingPatrol::onPathFailed()
{
    // A second path failure turns the NPC forwards again.
    words_[4] = words_[4] ? 0 : 1;
    advance();
}

// Walk to marker -------------------------------------------------------------------------------

ActivityWalkToMarker::ActivityWalkToMarker()
{
    setName("ActivityWalkToMarker");
    procType = type;
}

ActivityWalkToMarker::ActivityWalkToMarker(int npc) : ActivityBase(npc)
{
    setName("ActivityWalkToMarker");
    procType = type;
    Item* marker = findNearestItem(body(), markerType, 320, 100, 30, nullptr);
    if (marker) {
        targetItem_ = marker;
        // The flag reserves the marker: queries with rejectTaken pass over it until terminate
        // clears the flag.
        marker->setFlags(marker->flags() | ActivityQuery::takenFlag);
    } else {
        windingDown_ = 1;
    }
}

void ActivityWalkToMarker::update()
{
    Item* marker = targetItem_.get();
    if (!Item::isLive(marker)) {
        windingDown_ = 1;
        return;
    }
    const ActivityWorld& world = ActivityWorld::get();
    // A call does one phase and leaves the next to a later call: walk to the marker, turn as it is
    // turned, then wait 1000 to 3999 ms.
    if (phase_ == 0) {
        const WorldPoint p = marker->getWorldPosition();
        startWalkTo(p.x, p.y, 100.0f, 0);
        phase_ = 1;
    } else if (phase_ == 1) {
        const Quaternion q = marker->getOrientation();
        // 2 * atan2(z, w) is the angle of a rotation about the vertical axis alone: z = w = 0.7071
        // gives 90 degrees.
        if (world.startTurnToAngle)
            world.startTurnToAngle(npcIndex_, normalizeAngle(2.0f * std::atan2(q.z, q.w)));
        words_[2] = 1000 + randomBelow(3000);
        phase_ = 2;
    } else if (phase_ == 2) {
        // fail is also the ordinary end here: a wait of 1000 with frames of 50 ms reaches it on
        // the 20th call.
        const std::int32_t step = static_cast<std::int32_t>(frameMs());
        if (step >= words_[2])
            fail();
        else
            words_[2] -= step;
    }
}

void ActivityWalkToMarker::terminate()
{
    // Without this the marker would stay reserved after the NPC has left.
    if (Item* marker = targetItem_.get(); Item::isLive(marker))
        marker->setFlags(marker->flags() & ~ActivityQuery::takenFlag);
    ActivityBase::terminate();
}

// Ship patrol ----------------------------------------------------------------------------------

namespace activitywalkers {

// Support commands: steer to a point, take a heading (a float through the pointer), stop or start
// (flag: hold), busy.
constexpr std::int32_t steerTo = 0;
constexpr std::int32_t takeHeading = 1;
constexpr std::int32_t engage = 3;
constexpr std::int32_t busy = 4;
constexpr std::int32_t harbourTag = 407;

} // namespace activitywalkers

ActivityShipPatrol::ActivityShipPatrol()
{
    setName("ActivityShipPatrol");
    procType = type;
}

ActivityShipPatrol::ActivityShipPatrol(int npc) : ActivityBase(npc)
{
    setName("ActivityShipPatrol");
    procType = type;
    words_[2] = npcRecord_ ? npcRecord_->activityArg : 0;
    if (words_[2] == 0)
        return;
    if (!findPatrolMarker()) {
        terminate();
        return;
    }
    if (MovingSupport* ship = MovingSupport::findBySupport(body())) {
        // The ship is told to hold unless the route starts at tag 407. Word 3 notes that the
        // command was sent, which terminate relies on.
        ship->command(activitywalkers::engage, nullptr, 0, words_[2] != activitywalkers::harbourTag);
        words_[3] = 1;
    }
}

bool ActivityShipPatrol::findPatrolMarker()
{
    return activitywalkers::goalAtTag(*npcRecord_, words_, markerRadius);
}

void ActivityShipPatrol::update()
{
    MovingSupport* ship = MovingSupport::findBySupport(body());
    // Off a ship, or while the ship is busy, the patrol waits without failing.
    if (!ship || ship->command(activitywalkers::busy, nullptr, 0, false) != 0)
        return;
    const std::int64_t dx = std::int64_t{words_[0]} - npcRecord_->positionX;
    const std::int64_t dy = std::int64_t{words_[1]} - npcRecord_->positionY;
    if (dx * dx + dy * dy < activitywalkers::arrivedSquared && !activitywalkers::passMarker(*npcRecord_, words_, markerRadius)) {
        fail();
        return;
    }
    const Vector3 d = ActivityWorld::get().delta(recordPosition(), activitywalkers::at(words_[0], words_[1]));
    // atan2(-d.x, d.y) is the heading in the convention of goalAtHeading, and half a turn is
    // added: a goal straight along +y gives 180 degrees, not 0.
    float heading = normalizeAngle(std::atan2(-d.x, d.y) + activitywalkers::pi);
    ship->command(activitywalkers::takeHeading, &heading, 0, false);
    Vector3 goal(static_cast<float>(words_[0]), static_cast<float>(words_[1]),
                 moveCon_ ? moveCon_->getPositionRef().z : static_cast<float>(npcRecord_->positionZ));
    ship->command(activitywalkers::steerTo, &goal, 0, true);
}

void ActivityShipPatrol::terminate()
{
    // Holds the ship only if this activity engaged it. Clearing word 3 afterwards keeps a second
    // terminate from sending the command again.
    if (words_[3] && Item::isLive(body()))
        if (MovingSupport* ship = MovingSupport::findBySupport(body()))
            ship->command(activitywalkers::engage, nullptr, 0, true);
    words_[3] = 0;
    ActivityBase::terminate();
}
