// The avatar's seats and beds: the walk to a chair or bed, sitting or lying down, sleep and its
// restoration, and getting up again.

#include "npc/AvatarControl.h"

#include "core/CrashBox.h"
#include "core/ScalarMath.h"
#include "motion/animation/AnimRequest.h"
#include "motion/animation/FrameCallbackTable.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/AvatarControlWorld.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

#include <cmath>

namespace avatarseats {

constexpr float Pi = 3.14159265f;
constexpr std::uint32_t InUseFlag = 0x4000;
constexpr int InUseProperty = 88;
constexpr float SeatStepHeight = 15.0f;
constexpr float SettleSpeed = 128.0f;
constexpr std::int32_t StandMs = 1500;
constexpr int SleepMap = 9;
constexpr int SleepSpeed = 200;
constexpr std::uint32_t DayUnits = 12960000;
// A third of DayUnits, so one game hour is 540,000 units.
constexpr std::uint32_t EightHours = 4320000;
constexpr std::uint32_t FrameRestartMs = 66;
constexpr float SeatReach = 35.0f;
constexpr float BedReach = 50.0f;
constexpr float HeightReach = 16.0f;
constexpr int SeatWalkDone = 25;
constexpr int WalkGoesOn = 29;
constexpr std::uint32_t IdleVariations = 0x4000;
constexpr int BedType = 546;
constexpr int LongBed = 4722;

// VariantOffset is added to the three bed animations when the bed's variant is set: lying down is
// then 474 instead of 471, lying 473 and getting out 475.
enum Animation : std::int32_t {
    SitDown = 336, Seated = 605, StandUp = 338, Standing = 172,
    LieDown = 471, Lying = 470, GetOutOfBed = 472, VariantOffset = 3
};

bool isBedVariant(int type)
{
    return type == 559 || type == 560 || type == 561;
}

void markInUse(Item* item, bool on)
{
    if (!Item::isLive(item))
        return;
    item->setFlagWord(on ? item->flags() | InUseFlag : item->flags() & ~InUseFlag);
}

// a strictly earlier than b: by day, then time of day.
bool earlier(const AvatarControl::ClockTime& a, const AvatarControl::ClockTime& b)
{
    return a.day != b.day ? a.day < b.day : a.time < b.time;
}

// The sum is made in 64 bits so it cannot wrap, and whole days are carried over: day 4 at
// 10,000,000 plus 4,320,000 units gives 14,320,000, which is day 5 at 1,360,000.
AvatarControl::ClockTime later(AvatarControl::ClockTime t, std::int32_t days, std::uint32_t units)
{
    const std::uint64_t time = static_cast<std::uint64_t>(t.time) + units;
    t.day += days + static_cast<std::int32_t>(time / DayUnits);
    t.time = static_cast<std::uint32_t>(time % DayUnits);
    return t;
}

// The controller leaves the body to the seat's animations: no commands, its own animations held,
// no shadow, no idle variations.
void holdOnSeat(QOMovementCon& con)
{
    con.resetCommands(false);
    con.beginAnimationOverride();
    con.hideShadow();
    con.setAbilities(con.abilities() & ~IdleVariations);
}

void onSeatWalkDone(const ItemHandle&)
{
    if (avatarControl)
        avatarControl->onSeatWalkEnded();
}

} // namespace avatarseats

void AvatarControl::registerFrameCallbacks()
{
    FrameCallbackEntry done;
    done.walkDone = avatarseats::onSeatWalkDone;
    FrameCallbackTable::set(avatarseats::SeatWalkDone, done);
    FrameCallbackEntry goesOn;
    goesOn.walkStep = [](int, int) { return true; };
    FrameCallbackTable::set(avatarseats::WalkGoesOn, goesOn);
}

// The steps chairs and beds share; state is the caller's seatState or bedState. A refusal comes
// before anything is changed, so the callers set their own extras just on true.
bool AvatarControl::approachSeat(Item* item, std::int32_t& state)
{
    QOMovementCon* con = controller();
    if (state != NoSeat || !Item::isLive(item) || (item->flags() & avatarseats::InUseFlag) || !con)
        return false;
    AvatarControlWorld& world = avatarControlWorld();
    interactionItem = item;
    state = WalkingThere;
    avatarseats::markInUse(item, true);
    // The old height must be read before it is replaced; freeSeat puts it back when the seat is
    // left.
    savedStepHeight = con->stepHeight();
    con->setStepHeight(avatarseats::SeatStepHeight);
    float turn = 0.0f;
    if (!world.seatPoint(item, seatPoint, turn))
        seatPoint = Vector3::fromPosition(item->getWorldPosition());
    // The height comes from the item itself, not from the hard point, and onSeatWalkEnded compares
    // the avatar's height with it.
    seatPoint.z = static_cast<float>(item->getWorldPosition().z);
    world.walkAvatarTo(seatPoint);
    return true;
}

void AvatarControl::takeSeat(Item* chair)
{
    if (approachSeat(chair, seatState))
        chair->setProperty(avatarseats::InUseProperty, 1);
}

void AvatarControl::goToBed(Item* bed)
{
    if (approachSeat(bed, bedState))
        bedVariant = avatarseats::isBedVariant(bed->type()) ? 1 : 0;
}

// Decides whether the walk came close enough. On success the state becomes Arrived and the avatar
// is turned; updateSeats does the sitting or lying later, once the avatar is still. On failure the
// item is given free again through endSeat or endBed.
void AvatarControl::onSeatWalkEnded()
{
    std::int32_t& state = seatState != NoSeat ? seatState : bedState;
    if (state == NoSeat)
        return;
    const float reach = seatState != NoSeat ? avatarseats::SeatReach : avatarseats::BedReach;
    const NPCRecord* avatar = getNpcRecord(0);
    Item* item = interactionItem.get();
    bool failed = !avatar || !Item::isLive(item);
    Vector3 at;
    if (avatar) {
        at = Vector3(static_cast<float>(avatar->positionX), static_cast<float>(avatar->positionY),
                     static_cast<float>(avatar->positionZ));
        const float dx = at.x - seatPoint.x;
        const float dy = at.y - seatPoint.y;
        // The ground distance counts just when the TravelEnded flag is set, the height difference
        // in either case. With the flag, an offset of 30 and 20 gives 1300: too far for a chair
        // (35 squared is 1225), near enough for a bed (2500).
        failed = failed || ((avatar->flags & NPCFlag::TravelEnded) && dx * dx + dy * dy > reach * reach) ||
                 std::fabs(at.z - seatPoint.z) > avatarseats::HeightReach;
    }
    if (failed) {
        if (seatState != NoSeat)
            endSeat();
        else
            endBed();
        return;
    }
    state = Arrived;
    const Vector3 to = Vector3::fromPosition(item->getWorldPosition()) - at;
    // Half a turn is added to the direction toward the item: one straight along +y gives 0 plus Pi
    // before normalizing.
    const float heading = normalizeAngle(std::atan2(-to.x, to.y) + avatarseats::Pi);
    const QOMovementCon* con = controller();
    // A controller already within 0.05 radians, about 3 degrees, of the heading is not turned.
    if (!con || std::fabs(normalizeAngle(con->getTargetYaw() - heading)) > 0.05f)
        avatarControlWorld().turnAvatarTo(heading);
}

void AvatarControl::playSeatAnimation(std::int32_t animation, std::int32_t idle)
{
    Item* body = controlledItem.get();
    QOAnimCon* anim = Item::isLive(body) ? body->getAnimController() : nullptr;
    if (!anim)
        return;
    AnimRequest request;
    request.animationId = animation;
    request.rotationBlend = 150;
    request.translationBlend = 150;
    // The idle animation is replaced just when the transition was accepted; an idle of -1 leaves
    // the present one.
    if (anim->transitionToAnimation(request) && idle != -1)
        anim->setIdleAnimation(idle);
}

// With the avatar at (100, 100) and the point at (140, 100), half is (20, 0): the body moves to
// (120, 100) and returnPoint becomes (99, 100). The height is left out, so both keep the avatar's
// own z. Collision stays off until standUp turns it on again.
void AvatarControl::moveOntoSeat(const Vector3& point)
{
    QOMovementCon* con = controller();
    if (!con)
        return;
    const Vector3 at = con->getPositionRef();
    Vector3 half = (point - at) * 0.5f;
    half.z = 0.0f;
    con->setCollisionOff(true);
    con->moveTo(at + half, -1, 0, false);
    con->setStepSpeed(avatarseats::SettleSpeed);
    Vector3 back = half;
    back.normalize();
    returnPoint = at - back;
}

// The change from Arrived to Seated for both kinds. An item gone in the meantime resets the state
// and answers false, and the caller then skips its own part.
bool AvatarControl::settle(Item* item, std::int32_t& state, std::int32_t animation, std::int32_t idle)
{
    if (!Item::isLive(item)) {
        state = NoSeat;
        return false;
    }
    state = Seated;
    // The hold comes first because it resets the controller's commands; placed after moveOntoSeat
    // it would drop the move queued there.
    if (QOMovementCon* con = controller())
        avatarseats::holdOnSeat(*con);
    Vector3 point;
    float turn = 0.0f;
    // Without a hard point the goal of the walk, kept in seatPoint, serves instead.
    if (!avatarControlWorld().seatPoint(item, point, turn))
        point = seatPoint;
    moveOntoSeat(point);
    playSeatAnimation(animation, idle);
    return true;
}

void AvatarControl::sitDown()
{
    Item* chair = interactionItem.get();
    if (!settle(chair, seatState, avatarseats::SitDown, Seated))
        return;
    logMessage("avatar: sits on %d", chair->type());
    avatarControlWorld().triggerItem(chair, 1);
}

void AvatarControl::lieDown()
{
    const std::int32_t offset = bedVariant ? avatarseats::VariantOffset : 0;
    Item* bed = interactionItem.get();
    if (!settle(bed, bedState, avatarseats::LieDown + offset, avatarseats::Lying + offset))
        return;
    logMessage("avatar: lies on %d", bed->type());
    AvatarControlWorld& world = avatarControlWorld();
    world.setGameSpeed(avatarseats::SleepSpeed);
    // Kept beside the game's own setting so that a saved game can set the same speed again on
    // loading.
    sleepSpeed = avatarseats::SleepSpeed;
    rested = 0;
    world.worldTime(sleepStart.day, sleepStart.time);
}

// Restores hit points and mana when both waits are over, and then not again while rested stays
// set; lieDown clears it.
void AvatarControl::updateSleep()
{
    AvatarControlWorld& world = avatarControlWorld();
    ClockTime now;
    if (world.currentMap() != avatarseats::SleepMap || rested || !world.worldTime(now.day, now.time))
        return;
    // Both limits must be strictly past. Rested on day 3 at 6,000,000 and lying down on day 4 at
    // 5,000,000, the avatar passes the first after day 4 at 6,000,000 and the second after
    // 9,320,000, so it is restored just after the latter.
    if (!avatarseats::earlier(avatarseats::later(restedAt, 1, 0), now) || !avatarseats::earlier(avatarseats::later(sleepStart, 0, avatarseats::EightHours), now))
        return;
    rested = 1;
    restedAt = now;
    if (NPCRecord* avatar = getNpcRecord(0)) {
        avatar->hitPoints = avatar->maxHitPoints;
        avatar->mana = avatar->maxMana;
    }
    logMessage("avatar: rested");
    world.signalRestored();
}

void AvatarControl::updateSeats(std::int32_t frameMs)
{
    const QOMovementCon* con = controller();
    const NPCRecord* avatar = getNpcRecord(0);
    // A missing record or controller counts as still, so neither can hold up the sitting down.
    const bool still = (!avatar || avatar->moverCount == 0) && (!con || con->isIdle());
    if (seatState == Arrived && still)
        sitDown();
    else if (seatState == GettingUp && (standTimer -= frameMs) < 0)
        endSeat();
    if (bedState == Seated)
        updateSleep();
    else if (bedState == Arrived && still)
        lieDown();
    else if (bedState == GettingUp && (standTimer -= frameMs) < 0)
        endBed();
}

// Starts the getting up; the item stays marked in use until updateSeats has run the timer out and
// calls endSeat or endBed.
void AvatarControl::standUp(std::int32_t& state, std::int32_t animation)
{
    state = GettingUp;
    playSeatAnimation(animation, avatarseats::Standing);
    standTimer = avatarseats::StandMs;
    if (QOMovementCon* con = controller()) {
        con->moveTo(returnPoint, -1, 0, false);
        con->setStepSpeed(avatarseats::SettleSpeed);
        con->setCollisionOff(false);
    }
}

// Answers whether a chair or bed is in use, also when it is just asked. One being left already
// keeps its timer; one not yet sat or lain on is given up at once, with no animation.
bool AvatarControl::getUp(bool stand)
{
    std::int32_t& state = seatState != NoSeat ? seatState : bedState;
    if (state == NoSeat)
        return false;
    if (!stand || state == GettingUp)
        return true;
    const bool chair = seatState != NoSeat;
    if (state == Seated) {
        if (!chair) {
            // Time runs at its normal speed again before the animation and the stand timer start.
            AvatarControlWorld& world = avatarControlWorld();
            world.setGameSpeed(1);
            sleepSpeed = 0;
            world.restartFrameTime(avatarseats::FrameRestartMs);
        }
        standUp(state, chair ? avatarseats::StandUp : avatarseats::GetOutOfBed + (bedVariant ? avatarseats::VariantOffset : 0));
    } else if (chair) {
        endSeat();
    } else {
        endBed();
    }
    return true;
}

void AvatarControl::freeSeat(std::int32_t& state, bool chair)
{
    QOMovementCon* con = controller();
    // Undoes holdOnSeat, which was applied just if the avatar had really settled; a seat given up
    // during the walk was never held. The test needs the old state, so it precedes the reset.
    if (state == GettingUp && con) {
        con->endAnimationOverride();
        con->showShadow();
        con->setAbilities(con->abilities() | avatarseats::IdleVariations);
    }
    state = NoSeat;
    if (Item* item = interactionItem.get(); Item::isLive(item)) {
        logMessage("avatar: up from %d", item->type());
        avatarseats::markInUse(item, false);
        if (chair)
            item->setProperty(avatarseats::InUseProperty, 0);
    }
    if (con)
        con->setStepHeight(savedStepHeight);
    // Cancelled without its callback, so ending a seat does not lead back into onSeatWalkEnded.
    avatarControlWorld().cancelAvatarWalk();
}

void AvatarControl::endSeat()
{
    freeSeat(seatState, true);
}

void AvatarControl::endBed()
{
    AvatarControlWorld& world = avatarControlWorld();
    world.setGameSpeed(1);
    sleepSpeed = 0;
    freeSeat(bedState, false);
    if (Item* body = controlledItem.get(); Item::isLive(body))
        world.setCameraYaw(body->getOrientation().getRotationZ() + avatarseats::Pi);
}

void AvatarControl::clearSeats()
{
    // Tested before the states are cleared, since afterwards nothing would tell that a bed had
    // been in use.
    if (bedState != NoSeat)
        avatarControlWorld().setGameSpeed(1);
    seatState = bedState = NoSeat;
    standTimer = 0;
    sleepSpeed = 0;
}

// Skips the walk and the lying down animation: the body is placed on the bed and the state goes
// straight to Seated. The game speed is left as it is.
void AvatarControl::lieInNearestBed(int radius)
{
    Item* body = controlledItem.get();
    QOMovementCon* con = controller();
    AvatarControlWorld& world = avatarControlWorld();
    Item* bed = Item::isLive(body) ? world.nearestBed(body, radius) : nullptr;
    if (!Item::isLive(bed) || !con)
        return;
    interactionItem = bed;
    bedVariant = 0;
    avatarseats::markInUse(bed, true);
    savedStepHeight = con->stepHeight();
    avatarseats::holdOnSeat(*con);
    Vector3 point;
    float turn = 0.0f;
    if (!world.seatPoint(bed, point, turn))
        point = Vector3::fromPosition(bed->getWorldPosition());
    // The hard point's turn is relative to the model, so the bed's own turn is added, then a
    // quarter turn.
    const float heading = normalizeAngle(turn + bed->getOrientation().getRotationZ() + avatarseats::Pi / 2.0f);
    const float side = bed->type() == avatarseats::LongBed ? 20.0f : -20.0f;
    const float scale = con->getScale();
    // At heading 0 and scale 1 the body lies 40 below the hard point and 20 to the -y side, or to
    // the +y side for the long bed; a larger body is shifted in proportion.
    const Vector3 place = point + Vector3(-std::sin(heading) * side * scale, std::cos(heading) * side * scale,
                                         -40.0f * scale);
    con->setCollisionOff(true);
    con->teleport(place, heading, 0.0f, false);
    con->setCollisionOff(false);
    bedState = Seated;
    logMessage("avatar: lies on %d", bed->type());
    if (QOAnimCon* anim = body->getAnimController())
        anim->setIdleAnimation(bed->type() == avatarseats::LongBed ? avatarseats::Lying + avatarseats::VariantOffset : avatarseats::Lying);
    Vector3 half = (point - con->getPositionRef()) * 0.5f;
    half.z = 0.0f;
    half.normalize();
    // One unit from where the body now lies, on the side away from the hard point; standUp moves
    // it there.
    returnPoint = con->getPositionRef() - half;
}
