/*
 * Runs a dragon's decisions, clips and effects on top of StrafingFlyer. Each combatStep first
 * settles pending work, then decides once the state deadline has passed; chooseNextState picks the
 * state and act carries it out. The bits of flightFlags tie the steps together: an approach goes
 * through Homing, Landing, Landed and Perched, and SpecialAnimation marks a clip whose end is
 * awaited. Breath and roar only start a clip; their effects are made in onAnimContact when the
 * clip reaches its marker, and the breath's result comes back through onEffectDone.
 */
#include "creatures/flying/Dragon.h"

#include "core/TickCount.h"
#include "core/CrashBox.h"
#include "core/Random.h"
#include "creatures/flying/DragonMovementController.h"
#include "effects/Poof.h"
#include "effects/PoofEmitter.h"
#include "effects/WorldEffects.h"
#include "motion/animation/AnimationAttributes.h"
#include "motion/animation/QOAnimCon.h"
#include "core/SaveStream.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr float Pi = 3.14159265358979f;
constexpr std::uint16_t ManaCap = 232;
constexpr std::uint32_t BreathDamageTypes = 0x240;
constexpr int WingBeat = 844;
constexpr int WingBeatMarker = 1313;
constexpr int LandingAnimation = 849;

// Slots not given stay at -1: {3, 5} yields 3, 5 and ten times -1. The list may hold at most
// twelve values, as the copy does not check the array's size.
void fill(float (&values)[12], std::initializer_list<float> first)
{
    std::fill(std::begin(values), std::end(values), -1.0f);
    std::copy(first.begin(), first.end(), values);
}

} // namespace

DragonCombatant::DragonCombatant(int npc) : StrafingFlyer(npc)
{
    flightOptions = LeavesRemains | LeavesPool;
    roamRadius = 2000.0f;
    perchType = PerchType;
    perchedAnimation = 837;
    landingAnimation = LandingAnimation;
    takeOffAnimation = 853;
    afterTakeOffIdle = 844;
    hurtAnimation = 844;
    stateTimeMin = 16000;
    stateTimeMax = 40000;
    headingTimeMin = 1500;
    headingTimeMax = 3000;
    startleState = Circle;
    flightState = Perch;
    NPCRecord& self = record();
    // Mana starts full but capped: a maximum of 300 gives 232, a maximum of 100 gives 100.
    self.mana = std::min(self.maxMana, ManaCap);
    // Has to come before the next line, which derives the alert distance from the sight range: a
    // range of 1000 alerts at 800.
    takeSightRange();
    alertDistance = 0.8f * sightRange;
    engaged = 1;
    bleeds = 0;
    deathSplatScale = 2.0f;
    leavesPools = 0;
    poolCount = 4;
    poolScale = 1.5f;
    leavesStain = 0;
    reach_ = 1.2f * bodyRadius();
    // Until a perch is approached, the dragon's own starting place serves as its perch point.
    if (Item* body = bodyItem())
        perchPoint = itemPosition(*body);
    if (Item* avatar = avatarBody())
        avatarPosition = itemPosition(*avatar);
}

DragonCombatant::~DragonCombatant()
{
    ownItem = ItemHandle();
}

bool DragonCombatant::combatStep(std::uint32_t frameStep)
{
    // Setting up the home waits for a step; clearing the flag keeps it from being repeated on the
    // next one.
    if (flightFlags & HomePending) {
        initHome();
        flightFlags &= ~HomePending;
    }
    // A stop time of 0 means no roar effect is running. This stands before the readiness test so
    // that the effect also ends on steps that decide nothing.
    if (roarStopTime != 0 && tickReached(now(), roarStopTime)) {
        Poof::stopEffect(roarEffectId, false);
        roarStopTime = 0;
    }
    if ((flightFlags & Collided) && flightState == Roam) {
        logMessage("DRAGON FLY_RANDOMLY COLLISION");
        flightFlags &= ~Collided;
    }
    if (!readyToDecide(frameStep))
        return false;
    // Waiting for the deadline still counts as a handled step; false is returned only when
    // readyToDecide refuses.
    if (!tickReached(now(), stateDeadline))
        return true;
    decided = 1;
    decide();
    return true;
}

void DragonCombatant::act(int state)
{
    switch (state) {
    case Perch:
        perchStep();
        break;
    case TakeOff:
        takeOff();
        break;
    case Watch:
        watchAvatar();
        break;
    case Extra:
        logMessage("INVALID DRAGON STATE - CIRCLE");
        break;
    default:
        StrafingFlyer::act(state);
        break;
    }
}

int DragonCombatant::chooseNextState()
{
    const bool near = (flightFlags & AvatarNear) != 0;
    // Comes before the rules of the single states and overrides them.
    if (alwaysHostile && near)
        return AttackRun;
    switch (flightState) {
    case Roam:
        if (near)
            return Circle;
        // About one roaming decision in five sends the dragon to its perch, the rest keep it
        // roaming.
        return randomInRange(0, 4) == 0 ? int{Perch} : int{Roam};
    case Perch:
        if (near) {
            perchTimer = 0;
            return TakeOff;
        }
        // Only a dragon that has settled starts to watch; one still on its way stays in Perch
        // until it has landed.
        if (avatarInRange && (flightFlags & Perched)) {
            perchTimer = 0;
            return Watch;
        }
        if (tickReached(now(), perchTimer) && !(flightFlags & (Homing | Landing)))
            perchTimer = now() + static_cast<std::uint32_t>(randomInRange(3000, 10000));
        return Perch;
    case AttackRun:
        return near ? int{AttackRun} : Circle;
    case Dead:
        return Dead;
    case Circle:
        // The order matters: a near avatar is attacked, one that was near and has gone sends the
        // dragon to its perch at once, and only otherwise does circling run until its deadline.
        // Each way out of circling zeroes the deadline so that no old value is left for the next
        // round.
        if (near) {
            circlingDeadline = 0;
            return AttackRun;
        }
        if (flightFlags & AvatarWasNear) {
            circlingDeadline = 0;
            return Perch;
        }
        if (!tickReached(now(), circlingDeadline))
            return Circle;
        circlingDeadline = 0;
        return Perch;
    case TakeOff: {
        const Item* self = ownItem.get();
        // With the avatar near, a dragon whose item carries RestlessFlag roams about one time in
        // four; in all other cases take-off leads to circling.
        if (near && self && (self->flags() & RestlessFlag))
            return randomInRange(0, 3) == 0 ? int{Roam} : Circle;
        return Circle;
    }
    case Watch:
        if (near)
            return TakeOff;
        return avatarInRange ? Watch : int{Perch};
    default:
        logMessage("Unknown dragon state");
        return flightState;
    }
}

void DragonCombatant::perchStep()
{
    // The perch can vanish while the dragon uses it, so its handle is tested on every step and a
    // new perch is sought when it is gone.
    if (Item::isLive(perch_.get())) {
        if (flightFlags & Perched)
            perchedStep();
        else
            approachPerch();
    } else {
        findPerch();
    }
}

// Moves on by one stage per call: fly to a point above the perch, descend onto it with the landing
// clip, then take the perched pose once Landed is set. The flags tell the next call which stage
// has been reached.
void DragonCombatant::approachPerch()
{
    DragonMovementController* d = dragonController();
    Item* held = perch_.get();
    if (!d || !Item::isLive(held))
        return;
    const Vector3 spot = itemPosition(*held);
    // The approach aims above the perch, not at it: a perch at height 500 with the default
    // perchHeight gives 628.
    perchPoint = spot + Vector3(0.0f, 0.0f, perchHeight);
    anchor = WorldPoint(perchPoint);
    // Landing is over: Perched replaces both landing flags, and the turn rates changed by the snap
    // turning of the approach are put back. Homing stays set, which takeOff relies on.
    if (flightFlags & Landed) {
        playSpecialAnimation(perchedAnimation, 150, perchedStartFrame, perchedSpeed, -1);
        flightFlags = (flightFlags | Perched) & ~(Landing | Landed);
        d->restoreTurnRates();
        return;
    }
    // While the landing clip plays the descent must be left alone; another flyToward would send
    // the dragon back to the point above the perch.
    if (flightFlags & (Landing | Perched))
        return;
    flightFlags |= Homing;
    const float distance = (perchPoint - d->getPositionRef()).length();
    if (distance < 200.0f)
        d->setSnapTurning();
    // A zero vector means no look point, so a dragon that was not alerted simply faces the way it
    // flies.
    const Vector3 look = avatarBody() && wasAlerted ? avatarPosition : Vector3();
    d->lookAt(look);
    playCreatureSound(CreatureSound::GoHome);
    d->flyToward(perchPoint, -1, 0);
    float radius = 0.0f, height = 0.0f;
    d->getCylinder(radius, height);
    // With a cylinder radius of 150 the descent starts within 75 units of the upper point, and
    // hovering within 300.
    if (distance < 0.5f * radius) {
        flightFlags |= Landing;
        // The last leg ends at the position of the perch item itself, which collision could keep
        // the dragon from reaching.
        d->setCollisionOff(true);
        if (wasAlerted)
            d->lookAt(look);
        d->flyToward(spot, -1, 0);
        d->setTargetPitch(0.0f);
        // A clip that did not start never reports its end, so Landed is set here at once;
        // otherwise the dragon would stay in Landing.
        if (playSpecialAnimation(landingAnimation, 300, landingStartFrame, 1.0f, -1))
            flightFlags |= SpecialAnimation;
        else
            flightFlags |= Landed;
        d->setTravelType(QOMovementCon::WALK, false);
        return;
    }
    if (distance < 2.0f * radius)
        d->setHover(1);
}

void DragonCombatant::perchedStep()
{
    // About two calls in three do nothing. The rest are shared evenly by clip 846, a roar, and
    // clip 848 with the notice sound, so each comes up in about one call in nine.
    if (randomInRange(0, 2) != 0)
        return;
    int animation = 846;
    switch (randomInRange(0, 2)) {
    case 1:
        roar();
        return;
    case 2:
        playCreatureSound(CreatureSound::Notice);
        animation = 848;
        break;
    default:
        break;
    }
    if (playSpecialAnimation(animation, 100, 0, 1.0f, -1))
        flightFlags |= SpecialAnimation;
}

void DragonCombatant::roar()
{
    playCreatureSound(CreatureSound::Threaten);
    // Without a shown body there is no clip whose end the dragon could wait for.
    if (playSpecialAnimation(RoarAnimation, 100, 0, 1.0f, -1))
        flightFlags |= SpecialAnimation;
}

void DragonCombatant::onFacingAvatar()
{
    if (randomInRange(0, 1) == 0)
        roar();
    else
        playCreatureSound(CreatureSound::Notice);
}

void DragonCombatant::standDown()
{
    // Read before the base call, which may change it, so that hovering ends only for a dragon that
    // was engaged on entry.
    const bool wasEngaged = engaged != 0;
    StrafingFlyer::standDown();
    if (DragonMovementController* d = dragonController(); d && wasEngaged)
        d->setHover(0);
}

void DragonCombatant::takeOff()
{
    QOMovementCon* c = controller();
    // Leaving the perch or breaking off a landing needs the take-off clip; a dragon already in
    // free flight skips it.
    if (flightFlags & (Landing | Landed | Perched)) {
        flightFlags &= ~(Landing | Landed | Perched);
        if (playSpecialAnimation(takeOffAnimation, 150, 0, 2.0f, -1))
            flightFlags |= SpecialAnimation;
        if (c)
            c->endAnimationOverride();
    }
    releasePerch();
    if (c)
        c->setTravelType(QOMovementCon::FLY, false);
    DragonMovementController* d = dragonController();
    // Homing is set on the approach and kept while perched, so a dragon leaving the perch it flew
    // to gets its turn rates back and does not hover. Without Homing it starts to hover.
    if (flightFlags & Homing) {
        flightFlags &= ~Homing;
        if (d)
            d->restoreTurnRates();
    } else if (d) {
        d->setHover(1);
    }
}

void DragonCombatant::circle()
{
    if (DragonMovementController* d = dragonController())
        d->setHover(1);
    StrafingFlyer::circle();
}

void DragonCombatant::swoop()
{
    // Without a controller there is no swoop, and so no sound either.
    if (!dragonController())
        return;
    StrafingFlyer::swoop();
    playCreatureSound(CreatureSound::Movement);
}

// Starts the breath clip if the cooldown has run out and a visible target is found. The cooldown
// is not spent here but at the clip's contact marker, so a breath cut short before that costs
// nothing.
void DragonCombatant::attack()
{
    struckThisSwing.clear();
    if (!breathReady(breathCooldown))
        return;
    if (!decideAction(true, true) || target == -1 || !canSee(target))
        return;
    playCreatureSound(CreatureSound::Attack);
    if (playSpecialAnimation(BreathAnimation, 100, 0, 1.0f, -1))
        flightFlags |= SpecialAnimation;
}

void DragonCombatant::onAnimContact(int animation, int marker)
{
    if (animation == WingBeat && marker == WingBeatMarker) {
        playCreatureSound(randomInRange(0, 1) == 0 ? CreatureSound::Reserved0 : CreatureSound::Reserved1);
        return;
    }
    Item* self = bodyItem();
    if (animation == BreathAnimation) {
        // The cooldown counts from the moment the breath leaves, 6000 ms, not from the start of
        // the clip.
        breathCooldown = now() + BreathCooldownMs;
        breatheAtTarget(BreathEffect, 3, 3.0f, 25.0f, nodeId("SPELL"));
    } else if (animation == RoarAnimation && self) {
        float values[12];
        fill(values, {0.0f, static_cast<float>(nodeId("SPELL"))});
        PoofEmitter* made = createWorldEffectAtItem(RoarEffect, 0, self, values);
        // An earlier roar effect has to be stopped before its id is overwritten, since combatStep
        // could no longer find it.
        if (roarStopTime != 0)
            Poof::stopEffect(roarEffectId, false);
        roarEffectId = made ? made->getEffectId() : 0;
        // The effect lasts 75 to 200 ms. If none was made, id and stop time are both 0 and
        // combatStep has nothing to stop.
        roarStopTime = made ? now() + static_cast<std::uint32_t>(randomInRange(75, 200)) : 0;
    }
}

void DragonCombatant::onEffectDone(int status, int /*value*/)
{
    breathLanded(status, BreathEffect, 70, 35, 55, BreathDamageTypes);
}

void DragonCombatant::onAnimEnd(int animation)
{
    // Lets the next approachPerch finish the landing. The test uses the constant while
    // approachPerch plays the landingAnimation field, so the two must stay equal.
    if (animation == LandingAnimation)
        flightFlags |= Landed;
    // Cleared whichever clip has ended, not just for the one that set it.
    flightFlags &= ~SpecialAnimation;
}

bool DragonCombatant::playSpecialAnimation(int animation, int blendMs, int startFrame, float speed, int /*followIdle*/)
{
    return playClip(animation, blendMs, startFrame, speed, specialClipLocks());
}

bool DragonCombatant::save(std::FILE* stream) const
{
    const DragonMovementController* d = dragonController();
    Item* body = bodyItem();
    const QOAnimCon* anim = body ? body->getAnimController() : nullptr;
    // A clip is recorded only if the dragon is waiting for its end; otherwise -1 is written and
    // load resumes nothing.
    const std::int32_t clip = (flightFlags & SpecialAnimation) && anim ? anim->getCurrentAnimation() : -1;
    const Vector3 look = d ? d->lookPoint : Vector3();
    return SaveStream::writeI32(recordTag, stream) && SaveStream::writeI32(recordVersion, stream) &&
           SaveStream::writeI32(clip, stream) && SaveStream::writeI32(d ? d->hover : 0, stream) &&
           SaveStream::writeF32(look.x, stream) && SaveStream::writeF32(look.y, stream) &&
           SaveStream::writeF32(look.z, stream) && StrafingFlyer::save(stream);
}

bool DragonCombatant::load(std::FILE* stream)
{
    // Stepping back in the stream needs the real file, so a null stream is resolved to the current
    // one here.
    std::FILE* file = stream ? stream : SaveStream::current;
    std::int32_t tag = 0;
    if (!file || !SaveStream::readI32(tag, stream))
        return false;
    std::int32_t version = 0, clip = -1, hovering = 0;
    Vector3 look;
    // A record without the tag begins with the flyer's own data. The bytes just read then belong
    // to it, and the stream is moved back over them so that the base load starts at the right
    // place.
    if (tag == recordTag) {
        if (!SaveStream::readI32(version, stream) || version < 1 || version > recordVersion ||
            !SaveStream::readI32(clip, stream) || !SaveStream::readI32(hovering, stream) ||
            !SaveStream::readF32(look.x, stream) || !SaveStream::readF32(look.y, stream) ||
            !SaveStream::readF32(look.z, stream))
            return false;
    } else if (std::fseek(file, -static_cast<long>(sizeof tag), SEEK_CUR) != 0) {
        return false;
    }
    if (!StrafingFlyer::load(stream))
        return false;
    if (tag != recordTag)
        return true;
    // Applied only after the flyer's record has loaded, so a failed load leaves hover and look
    // point untouched.
    if (DragonMovementController* d = dragonController()) {
        d->setHover(hovering);
        // One sum checks all three parts, since a NaN or an infinity in any of them makes it
        // non-finite; the look point is then dropped.
        d->lookAt(std::isfinite(look.x + look.y + look.z) ? look : Vector3());
    }
    // The clip read back with the body's animation controller is locked again, and the dragon
    // waits for its end as it did.
    if (clip != -1 && !(flightFlags & (Landing | Landed)) && resumesLoadedClip(clip))
        flightFlags |= SpecialAnimation;
    return true;
}

std::uint32_t DragonCombatant::specialClipLocks() const
{
    return lockUpperBody | lockLowerBody;
}

void DragonCombatant::die()
{
    QOMovementCon* c = controller();
    if (c)
        c->beginAnimationOverride();
    Item* body = bodyItem();
    // A settled dragon collapses on its perch: its body fades over corpseFadeTime and leaves
    // remains. Otherwise it explodes in the air, as below.
    if (flightFlags & Perched) {
        playCreatureSound(CreatureSound::DeathNormal);
        playSpecialAnimation(838, 100, 0, 1.0f, -1);
        if (body) {
            // Takes away only the solid bit, so the corpse no longer blocks while its other flags
            // stay.
            body->setFlagWord(body->flags() & ~Item::flagSolid);
            if (itemFades.fadeOut)
                itemFades.fadeOut(-1, static_cast<std::uint32_t>(corpseFadeTime), body,
                                  static_cast<std::uint32_t>(corpseFadeParam), 0, 0);
        }
        scatterRemains(Vector3());
        Combatant::die();
        return;
    }
    playCreatureSound(CreatureSound::Reserved0);
    playSpecialAnimation(843, 100, 0, 1.0f, -1);
    if (body)
        body->setFlagWord(body->flags() & ~Item::flagSolid);
    const Vector3 at = controllerPosition();
    static const Vector3 offsets[] = {Vector3(0.0f, 0.0f, 300.0f), Vector3(0.0f, 300.0f, 0.0f),
                                      Vector3(300.0f, 0.0f, 300.0f), Vector3(0.0f, 0.0f, 500.0f),
                                      Vector3(500.0f, 0.0f, 300.0f)};
    // Each of the five offsets gets two effects, ten in all. A dragon at (100, 200, 50) has its
    // first pair at (100, 200, 350).
    for (const Vector3& offset : offsets) {
        float burst[12], fire[12];
        fill(burst, {3.0f, 5.0f});
        fill(fire, {3.0f, 30.0f, 100.0f, 5.0f});
        createWorldEffectAtPoint(14, 0, at + offset, burst);
        createWorldEffectAtPoint(30, 0, at + offset, fire);
    }
    if (body && itemFades.fadeOut)
        itemFades.fadeOut(-1, 0, body, 1, 0, 0);
    // Comes last on both paths, after the body and its position have been used for the effects.
    Combatant::die();
}
