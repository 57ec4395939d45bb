/*
 * Carries out the shared behaviour of swimmers as a small state machine advanced by combatStep.
 * Callbacks for collisions and clip markers only set bits in swimFlags, and the next step acts on
 * them in a fixed order: home, stun, pending strike, running clip, collision, then the state
 * itself. The state steps steer by setting target pitch and yaw and then order a move forward,
 * with depth telling them where the body stands in its band. Subclasses replace single steps or
 * add states through extraStateStep.
 */
#include "creatures/swimming/SwimmingCombatant.h"

#include "core/SaveStream.h"
#include "core/TickCount.h"
#include "core/Random.h"
#include "creatures/swimming/SwimmingMovementController.h"
#include "npc/CombatSystem.h"
#include "scene/Element.h"
#include "world/Item.h"

#include <cmath>

namespace {

constexpr float Pi = 3.14159265358979f;
// Homing runs of the attack run last three heading periods.
constexpr std::uint32_t HomingPeriods = 3;

} // namespace

SwimmingCombatant::SwimmingCombatant(int npc) : RoamingCombatant(npc)
{
    Combatant::resetCombatState();
    engaged = 1;
    headingTimeMin = 1000;
    headingTimeMax = 2000;
}

// Null when there is no controller or it is not a swimming one, so callers must check.
SwimmingMovementController* SwimmingCombatant::swimmer() const
{
    return dynamic_cast<SwimmingMovementController*>(controller());
}

void SwimmingCombatant::initHome()
{
    takeHome();
}

bool SwimmingCombatant::save(std::FILE* stream) const
{
    return RoamingCombatant::save(stream) && saveWandering(stream, swimState, swimFlags);
}

bool SwimmingCombatant::load(std::FILE* stream)
{
    if (!RoamingCombatant::load(stream))
        return false;
    // An older record still loads successfully. HomePending stays set from construction, so the
    // first combatStep takes the home.
    if (loadedVersion() < firstBaseVersionWithSwimFields)
        return true;
    // Read into locals, so a failed read leaves the swim state and flags as they were.
    std::int32_t state = 0;
    std::uint32_t flags = 0;
    if (!loadWandering(stream, state, flags))
        return false;
    swimState = state;
    // The clip of the moment is not in the record, so nothing waits for its end; the home is
    // taken again from the character's record, loaded before the combat block.
    swimFlags = flags & ~SpecialAnimation;
    initHome();
    return true;
}

bool SwimmingCombatant::combatStep(std::uint32_t frameStep)
{
    if (swimFlags & HomePending) {
        initHome();
        swimFlags &= ~HomePending;
    }
    if (!tickStun(frameStep))
        return false;
    // Handled before the SpecialAnimation test, because the marker comes while the attack clip is
    // still playing; after that test the strike would wait for the clip's end.
    if (swimFlags & StrikePending) {
        struckThisSwing.clear();
        if (combatSystem)
            combatSystem->strike(*this, strikeKind);
        swimFlags &= ~StrikePending;
    }
    if (swimFlags & SpecialAnimation)
        return true;
    if (reverseAfterCollision())
        return true;
    if (tickReached(now(), stateDeadline)) {
        setSwimState(chooseNextState());
        renewStateDeadline();
    }
    runState();
    return true;
}

bool SwimmingCombatant::reverseAfterCollision()
{
    CreatureMoveCon* c = creatureController();
    if (swimFlags & Collided) {
        // Homing goes too, so that the swimmer does not steer straight back into what it hit.
        swimFlags &= ~(Collided | Homing);
        clearCommands();
        if (swimOptions & StrikesOnCollision) {
            struckThisSwing.clear();
            // When the strike clip starts there is no reversal yet; onAnimEnd makes it once the
            // clip is over.
            if (combatSystem && combatSystem->strikeReaches(*this, strikeKind) &&
                playSpecialAnimation(attackAnimation, 150, 0, attackSpeed, -1)) {
                playCreatureSound(CreatureSound::Attack);
                if (c)
                    c->beginAnimationOverride();
                swimFlags |= SpecialAnimation;
                return true;
            }
        }
        if (c)
            c->setSnapTurning();
        pickHeading(true);
        swimFlags |= Recovering;
        return true;
    }
    // Holds the state machine until the snap turn is finished, then gives back the normal turn
    // rates. Running a state earlier could overwrite the reversed heading.
    if (swimFlags & Recovering) {
        if (c && (c->state() & QOMovementCon::Turning))
            return true;
        swimFlags &= ~Recovering;
        if (c)
            c->restoreTurnRates();
    }
    swimFlags = (swimFlags & SubclassFlag) ? (swimFlags | SubclassFlagBefore) : (swimFlags & ~SubclassFlagBefore);
    return false;
}

void SwimmingCombatant::runState()
{
    switch (swimState) {
    case Swim:
        swimAround();
        break;
    case Breach:
        breach();
        break;
    case AttackRun:
        attack();
        break;
    case GroundWander:
        wanderOnGround();
        break;
    case Dive:
        dive();
        break;
    default:
        extraStateStep();
        break;
    }
}

// Repeats until the state differs from the current one, so Swim can only give Breach and Breach
// only Swim; the weights matter only when coming from another state.
int SwimmingCombatant::chooseNextState()
{
    int next = swimState;
    while (next == swimState)
        next = randomInRange(0, 100) < 79 ? Swim : Breach;
    return next;
}

void SwimmingCombatant::setSwimState(int state)
{
    swimState = state;
}

SwimmingCombatant::Depth SwimmingCombatant::depth() const
{
    Depth d;
    const SwimmingMovementController* c = swimmer();
    if (!c)
        return d;
    const GroundRecord& ground = c->ground();
    if (!QOMovementCon::isValidHeight(ground.height) || ground.height <= 0.0f)
        return d;
    const float z = c->getPositionRef().z;
    d.known = true;
    // The higher of the two limits decides. With ground at 100, water at 400 and the default
    // clearances, the bottom allows 125 but the greatest depth 250, so low begins at 250 and high
    // at 380.
    d.low = z <= ground.height + c->bottomClearance || z <= ground.water - c->greatestDepth;
    d.high = z >= ground.water - c->surfaceClearance;
    d.headingDown = signedDegrees(c->getPitch()) < 0.0f;
    return d;
}

bool SwimmingCombatant::targetWithin(float distance) const
{
    const Combatant* foe = target != -1 && combatSystem ? combatSystem->getCombatant(target) : nullptr;
    return foe && (foe->position() - controllerPosition()).length() <= distance;
}

void SwimmingCombatant::turnAtRandom()
{
    setTargetYawDegrees(roll(-turnRange, turnRange));
}

// Corrects only while the swimmer is still heading out of the band. Once it pitches back, no new
// angles are rolled, so it can finish the turn.
void SwimmingCombatant::keepDepth()
{
    const Depth d = depth();
    if (!d.known)
        return;
    if (d.low && d.headingDown) {
        setTargetPitchDegrees(roll(10, pitchRange));
        turnAtRandom();
    } else if (d.high && !d.headingDown) {
        setTargetPitchDegrees(roll(-pitchRange, -10));
        turnAtRandom();
    }
}

void SwimmingCombatant::swimAround()
{
    if (tickReached(now(), headingDeadline)) {
        pickHeading(false);
        headingDeadline = nextHeadingDeadline(1);
    }
    keepDepth();
    if (QOMovementCon* c = controller())
        c->moveForward(-1, 0);
}

void SwimmingCombatant::breach()
{
    const Depth d = depth();
    if (d.known) {
        // A climbing angle is rolled only while the pitch points down; after that the swimmer
        // holds its course until it is high enough to leap.
        if (d.headingDown) {
            setTargetPitchDegrees(roll(10, pitchRange));
            turnAtRandom();
        }
        if (d.high && !d.headingDown) {
            // Without a shown body there is no leap to wait for.
            if (playSpecialAnimation(BreachLeap, 0, 0, 1.0f, afterBreachIdle))
                swimFlags |= SpecialAnimation;
            // The state returns to Swim as the leap starts, and SpecialAnimation delays the
            // swimming until the leap ends.
            swimState = Swim;
            return;
        }
    }
    if (QOMovementCon* c = controller())
        c->moveForward(-1, 0);
}

void SwimmingCombatant::dive()
{
    const Depth d = depth();
    if (d.known) {
        // The dive ends at the lower limit with the pitch still down; the Swim state's keepDepth
        // then turns it upward.
        if (d.low && d.headingDown) {
            swimState = Swim;
            return;
        }
        if (!d.headingDown) {
            setTargetPitchDegrees(roll(-pitchRange, -10));
            turnAtRandom();
        }
    }
    if (QOMovementCon* c = controller())
        c->moveForward(-1, 0);
}

void SwimmingCombatant::pickHeading(bool reverse)
{
    QOMovementCon* c = controller();
    if (!c)
        return;
    const int pitch = roll(-pitchRange, pitchRange);
    int turn = 0;
    if (reverse) {
        // Turns by at least turnRange and at most 180 degrees to either side: with turnRange at
        // 60, by 60 to 180.
        turn = roll(0, 180 - turnRange) + turnRange;
        if (randomInRange(0, 1) == 0)
            turn = -turn;
    } else if (turnsHome()) {
        c->facePoint(home, -1);
        return;
    } else {
        turn = roll(-turnRange / 2, turnRange / 2);
    }
    c->setTargetPitch(static_cast<float>(pitch) * DegreesToRadians);
    // The turn is added to the target yaw, not the current one, so it builds on a turn still in
    // progress.
    c->setTargetYaw(c->getTargetYaw() + static_cast<float>(turn) * DegreesToRadians, -1, false);
}

void SwimmingCombatant::wanderOnGround()
{
    QOMovementCon* c = controller();
    if (!c)
        return;
    const float distance = static_cast<float>(randomInRange(100, 200));
    float side = static_cast<float>(randomInRange(0, 25) + 25) * DegreesToRadians;
    if (randomInRange(0, 1) == 0)
        side = -side;
    const float heading = c->getYaw() + side;
    const Vector3 at = controllerPosition();
    // Yaw 0 points along positive y and grows toward negative x: from yaw 0, a side of 30 degrees
    // and a distance of 100 give a point 50 toward negative x and about 87 along y.
    const Vector3 point(at.x - std::sin(heading) * distance, at.y + std::cos(heading) * distance, at.z);
    moveToPoint(point, -1.0f, 0, false, false);
    wanderPoint = point;
}

void SwimmingCombatant::attack()
{
    Vector3 aim;
    Combatant* foe = nullptr;
    if (decideAction(true, true) && target != -1 && combatSystem && (foe = combatSystem->getCombatant(target)) &&
        foe->bodyItem()) {
        Item* body = foe->bodyItem();
        const Element* model = body->getElement();
        aim = itemPosition(*body);
        // Aims at 40 percent of the target's height above its position, using the model's height
        // where there is one.
        aim.z += 0.4f * (model ? model->cylinderHeight : foe->bodyHeight());
    } else {
        foe = nullptr;
    }
    if (tickReached(now(), headingDeadline)) {
        // Random headings and homing runs alternate: from a count of 0, the first deadline picks a
        // heading for one period and the second homes for three. Without a foe the even turns pick
        // a heading as well.
        if (++headingCount % 2 == 0 && foe) {
            swimFlags |= Homing;
            headingDeadline = nextHeadingDeadline(HomingPeriods);
        } else {
            pickHeading(false);
            swimFlags &= ~Homing;
            headingDeadline = nextHeadingDeadline(1);
        }
    }
    // A homing run whose foe has gone falls back to keeping depth until the next deadline.
    if ((swimFlags & Homing) && foe)
        homeOn(aim);
    else
        keepDepth();
    if (QOMovementCon* c = controller())
        c->moveForward(-1, 0);
}

void SwimmingCombatant::onAnimContact(int animation, int marker)
{
    if (animation == attackAnimation && marker == StrikeMarker)
        swimFlags |= StrikePending;
}

// The end of an attack clip starts the same reversal as a collision, and Recovering leaves the
// waiting and the restoring of rates to reverseAfterCollision. Other clips just release the state
// machine.
void SwimmingCombatant::onAnimEnd(int animation)
{
    specialAnimation = -1;
    swimFlags &= ~SpecialAnimation;
    if (animation != attackAnimation)
        return;
    CreatureMoveCon* c = creatureController();
    if (c) {
        c->setSnapTurning();
        c->endAnimationOverride();
    }
    pickHeading(true);
    swimFlags |= Recovering;
}

void SwimmingCombatant::onMoveCollision(int /*value1*/, int /*value2*/)
{
    swimFlags |= Collided;
}

void SwimmingCombatant::onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind, int bleed)
{
    Combatant::onDamaged(attacker, hitDirection, amount, value, kind, bleed);
    // Tested after the base call, so that a swimmer already in the Dead state neither plays the
    // hurt clip nor loses its commands.
    if (swimState == Dead)
        return;
    clearCommands();
    if (playSpecialAnimation(hurtAnimation, 50, 0, 1.0f, -1))
        swimFlags |= SpecialAnimation;
    playCreatureSound(CreatureSound::GetHit);
}

void SwimmingCombatant::die()
{
    clearCommands();
    swimState = Dead;
    collapse();
    playCreatureSound(CreatureSound::DeathNormal);
}

void SwimmingCombatant::collapse()
{
    layDown(false, false, Vector3());
}

void SwimmingCombatant::crash()
{
    Item* body = bodyItem();
    const Element* model = body ? body->getElement() : nullptr;
    const Vector3 at = model ? body->getElementPosition() : controllerPosition();
    // LeavesPool alone also turns on the remains, while LeavesRemains alone leaves no pool.
    layDown((swimOptions & (LeavesRemains | LeavesPool)) != 0, (swimOptions & LeavesPool) != 0, at);
}
