/*
 * Runs a small forage, eat and flee machine for an animal that looks for food on the ground.
 * combatStep does nothing while stunned or waiting; otherwise it asks chooseState for the next
 * state, carries out that state's action and, except when fleeing or dead, starts a new wait.
 * goToFood and findFood fill food, its two stored positions and reachSum, which chooseState then
 * reads to decide whether eating can begin or go on. A meal is spread over many steps, so its
 * flags and start time live in the object.
 */
#include "creatures/SmallRatCombatant.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "core/CrashBox.h"
#include "core/Random.h"
#include "core/SaveStream.h"
#include "motion/animation/AnimRequest.h"
#include "motion/collision/CollisionObject.h"
#include "motion/movement/QOMovementCon.h"
#include "scene/Element.h"
#include "world/Item.h"
#include "world/ItemSearch.h"

namespace {

constexpr std::pair<int, int> FoodTypes[] = {
    {537, 537},   {539, 540},   {740, 748},   {758, 758},   {760, 761},   {799, 801},  {806, 806},
    {808, 809},   {2268, 2271}, {2284, 2286}, {2456, 2460}, {3525, 3526}, {3528, 3529},
};
// Sizes the lookup table, so it must be no lower than the largest upper bound in FoodTypes; a
// higher bound there would write past the array.
constexpr int HighestFoodType = 3529;
constexpr float TooNearTarget = 128.0f;
constexpr std::int32_t HeightBand = 5;

const std::array<std::uint8_t, HighestFoodType + 1>& foodTable()
{
    // Built once, on the first call, with both ends of a range included: {740, 748} marks nine
    // types.
    static const auto table = [] {
        std::array<std::uint8_t, HighestFoodType + 1> wanted{};
        for (const auto& [low, high] : FoodTypes)
            for (int type = low; type <= high; ++type)
                wanted[static_cast<std::size_t>(type)] = 1;
        return wanted;
    }();
    return table;
}

Vector3 toVector(const WorldPoint& p)
{
    return Vector3(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

float modelRadius(Item* item)
{
    const Element* model = item ? item->getElement() : nullptr;
    return model ? model->radius : 0.0f;
}

} // namespace

SmallRatCombatant::SmallRatCombatant(int npc) : BeastCombatant(npc)
{
    reach_ = 1.2f * cylinderRadius();
}

bool SmallRatCombatant::isKnownState(std::int32_t s)
{
    return s == Forage || s == Eat || s == Flee || s == Dead;
}

void SmallRatCombatant::resetCombatState()
{
    engaged = 1;
    bleeds = 0;
    previousState = state = nextState = Forage;
    waitDuration = 0;
    waitStart = 0;
    waitDone = 1;
    eatStarted = 0;
    food = ItemHandle();
    reachSum = 24.0f;
    eatStartTime = 0;
    eating = 0;
    leavesBloodPools = 1;
    corpseFadeTime = 100;
    corpseFadeParam = 5;
    deathSplatCount = static_cast<std::int16_t>(randomInRange(2, 3));
    deathSplatScale = 0.2f;
    leavesPools = 0;
    leavesStain = 0;
}

Vector3 SmallRatCombatant::modelPosition() const
{
    const QOMovementCon* c = controller();
    return c ? c->getMeshPositionRef() : position();
}

bool SmallRatCombatant::isFoodType(int type)
{
    return type >= 0 && type <= HighestFoodType && foodTable()[static_cast<std::size_t>(type)] != 0;
}

bool SmallRatCombatant::isAvatarNear() const
{
    return distanceTo(0, false, true) < AvatarNear;
}

bool SmallRatCombatant::isNearTarget(float distance, const Vector3& point)
{
    return decideAction(true, false) && (point - getTargetPosition()).length() < distance;
}

bool SmallRatCombatant::combatStep(std::uint32_t frameStep)
{
    if (!tickStun(frameStep))
        return false;
    if (!waitDone) {
        // The unsigned subtraction stays right when the tick count wraps: a start of 0xFFFFFF00
        // and a current tick of 0x100 give 512 ms. The step that ends the wait still returns
        // false, so the next choice falls to a later step.
        if (static_cast<std::uint32_t>(waitDuration) < now() - waitStart) {
            waitDone = 1;
            waitDuration = 0;
        }
        return false;
    }
    nextState = chooseState();
    previousState = state;
    state = nextState;
    if (QOMovementCon* c = controller())
        c->resetCommands(false);
    switch (state) {
    case Forage:
        goToFood();
        waitDuration = randomInRange(1000, 1500);
        break;
    case Eat:
        if (previousState != Eat)
            eatStarted = 1;
        eat();
        waitDuration = 1000;
        break;
    case Flee:
        food = ItemHandle();
        wander(150.0f, 250.0f, 0, true);
        playCreatureSound(CreatureSound::Frighten);
        // Returns before a wait is set, so the next unstunned step chooses again at once.
        return true;
    default:
        return false;
    }
    waitStart = now();
    waitDone = 0;
    return true;
}

std::int32_t SmallRatCombatant::chooseState()
{
    switch (state) {
    case Forage:
        if (isAvatarNear())
            nextState = Flee;
        else if (food.get() && distanceToPoint(foodItemPosition) <= reachSum)
            nextState = Eat;
        else
            nextState = Forage;
        break;
    // Unless the avatar is near, eating goes on only while the food's element is exactly where
    // goToFood saw it; food that is moved or gone sends the rat back to Forage.
    case Eat: {
        Item* meal = food.get();
        if (isAvatarNear())
            nextState = Flee;
        else if (meal && meal->getElementPosition() == foodPosition)
            nextState = Eat;
        else
            nextState = Forage;
        break;
    }
    case Flee:
        nextState = isAvatarNear() ? Flee : Forage;
        break;
    case Dead:
        nextState = Dead;
        break;
    default:
        logMessage("SmallRatCombatant: NPC %d in unknown state %d", npcIndex, state);
        break;
    }
    return nextState;
}

bool SmallRatCombatant::findFood()
{
    const auto& wanted = foodTable();
    Item* found[SearchLimit + 1] = {};
    const Vector3 at = modelPosition();
    int count = collectItemsOfBaseTypes(found, SearchLimit + 1, WorldPoint(at), SearchRange, wanted.data(),
                                        wanted.size(), 0);
    count = removeDyingItems(found, count);
    food = ItemHandle();
    const Item* body = bodyItem();
    const std::int32_t ownHeight = body ? body->getWorldPosition().z : static_cast<std::int32_t>(at.z);
    float best = 0.0f;
    for (int n = 0; n < count; ++n) {
        Item* item = found[n];
        if (!item || !isFoodType(item->type()) || !(item->flags() & Item::flagShown))
            continue;
        const WorldPoint where = item->getWorldPosition();
        // Food more than 5 units above or below is passed over: with the rat at height 100, an
        // item at 105 counts and one at 106 does not. Food for which isNearTarget holds is passed
        // over too.
        if (std::abs(where.z - ownHeight) > HeightBand || isNearTarget(TooNearTarget, toVector(where)))
            continue;
        const float d = (toVector(where) - at).length();
        // best means something only once food is set, so the first candidate is taken whatever its
        // distance; on a tie the earlier item stays.
        if (food.get() && !(d < best))
            continue;
        food = ItemHandle(item);
        foodItemPosition = toVector(where);
        best = d;
    }
    return food.get() != nullptr;
}

void SmallRatCombatant::goToFood()
{
    if (!findFood()) {
        if (randomInRange(0, 5) == 0)
            playIdle();
        else if (randomInRange(0, 3) == 0)
            wander(50.0f, 100.0f, 0, true);
        return;
    }
    Item* meal = food.get();
    const float mealRadius = modelRadius(meal);
    reachSum = modelRadius(bodyItem()) + mealRadius;
    foodPosition = meal->getElementPosition();
    Vector3 goal = foodItemPosition;
    if (auto* body = static_cast<CollisionObject*>(food.getPhysicsBody())) {
        Vector3 contact;
        body->intersectSegment(contact, modelPosition(), foodPosition, mealRadius, 0);
        // Aims a third of the way in from the contact point: with the contact 30 units from the
        // food's position, the goal lies 20 units from it.
        goal = contact + (foodPosition - contact) / 3.0f;
    }
    walkToPoint(goal);
    if (QOMovementCon* c = controller())
        c->facePoint(foodPosition, -1);
}

void SmallRatCombatant::eat()
{
    // Restarts the clock on the first eating step; combatStep sets eatStarted only on entry into
    // Eat, so later steps leave the start time alone.
    if (eatStarted && !eating) {
        if (randomInRange(0, 1) != 0)
            playIdle();
        eatStartTime = now();
        eatStarted = 0;
        eating = 0;
    }
    const std::uint32_t t = now() - eatStartTime;
    Item* meal = food.get();
    // The look changes once, on the first step past 10 s, and eating then opens the way to the
    // second branch, which from 30 s on destroys the meal and returns to Forage. As eating steps
    // come more than a second apart, both can happen somewhat late.
    if (t > GnawedAfter && !eating) {
        if (meal) {
            food.setAppearance(GnawedAppearance);
            meal->setVelocity(Vector3(), Vector3());
        }
        eating = 1;
    } else if (t >= EatenAfter) {
        if (meal)
            destroyItemInMap(meal, 0);
        food = ItemHandle();
        eating = 0;
        state = Forage;
    }
}

void SmallRatCombatant::playIdle()
{
    AnimRequest request;
    request.animationId = IdleAnimation;
    request.startTime = randomInRange(0, 1000);
    playClip(request);
}

void SmallRatCombatant::onMoveDone(int /*value1*/, int /*value2*/, int blocked)
{
    if (blocked != 0)
        wander(10.0f, 10.0f, 0, true);
}

void SmallRatCombatant::onUsed()
{
    // state is left as it is; with food cleared, the next choice from Eat gives Forage, or Flee if
    // the avatar is near.
    food = ItemHandle();
    wander(150.0f, 250.0f, 0, true);
    playCreatureSound(CreatureSound::Frighten);
}

void SmallRatCombatant::die()
{
    state = Dead;
    playDeath();
}

void SmallRatCombatant::playDeath()
{
    playCreatureSound(CreatureSound::DeathNormal);
    fadeCorpse();
    scatterRemains(Vector3());
    Combatant::die();
}

bool SmallRatCombatant::save(std::FILE* stream) const
{
    return SaveStream::writeI32(saveVersion, stream) && SaveStream::writeI32(previousState, stream) &&
           SaveStream::writeI32(state, stream) && SaveStream::writeI32(nextState, stream) && Combatant::save(stream);
}

bool SmallRatCombatant::load(std::FILE* stream)
{
    std::int32_t version = 0;
    if (!SaveStream::readI32(version, stream) || version != saveVersion) {
        logMessage("SmallRatCombatant: record version %d refused", version);
        return false;
    }
    // Read into locals so that a record that breaks off here leaves the three state members
    // untouched. The order must match save: version, previous, current, next, then the Combatant
    // part.
    std::int32_t states[3] = {};
    for (std::int32_t& s : states)
        if (!SaveStream::readI32(s, stream))
            return false;
    if (!Combatant::load(stream))
        return false;
    // A state the machine does not know is never followed.
    for (std::int32_t& s : states)
        if (!isKnownState(s)) {
            logMessage("SmallRatCombatant: NPC %d saved in unknown state %d", npcIndex, s);
            s = Forage;
        }
    previousState = states[0];
    state = states[1];
    nextState = states[2];
    return true;
}
