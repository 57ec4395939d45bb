/*
 * Runs a staff fighter frame by frame: the stun and the guard timer are ticked first, then
 * fightStep draws, turns, approaches or requests a blow through actionStep. An opponent's attack
 * arrives through onAttackedBy, which may raise the guard and set blockTimer; endBlock lowers it
 * and sets the wait before the next blow. The gargoyle keeps this frame logic but has its own
 * attack, which chains quick blows through the flurry counter. Each class saves its own version
 * and counter after its base's data, so loading has to read them in the same order.
 */
#include "creatures/humanoid/StaffFighterCombatant.h"

#include "core/Random.h"
#include "core/SaveStream.h"
#include "motion/animation/AnimationAttributes.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "npc/WeaponTable.h"

namespace {

constexpr int StaffClass = 3;
constexpr float FacingTolerance = 0.0873f;
constexpr std::uint32_t StopsController = 0x2;
constexpr std::uint32_t BothChannels = 3;
constexpr std::uint32_t LoopMarkersOff = 1;
constexpr std::int32_t GuardStopMs = 150;

Combatant* combatantOf(int npc)
{
    return combatSystem ? combatSystem->getCombatant(npc) : nullptr;
}

} // namespace

StaffFighterCombatant::StaffFighterCombatant(int npc) : HumanoidCombatant(npc) {}

int StaffFighterCombatant::chooseAttack(bool /*unused*/)
{
    const Combatant* other = combatantOf(target);
    if (other && other->isStunned())
        return 1;
    return drawAttack();
}

void StaffFighterCombatant::attack()
{
    // The attack number is chosen before the base attack runs, and the delay is written after it,
    // so the 250 to 3000 ms drawn here stand whatever the base sets.
    attackIndex = chooseAttack(randomInRange(0, 100) < 75);
    HumanoidCombatant::attack();
    attackDelay = randomInRange(250, 3000);
}

void StaffFighterCombatant::block()
{
    blockTimer = randomInRange(700, 1300);
    const int guard = getAttackAnimation(record().weaponClass, GuardAttack);
    // Starting at 0 means that a guard clip without the stop flag leaves the controller's commands
    // running; with it, they are dropped so that the fighter does not walk on under its guard.
    std::uint32_t flags = 0;
    getAnimationFlags(guard, flags);
    if (QOMovementCon* c = controller(); c && (flags & StopsController)) {
        c->beginAnimationOverride();
        c->resetCommands(false);
    }
    playAnimation(guard, 1.0f, true);
    action = HumanoidAction::Block;
    actionStep = 0;
}

int StaffFighterCombatant::endBlock()
{
    stopCurrentAnimation(getAttackAnimation(record().weaponClass, GuardAttack), GuardStopMs);
    currentAnimation = -1;
    action = HumanoidAction::None;
    actionStep = 0;
    // About one guard in three ends in an immediate counter-blow.
    attackDelay = randomInRange(0, 100) < 30 ? 0 : randomInRange(250, 3000);
    return 0;
}

void StaffFighterCombatant::onAttackedBy(Combatant* attacker)
{
    if (!engaged || !isFree() || !attacker || distanceTo(attacker->npcIndex, true, true) > weaponReach)
        return;
    // Rolls 26 to 75 raise the guard, about half of them: 25 or 76 lets the blow come. The test
    // above has already ruled out an attacker beyond weaponReach and a fighter in the middle of
    // another action.
    const int roll = randomInRange(0, 100);
    if (roll >= 26 && roll <= 75)
        block();
}

bool StaffFighterCombatant::save(std::FILE* stream) const
{
    return HumanoidCombatant::save(stream) && SaveStream::writeI32(saveVersion, stream) &&
           SaveStream::writeI32(blockTimer, stream);
}

bool StaffFighterCombatant::load(std::FILE* stream)
{
    if (!HumanoidCombatant::load(stream))
        return false;
    // Values go into locals first, so a short stream or a version above saveVersion leaves
    // blockTimer as it was, though the humanoid part has been loaded by then.
    std::int32_t version = 0, timer = 0;
    if (!SaveStream::readI32(version, stream) || version > saveVersion || !SaveStream::readI32(timer, stream))
        return false;
    blockTimer = timer;
    return true;
}

void StaffFighterCombatant::resetCombatState()
{
    Combatant::resetCombatState();
    equipDefaultWeapon();
}

void StaffFighterCombatant::equipDefaultWeapon()
{
    equipCarriedOrMade(StaffClass, staffType(), true);
    // Cleared after equipping, so the fighter starts idle whatever action equipping left behind.
    action = HumanoidAction::None;
    actionStep = 0;
}

bool StaffFighterCombatant::combatStep(std::uint32_t frameStep)
{
    // A stunned fighter leaves here, so its guard timer stands still until the stun is over.
    if (!tickStun(frameStep))
        return false;
    countGuardDown(blockTimer, frameStep);
    return decideAndFight(frameStep);
}

bool StaffFighterCombatant::isReadyToAttack()
{
    return HumanoidCombatant::isReadyToAttack() && targetInReach();
}

void StaffFighterCombatant::fightStep()
{
    // The order matters: weapon, then facing (within about 5 degrees), then distance. An unarmed
    // fighter that is not free falls through and still turns or approaches. The blow is only
    // requested through actionStep, not started here.
    if (!isArmed() && isFree()) {
        drawWeapon(1.0f);
    } else if (!isFacing(target, FacingTolerance)) {
        turnToward(target);
    } else if (targetInReach()) {
        if (isReadyToAttack())
            actionStep = static_cast<std::int32_t>(HumanoidAction::Attack);
    } else {
        approachTarget(target, 0.0f, 1, false, false);
    }
}

// Bypasses the humanoid attack, so it has to warn the target through onAttackedBy itself;
// otherwise a staff fighter would get no chance to parry a gargoyle's blow.
void GargoyleCombatant::attack()
{
    Combatant::attack();
    if (Combatant* other = combatantOf(target))
        other->onAttackedBy(this);
    attackIndex = chooseAttack(false);
    const int animation = getAttackAnimation(record().weaponClass, attackIndex);
    // Tests the count before this blow. With 3 left, three quick blows follow without delay and
    // bring it to 0; the next one finds 0 and draws anew. A roll of 0 starts a flurry of 3 to 5
    // further blows and is itself quick; other rolls set the count back to 0 from -1 and pause 500
    // to 3000 ms.
    const std::int32_t before = flurry--;
    float speed = 1.0f;
    if (before > 0) {
        speed = FlurrySpeed;
        attackDelay = 0;
    } else if (randomInRange(0, 4) != 0) {
        flurry = 0;
        attackDelay = randomInRange(500, 3000);
    } else {
        flurry = randomInRange(3, 5);
        speed = FlurrySpeed;
        attackDelay = 0;
    }
    actionStep = 0;
    action = HumanoidAction::Attack;
    playAnimation(animation, speed, true, BothChannels, LoopMarkersOff);
    playAttackShout();
}

bool GargoyleCombatant::save(std::FILE* stream) const
{
    return StaffFighterCombatant::save(stream) && SaveStream::writeI32(saveVersion, stream) &&
           SaveStream::writeI32(flurry, stream);
}

bool GargoyleCombatant::load(std::FILE* stream)
{
    if (!StaffFighterCombatant::load(stream))
        return false;
    // This version number belongs to the gargoyle's layer and is separate from the one the staff
    // fighter's load has just read.
    std::int32_t version = 0, left = 0;
    if (!SaveStream::readI32(version, stream) || version > saveVersion || !SaveStream::readI32(left, stream))
        return false;
    flurry = left;
    return true;
}

void GargoyleCombatant::resetCombatState()
{
    StaffFighterCombatant::resetCombatState();
    flurry = 0;
    if (const QOMovementCon* c = controller()) {
        float radius = 0.0f, height = 0.0f;
        c->getCylinder(radius, height);
        // Reach follows the body's size: a cylinder radius of 20 gives 45. Without a controller
        // the previous reach stays.
        reach_ = radius + 25.0f;
    }
}
