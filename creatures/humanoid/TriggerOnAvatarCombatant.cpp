/*
 * Handles the avatar, combatant 0, apart from other targets: noticing it or being ready to strike
 * it calls runTrigger on the body item.
 */
#include "creatures/humanoid/TriggerOnAvatarCombatant.h"

namespace {

constexpr int Avatar = 0;
constexpr int MeetingScript = 1;
constexpr int StrikeScript = 0;

} // namespace

void TriggerOnAvatarCombatant::noticeTarget()
{
    if (target != Avatar) {
        playVoice("Notice");
        return;
    }
    if (Item* body = bodyItem(); body && runTrigger)
        runTrigger(body, MeetingScript);
}

void TriggerOnAvatarCombatant::fightStep()
{
    if (!isArmed()) {
        drawWeapon(1.0f);
        return;
    }
    const float distance = distanceTo(target, true, true);
    if (!isFacing(target, FacingTolerance)) {
        turnToward(target);
    } else if (distance <= weaponReach) {
        if (!isReadyToAttack())
            return;
        // The avatar branch leaves actionStep alone, so no blow is requested and the script runs
        // again at the next step that passes the same checks.
        if (target != Avatar)
            actionStep = static_cast<std::int32_t>(HumanoidAction::Attack);
        else if (Item* body = bodyItem(); body && runTrigger)
            runTrigger(body, StrikeScript);
    } else {
        approachTarget(target, 0.0f, distance > runDistance ? 1 : 0, false, false);
    }
}
