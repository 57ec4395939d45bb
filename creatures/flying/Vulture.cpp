/*
 * Drives the vulture between roaming, soaring, feeding at blood and attacking, on top of the
 * shared flight states. chooseNextState rolls the state, letting a recent death decide first, and
 * the per-state steps then steer through the controller, swapping climbing and gliding animations
 * as the pitch changes. Landing is a change of mode: approachPerch sets OnGround, the walking
 * travel type and ground animations, and takeOff undoes them. headingDeadline is shared by the
 * steps, timing turns in the air and feeding on the ground.
 */
#include "creatures/flying/Vulture.h"

#include "core/TickCount.h"
#include "core/Random.h"
#include "creatures/flying/VultureMovementController.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "scene/Element.h"
#include "world/Item.h"

#include <cmath>

namespace {

constexpr float Pi = 3.14159265358979f;
constexpr int FlyingAttack = 821;
constexpr int FlyingHurt = 759;
constexpr int FeedingIdle = 766;
constexpr std::uint32_t HomingPeriods = 3;

} // namespace

VultureCombatant::VultureCombatant(int npc) : FlyingCombatant(npc)
{
    flightOptions = StrikesOnCollision | LeavesRemains | LeavesPool;
    strikeKind = 6;
    startleState = AttackRun;
    perchType = BloodType;
    perchCandidates = 50;
    roamRadius = static_cast<float>(record().sightRange);
    attackAnimation = FlyingAttack;
    attackSpeed = 2.0f;
    afterTakeOffIdle = 754;
    perchedAnimation = FeedingIdle;
    landingAnimation = 768;
    landingStartFrame = 1300;
    takeOffAnimation = 769;
    hurtAnimation = FlyingHurt;
    stateTimeMin = 15000;
    stateTimeMax = 25000;
    headingTimeMin = 2000;
    headingTimeMax = 4000;
    pitchRange = 15;
    turnRange = 30;
    alertDistance = 100.0f;
    drivesCombatMusic = 0;
    circlingDirection = static_cast<std::int16_t>(randomInRange(0, 1));
}

VultureMovementController* VultureCombatant::wings() const
{
    return dynamic_cast<VultureMovementController*>(controller());
}

void VultureCombatant::useClimbing()
{
    if (VultureMovementController* w = wings())
        w->useClimbing();
}

void VultureCombatant::useGliding()
{
    if (VultureMovementController* w = wings())
        w->useGliding();
}

void VultureCombatant::takeOff()
{
    if (QOMovementCon* c = controller())
        c->setTravelType(QOMovementCon::FLY, false);
    // Landing replaced both animations with ground ones, so they must be put back along with the
    // travel type.
    attackAnimation = FlyingAttack;
    hurtAnimation = FlyingHurt;
    flightFlags &= ~OnGround;
}

int VultureCombatant::chooseNextState()
{
    // The death is used up by the choice it decides. A dead vulture leads to an attack; another
    // creature leads to a perch if one is found, otherwise to soaring.
    if (pendingDeath == VultureType) {
        pendingDeath = -1;
        return AttackRun;
    }
    if (pendingDeath != -1) {
        pendingDeath = -1;
        return findPerch() ? int{Perch} : Soar;
    }
    int next = flightState;
    // Rolls until the state differs from the current one. Roam and Soar can always come up, so the
    // loop ends even if findPerch keeps giving the same answer.
    while (next == flightState) {
        const int r = randomInRange(0, 100);
        if (r <= 19)
            next = Roam;
        else if (r <= 49)
            next = Soar;
        else
            next = findPerch() ? int{Perch} : int{AttackRun};
    }
    return next;
}

void VultureCombatant::onCombatantDied(Combatant* other)
{
    if (!other)
        return;
    pendingDeath = other->creatureType;
    stateDeadline = now() + 2000;
}

void VultureCombatant::setFlightState(int state)
{
    // An attack is left out on purpose of this test: attack() itself decides between walking and
    // taking off.
    if ((flightFlags & OnGround) && (state == Roam || state == Soar))
        takeOff();
    FlyingCombatant::setFlightState(state);
    switch (state) {
    case Roam:
        stateTimeScale = 0.5f;
        break;
    case Perch:
        stateTimeScale = 3.0f;
        break;
    case Soar:
        stateTimeScale = 2.0f;
        break;
    default:
        stateTimeScale = 1.0f;
        break;
    }
}

void VultureCombatant::pickHeading(bool reverse)
{
    FlyingCombatant::pickHeading(reverse);
    const QOMovementCon* c = controller();
    // The base call has just set the target pitch, and its sign picks the animation; level counts
    // as climbing.
    if (c && signedDegrees(c->getTargetPitch()) >= 0.0f)
        useClimbing();
    else
        useGliding();
}

void VultureCombatant::onAttackDone()
{
    useClimbing();
}

void VultureCombatant::extraStateStep()
{
    QOMovementCon* c = controller();
    if (!c)
        return;
    const std::uint32_t t = now();
    float dt = static_cast<float>(t - lastSoaringTick) / 1000.0f;
    // A gap of over a second means soaring has just begun or resumed. Counting it as zero keeps
    // the bird from swinging round by all the time spent elsewhere.
    if (dt > 1.0f)
        dt = 0.0f;
    lastSoaringTick = t;
    if (tickReached(t, headingDeadline)) {
        // Most expiries only change the turning rate; a new heading and direction need the
        // matching roll or a deadline of 0.
        if (randomInRange(0, 3) == 1 || headingDeadline == 0) {
            pickHeading(false);
            circlingDirection = static_cast<std::int16_t>(randomInRange(0, 1));
        }
        circlingRate = static_cast<float>(randomInRange(20, 40));
        headingDeadline = nextHeadingDeadline(1);
    }
    const float floor = floorHeight();
    if (floor > 0.0f) {
        const FlyingMovementController* f = flyer();
        const float ceiling = f ? f->ceiling : 1000.0f;
        const float z = c->getPositionRef().z;
        const float pitch = signedDegrees(c->getPitch());
        // With floor 200 and ceiling 1000 it climbs from 700 down and sinks from 1200 up. The
        // pitch tests stop it from rolling a new target at each step once it is tilted the right
        // way.
        if (z <= floor + ceiling * 0.5f && pitch <= 0.0f) {
            setTargetPitchDegrees(randomInRange(15, 30));
            useClimbing();
        } else if (z >= floor + ceiling && pitch >= 0.0f) {
            setTargetPitchDegrees(randomInRange(-10, -5));
            useGliding();
        }
    }
    // The rate is in degrees a second: 30 over a step of 0.05 s turns 1.5 degrees, to the side
    // circlingDirection gives.
    const float turn = circlingRate * dt * (circlingDirection == 1 ? 1.0f : -1.0f);
    c->setTargetYaw(c->getYaw() + turn * DegreesToRadians, -1, false);
    c->moveForward(-1, 0);
}

void VultureCombatant::approachPerch()
{
    QOMovementCon* c = controller();
    // Touchdown: feeding starts, and the ground table is filled in before the travel type switches
    // to walking. The attack and hurt animations chosen here last until takeOff.
    if (flightFlags & Landed) {
        playSpecialAnimation(FeedingIdle, 150, 0, 1.0f, -1);
        flightFlags |= Perched | OnGround;
        if (c) {
            c->beginAnimationOverride();
            if (VultureMovementController* w = wings())
                w->useGround();
            c->setTravelType(QOMovementCon::WALK, false);
        }
        attackAnimation = randomInRange(0, 1) == 0 ? 965 : 751;
        hurtAnimation = 761;
        return;
    }
    if (flightFlags & (Landing | Perched))
        return;
    Item* blood = perch_.get();
    if (!c || !Item::isLive(blood))
        return;
    const Vector3 at = c->getPositionRef();
    const Vector3 spot = itemPosition(*blood);
    Vector3 across(spot.x - at.x, spot.y - at.y, 0.0f);
    const float across2 = across.length();
    // Aims 40 units past the blood along the line of approach. From (0, 0) to blood at (300, 400)
    // the distance is 500, so the offset is (24, 32) and the landing point (324, 432). Right above
    // the blood there is no direction, and dividing by zero is avoided by using the spot itself.
    const Vector3 landing = across2 > 0.0f ? spot + across * (40.0f / across2) : spot;
    const float d3 = (landing - at).length();
    const float d2 = Vector3(landing.x - at.x, landing.y - at.y, 0.0f).length();
    if (tickReached(now(), headingDeadline)) {
        // Expiries alternate: an even count homes in on the landing point if it is over 200 units
        // off, an odd one goes back to a free heading. Homing asks for three periods, free flight
        // for one.
        if (++headingCount % 2 == 0) {
            if (d2 > 200.0f) {
                flightFlags |= Homing;
                if (d3 < 128.0f)
                    if (FlyingMovementController* f = flyer())
                        f->setSnapTurning();
                playCreatureSound(CreatureSound::Reserved1);
                useClimbing();
            }
            headingDeadline = nextHeadingDeadline(HomingPeriods);
        } else {
            pickHeading(false);
            flightFlags &= ~Homing;
            if (FlyingMovementController* f = flyer())
                f->restoreTurnRates();
            headingDeadline = nextHeadingDeadline(1);
            playCreatureSound(CreatureSound::Reserved1);
        }
    }
    if (flightFlags & Homing) {
        // Aimed anew each step, since the bearing changes as the bird moves.
        c->pitchTowardPoint(landing, Pi / 2.0f);
        c->facePoint(landing, -1);
    }
    if (landWhenClose(landing))
        return;
    // Only free flight is held between clearance and ceiling; when homing, this would pull the
    // bird up from its descent.
    if (!(flightFlags & Homing)) {
        const float floor = floorHeight();
        const FlyingMovementController* f = flyer();
        if (floor > 0.0f && f) {
            const float z = at.z;
            const float pitch = signedDegrees(c->getPitch());
            if (z <= floor + f->clearance && pitch <= 0.0f) {
                setTargetPitchDegrees(roll(10, pitchRange));
                useClimbing();
                playCreatureSound(CreatureSound::Reserved1);
            } else if (z >= floor + f->ceiling && pitch >= 0.0f) {
                setTargetPitchDegrees(roll(-pitchRange, -10));
                useGliding();
                playCreatureSound(CreatureSound::Reserved1);
            }
        }
    }
    c->moveForward(-1, 0);
}

void VultureCombatant::perchedStep()
{
    QOMovementCon* c = controller();
    if (Item* blood = perch_.get(); c && Item::isLive(blood))
        c->facePoint(itemPosition(*blood), -1);
    if (!tickReached(now(), headingDeadline))
        return;
    int animation = 767;
    // The one roll that keeps 767 stays silent; the other animation always comes with a sound.
    if (randomInRange(0, 5) != 1) {
        animation = 966;
        playCreatureSound(randomInRange(0, 5) == 1 ? CreatureSound::Reserved0 : CreatureSound::Reserved2);
    }
    if (playSpecialAnimation(animation, 150, 0, 1.0f, FeedingIdle))
        flightFlags |= SpecialAnimation;
    headingDeadline = now() + rollMs(static_cast<std::uint32_t>(feedingMin), static_cast<std::uint32_t>(feedingMax));
    // Now and then a longer pause: with the defaults the wait of 1 to 3 s grows to between 4 and 6
    // s.
    if (randomInRange(0, 5) == 1)
        headingDeadline += static_cast<std::uint32_t>(feedingMax);
}

void VultureCombatant::attack()
{
    Combatant* foe = nullptr;
    // The order matters: foe is assigned inside the condition, after target and combatSystem have
    // been checked and before its body is asked for. Any failure moves on to another state.
    if (!decideAction(true, true) || target == -1 || !combatSystem || !(foe = combatSystem->getCombatant(target)) ||
        !foe->bodyItem()) {
        setFlightState(chooseNextState());
        renewStateDeadline();
        return;
    }
    // Once the countdown has run out, losing sight of the target ends the attack in favour of
    // roaming.
    if (breakOffCountdown == 0 && (flightFlags & BreaksOff) && !canSee(target)) {
        setFlightState(Roam);
        renewStateDeadline();
        return;
    }
    Item* body = foe->bodyItem();
    const Element* model = body->getElement();
    Vector3 aim = itemPosition(*body);
    // Aims at 70 percent of the target's height, taken from its model if it has one: a height of
    // 100 puts the aim 70 above its position.
    aim.z += 0.7f * (model ? model->cylinderHeight : foe->bodyHeight());
    QOMovementCon* c = controller();
    if (flightFlags & OnGround) {
        // A target over 400 units away is worth flying to; a nearer one is approached on foot.
        // Either way the flying part below waits for a later step.
        if (c && (aim - c->getPositionRef()).length() > 400.0f) {
            takeOff();
        } else if (c) {
            c->facePoint(aim, -1);
            c->moveForward(-1, 0);
        }
        return;
    }
    const bool wasHoming = (flightFlags & Homing) != 0;
    countHeadingChange();
    // countHeadingChange may have just switched homing on; only that change sets the climbing
    // table, not each homing step.
    if (!wasHoming && (flightFlags & Homing))
        useClimbing();
    if (flightFlags & Homing)
        homeOn(aim);
    else
        keepFloorAndCeiling(true);
    if (c)
        c->moveForward(-1, 0);
}
