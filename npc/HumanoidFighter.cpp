/*
 * Runs an armed humanoid's fight one frame at a time. combatStep sees to the stun, the choice of
 * target, the attack delay and a fallen body, then hands a free body to fightStep. That takes the
 * first step still missing, in the order weapon, facing, distance, strike, and leaves the rest to
 * later frames. A strike draws the delay that combatStep then counts down.
 */
#include "npc/HumanoidFighter.h"

#include <algorithm>

#include "core/Random.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/NPCRecord.h"

bool HumanoidFighter::combatStep(std::uint32_t frameStep)
{
    if (!tickStun(frameStep))
        return false;
    const std::int32_t previous = target;
    if (!decideAction(true, true)) {
        standDown();
        return false;
    }
    if (previous == -1)
        onTargetAcquired();
    // The cap keeps a huge frame step from turning negative in the cast and lengthening the delay.
    // A delay of 1000 less a step of 1500 stops at 0.
    attackDelay = std::max<std::int32_t>(0, attackDelay - static_cast<std::int32_t>(std::min<std::uint32_t>(frameStep, 0x7fffffff)));
    // A body knocked down gets up before anything else.
    if (action == HumanoidAction::None && actionStep == groundedStep) {
        getUp();
        return false;
    }
    // A walk after the target that ended within reach leaves the body stepping on toward it:
    // it stops there to strike.
    if (action == HumanoidAction::Step && !isPathing() && distanceTo(target, true, true) <= weaponReach) {
        if (QOMovementCon* c = controller())
            c->resetCommands(false);
        action = HumanoidAction::None;
    }
    if (isFree())
        fightStep();
    return false;
}

void HumanoidFighter::attack()
{
    attackIndex = randomInRange(0, 2);
    HumanoidCombatant::attack();
    // Set after the base call, so this delay replaces one set there.
    attackDelay = randomInRange(1000, 4000);
}

bool HumanoidFighter::isReadyToAttack()
{
    return HumanoidCombatant::isReadyToAttack() && distanceTo(target, true, true) <= weaponReach;
}

void HumanoidFighter::fightStep()
{
    if (!isArmed()) {
        drawWeapon(1.0f);
        return;
    }
    if (!isFacing(target, facingTolerance)) {
        turnToward(target);
        return;
    }
    const float distance = distanceTo(target, true, true);
    if (distance <= weaponReach) {
        if (isReadyToAttack())
            attack();
        return;
    }
    // A walk already under way is left alone rather than ordered again each frame.
    if (!isPathing() && !controllerBusy())
        approachTarget(target, 0.0f, distance > runDistance ? 1 : 0, false, false);
}
