/*
 * Routes engine callbacks, which carry only an item or an NPC number, to the combatant that
 * belongs to the body. registerCombatantCallbacks puts the functions into the movement
 * controller's hooks and the frame callback table; each function looks its combatant up afresh
 * when called, so no combatant pointer is held between calls. The end of an attack animation and
 * the end of a walk share entry 12, and both reset the attacks.
 */
#include "npc/CombatantCallbacks.h"

#include "motion/animation/FrameCallbackTable.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/CombatSystem.h"
#include "npc/Combatant.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

namespace {

// Entry numbers in the frame callback table. 2 and 12 must stay equal to the step and done
// callbacks that walkRequest puts into a path request, or a walk would reach other entries.
constexpr int WalkStepCallback = 2;
constexpr int AttackEndCallback = 12;
constexpr int AnimContactCallback = 13;
constexpr int AnimLoopCallback = 14;
constexpr int AnimEndCallback = 15;
constexpr int CastDoneCallback = 16;
constexpr int EffectDoneCallback = 30;

// The item's type word serves as the NPC number. Liveness is tested before the type is read,
// because a handle can outlast its item; null also comes back while there is no combat system.
Combatant* combatantOf(const ItemHandle& handle)
{
    const Item* item = handle.get();
    return Item::isLive(item) && combatSystem ? combatSystem->getCombatant(item->type()) : nullptr;
}

// The combatant hears how its step ended: the controller's travel type and movement, and whether
// the step failed (1) or completed (0). The two words armed with the callback carry nothing.
void moveDone(int travelType, int movement, const ItemHandle& item, int failed, std::int32_t, std::int32_t)
{
    if (Combatant* c = combatantOf(item))
        c->onMoveDone(travelType, movement, failed);
}

void moveCollision(std::int32_t first, std::int32_t second, const ItemHandle& item)
{
    if (Combatant* c = combatantOf(item))
        c->onMoveCollision(first, second);
}

void attackEnd(std::int32_t, std::int32_t, const ItemHandle& item, std::int32_t, std::int32_t)
{
    if (Combatant* c = combatantOf(item))
        c->resetAttacks((c->record().flags & NPCFlag::TravelEnded) != 0);
}

void animContact(std::int32_t animation, std::int32_t value, const ItemHandle& item, std::int32_t, std::int32_t)
{
    if (Combatant* c = combatantOf(item))
        c->onAnimContact(animation, value);
}

void animLoop(std::int32_t animation, std::int32_t value, const ItemHandle& item, std::int32_t, std::int32_t)
{
    if (Combatant* c = combatantOf(item))
        c->onAnimLoop(animation, value);
}

void animEnd(std::int32_t animation, std::int32_t, const ItemHandle& item, std::int32_t, std::int32_t)
{
    if (Combatant* c = combatantOf(item))
        c->onAnimEnd(animation);
}

void castDone(std::int32_t status, std::int32_t value, const ItemHandle& item, std::int32_t, std::int32_t)
{
    // combatantOf answers nothing once the item is gone.
    if (Combatant* c = combatantOf(item))
        c->onCastDone(status, value);
}

void effectDone(std::int32_t status, std::int32_t value, const ItemHandle& item, std::int32_t, std::int32_t)
{
    if (Combatant* c = combatantOf(item))
        c->onEffectDone(status, value);
}

// A combatant's walk asks every frame whether to go on after the NPC it follows (none for a walk
// to a point).
bool walkStep(int npc, int targetNpc)
{
    // The walk radii are set again before the test, so both bodies have their reach as bounding
    // radius when the pursuit is judged. A non-null walker also proves that combatSystem exists
    // for the next line.
    if (const Combatant* walker = combatSystem ? combatSystem->getCombatant(npc) : nullptr)
        walker->keepWalkRadii(combatSystem->getCombatant(targetNpc));
    return combatPursuitTest(npc, targetNpc);
}

// The end of a combatant's walk counts as the end of an attack move.
void walkDone(const ItemHandle& item)
{
    if (Combatant* c = combatantOf(item))
        c->resetAttacks((c->record().flags & NPCFlag::TravelEnded) != 0);
}

} // namespace

void registerCombatantCallbacks()
{
    QOMovementCon::setDoneHook(Combatant::moveDoneCallback, moveDone);
    QOMovementCon::setCollisionHook(Combatant::moveCollisionCallback, moveCollision);
    FrameCallbackTable::setAnimation(AttackEndCallback, attackEnd);
    FrameCallbackEntry walk = FrameCallbackTable::get(WalkStepCallback);
    walk.walkStep = walkStep;
    FrameCallbackTable::set(WalkStepCallback, walk);
    // Entry 12 is read after attackEnd was stored in it, so writing the copy back keeps that
    // function and adds walkDone beside it.
    FrameCallbackEntry attack = FrameCallbackTable::get(AttackEndCallback);
    attack.walkDone = walkDone;
    FrameCallbackTable::set(AttackEndCallback, attack);
    FrameCallbackTable::setAnimation(AnimContactCallback, animContact);
    FrameCallbackTable::setAnimation(AnimLoopCallback, animLoop);
    FrameCallbackTable::setAnimation(AnimEndCallback, animEnd);
    FrameCallbackTable::setAnimation(CastDoneCallback, castDone);
    FrameCallbackTable::setAnimation(EffectDoneCallback, effectDone);
}

bool combatPursuitTest(int walkerNpc, int targetNpc)
{
    const Combatant* walker = combatSystem ? combatSystem->getCombatant(walkerNpc) : nullptr;
    // Without a combat system the walker is null, and the || stops before combatSystem is used
    // again.
    return !walker || walker->shouldPursue(combatSystem->getCombatant(targetNpc));
}
