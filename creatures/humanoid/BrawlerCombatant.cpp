/*
 * Fights with bare hands in a fixed order: raise the fists, face the target, then strike if it is
 * in reach or walk up to it if not. A strike is only requested through actionStep; attack() draws
 * the attack number and sets a random pause afterwards.
 */
#include "creatures/humanoid/BrawlerCombatant.h"

#include "core/Random.h"
#include "npc/NPCRecord.h"

namespace {

constexpr float FacingTolerance = 0.0873f;

} // namespace

BrawlerCombatant::BrawlerCombatant(int npc) : HumanoidCombatant(npc) {}

int BrawlerCombatant::chooseAttack(bool keep)
{
    if (keep)
        return attackIndex;
    return drawAttack();
}

void BrawlerCombatant::attack()
{
    // Drawn before the base attack runs, so that call already sees the new number.
    attackIndex = chooseAttack(false);
    HumanoidCombatant::attack();
    attackDelay = randomInRange(1000, 4000);
}

void BrawlerCombatant::resetCombatState()
{
    Combatant::resetCombatState();
    record().weaponClass = 0;
    action = HumanoidAction::None;
    actionStep = 0;
}

bool BrawlerCombatant::combatStep(std::uint32_t frameStep)
{
    return armedStep(frameStep);
}

bool BrawlerCombatant::isReadyToAttack()
{
    return HumanoidCombatant::isReadyToAttack() && targetInReach();
}

void BrawlerCombatant::fightStep()
{
    if (!isArmed()) {
        drawWeapon(1.0f);
        return;
    }
    if (!isFacing(target, FacingTolerance)) {
        turnToward(target);
    } else if (targetInReach()) {
        // In reach but not ready means waiting in place, since the approach belongs to the
        // out-of-reach branch.
        if (isReadyToAttack())
            actionStep = static_cast<std::int32_t>(HumanoidAction::Attack);
    } else {
        approachTarget(target, 0.0f, 0, false, false);
    }
}
