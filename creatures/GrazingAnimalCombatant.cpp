/*
 * Runs a peaceful animal from combatStep, which sets it up on the first step, waits out stuns and
 * grazing clips, now and then chooses between grazing and going home, and then runs the current
 * state. Callbacks steer it between steps: a blow switches it to Flee, a collision raises
 * Collided, and the end of the grazing clip clears Grazing. The inherited attack count serves as a
 * mark that the last way home was blocked, which makes the next walk turn back.
 */
#include "creatures/GrazingAnimalCombatant.h"

#include "core/TickCount.h"
#include "core/CrashBox.h"
#include "core/Random.h"
#include "creatures/GoatMovementController.h"
#include "motion/animation/AnimRequest.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/NPCRecord.h"

namespace {

// A quarter turn a second, half the goat controller's default rate.
constexpr float HomingTurnRate = 1.5707964f;

} // namespace

GrazingAnimalCombatant::GrazingAnimalCombatant(int npc) : BeastCombatant(npc)
{
    // The reset comes first, so the settings below stand whatever it writes.
    Combatant::resetCombatState();
    engaged = 1;
    maxAttacks = 4;
    deathSplatScale = 0.75f;
    poolScale = 0.75f;
    reach_ = 1.2f * cylinderRadius();
    leavesBloodPools = 1;
    leavesStain = 0;
}

void GrazingAnimalCombatant::initialise()
{
    ownRadius = cylinderRadius();
    std::int32_t home[3] = {0, 0, 0};
    record().getHomePosition(home);
    homePosition = Vector3(static_cast<float>(home[0]), static_cast<float>(home[1]), static_cast<float>(home[2]));
    // Random delays, 10 to 60 seconds for the state check and 6 to 15 for the next graze or walk,
    // keep animals set up together from acting in step.
    nextStateCheckTime = now() + static_cast<std::uint32_t>(randomInRange(10000, 60000));
    nextGrazeTime = now() + static_cast<std::uint32_t>(randomInRange(6000, 15000));
}

// The chance grows with the distance: 250 units out with a homeRange of 500 gives 50, and a roll
// between 0 and 100 must not exceed it. From 500 units on no roll can fail. homeRange must not be
// 0.
bool GrazingAnimalCombatant::shouldGoHome() const
{
    const QOMovementCon* c = controller();
    const float d = ((c ? c->getPositionRef() : position()) - homePosition).length();
    return static_cast<float>(randomInRange(0, 100)) <= d / homeRange * 100.0f;
}

void GrazingAnimalCombatant::setTurnRate(float rate)
{
    // A controller of another class keeps its own rate.
    if (auto* goat = dynamic_cast<GoatMovementController*>(controller()))
        goat->setTurnRate(rate);
}

void GrazingAnimalCombatant::setState(std::int32_t next)
{
    // Choosing the same state again leaves a walk under way untouched; a real change clears the
    // movement commands and the attack count.
    if (next == state)
        return;
    QOMovementCon* c = controller();
    if (c)
        c->resetCommands(true);
    setTurnRate(-1.0f);
    attackCount = 0;
    if (next == GoHome && c) {
        c->setCollisionCallback(moveCollisionCallback, npcIndex, 0);
        setTurnRate(HomingTurnRate);
        c->facePoint(homePosition, -1);
    }
    state = next;
}

bool GrazingAnimalCombatant::combatStep(std::uint32_t frameStep)
{
    if (flags & NeedsInit) {
        initialise();
        flags &= ~NeedsInit;
    }
    // While the grazing clip plays, the state check below waits too; onAnimEnd lets the animal go
    // on.
    if (!tickStun(frameStep) || (flags & Grazing))
        return false;
    if (tickPassed(now(), nextStateCheckTime)) {
        nextStateCheckTime = now() + static_cast<std::uint32_t>(randomInRange(10000, 60000));
        setState(shouldGoHome() ? GoHome : Graze);
    }
    switch (state) {
    case Graze:
        grazeStep();
        return true;
    case GoHome:
        goHomeStep();
        return true;
    case Flee:
        fleeStep();
        return true;
    case Dead:
        return false;
    default:
        logMessage("Bad Goat State!");
        return false;
    }
}

void GrazingAnimalCombatant::walkOff(float degrees, float distance)
{
    walkToPoint(pointOffHeading(degrees * DegreesToRadians, distance));
}

void GrazingAnimalCombatant::grazeStep()
{
    if (!tickReached(now(), nextGrazeTime))
        return;
    nextGrazeTime = now() + static_cast<std::uint32_t>(randomInRange(6000, 15000));
    // A roll of 0 stops to graze; other rolls take a walk.
    if (randomInRange(0, 2) != 0) {
        float turn = 0.0f;
        float distance = 0.0f;
        // After a blocked way home the animal turns 130 to 180 degrees and walks two radii.
        // Otherwise it turns 25 to 50 degrees and walks one to four radii, so 40 to 160 units for
        // a radius of 40.
        if (attacksExhausted()) {
            turn = static_cast<float>(180 - randomInRange(0, 50));
            distance = 2.0f * ownRadius;
            // The walk back is taken once.
            attackCount = 0;
        } else {
            turn = static_cast<float>(randomInRange(25, 50));
            distance = static_cast<float>(
                randomInRange(static_cast<int>(ownRadius), static_cast<int>(4.0f * ownRadius)));
        }
        if (randomInRange(0, 1) == 0)
            turn = -turn;
        walkOff(turn, distance);
        return;
    }
    playCreatureSound(CreatureSound::Reserved0);
    // Only a pause whose clip plays waits for the clip's end.
    if (playClip(clipRequest(GrazeAnimation, 0, 1.0f, 250, false, true)))
        flags |= Grazing;
    nextGrazeTime = now() + static_cast<std::uint32_t>(randomInRange(6000, 15000));
}

void GrazingAnimalCombatant::goHomeStep()
{
    QOMovementCon* c = controller();
    // A forward move is ordered while the turn begun by setState lasts. The first step that finds
    // the turn over, or a collision, ends the state.
    if (c && (c->state() & QOMovementCon::Turning) && !(flags & Collided)) {
        c->moveForward(-1, 0);
        return;
    }
    const bool collided = (flags & Collided) != 0;
    flags &= ~Collided;
    if (c)
        c->resetCommands(true);
    setState(Graze);
    // Set after the change of state (which empties the count): the next walk turns back.
    if (collided)
        attackCount = maxAttacks;
}

void GrazingAnimalCombatant::fleeStep()
{
    float turn = 0.0f;
    // The turn is relative to the present heading: direction 0 turns the animal about, within 30
    // degrees either way, 1 sends it roughly straight on, and 2 and 3 send it off to opposite
    // sides. An unknown direction leaves the heading as it is.
    switch (lastHitDirection) {
    case 0:
        turn = static_cast<float>(randomInRange(150, 210));
        break;
    case 1:
        turn = static_cast<float>(randomInRange(-30, 30));
        break;
    case 2:
        turn = static_cast<float>(randomInRange(-120, -60));
        break;
    case 3:
        turn = static_cast<float>(randomInRange(60, 120));
        break;
    default:
        break;
    }
    const float distance =
        static_cast<float>(randomInRange(static_cast<int>(4.0f * ownRadius), static_cast<int>(8.0f * ownRadius)));
    walkOff(turn, distance);
    setState(Graze);
}

void GrazingAnimalCombatant::onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind,
                                       int bleed)
{
    playCreatureSound(CreatureSound::GetHit);
    lastHitDirection = hitDirection;
    Combatant::onDamaged(attacker, hitDirection, amount, value, kind, bleed);
    // Tested after the base call, so a death that happens during it is not overwritten by Flee.
    if (state != Dead)
        setState(Flee);
}

void GrazingAnimalCombatant::onUsed()
{
    playCreatureSound(CreatureSound::Reserved0);
}

void GrazingAnimalCombatant::onAnimEnd(int animation)
{
    if (animation == GrazeAnimation)
        flags &= ~Grazing;
}

void GrazingAnimalCombatant::onMoveCollision(int, int)
{
    flags |= Collided;
}

void GrazingAnimalCombatant::die()
{
    playCreatureSound(CreatureSound::DeathNormal);
    if (QOMovementCon* c = controller()) {
        c->resetCommands(true);
        c->hideShadow();
        c->beginAnimationOverride();
    }
    playClip(clipRequest(DeathAnimation, 0, 1.0f, 150, false, true));
    setState(Dead);
    fadeCorpse();
    scatterRemains(Vector3());
    Combatant::die();
}
