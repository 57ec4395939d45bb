/*
 * Drives a club fighter from combatStep, which counts down the stun and the attack delay, settles
 * on a target and then either carries out the pending actionStep or, when nothing is running, lets
 * fightStep choose. Each method that starts an attack, a roar or a weapon clip sets action to what
 * is running and clears actionStep, so a request is used once. A landed blow may queue a roar the
 * same way, which holds back the next attack while it lasts.
 */
#include "creatures/humanoid/BruteCombatant.h"

#include "core/Random.h"
#include "motion/animation/AnimationAttributes.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "npc/WeaponTable.h"
#include "scene/Element.h"
#include "world/Item.h"

namespace {

constexpr float FacingTolerance = 0.0873f;
// Drawing and putting away run at this speed.
constexpr float WeaponSpeed = 0.8f;
constexpr float DeathSpeed = 0.4f;
// A clip whose flag word has this bit stops the controller first.
constexpr std::uint32_t StopsController = 0x2;

} // namespace

BruteCombatant::BruteCombatant(int npc) : HumanoidCombatant(npc)
{
    // Reach is twice the controller's radius, so a radius of 40 gives 80. Without a controller the
    // inherited value stays.
    if (const QOMovementCon* c = controller())
        reach_ = 2.0f * c->getRadius();
}

void BruteCombatant::play(int animation, float speed, bool loopCallback)
{
    // Starts at 0, so a lookup that leaves it untouched does not stop the controller.
    std::uint32_t flags = 0;
    getAnimationFlags(animation, flags);
    if (QOMovementCon* c = controller(); c && (flags & StopsController)) {
        c->beginAnimationOverride();
        c->resetCommands(false);
    }
    playAnimation(animation, speed, loopCallback);
}

void BruteCombatant::setIdle(int animation)
{
    const QOMovementCon* c = controller();
    const Element* model = c ? c->getModel() : nullptr;
    if (model && model->animController)
        model->animController->setIdleAnimation(animation);
}

// Every path returns false, so the caller learns nothing from the result about whether an attack
// or a roar began.
bool BruteCombatant::combatStep(std::uint32_t frameStep)
{
    if (!tickStun(frameStep))
        return false;
    // Kept because decideAction may change target; the notice voice plays only when the target
    // differs from the one before.
    const std::int32_t previous = target;
    if (!decideAction(true, true) || target == -1) {
        standDown(WeaponSpeed);
        return false;
    }
    if (target != previous)
        playVoice("Notice");
    if (attackDelay > 0)
        attackDelay -= static_cast<std::int32_t>(frameStep);
    // A pending action waits here until the current clip has let go. Returning afterwards keeps
    // fightStep from making a new request in the same step.
    if (isFree() && actionStep != 0) {
        if (actionStep == static_cast<std::int32_t>(HumanoidAction::Attack))
            attack();
        else if (actionStep == Roaring)
            roar();
        return false;
    }
    if (action == HumanoidAction::None && isFree())
        fightStep();
    return false;
}

void BruteCombatant::fightStep()
{
    closeIn(FacingTolerance, WeaponSpeed);
}

bool BruteCombatant::chooseAttack(bool keep)
{
    if (!keep)
        attackIndex = 0;
    return keep;
}

void BruteCombatant::attack()
{
    // Combatant's attack is called by name, bypassing the humanoid one, so the steps below do the
    // rest: warn the target, play the clip, shout and set the pause.
    Combatant::attack();
    chooseAttack(false);
    if (target >= 0 && combatSystem)
        if (Combatant* other = combatSystem->getCombatant(target))
            other->onAttackedBy(this);
    play(AttackAnimation, 1.0f, true);
    action = HumanoidAction::Attack;
    actionStep = 0;
    playAttackShout();
    attackDelay = randomInRange(4000, 7000);
}

void BruteCombatant::onHitDealt(const Sphere& contact, Combatant* victim, int amount, std::uint32_t types,
                                int bloodied, int sound)
{
    // Sent with zero damage, purely for the knock-down reaction, and ahead of the base call that
    // handles the real amount.
    if (victim)
        victim->onDamaged(this, 0, 0, 0, KnockDownKind, 0);
    // A draw of 1 out of 1 to 3 only queues the roar; combatStep starts it once the brute is free.
    if (randomInRange(1, 3) == 1)
        actionStep = Roaring;
    HumanoidCombatant::onHitDealt(contact, victim, amount, types, bloodied, sound);
}

void BruteCombatant::roar()
{
    play(RoarAnimation, 1.0f, false);
    action = static_cast<HumanoidAction>(Roaring);
    actionStep = 0;
    playVoice("Threaten");
}

bool BruteCombatant::isReadyToAttack()
{
    // Roaring is kept in action as a number cast to HumanoidAction, so it has to be tested here
    // before the base check.
    if (static_cast<std::int32_t>(action) == Roaring)
        return false;
    return HumanoidCombatant::isReadyToAttack() && distanceTo(target, true, true) <= weaponReach;
}

void BruteCombatant::resetCombatState()
{
    Combatant::resetCombatState();
    deathSplatScale = 1.5f;
    poolScale = 1.5f;
    equipDefaultWeapon();
}

void BruteCombatant::equipDefaultWeapon()
{
    equipCarriedOrMade(1, WeaponType, true);
    action = HumanoidAction::None;
    actionStep = 0;
}

void BruteCombatant::drawWeapon(float speed)
{
    // The yaw dead zone is remembered for sheatheWeapon to restore, and is zero while the weapon
    // is out.
    savedYawDeadZone = yawDeadZone();
    setYawDeadZone(0.0f);
    WeaponClassInfo info{};
    // Drawing needs a weapon in the stow slot and putting away needs one in the hand slot;
    // otherwise no clip starts and action is unchanged.
    if (!getWeaponClassInfo(record().weaponClass, info) || !equipped(info.stowSlot))
        return;
    setIdle(DrawnIdle);
    play(info.drawAnimation, speed, false);
    action = HumanoidAction::DrawWeapon;
    actionStep = 0;
}

void BruteCombatant::sheatheWeapon(float speed)
{
    setYawDeadZone(savedYawDeadZone);
    WeaponClassInfo info{};
    if (!getWeaponClassInfo(record().weaponClass, info) || !equipped(info.handSlot))
        return;
    setIdle(SheathedIdle);
    play(info.sheatheAnimation, speed, false);
    action = HumanoidAction::SheatheWeapon;
    actionStep = 0;
}

// Trails go first and their settings are zeroed. The body then loses its solid flag and fades if a
// fade hook is set, and Combatant's die comes last, again without the humanoid version.
void BruteCombatant::die()
{
    removeTrail(weaponTrail);
    removeTrail(bloodTrail);
    trailSettings.fill(0);
    play(DeathAnimation, DeathSpeed, false);
    playVoice("Death - Normal");
    if (Item* body = bodyItem()) {
        body->maskFlags(~Item::flagSolid);
        if (itemFades.fadeOut)
            itemFades.fadeOut(-1, static_cast<std::uint32_t>(corpseFadeTime), body,
                              static_cast<std::uint32_t>(corpseFadeParam), 0, 0);
    }
    scatterRemains(Vector3());
    Combatant::die();
}
