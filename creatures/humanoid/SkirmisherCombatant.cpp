/*
 * Fights with a one-handed weapon, alternating between two ways of moving and striking when the
 * target is in reach. fightStep draws the weapon, requests an attack or calls maneuver, which lets
 * chooseMode pick hover or press. Both turn to the target before they walk and pass the outcome of
 * a move to stepAccepted; busyStep keeps maneuvering while such a step runs. The mode and its
 * remaining time are shared through hovering and modeTimer, which are saved.
 */
#include "creatures/humanoid/SkirmisherCombatant.h"

#include "core/Random.h"
#include "core/SaveStream.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/NPCRecord.h"

namespace {

constexpr int SwordClass = 1;
constexpr float FacingTolerance = 0.1745f;
constexpr float HoverFar = 250.0f;
constexpr float HoverNear = 150.0f;
constexpr std::int32_t DefaultAnimation = -1;
constexpr std::int32_t SingleStep = 0;

} // namespace

SkirmisherCombatant::SkirmisherCombatant(int npc) : HumanoidCombatant(npc) {}

int SkirmisherCombatant::chooseAttack(bool keep)
{
    if (keep)
        return attackIndex;
    return drawAttack();
}

void SkirmisherCombatant::attack()
{
    // About one attack in four repeats the last attack number; the others draw afresh.
    attackIndex = chooseAttack(randomInRange(0, 100) < 25);
    HumanoidCombatant::attack();
    // Set after the base attack, so this pause of 1 to 4 s is the one that holds.
    attackDelay = randomInRange(1000, 4000);
}

bool SkirmisherCombatant::save(std::FILE* stream) const
{
    return HumanoidCombatant::save(stream) && SaveStream::writeI32(saveVersion, stream) &&
           SaveStream::writeI32(hovering, stream) && SaveStream::writeI32(modeTimer, stream);
}

bool SkirmisherCombatant::load(std::FILE* stream)
{
    if (!HumanoidCombatant::load(stream))
        return false;
    std::int32_t version = 0, hover = 0, timer = 0;
    if (!SaveStream::readI32(version, stream) || version > saveVersion || !SaveStream::readI32(hover, stream) ||
        !SaveStream::readI32(timer, stream))
        return false;
    hovering = hover;
    modeTimer = timer;
    return true;
}

void SkirmisherCombatant::resetCombatState()
{
    Combatant::resetCombatState();
    equipDefaultWeapon();
    // A timer of 0 makes the next chooseMode draw a mode at once instead of finishing an old one.
    modeTimer = 0;
}

void SkirmisherCombatant::equipDefaultWeapon()
{
    equipCarriedOrMade(SwordClass, record().creatureType == 37 ? 2673 : 4789, true);
    action = HumanoidAction::None;
    actionStep = 0;
}

bool SkirmisherCombatant::isReadyToAttack()
{
    return HumanoidCombatant::isReadyToAttack() && targetInReach();
}

bool SkirmisherCombatant::combatStep(std::uint32_t frameStep)
{
    return armedStep(frameStep);
}

void SkirmisherCombatant::countDown(std::uint32_t frameStep)
{
    if (modeTimer > 0)
        modeTimer -= static_cast<std::int32_t>(frameStep);
    HumanoidCombatant::countDown(frameStep);
}

void SkirmisherCombatant::busyStep()
{
    if (action == HumanoidAction::Step)
        maneuver();
}

void SkirmisherCombatant::fightStep()
{
    if (!isArmed())
        drawWeapon(1.0f);
    else if (targetInReach() && isReadyToAttack())
        actionStep = static_cast<std::int32_t>(HumanoidAction::Attack);
    else
        maneuver();
}

void SkirmisherCombatant::maneuver()
{
    if (chooseMode())
        hover();
    else
        press();
}

std::int32_t SkirmisherCombatant::chooseMode()
{
    if (modeTimer <= 0) {
        // Hovering comes up in about two draws of five, pressing in the rest.
        hovering = randomInRange(0, 100) < 41 ? 1 : 0;
        modeTimer = randomInRange(2000, 4000);
    }
    return hovering;
}

void SkirmisherCombatant::stepAccepted(bool accepted)
{
    // A refused move leaves action as it was, so the fighter is not marked as stepping.
    if (!accepted)
        return;
    action = HumanoidAction::Step;
    actionStep = 0;
}

void SkirmisherCombatant::hover()
{
    if (!isFacing(target, FacingTolerance)) {
        turnToward(target);
        return;
    }
    QOMovementCon* c = controller();
    if (!c)
        return;
    // The gap between the two limits keeps it from pacing to and fro: at 300 units it steps
    // forward, at 100 back, and at 200 it stands.
    const float distance = distanceTo(target, true, true);
    if (distance > HoverFar)
        stepAccepted(c->moveForward(DefaultAnimation, SingleStep));
    else if (distance < HoverNear)
        stepAccepted(c->moveBackward(DefaultAnimation, SingleStep));
}

void SkirmisherCombatant::press()
{
    if (!isFacing(target, FacingTolerance)) {
        turnToward(target);
        return;
    }
    QOMovementCon* c = controller();
    if (!c || targetInReach())
        return;
    c->resetCommands(false);
    c->setDoneCallback(moveDoneCallback, 0, 0);
    stepAccepted(c->moveForward(DefaultAnimation, SingleStep));
}
