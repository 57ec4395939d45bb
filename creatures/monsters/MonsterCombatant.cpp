/*
 * Supplies the steps that concrete monsters build their fighting from: starting clips, changing
 * item flags, timed waits, the choice of the next move and raw save values. The done flags, starts
 * and lengths belong to the subclass and come in by reference; waitFor arms a wait and
 * waitRunsOut, polled later, completes it. Times are unsigned millisecond ticks from now(), so a
 * difference stays right when the counter wraps.
 */
#include "creatures/monsters/MonsterCombatant.h"

#include "core/CrashBox.h"
#include "core/Random.h"
#include "core/SaveStream.h"
#include "motion/animation/AnimRequest.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "platform/win/Time.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"

#include <algorithm>

namespace {

// Both channels of the body locked for the clip.
constexpr std::uint32_t BothChannels = 3;

} // namespace

// One shared instance, built on the first call; hooks set through the returned reference are seen
// by every monster.
MonsterWorld& MonsterWorld::get()
{
    static MonsterWorld world;
    return world;
}

MonsterCombatant::MonsterCombatant(int npc) : Combatant(npc) {}

std::uint32_t MonsterCombatant::now()
{
    return tickCount ? tickCount() : win::getTickCount();
}

// An animation of -1 stands for no clip. currentAnimation changes before the transition is
// requested, so it names the new clip even if the controller then answers false.
bool MonsterCombatant::play(int animation, float speed, int blendMs)
{
    Item* body = bodyItem();
    if (animation == -1 || !body || !(body->flags() & Item::flagShown))
        return false;
    QOAnimCon* anim = body->getAnimController();
    if (!anim)
        return false;
    AnimRequest request;
    request.animationId = animation;
    request.speed = speed;
    request.rotationBlend = blendMs;
    request.translationBlend = blendMs;
    request.lockFlags = BothChannels;
    request.callbacks[CallbackContact] = {ContactCallback, 0, 0};
    request.callbacks[CallbackAnimEnd] = {EndCallback, 0, 0};
    currentAnimation = animation;
    return anim->transitionToAnimation(request);
}

void MonsterCombatant::setIdle(int animation)
{
    Item* body = bodyItem();
    if (QOAnimCon* anim = body ? body->getAnimController() : nullptr)
        anim->setIdleAnimation(animation);
}

void MonsterCombatant::setItemFlags(std::uint32_t bits, bool on)
{
    if (Item* body = bodyItem())
        body->setFlagWord(on ? (body->flags() | bits) : (body->flags() & ~bits));
}

// All the asked bits must be set: an item with only 0x4000 fails a query for 0xC000. Without a
// body the answer is false.
bool MonsterCombatant::itemHas(std::uint32_t bits) const
{
    const Item* body = bodyItem();
    return body && (body->flags() & bits) == bits;
}

MonsterSweep MonsterCombatant::sweepOwnMissile(const ItemHandle& missile, const Vector3& from, const Vector3& to) const
{
    MonsterSweep none;
    // The empty answer reports the full way as travelled, so a missile that meets nothing ends at
    // to.
    none.reached = to;
    Item* item = missile.get();
    const MonsterWorld& world = MonsterWorld::get();
    if (!Item::isLive(item) || !(item->flags() & Item::flagSolid) || !world.sweep)
        return none;
    const MonsterSweep met = world.sweep(missile, from, to);
    if (!met.hit || !met.item || met.item != bodyItem())
        return met;
    // Meeting the thrower counts as a miss. Dropping the solid bit makes later sweeps return early
    // until ownMissileMoved restores it.
    item->setFlagWord(item->flags() & ~Item::flagSolid);
    return none;
}

void MonsterCombatant::ownMissileMoved(const ItemHandle& missile, const Vector3& at, float clearance) const
{
    Item* item = missile.get();
    if (!Item::isLive(item) || (item->flags() & Item::flagSolid))
        return;
    // Only the horizontal distance counts: with a body radius of 50 and a clearance of 10 the
    // missile turns solid beyond 60, however high it is.
    const Vector3 out = at - position();
    if (Vector3(out.x, out.y, 0.0f).length() > bodyRadius() + clearance)
        item->setFlagWord(item->flags() | Item::flagSolid);
}

Item* MonsterCombatant::targetItem() const
{
    Combatant* foe = target != -1 && combatSystem ? combatSystem->getCombatant(target) : nullptr;
    Item* item = foe ? foe->bodyItem() : nullptr;
    return Item::isLive(item) ? item : nullptr;
}

Vector3 MonsterCombatant::itemPosition(const Item& item)
{
    const WorldPoint p = item.getWorldPosition();
    return Vector3(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

void MonsterCombatant::destroyItem(ItemHandle& handle)
{
    if (Item* made = handle.get(); Item::isLive(made))
        destroyItemInMap(made, currentItemStore ? currentItemStore->getMapNumber() : 0);
    handle = ItemHandle();
}

bool MonsterCombatant::waitRunsOut(std::uint8_t& done, std::uint32_t start, std::uint32_t& length)
{
    // The limit itself still waits: a length of 300 runs out at 301 ms elapsed.
    if (now() - start <= length)
        return false;
    done = 1;
    length = 0;
    return true;
}

// With start 1000, length 500 and now 1200 the answer is 300; a wait already over gives 0 instead
// of wrapping.
std::uint32_t MonsterCombatant::remainingOf(std::uint32_t start, std::uint32_t length)
{
    const std::uint32_t elapsed = now() - start;
    return elapsed < length ? length - elapsed : 0;
}

// Inverse of remainingOf: 300 left of 500 at tick 9000 gives start 8800, so 200 ms count as spent.
// The min keeps a remainder above the length from wrapping the subtraction.
std::uint32_t MonsterCombatant::startFromRemaining(std::uint32_t remaining, std::uint32_t length)
{
    return now() - (length - std::min(remaining, length));
}

std::int32_t MonsterCombatant::closingDecision(std::int32_t current, std::int32_t last, bool near, bool sees,
                                               bool inMid, bool inFar, bool strikeBacksOff, const char* badState)
{
    switch (current) {
    case Rest:
    case Close:
        // The nearest range is tested first, since a foe in strike range normally lies within the
        // wider ones too.
        if (near && sees)
            return Strike;
        return inMid ? Close : inFar ? MoveOn : Rest;
    case MoveOn:
        if (near && sees)
            return Strike;
        if (inMid)
            return Close;
        if (inFar)
            return randomInRange(0, 1) == 1 ? MoveOn : Retreat;
        return last;
    case Strike:
        // A foe out of strike range ends the strike before any random draw.
        if (!near)
            return MoveOn;
        if (randomInRange(0, 3) != 0 && sees)
            return Strike;
        return strikeBacksOff ? Retreat : MoveOn;
    case Retreat:
        return randomInRange(0, 1) == 1 ? Retreat : MoveOn;
    case Down:
        return Down;
    default:
        logMessage("%s", badState);
        return last;
    }
}

void MonsterCombatant::waitFor(std::uint8_t& done, std::uint32_t& start, std::uint32_t& length, int low, int high)
{
    start = now();
    length = static_cast<std::uint32_t>(randomInRange(low, high));
    done = 0;
}

void MonsterCombatant::closeOnTarget(std::uint8_t& moveDone)
{
    if (target != -1)
        approachTarget(target, 0.0f, 0, false, false);
    moveDone = 0;
}

void MonsterCombatant::stepBack(std::uint8_t& moveDone)
{
    if (QOMovementCon* c = controller())
        c->moveBackward(-1, 0);
    moveDone = 0;
}

bool MonsterCombatant::turning() const
{
    const QOMovementCon* c = controller();
    return c && (c->state() & QOMovementCon::Turning);
}

// Writes the value's bytes as they lie in memory, without tag or size, so get must be called with
// the same types in the same order.
template <typename T> bool MonsterCombatant::put(std::FILE* stream, const T& value)
{
    return SaveStream::write(&value, sizeof value, 1, stream) == 1;
}

template <typename T> bool MonsterCombatant::get(std::FILE* stream, T& value)
{
    return SaveStream::read(&value, sizeof value, 1, stream) == 1;
}

// The template bodies live in this source file, so subclasses elsewhere can link only these types;
// another type needs its own put and get lines here.
template bool MonsterCombatant::put(std::FILE*, const std::int32_t&);
template bool MonsterCombatant::put(std::FILE*, const std::uint32_t&);
template bool MonsterCombatant::put(std::FILE*, const std::uint8_t&);
template bool MonsterCombatant::put(std::FILE*, const float&);
template bool MonsterCombatant::get(std::FILE*, std::int32_t&);
template bool MonsterCombatant::get(std::FILE*, std::uint32_t&);
template bool MonsterCombatant::get(std::FILE*, std::uint8_t&);
template bool MonsterCombatant::get(std::FILE*, float&);
