/*
 * Adds petrification to the shield fighter, using two action values beyond the humanoid ones. A
 * hit of the petrifying kind starts the stone clip, the clip's loop callback suspends animation
 * and movement, and combatStep holds the statue until its stun has run out and stayFrozen finds it
 * out of view. Dormancy and freeze time are read from the body item on the first step after a
 * reset.
 */
#include "creatures/humanoid/StatueFighterCombatant.h"

#include "motion/animation/AnimationAttributes.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/NPCRecord.h"
#include "scene/Element.h"
#include "world/Item.h"

namespace {

constexpr float StoneSpeed = 0.7f;
constexpr std::uint32_t StopsController = 0x2;
constexpr std::int32_t DefaultFreezeMs = 10000;

QOAnimCon* animationOf(const QOMovementCon* c)
{
    const Element* model = c ? c->getModel() : nullptr;
    return model ? model->animController : nullptr;
}

} // namespace

StatueFighterCombatant::StatueFighterCombatant(int npc) : ShieldFighterCombatant(npc)
{
    attackDelayRange[0] = 1000;
    attackDelayRange[1] = 3000;
}

void StatueFighterCombatant::stun(std::int32_t ms)
{
    // Dormant statues skip the shield fighter's stun handling. endStun makes the same choice, so
    // that a stun is begun and ended at the same level.
    if (dormant)
        Combatant::stun(ms);
    else
        ShieldFighterCombatant::stun(ms);
}

void StatueFighterCombatant::endStun()
{
    if (dormant)
        Combatant::endStun();
    else
        ShieldFighterCombatant::endStun();
}

void StatueFighterCombatant::onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind,
                                       int bleed)
{
    // A busy statue takes even this damage as an ordinary shield fighter. The dormant mark is not
    // cleared by thawing, so a later hit can petrify it again.
    if (dormant && kind == PetrifyingKind && !isBusy()) {
        Combatant::onDamaged(attacker, hitDirection, amount, value, kind, bleed);
        startFreeze();
        return;
    }
    ShieldFighterCombatant::onDamaged(attacker, hitDirection, amount, value, kind, bleed);
}

void StatueFighterCombatant::onAnimLoop(int animation, int marker)
{
    if (animation != StoneAnimation || static_cast<std::int32_t>(action) != TurningToStone) {
        ShieldFighterCombatant::onAnimLoop(animation, marker);
        return;
    }
    // The freeze time runs as a stun, which tickStun counts down in combatStep. Both controllers
    // are suspended to hold the pose, and stayFrozen has to resume both.
    stun(freezeTime);
    QOMovementCon* c = controller();
    if (QOAnimCon* anim = animationOf(c))
        anim->suspend();
    if (c)
        c->suspend();
    action = static_cast<HumanoidAction>(Frozen);
    currentAnimation = -1;
}

void StatueFighterCombatant::resetCombatState()
{
    ShieldFighterCombatant::resetCombatState();
    needsCheck = 1;
}

bool StatueFighterCombatant::combatStep(std::uint32_t frameStep)
{
    if (needsCheck) {
        checkDormant();
        needsCheck = 0;
    }
    // Ticked before the state is looked at, so stayFrozen is not reached until the freeze time has
    // passed; from then on it checks the view at each step.
    if (!tickStun(frameStep))
        return false;
    const auto state = static_cast<std::int32_t>(action);
    if (state == TurningToStone)
        return false;
    if (state == Frozen) {
        stayFrozen();
        return false;
    }
    return ShieldFighterCombatant::combatStep(frameStep);
}

bool StatueFighterCombatant::isReadyToAttack()
{
    const auto state = static_cast<std::int32_t>(action);
    return state != TurningToStone && state != Frozen && ShieldFighterCombatant::isReadyToAttack();
}

void StatueFighterCombatant::checkDormant()
{
    const Item* body = bodyItem();
    if (!body || !(body->flags() & DormantFlag))
        return;
    dormant = 1;
    const std::int32_t seconds = body->getProperty(FreezeSecondsProperty);
    // A property of 5 gives 5000 ms; 0 counts as unset and gives 10000 ms.
    freezeTime = seconds != 0 ? seconds * 1000 : DefaultFreezeMs;
}

void StatueFighterCombatant::startFreeze()
{
    std::uint32_t flags = 0;
    getAnimationFlags(StoneAnimation, flags);
    if (QOMovementCon* c = controller(); c && (flags & StopsController)) {
        c->beginAnimationOverride();
        c->resetCommands(false);
    }
    playAnimation(StoneAnimation, StoneSpeed, true);
    // onAnimLoop accepts the stone clip's loop only in this state; without it the callback would
    // go to the shield fighter and the statue would not freeze.
    action = static_cast<HumanoidAction>(TurningToStone);
    currentAnimation = StoneAnimation;
}

void StatueFighterCombatant::stayFrozen()
{
    // With no body item or no view function nothing holds the statue, and it thaws as soon as its
    // time is up.
    if (Item* body = bodyItem(); body && visibleFromView && visibleFromView(body))
        return;
    QOMovementCon* c = controller();
    if (QOAnimCon* anim = animationOf(c))
        anim->resume();
    if (c) {
        c->resume();
        // A dead statue is resumed too but keeps its animation override.
        if (!(record().flags & NPCFlag::Dead))
            c->endAnimationOverride();
    }
    action = HumanoidAction::None;
    actionStep = 0;
}
