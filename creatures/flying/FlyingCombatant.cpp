/*
 * Flies a creature one step at a time: combatStep first settles pending events, then lets the
 * current flight state steer the movement controller. Callbacks for clip markers, clip ends and
 * collisions leave bits in flightFlags that a later step consumes, so the order of the checks in
 * combatStep decides which event wins. Deadlines for the state and the heading drive the changes
 * between roaming, perching and attack runs. A perch is shared with other flyers through a flag
 * bit on the item itself, so giving one up means clearing that bit. Loading rebuilds the flags
 * from the saved ones and the clip the body is playing.
 */
#include "creatures/flying/FlyingCombatant.h"

#include "core/SaveStream.h"
#include "core/TickCount.h"
#include "core/Random.h"
#include "creatures/flying/FlyingMovementController.h"
#include "motion/animation/QOAnimCon.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "scene/Element.h"
#include "world/Item.h"
#include "world/ItemSearch.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr float Pi = 3.14159265358979f;
constexpr int BlockedSleepFrames = 20;
// Homing runs of the attack run and the perch flight last three heading periods.
constexpr std::uint32_t HomingPeriods = 3;
// Perch items looked at when a load lets go of stale reservations.
constexpr std::size_t PerchesReleasedAtOnce = 256;

} // namespace

FlyingCombatant::FlyingCombatant(int npc) : RoamingCombatant(npc) {}

FlyingCombatant::~FlyingCombatant()
{
    // Otherwise the reservation bit would outlive the flyer and findPerch would go on skipping
    // this perch.
    releasePerch();
}

// Null when the controller is not a FlyingMovementController, as with GhostMoveCon;
// keepFloorAndCeiling then does nothing.
FlyingMovementController* FlyingCombatant::flyer() const
{
    return dynamic_cast<FlyingMovementController*>(controller());
}

void FlyingCombatant::initHome()
{
    takeHome();
}

// Answers false only when tickStun holds the flyer back; the early returns after that answer true,
// because the step was used up by a clip, a collision, a turn or a fall.
bool FlyingCombatant::combatStep(std::uint32_t frameStep)
{
    // The flag is set from construction, so the home is taken on the first step, even a stunned
    // one.
    if (flightFlags & HomePending) {
        initHome();
        flightFlags &= ~HomePending;
    }
    if (!tickStun(frameStep))
        return false;
    // Runs 10, 9, ... 0 and then back to 10, so it is zero on one step in eleven; attack looks for
    // a lost target only on that step.
    if (--breakOffCountdown < 0)
        breakOffCountdown = 10;
    // Comes before the special clip check below, since the marker arrives while the attack clip is
    // still playing. Without a visible target the flag stays set and the strike waits for a later
    // step.
    if ((flightFlags & StrikePending) && target != -1 && canSee(target)) {
        struckThisSwing.clear();
        if (combatSystem)
            combatSystem->strike(*this, strikeKind);
        flightFlags &= ~StrikePending;
    }
    // Until onAnimEnd clears the flag there is no steering, and a collision reported meanwhile
    // stays pending.
    if (flightFlags & SpecialAnimation)
        return true;
    CreatureMoveCon* c = creatureController();
    if (flightFlags & Collided) {
        flightFlags &= ~(Collided | Homing);
        clearCommands();
        bool reaches = false;
        if (flightOptions & StrikesOnCollision) {
            struckThisSwing.clear();
            reaches = combatSystem && combatSystem->strikeReaches(*this, 4);
            // When the clip starts, the turn away is left to onAnimEnd; otherwise the code below
            // reverses at once.
            if (reaches && playSpecialAnimation(attackAnimation, 150, 0, attackSpeed, -1)) {
                playCreatureSound(CreatureSound::Attack);
                if (c)
                    c->beginAnimationOverride();
                flightFlags |= SpecialAnimation;
                return true;
            }
        }
        playCreatureSound(CreatureSound::Reserved0);
        // The snap rate must be in place before the heading is picked, so that the reversal is
        // over almost at once. The Recovering branch puts the normal rates back.
        if (c)
            c->setSnapTurning();
        pickHeading(true);
        flightFlags |= Recovering;
        // A flyer that keeps failing to move drops its commands and rests for a while instead of
        // reversing on every step.
        if (c && !reaches && c->failedSteps() >= c->failedStepLimit()) {
            c->resetCommands(false);
            c->sleep(BlockedSleepFrames);
        }
        return true;
    }
    if (flightFlags & Recovering) {
        if (c && (c->state() & QOMovementCon::Turning))
            return true;
        flightFlags &= ~Recovering;
        if (c)
            c->restoreTurnRates();
    }
    if (flightFlags & Falling) {
        // A falling body waits for the ground; it never takes to the air again.
        if (c && c->getTravelType() == QOMovementCon::FALL)
            return true;
        flightFlags &= ~Falling;
        // Falling is cleared before this test, so the crash is run by one step only.
        if (flightState == Dead) {
            crash();
            return true;
        }
    }
    if (flightState == Perch && (flightFlags & Perched)) {
        if (Item* avatar = avatarBody()) {
            const bool near = (itemPosition(*avatar) - controllerPosition()).length() < alertDistance;
            flightFlags = near ? (flightFlags | AvatarNear) : (flightFlags & ~AvatarNear);
            // Only the change from far to near startles. On the first near step AvatarWasNear is
            // still clear; line by line the flag is then copied below, so the next near step finds
            // both bits set and nothing happens. The bits are not refreshed off the perch, so a
            // flyer that comes back while the avatar is still near is not startled again.
            if (near && !(flightFlags & AvatarWasNear)) {
                setFlightState(startleState);
                renewStateDeadline();
                playCreatureSound(CreatureSound::Reserved0);
                headingDeadline = 0;
            }
        }
    }
    flightFlags = (flightFlags & AvatarNear) ? (flightFlags | AvatarWasNear) : (flightFlags & ~AvatarWasNear);
    // The deadline is renewed even when setFlightState refuses the change for want of a perch, so
    // the next try comes a full period later.
    if (tickReached(now(), stateDeadline)) {
        setFlightState(chooseNextState());
        renewStateDeadline();
    }
    switch (flightState) {
    case Roam:
        flyAround();
        break;
    case Perch:
        // A perch item that has gone ends the state; the base choice from Perch can only be Roam.
        if (!Item::isLive(perch_.get()))
            setFlightState(chooseNextState());
        else if (flightFlags & Perched)
            perchedStep();
        else
            approachPerch();
        break;
    case AttackRun:
        attack();
        break;
    case Extra:
        extraStateStep();
        break;
    default:
        break;
    }
    return true;
}

// Draws until the result differs from the current state: Roam always gives Perch and Perch always
// gives Roam, while from any other state the first draw stands, at nearly even odds.
int FlyingCombatant::chooseNextState()
{
    int next = flightState;
    while (next == flightState)
        next = randomInRange(0, 100) < 50 ? Roam : Perch;
    return next;
}

void FlyingCombatant::setFlightState(int state)
{
    if (state == flightState)
        return;
    // The new perch is reserved before the state changes; when none is free the flyer stays in its
    // old state.
    if (state == Perch && !findPerch())
        return;
    if (flightState == Perch) {
        QOMovementCon* c = controller();
        if (flightFlags & (Landing | Landed | Perched)) {
            flightFlags &= ~(Landing | Landed | Perched);
            if (playSpecialAnimation(takeOffAnimation, 150, 0, 1.0f, afterTakeOffIdle))
                flightFlags |= SpecialAnimation;
            if (c) {
                float radius = 0.0f, height = 0.0f;
                c->getCylinder(radius, height);
                // One body height clear of the perch: with a height of 100 and z at 500, a flyer
                // sitting on top moves to 600 and one hanging below moves to 400.
                const float rise = (flightOptions & HangsBelowPerch) ? -height : height;
                const Vector3 at = c->getPositionRef();
                const bool wasOff = (c->abilities() & QOMovementCon::NoCollis) != 0;
                c->setCollisionOff(true);
                c->moveTo(Vector3(at.x, at.y, at.z + rise), -1, 0, true);
                c->setCollisionOff(wasOff);
                c->endAnimationOverride();
            }
        }
        releasePerch();
        if (flightFlags & Homing) {
            flightFlags &= ~Homing;
            if (CreatureMoveCon* f = creatureController())
                f->restoreTurnRates();
        }
    }
    flightState = state;
}

// Clears the bit only on a live item but drops the handle in any case, so it may be called with no
// perch held.
void FlyingCombatant::releasePerch()
{
    if (Item* held = perch_.get(); Item::isLive(held))
        held->setFlagWord(held->flags() & ~PerchReserved);
    perch_ = ItemHandle();
}

// Clears reservations without asking who made them, on at most 256 items. It reads the home from
// the record because load calls it before initHome has run.
void FlyingCombatant::releasePerchesNearHome()
{
    if (perchType == -1)
        return;
    std::int32_t at[3] = {0, 0, 0};
    record().getHomePosition(at);
    std::vector<Item*> found(PerchesReleasedAtOnce, nullptr);
    const WorldPoint centre(at[0], at[1], static_cast<std::int16_t>(at[2]));
    const int count = collectItemsOfType(found.data(), static_cast<int>(found.size()), centre,
                                         static_cast<std::int32_t>(roamRadius), perchType, 3);
    for (int i = 0; i < count; ++i) {
        Item* perch = found[static_cast<std::size_t>(i)];
        if (Item::isLive(perch) && (perch->flags() & PerchReserved))
            perch->setFlagWord(perch->flags() & ~PerchReserved);
    }
}

// load reads the fields in this same order.
bool FlyingCombatant::save(std::FILE* stream) const
{
    return RoamingCombatant::save(stream) && saveWandering(stream, flightState, flightFlags) &&
           SaveStream::writeU32(perch_.save(), stream);
}

bool FlyingCombatant::load(std::FILE* stream)
{
    if (!RoamingCombatant::load(stream))
        return false;
    if (loadedVersion() < firstBaseVersionWithFlightFields) {
        // No flyer of such a save holds a perch: every one it left reserved is let go.
        releasePerchesNearHome();
        return true;
    }
    // Read into locals first, so a record that breaks off here leaves the flight state, flags and
    // perch as they were.
    std::int32_t state = 0;
    std::uint32_t flags = 0, perchIndex = 0;
    if (!loadWandering(stream, state, flags) || !SaveStream::readU32(perchIndex, stream))
        return false;
    flightState = state;
    // The clips of the moment are the body's animation controller's, read back before the combat
    // block. A flyer saved while landing waits for its landing clip's end again, as it did: started
    // over, a landing longer than the time between two saves never ended. Without that clip it has
    // come down. A perched flyer whose perched clip was read back stays perched, so that its first
    // step after the load chooses as it would have; another landed or perched flyer plays its
    // perched clip again. The end of any other clip reaches a flyer that no longer waits for it. The
    // home is taken again from the character's record, loaded before the combat block.
    std::uint32_t kept = flags & ~(SpecialAnimation | Landing | Landed | Perched);
    // A resting flyer is saved with Landing, Landed and Perched, 0x380 together. It comes back
    // with 0x200 if the perched clip is playing, else with 0x100, which makes approachPerch start
    // that clip.
    if ((flags & Perched) && playsLoadedClip(perchedAnimation))
        kept |= Perched;
    else if (flags & (Landed | Perched))
        kept |= Landed;
    else if (flags & Landing)
        kept |= resumesLoadedClip(landingAnimation) ? Landing | SpecialAnimation : Landing | Landed;
    flightFlags = kept;
    initHome();
    // The perch it held, in whatever state: a dragon watching from its perch keeps it.
    releasePerch();
    ItemHandle held;
    held.load(perchIndex);
    // The saved index counts only if it leads to a live item of the perch type. Otherwise no perch
    // is held, and a flyer in the Perch state chooses another state in combatStep.
    if (Item::isLive(held.get()) && held.get()->type() == perchType) {
        perch_ = held;
        perch_.get()->setFlagWord(perch_.get()->flags() | PerchReserved);
    }
    return true;
}

// A body that is not shown, or a clip of -1, counts as not playing.
bool FlyingCombatant::playsLoadedClip(int animation)
{
    Item* body = bodyItem();
    const QOAnimCon* anim =
        animation != -1 && body && (body->flags() & Item::flagShown) ? body->getAnimController() : nullptr;
    return anim && anim->getCurrentAnimation() == animation;
}

bool FlyingCombatant::resumesLoadedClip(int animation)
{
    Item* body = bodyItem();
    QOAnimCon* anim =
        animation != -1 && body && (body->flags() & Item::flagShown) ? body->getAnimController() : nullptr;
    return anim && anim->relockClip(animation, specialClipLocks());
}

// Picks at random among the free perches found, not the nearest. The old perch is let go first, so
// a failed search leaves the flyer holding none.
bool FlyingCombatant::findPerch()
{
    // A perch this flyer holds counts as free to it.
    releasePerch();
    // One slot more than perchCandidates, so the buffer is never empty, even for a zero or
    // negative setting.
    std::vector<Item*> found(static_cast<std::size_t>(std::max(perchCandidates, 0)) + 1, nullptr);
    int count = perchType == -1 ? 0
                                : collectItemsOfType(found.data(), static_cast<int>(found.size()), WorldPoint(home),
                                                     static_cast<std::int32_t>(roamRadius), perchType, 3);
    int free = 0;
    // Packs the free items to the front in place; free never passes i, so no unread entry is
    // overwritten. With A and C reserved, A B C D becomes B D and free is 2.
    for (int i = 0; i < count; ++i)
        if (Item::isLive(found[i]) && !(found[i]->flags() & PerchReserved))
            found[free++] = found[i];
    if (free == 0)
        return false;
    Item* chosen = found[static_cast<std::size_t>(randomInRange(0, free - 1))];
    perch_ = ItemHandle(chosen);
    chosen->setFlagWord(chosen->flags() | PerchReserved);
    return true;
}

void FlyingCombatant::pickHeading(bool reverse)
{
    QOMovementCon* c = controller();
    if (!c)
        return;
    if (reverse) {
        // The pitch changes sign and keeps at least a third of the range: with pitchRange 30, a
        // climbing flyer gets -30 to -10 degrees and a level or sinking one 10 to 30.
        const float pitch = signedDegrees(c->getPitch());
        const int newPitch = pitch > 0.0f ? roll(-pitchRange, -pitchRange / 3) : roll(pitchRange / 3, pitchRange);
        // With turnRange 60 this gives a turn of 60 to 180 degrees, to either side with equal
        // chance.
        int turn = roll(0, 180 - turnRange) + turnRange;
        if (randomInRange(0, 1) == 0)
            turn = -turn;
        c->setPitch(static_cast<float>(newPitch) * DegreesToRadians);
        c->setYaw(c->getTargetYaw() + static_cast<float>(turn) * DegreesToRadians);
        return;
    }
    // A wander may pitch either way but turns by at most half of turnRange to each side. When
    // turnsHome answers true, the flyer faces home instead.
    c->setTargetPitch(static_cast<float>(roll(-pitchRange, pitchRange)) * DegreesToRadians);
    if (!turnsHome())
        c->setTargetYaw(c->getTargetYaw() +
                            static_cast<float>(roll(-turnRange / 2, turnRange / 2)) * DegreesToRadians,
                        -1, false);
    else
        c->facePoint(home, -1);
}

float FlyingCombatant::floorHeight() const
{
    const QOMovementCon* c = controller();
    if (!c)
        return 0.0f;
    const GroundRecord& ground = c->ground();
    const float land = QOMovementCon::isValidHeight(ground.height) ? ground.height : 0.0f;
    return std::max(land, ground.water);
}

void FlyingCombatant::keepFloorAndCeiling(bool turn)
{
    FlyingMovementController* c = flyer();
    if (!c)
        return;
    // Zero means that neither ground nor water is known, so there is nothing to keep away from.
    const float floor = floorHeight();
    if (floor <= 0.0f)
        return;
    const float z = c->getPositionRef().z;
    const float pitch = signedDegrees(c->getPitch());
    int newPitch = 0;
    // Acts only on a flyer that is level or heading further past the limit, so one already on its
    // way back is not given a new pitch every step. With the floor at 200, clearance 50 and
    // ceiling 1000, it acts at 250 and below or at 1200 and above.
    if (z <= floor + c->clearance && pitch <= 0.0f)
        newPitch = roll(10, pitchRange);
    else if (z >= floor + c->ceiling && pitch >= 0.0f)
        newPitch = roll(-pitchRange, -10);
    else
        return;
    c->setTargetPitch(static_cast<float>(newPitch) * DegreesToRadians);
    if (turn)
        c->setTargetYaw(static_cast<float>(roll(-turnRange, turnRange)) * DegreesToRadians, -1, false);
    playCreatureSound(CreatureSound::Reserved1);
}

void FlyingCombatant::flyAround()
{
    if (tickReached(now(), headingDeadline)) {
        pickHeading(false);
        playCreatureSound(CreatureSound::Reserved1);
        headingDeadline = nextHeadingDeadline(1);
    }
    // Follows the random heading, so its pitch replaces the one just picked.
    keepFloorAndCeiling(true);
    if (QOMovementCon* c = controller())
        c->moveForward(-1, 0);
}

void FlyingCombatant::countHeadingChange()
{
    if (!tickReached(now(), headingDeadline))
        return;
    // A count going from 4 to 5 starts a wander of one period, and 5 to 6 a homing run of three,
    // so about three quarters of the time goes to homing.
    if (++headingCount % 2 == 0) {
        flightFlags |= Homing;
        playCreatureSound(CreatureSound::Reserved1);
        headingDeadline = nextHeadingDeadline(HomingPeriods);
        return;
    }
    pickHeading(false);
    flightFlags &= ~Homing;
    if (CreatureMoveCon* f = creatureController())
        f->restoreTurnRates();
    headingDeadline = nextHeadingDeadline(1);
    playCreatureSound(CreatureSound::Reserved1);
}

void FlyingCombatant::attack()
{
    Combatant* foe = nullptr;
    // The order matters: combatSystem is tested before it is asked for the foe, and foe before its
    // body. If any test fails the flyer roams but stays in the attack state.
    if (!decideAction(true, true) || target == -1 || !combatSystem || !(foe = combatSystem->getCombatant(target)) ||
        !foe->bodyItem()) {
        flyAround();
        return;
    }
    if (breakOffCountdown == 0 && (flightFlags & BreaksOff) && !canSee(target)) {
        setFlightState(Roam);
        renewStateDeadline();
        return;
    }
    Item* body = foe->bodyItem();
    const Element* model = body->getElement();
    const float height = model ? model->cylinderHeight : foe->bodyHeight();
    Vector3 aim = itemPosition(*body);
    // Aims at 70 percent of the height: 70 units above the item's position for a foe 100 units
    // tall.
    aim.z += 0.7f * height;
    countHeadingChange();
    // The floor and ceiling are ignored while homing, as they could turn the flyer away from a low
    // or high target.
    if (flightFlags & Homing)
        homeOn(aim);
    else
        keepFloorAndCeiling(true);
    if (QOMovementCon* c = controller())
        c->moveForward(-1, 0);
}

void FlyingCombatant::approachPerch()
{
    QOMovementCon* c = controller();
    // Entered once per landing, since combatStep calls perchedStep as soon as Perched is set.
    // SpecialAnimation stays clear here: with it set, combatStep would stop before the avatar
    // check and the perched step.
    if (flightFlags & Landed) {
        playSpecialAnimation(perchedAnimation, 150, perchedStartFrame, perchedSpeed, -1);
        if (c)
            c->beginAnimationOverride();
        flightFlags |= Perched;
        return;
    }
    if (flightFlags & (Landing | Perched))
        return;
    Item* held = perch_.get();
    if (!c || !Item::isLive(held))
        return;
    const Vector3 spot = itemPosition(*held);
    countHeadingChange();
    if (flightFlags & Homing)
        homeOn(spot);
    // Tested on wandering steps too, so a flyer that happens to pass close to its perch lands.
    if (landWhenClose(spot))
        return;
    if (!(flightFlags & Homing))
        keepFloorAndCeiling(false);
    c->moveForward(-1, 0);
}

bool FlyingCombatant::landWhenClose(const Vector3& spot)
{
    QOMovementCon* c = controller();
    float radius = 0.0f, height = 0.0f;
    if (!c)
        return false;
    c->getCylinder(radius, height);
    // With a cylinder radius of 40, landing begins closer than 80 units.
    if ((spot - c->getPositionRef()).length() >= 2.0f * radius)
        return false;
    flightFlags |= Landing;
    c->resetCommands(false);
    c->setCollisionOff(true);
    c->beginAnimationOverride();
    c->moveTo(spot, -1, 0, true);
    c->setTargetPitch(0.0f);
    // Landed normally follows from onAnimEnd. If the clip cannot start, no such call would come,
    // so the flag is set at once.
    if (playSpecialAnimation(landingAnimation, 150, landingStartFrame, 1.0f, perchedAnimation))
        flightFlags |= SpecialAnimation;
    else
        flightFlags |= Landed;
    return true;
}

// Only notes the strike; combatStep carries it out on its next pass.
void FlyingCombatant::onAnimContact(int animation, int marker)
{
    if (animation == attackAnimation && marker == StrikeMarker)
        flightFlags |= StrikePending;
}

void FlyingCombatant::onAnimEnd(int animation)
{
    specialAnimation = -1;
    if (animation == attackAnimation) {
        flightFlags &= ~SpecialAnimation;
        // The rates go back to normal before the heading is picked, so this turn is not snapped as
        // it is after a plain collision. Recovering then holds off steering until the turn is
        // over.
        if (CreatureMoveCon* f = creatureController())
            f->restoreTurnRates();
        if (QOMovementCon* c = controller())
            c->endAnimationOverride();
        pickHeading(true);
        onAttackDone();
        flightFlags |= Recovering;
    } else if (animation == landingAnimation) {
        flightFlags = (flightFlags & ~SpecialAnimation) | Landed;
    } else if (animation != perchedAnimation) {
        flightFlags &= ~SpecialAnimation;
    }
}

void FlyingCombatant::onMoveCollision(int /*value1*/, int /*value2*/)
{
    flightFlags |= Collided;
}

void FlyingCombatant::onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind, int bleed)
{
    Combatant::onDamaged(attacker, hitDirection, amount, value, kind, bleed);
    // A hurt clip on a dead flyer would set SpecialAnimation and keep combatStep from noticing the
    // end of the fall.
    if (flightState == Dead)
        return;
    // A perched flyer takes off instead of playing the hurt clip.
    if (flightState == Perch && (flightFlags & Perched)) {
        setFlightState(Roam);
    } else {
        clearCommands();
        if (playSpecialAnimation(hurtAnimation, 50, 0, 1.0f, -1))
            flightFlags |= SpecialAnimation;
    }
    playCreatureSound(CreatureSound::GetHit);
}

void FlyingCombatant::die()
{
    QOMovementCon* c = controller();
    clearCommands();
    if (c)
        c->hideShadow();
    float radius = 0.0f, height = 0.0f;
    if (c)
        c->getCylinder(radius, height);
    // A hanging body is first lowered by half its height, 50 units for a height of 100, to start
    // its fall clear of the perch.
    if (c && (flightFlags & (Landing | Perched)) && (flightOptions & HangsBelowPerch)) {
        const Vector3 at = c->getPositionRef();
        c->teleport(Vector3(at.x, at.y, at.z - height * 0.5f), c->getYaw(), 0.0f, false);
    }
    // With nothing to fall from, Falling is still set: combatStep then finds no FALL travel type
    // and goes on to crash.
    if (!c || c->getTravelType() == QOMovementCon::WALK) {
        flightFlags = Falling;
        flightState = Dead;
        return;
    }
    Item* avatar = avatarBody();
    Combatant* avatarSide = combatSystem ? combatSystem->getCombatant(0) : nullptr;
    if (avatar && avatarSide && avatarSide != this) {
        const Vector3 avatarAt = itemPosition(*avatar);
        const Vector3 at = c->getPositionRef();
        Vector3 away(at.x - avatarAt.x, at.y - avatarAt.y, 0.0f);
        const float reaches = reach() + avatarSide->reach();
        const float distance = away.length();
        // Moves the body out of the avatar's way. With a combined reach of 100 and a level
        // distance of 30 it is put 110 units off in the same direction, at the avatar's height
        // because away has no z. At distance 0 the direction is taken as +y.
        if (distance < reaches) {
            away = distance > 0.0f ? away * (1.0f / distance) : Vector3(0.0f, 1.0f, 0.0f);
            c->teleport(avatarAt + away * (1.1f * reaches), c->getYaw(), 0.0f, false);
        }
    }
    if (CreatureMoveCon* f = creatureController())
        f->startFall();
    // Some controllers do not fall, such as GhostMoveCon with its empty startFall; the flyer then
    // collapses at once instead of waiting for the ground.
    if (c->getTravelType() == QOMovementCon::FALL) {
        flightFlags = Falling;
        flightState = Dead;
    } else {
        collapse();
    }
    playCreatureSound(CreatureSound::DeathNormal);
}

void FlyingCombatant::collapse()
{
    layDown(false, false, Vector3());
}

void FlyingCombatant::crash()
{
    // LeavesPool alone also turns on the first argument; with neither option both are false, as in
    // collapse.
    layDown((flightOptions & (LeavesRemains | LeavesPool)) != 0, (flightOptions & LeavesPool) != 0,
            controllerPosition());
}
