/*
 * Fights in a cycle of swing, guard and counter. Choices travel through actionStep: onAttackedBy,
 * fightStep and a guard running out in combatStep leave a pending action there, and carryOut turns
 * a pending block into block() and leaves the rest to the humanoid class. A timed-out guard also
 * sets counterPending_, which lasts until the next attack or block clears it. Timers, the counter
 * state and that flag are restored through a versioned save layer.
 */
#include "creatures/humanoid/ShieldFighterCombatant.h"

#include "core/CrashBox.h"
#include "core/Random.h"
#include "core/SaveStream.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"

namespace {

constexpr int ShieldClass = 5;
constexpr int SwordClass = 1;
// A foe's attack answered by a blow of its own up to this roll, by the guard above it.
constexpr int StrikeFirstRoll = 30;
// While attacking, the guard replaces the swing up to this roll.
constexpr int GuardInsteadRoll = 70;

} // namespace

ShieldFighterCombatant::ShieldFighterCombatant(int npc) : HumanoidCombatant(npc) {}

int ShieldFighterCombatant::shieldType() const
{
    return record().creatureType == 35 ? 752 : 754;
}

void ShieldFighterCombatant::attack()
{
    // Drawn before the base class starts the swing, so that the swing finds its attack already
    // chosen.
    attackIndex = chooseAttack(true);
    if (counterPending_)
        logMessage("combat: NPC %d counters NPC %d", npcIndex, target);
    counterPending_ = false;
    HumanoidCombatant::attack();
    // The pause before the next swing. The default range of 0 to 0 gives none, so
    // isReadyToAttack's delay test passes at once.
    attackDelay = randomInRange(attackDelayRange[0], attackDelayRange[1]);
}

void ShieldFighterCombatant::block()
{
    blockTimer = randomInRange(guardTimeRange[0], guardTimeRange[1]);
    // A new guard cancels the answer still owed for the last one.
    counterPending_ = false;
    logMessage("combat: NPC %d blocks NPC %d", npcIndex, target);
    HumanoidCombatant::block();
}

void ShieldFighterCombatant::onAttackedBy(Combatant* /*attacker*/)
{
    if (!engaged)
        return;
    const int roll = randomInRange(0, 100);
    // One roll serves both cases. When free, 20 strikes back and 50 raises the guard; during a
    // swing, 50 breaks it off for the guard, while 80 lets it go on.
    if (isFree()) {
        actionStep = static_cast<std::int32_t>(roll <= StrikeFirstRoll ? HumanoidAction::Attack : HumanoidAction::Block);
    } else if (isAttacking() && roll <= GuardInsteadRoll) {
        // The running swing is dropped here, so that it does not stand in the way of the pending
        // guard.
        action = HumanoidAction::None;
        actionStep = static_cast<std::int32_t>(HumanoidAction::Block);
    }
}

bool ShieldFighterCombatant::save(std::FILE* stream) const
{
    const std::uint8_t pending = counterPending_ ? 1 : 0;
    // The chain stops at the first failed write, and its order must stay the one load() reads.
    return HumanoidCombatant::save(stream) && SaveStream::writeI32(saveVersion, stream) &&
           SaveStream::writeI32(blockTimer, stream) && SaveStream::write(&counterReady, 1, 1, stream) == 1 &&
           SaveStream::write(&pending, 1, 1, stream) == 1;
}

bool ShieldFighterCombatant::load(std::FILE* stream)
{
    if (!HumanoidCombatant::load(stream))
        return false;
    // Read into locals first: if this layer is cut short or newer than saveVersion, its three
    // members keep their values, although the humanoid part is already loaded.
    std::int32_t version = 0, timer = 0;
    std::uint8_t ready = 0, pending = 0;
    if (!SaveStream::readI32(version, stream) || version > saveVersion || !SaveStream::readI32(timer, stream) ||
        SaveStream::read(&ready, 1, 1, stream) != 1)
        return false;
    // Version 1 records hold no pending counter: the pending attack loads as a plain one.
    if (version >= 2 && SaveStream::read(&pending, 1, 1, stream) != 1)
        return false;
    blockTimer = timer;
    counterReady = ready;
    counterPending_ = pending != 0;
    return true;
}

void ShieldFighterCombatant::resetCombatState()
{
    Combatant::resetCombatState();
    equipDefaultWeapon();
    counterReady = 0;
}

void ShieldFighterCombatant::equipDefaultWeapon()
{
    equipCarriedOrMade(ShieldClass, shieldType(), false);
    equipCarriedOrMade(SwordClass, swordType(), true);
    // Equipping also ends any guard, swing or owed counter, so a call in the middle of a fight
    // starts it afresh.
    blockTimer = 0;
    action = HumanoidAction::None;
    actionStep = 0;
    counterPending_ = false;
}

bool ShieldFighterCombatant::combatStep(std::uint32_t frameStep)
{
    // While the stun holds the step, neither the swing delay nor the guard timer counts down.
    if (!tickStun(frameStep))
        return false;
    if (attackDelay > 0)
        attackDelay -= static_cast<std::int32_t>(frameStep);
    // True at the end of a guard that ran its time; the answering attack is then left pending for
    // decideAndFight below.
    if (countGuardDown(blockTimer, frameStep)) {
        counterReady = 1;
        counterPending_ = true;
        actionStep = static_cast<std::int32_t>(HumanoidAction::Attack);
    }
    return decideAndFight(frameStep);
}

bool ShieldFighterCombatant::isReadyToAttack()
{
    return attackDelay <= 0 && HumanoidCombatant::isReadyToAttack() && targetInReach();
}

void ShieldFighterCombatant::fightStep()
{
    // One thing is done per step: draw, then turn, then strike or close in. A fighter in reach but
    // facing away therefore turns first.
    if (!isArmed() && isFree()) {
        drawWeapon(1.0f);
        return;
    }
    const float distance = distanceTo(target, true, true);
    if (!isFacing(target, FacingTolerance)) {
        turnToward(target);
    } else if (distance <= weaponReach) {
        if (isReadyToAttack())
            actionStep = static_cast<std::int32_t>(HumanoidAction::Attack);
    } else {
        // The gait argument is 1 beyond runDistance and 0 within it: with the default 500, a
        // target at 600 gets 1 and one at 400 gets 0.
        approachTarget(target, 0.0f, distance > runDistance ? 1 : 0, false, false);
    }
}

void ShieldFighterCombatant::carryOut(std::int32_t pending)
{
    if (pending == static_cast<std::int32_t>(HumanoidAction::Block))
        block();
    else
        HumanoidCombatant::carryOut(pending);
}

int ShieldFighterCombatant::chooseAttack(bool random)
{
    if (random)
        return randomInRange(0, 3);
    const Combatant* other = combatSystem ? combatSystem->getCombatant(target) : nullptr;
    if (other && other->isAttacking())
        return 3;
    if (other && other->isBlocking())
        return 2;
    if (counterReady)
        return randomInRange(0, 1) != 0 ? 3 : 0;
    return randomInRange(0, 1);
}

void BloodlessShieldFighterCombatant::resetCombatState()
{
    // Runs first, so that the values below replace whatever the common reset leaves.
    ShieldFighterCombatant::resetCombatState();
    corpseFadeTime = 200;
    bleeds = 0;
    leavesPools = 0;
    leavesStain = 0;
}
