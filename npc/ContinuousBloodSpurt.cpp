/*
 * A process that sprays blood from one body with fading strength. The constructor notes the NPC
 * number and the fade per spray; run then spends one step per call but sprays only when the
 * interval has passed, so quick calls can end the spurt with strength left over.
 */
#include "npc/ContinuousBloodSpurt.h"

#include "motion/movement/QOMovementCon.h"
#include "npc/CombatSystem.h"
#include "npc/Combatant.h"
#include "platform/win/Time.h"
#include "world/Item.h"

namespace {

std::uint32_t now()
{
    return ContinuousBloodSpurt::tickCount ? ContinuousBloodSpurt::tickCount() : win::getTickCount();
}

} // namespace

ContinuousBloodSpurt::ContinuousBloodSpurt()
{
    setName("ContinuousBloodSpurt");
    procType = 0;
    setRunMask(runMask);
}

ContinuousBloodSpurt::ContinuousBloodSpurt(Combatant* combatant, float strength, int count) : ContinuousBloodSpurt()
{
    Item* body = combatant ? combatant->bodyItem() : nullptr;
    // Also keeps the division by count below from meeting zero.
    if (!body || count <= 0) {
        terminate();
        return;
    }
    npcNumber_ = body->type();
    addItem(body);
    strength_ = strength;
    strengthStep_ = strength / static_cast<float>(count);
    lastSprayTick_ = 0;
    stepsLeft_ = count;
}

void ContinuousBloodSpurt::run()
{
    const int steps = stepsLeft_--;
    if (steps <= 0) {
        fail();
        return;
    }
    const std::uint32_t tick = now();
    // Unsigned subtraction survives the tick counter's wrap: 4294967200 to 200 gives 296, so a
    // spray is due.
    if (tick - lastSprayTick_ < sprayIntervalMs)
        return;
    Combatant* combatant = combatSystem ? combatSystem->getCombatant(npcNumber_) : nullptr;
    Item* body = combatant ? combatant->bodyItem() : nullptr;
    if (body && (body->flags() & Item::flagShown)) {
        const QOMovementCon* controller = combatant->controller();
        combatant->sprayBlood(controller ? controller->getPositionRef() : combatant->position(), strength_);
    }
    lastSprayTick_ = tick;
    strength_ -= strengthStep_;
}
