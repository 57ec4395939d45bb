// The combatant's walking requests: to a point, after another combatant, and wandering. Each
// walks through the pathfinder, or in a straight line with useBeeLine.

#include "npc/Combatant.h"

#include <cmath>
#include <numbers>

#include "core/Quaternion.h"
#include "core/Random.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "npc/NewPathfinder.h"
#include "npc/PathRequest.h"
#include "scene/Element.h"
#include "world/GameMap.h"
#include "world/Item.h"

namespace {

constexpr float degrees = std::numbers::pi_v<float> / 180.0f;
// Persistent callbacks of a combatant's walk: asked every frame, and told the end.
constexpr std::int32_t walkStepCallback = 2;
// Entry 12 resets the combatant's attacks, so each walk requested here ends that way.
constexpr std::int32_t walkDoneCallback = 12;

// One starter shared by all combatants; null while none is installed.
Combatant::BeeLineStarter beeLineStarter = nullptr;

Vector3 folded(const Vector3& to, const Vector3& from)
{
    const GameMap* map = currentGameMap();
    return map ? map->wrapDelta(to, from) : to - from;
}

// Fills what all walks have in common. For a walk after an NPC the goal is only where the target
// stands now; its number goes along for the pursuit test, and -1 marks a walk to a point.
PathRequest walkRequest(int npc, const Vector3& goal, std::int32_t callbackValue, std::uint32_t flags,
                        float arriveDistance, std::int32_t target, float angle)
{
    PathRequest r;
    r.npc = npc;
    r.goalX = goal.x;
    r.goalY = goal.y;
    r.goalZ = goal.z;
    r.moveMode = callbackValue;
    r.flags = flags;
    r.arrivalDistance = arriveDistance;
    r.targetNpc = target;
    r.approachAngle = angle;
    r.stepCallback = walkStepCallback;
    r.doneCallback = walkDoneCallback;
    r.searchBatch = 3;
    r.searchBudget = 20;
    return r;
}

// Height and fractions of the goal are dropped, and no target number is passed on. Without a
// starter no walk begins, so hasBeeLineStarter should be asked before useBeeLine is relied on.
void startBeeLine(int npc, const Vector3& goal, std::int32_t callbackValue, std::uint32_t flags, float arrive)
{
    if (beeLineStarter)
        beeLineStarter(npc, static_cast<std::int32_t>(goal.x), static_cast<std::int32_t>(goal.y), callbackValue,
                       flags, arrive);
}

} // namespace

void Combatant::setBeeLineStarter(BeeLineStarter starter)
{
    beeLineStarter = starter;
}

bool Combatant::hasBeeLineStarter() { return beeLineStarter != nullptr; }

// Bit 0x1 is always set and 0x4 marks a goal no farther off than the body's own radius. An offset
// of 20 with radius 30 and strike set gives 0x15.
std::uint32_t Combatant::walkFlags(const Vector3& offset, bool strike, bool extra) const
{
    std::uint32_t flags = 0x1;
    if (offset.length() <= bodyRadius())
        flags |= 0x4;
    if (strike)
        flags |= 0x10;
    if (extra)
        flags |= 0x20;
    return flags;
}

void Combatant::setBoundingRadius(float radius) const
{
    Item* item = bodyItem();
    if (Element* element = item ? item->getElement() : nullptr)
        element->radius = radius;
}

// walkStep repeats this every frame, so a radius changed elsewhere during the walk goes back to
// the reach of each body.
void Combatant::keepWalkRadii(const Combatant* followed) const
{
    setBoundingRadius(reach());
    if (followed)
        followed->setBoundingRadius(followed->reach());
}

// A stepDistance of -1 walks the whole way; any other value sets the goal that far along the line
// to the point, even past it. With the point 100 away, 40 stops short of it and 150 goes beyond.
bool Combatant::moveToPoint(const Vector3& point, float stepDistance, std::int32_t callbackValue, bool strike,
                            bool extra)
{
    const Vector3 own = position();
    Vector3 offset = folded(point, own);
    // Taken before the offset is cut to the step, so the nearness bit tells of the point itself
    // and not of the shortened goal.
    const std::uint32_t flags = walkFlags(offset, strike, extra);
    if (stepDistance != -1.0f) {
        offset.normalize();
        offset = offset * stepDistance;
    }
    const Vector3 goal = own + offset;
    // The walk arrives within the body's bounding radius of its goal: within reach of the point.
    setBoundingRadius(reach());
    if (useBeeLine)
        startBeeLine(npcIndex, goal, callbackValue, flags, arriveDistance);
    else
        new NewPathfinder(walkRequest(npcIndex, goal, callbackValue, flags, arriveDistance, -1, 0.0f));
    // Set when the walk is requested, not when it arrives.
    if (strike)
        strikeLanded = 1;
    return true;
}

// An NPC without a combatant starts no walk, yet the answer is still true, so the result does not
// tell whether one began. The unnamed distance is not used.
bool Combatant::approachTarget(int npc, float, std::int32_t callbackValue, bool strike, bool extra)
{
    Combatant* other = combatSystem ? combatSystem->getCombatant(npc) : nullptr;
    if (!other)
        return true;
    const Vector3 there = other->position();
    const std::uint32_t flags = walkFlags(folded(there, position()), strike, extra);
    setBoundingRadius(reach());
    other->setBoundingRadius(other->reach());
    if (useBeeLine)
        startBeeLine(npcIndex, there, callbackValue, flags, arriveDistance);
    else
        new NewPathfinder(walkRequest(npcIndex, there, callbackValue, flags, arriveDistance, npc, 0.0f));
    if (strike)
        strikeLanded = 1;
    return true;
}

// Picks a goal by turning away from the present yaw and remembers it for the next call. A call
// whose tickStun answers false starts nothing. Without varied, the long turns and the turn runs
// are left out.
bool Combatant::wander(float minimum, float maximum, std::int32_t callbackValue, bool varied)
{
    if (!tickStun(0))
        return true;
    if (!varied)
        wanderTurnRun = 0;
    const Vector3 own = position();
    const float r = bodyRadius();
    const Vector3 fromPoint = own - wanderPoint;
    // Counts calls in a row that find the body more than two radii from the last goal; one arrival
    // clears the count.
    if (fromPoint.length() > 2.0f * r)
        ++wanderStuckCount;
    else
        wanderStuckCount = 0;
    if (wanderTurnRun == 0 && randomInRange(0, 8) == 0 && varied)
        wanderTurnRun = 4;
    float turn = 0.0f;
    float distance = minimum;
    // From the fifth miss in a row the body turns nearly about, 180 degrees less up to 50, to
    // either side. The count is not cleared here, so this goes on until a goal is reached.
    if (wanderStuckCount > 4 && varied) {
        turn = static_cast<float>(180 - randomInRange(0, 50)) * degrees;
        if (randomInRange(0, 1) == 0)
            turn = -turn;
    } else if (wanderTurnRun > 0) {
        // Turns 45 degrees to the same side on each call, so a run of four makes a half turn in
        // steps of the minimum distance.
        turn = 0.7853982f;
        --wanderTurnRun;
    } else {
        turn = static_cast<float>(randomInRange(0, 25) + 25) * degrees;
        if (randomInRange(0, 1) == 0)
            turn = -turn;
        distance = static_cast<float>(randomInRange(static_cast<int>(minimum), static_cast<int>(maximum)));
    }
    const float heading = yaw() + turn;
    // The same convention as the bearings: heading 0 walks along +y.
    const Vector3 direction(-std::sin(heading), std::cos(heading), 0.0f);
    const Vector3 goal = own + direction * distance;
    if (useBeeLine)
        startBeeLine(npcIndex, goal, callbackValue, 1, arriveDistance);
    else {
        PathRequest r = walkRequest(npcIndex, goal, callbackValue, 1, arriveDistance, -1, maximum);
        // A wander follows nobody, so the per-frame pursuit test is switched off; the done
        // callback stays.
        r.stepCallback = 0;
        new NewPathfinder(r);
    }
    wanderPoint = goal;
    return true;
}
