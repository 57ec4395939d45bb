/*
 * Picks tactics by health class: fightStep requests a blow when the fighter is ready and in reach,
 * and otherwise maneuver chooses the wounded, holding or healthy behaviour. Single steps go
 * through step, which sets a done callback on the controller; onMoveDone then marks the direction
 * in stepFlags, and the maneuvers take the first unmarked direction of their own list. The flags
 * are saved with the fighter and cleared when it is equipped.
 */
#include "creatures/humanoid/TwoHandedFighterCombatant.h"

#include "core/Random.h"
#include "core/SaveStream.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/NPCRecord.h"

namespace {

constexpr int TwoHandedClass = 2;
// About 10 degrees, against about 20 for the wide tolerance below.
constexpr float NarrowFacing = 0.1745f;
constexpr float WideFacing = 0.349f;
constexpr float ApproachDistance = 250.0f;
constexpr std::int32_t DefaultAnimation = -1;
constexpr std::int32_t SingleStep = 0;

} // namespace

TwoHandedFighterCombatant::TwoHandedFighterCombatant(int npc) : HumanoidCombatant(npc) {}

void TwoHandedFighterCombatant::attack()
{
    const int roll = randomInRange(0, 100);
    // A roll of 24 repeats the last attack number, 25 draws a new one. It has to be settled before
    // the base attack runs.
    attackIndex = chooseAttack(roll < 25);
    HumanoidCombatant::attack();
    attackDelay = randomInRange(1000, 2500);
}

int TwoHandedFighterCombatant::chooseAttack(bool keep)
{
    if (keep)
        return attackIndex;
    return drawAttack();
}

void TwoHandedFighterCombatant::onMoveDone(int travelType, int movement, int finished)
{
    HumanoidCombatant::onMoveDone(travelType, movement, finished);
    // Only walking and running ends count, and only directions 1 to 4, which also keeps the index
    // inside the six flags.
    if ((travelType != QOMovementCon::WALK && travelType != QOMovementCon::RUN) || movement < 1 || movement > 4)
        return;
    lastMoveResult = finished;
    // A nonzero result marks the direction as used; a zero result frees every direction again.
    if (finished != 0) {
        stepFlags[static_cast<std::size_t>(movement)] = 1;
    } else {
        for (std::size_t n = 1; n <= 5; ++n)
            stepFlags[n] = 0;
    }
}

bool TwoHandedFighterCombatant::save(std::FILE* stream) const
{
    bool ok = HumanoidCombatant::save(stream) && SaveStream::writeI32(saveVersion, stream) &&
              SaveStream::writeI32(lastMoveResult, stream);
    // After the first failed write ok stays false and nothing more is written.
    for (std::int32_t flag : stepFlags)
        ok = ok && SaveStream::writeI32(flag, stream);
    return ok;
}

bool TwoHandedFighterCombatant::load(std::FILE* stream)
{
    if (!HumanoidCombatant::load(stream))
        return false;
    std::int32_t version = 0, result = 0;
    std::array<std::int32_t, 6> flags{};
    // The version has to match exactly, older ones included. The members are set only once all six
    // flags have been read, so a broken layer leaves them unchanged.
    if (!SaveStream::readI32(version, stream) || version != saveVersion || !SaveStream::readI32(result, stream))
        return false;
    for (std::int32_t& flag : flags)
        if (!SaveStream::readI32(flag, stream))
            return false;
    lastMoveResult = result;
    stepFlags = flags;
    return true;
}

void TwoHandedFighterCombatant::resetCombatState()
{
    Combatant::resetCombatState();
    equipDefaultWeapon();
}

void TwoHandedFighterCombatant::clearSteps()
{
    lastMoveResult = 0;
    for (std::size_t n = 1; n <= 5; ++n)
        stepFlags[n] = 0;
}

void TwoHandedFighterCombatant::equipDefaultWeapon()
{
    equipCarriedOrMade(TwoHandedClass, WeaponType, true);
    clearSteps();
    action = HumanoidAction::None;
    actionStep = 0;
}

int TwoHandedFighterCombatant::healthClass() const
{
    const NPCRecord& npc = record();
    // Guards the division below. With a base maximum of 200, 100 points give class 2, 30 give
    // class 1 and 29 give class 0; points above the base maximum still give 2.
    if (npc.baseMaxHitPoints == 0)
        return 0;
    const float share = static_cast<float>(npc.hitPoints) / static_cast<float>(npc.baseMaxHitPoints);
    return share >= 0.5f ? 2 : share >= 0.15f ? 1 : 0;
}

bool TwoHandedFighterCombatant::isReadyToAttack()
{
    if (!HumanoidCombatant::isReadyToAttack() || !targetInReach())
        return false;
    // A badly wounded fighter waits until the target faces more than about 20 degrees away from
    // it. The middle class rolls afresh on each call, so a refusal only puts the blow off to a
    // later step.
    switch (healthClass()) {
    case 0:
        return !isFacedBy(target, WideFacing);
    case 1:
        return randomInRange(0, 100) <= 60;
    default:
        return true;
    }
}

bool TwoHandedFighterCombatant::combatStep(std::uint32_t frameStep)
{
    return armedStep(frameStep);
}

void TwoHandedFighterCombatant::busyStep()
{
    // While a step is under way the maneuver is chosen again, so a change of health or distance
    // takes effect before the step ends; other busy actions are left alone.
    if (action == HumanoidAction::Step)
        maneuver();
}

void TwoHandedFighterCombatant::fightStep()
{
    if (!isArmed() && isFree())
        drawWeapon(1.0f);
    else if (targetInReach() && isReadyToAttack())
        actionStep = static_cast<std::int32_t>(HumanoidAction::Attack);
    else
        maneuver();
}

void TwoHandedFighterCombatant::maneuver()
{
    switch (healthClass()) {
    case 0:
        woundedManeuver();
        break;
    case 1:
        holdManeuver();
        break;
    default:
        healthyManeuver();
        break;
    }
}

void TwoHandedFighterCombatant::step(int movement)
{
    QOMovementCon* c = controller();
    if (!c)
        return;
    // Old commands are dropped first, then the callback is set before the move, so that the end of
    // this step is reported.
    c->resetCommands(false);
    c->setDoneCallback(moveDoneCallback, 0, 0);
    bool accepted = false;
    switch (movement) {
    case QOMovementCon::FORWARD:
        accepted = c->moveForward(DefaultAnimation, SingleStep);
        break;
    case QOMovementCon::BACKWARD:
        accepted = c->moveBackward(DefaultAnimation, SingleStep);
        break;
    case QOMovementCon::LEFT:
        accepted = c->moveLeft(DefaultAnimation, SingleStep);
        break;
    default:
        accepted = c->moveRight(DefaultAnimation, SingleStep);
        break;
    }
    // A refused move leaves the action as it was, so the fighter does not wait for a step that
    // never began.
    if (accepted) {
        action = HumanoidAction::Step;
        actionStep = 0;
    }
}

void TwoHandedFighterCombatant::woundedManeuver()
{
    // Turning does not end the maneuver: with the target in reach, a step away is chosen in the
    // same call. With backward marked and left free, it steps left.
    if (!isFacing(target, NarrowFacing))
        turnToward(target);
    if (!targetInReach())
        return;
    for (int movement : {QOMovementCon::BACKWARD, QOMovementCon::LEFT, QOMovementCon::RIGHT})
        if (!stepFlags[static_cast<std::size_t>(movement)]) {
            step(movement);
            return;
        }
}

void TwoHandedFighterCombatant::holdManeuver()
{
    if (!isFacing(target, WideFacing))
        turnToward(target);
}

void TwoHandedFighterCombatant::healthyManeuver()
{
    if (distanceTo(target, true, true) > ApproachDistance) {
        // Asks for a path only when neither a command nor a path is running; otherwise the
        // approach would start over at each step.
        if (!controllerBusy() && !isPathing())
            approachTarget(target, 0.0f, 1, false, false);
    } else if (!isFacing(target, NarrowFacing)) {
        turnToward(target);
    } else if (!targetInReach()) {
        // Reached when facing the target between weapon reach and 250 units: forward is tried
        // first, then the sides.
        for (int movement : {QOMovementCon::FORWARD, QOMovementCon::LEFT, QOMovementCon::RIGHT})
            if (!stepFlags[static_cast<std::size_t>(movement)]) {
                step(movement);
                return;
            }
    }
}

bool TwoHandedFighterCombatant::allDirectionsDone() const
{
    return stepFlags[1] && stepFlags[2] && stepFlags[3] && stepFlags[4];
}
