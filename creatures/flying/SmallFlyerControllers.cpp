/*
 * Gives four small flyers their turn rates, clips and strides, and adds a wrapper that makes an
 * item solid only while it is probed or moved. The controllers share one pattern: the constructor
 * sets limits and rates, setItem attaches the body and then prepares it, and selectAnimation lets
 * its base choose the clip before setting a stride to match. That order matters, because the
 * stride is picked from pendingAnim_, which the base call has just settled.
 */
#include "creatures/flying/SmallFlyerControllers.h"

#include "core/Random.h"
#include "motion/movement/MovementBody.h"
#include "world/Item.h"

namespace smallflyercontrollers {

constexpr float Pi = 3.14159265358979f;
// Turns degrees into radians, so 90 degrees a second becomes about 1.57.
constexpr float DegreesPerSecond = Pi / 180.0f;
constexpr std::uint32_t NoFall = 0x800;
constexpr std::uint32_t OffScreenSleep = 0x1000;


} // namespace smallflyercontrollers

template <typename Base> void SolidWhileMoving<Base>::setSolid(bool solid)
{
    Item* item = this->item_.get();
    if (!Item::isLive(item))
        return;
    // Only the solid bit changes; the item's other flags are written back as they were.
    item->setFlagWord(solid ? (item->flags() | Item::flagSolid) : (item->flags() & ~Item::flagSolid));
}

template <typename Base> bool SolidWhileMoving<Base>::setItem(MovementBody* body)
{
    // The item is reached through the new body, because item_ may still hold the previous one
    // until the base has accepted it.
    if (Item* item = body ? body->handle().get() : nullptr; Item::isLive(item))
        item->setFlagWord(item->flags() | Item::flagSolid);
    return Base::setItem(body);
}

template <typename Base> void SolidWhileMoving<Base>::probeGround(GroundRecord& record, const Vector3& point)
{
    // The item is solid just for the base's probe. Afterwards the bit is cleared whatever it was
    // before, so between calls the item does not stay solid.
    setSolid(true);
    Base::probeGround(record, point);
    setSolid(false);
}

template <typename Base>
void SolidWhileMoving<Base>::setPosition(const Vector3& point, bool updateCollision, bool contacts)
{
    // The same bracket as in probeGround: the base moves the item while it is solid, and the bit
    // is dropped once the move is done.
    setSolid(true);
    Base::setPosition(point, updateCollision, contacts);
    setSolid(false);
}

// The member bodies exist only in this source, so each base in use needs its own instantiation
// here; a new one without it would fail to link.
template class SolidWhileMoving<FlyingMovementController>;
template class SolidWhileMoving<CreatureMoveCon>;

BatMovementController::BatMovementController()
{
    procType = ProcType;
    setName("BatMovementController");
    ceiling = 800.0f;
    clearance = 80.0f;
    setFallAnimations({587, 588});
    setGroundPoses({585, 586});
    // Only the default rates: the current ones stay the base's until restoreTurnRates.
    defaultYawRate_ = 90.0f * smallflyercontrollers::DegreesPerSecond;
    defaultPitchRate_ = 90.0f * smallflyercontrollers::DegreesPerSecond;
}

bool BatMovementController::setItem(MovementBody* body)
{
    // A refused body returns before prepareBody, and the caller learns of it from the result.
    if (!FlyingMovementController::setItem(body))
        return false;
    prepareBody(15.0f, 20.0f);
    return true;
}

void BatMovementController::setDefaultTravelAnimations()
{
    setTable(FLY, {{IDLE, 505}, {FORWARD, 505}});
    setTable(WALK, {{FORWARD, 590}, {STEEP, 590}});
}

void BatMovementController::selectAnimation(std::int32_t animation)
{
    FlyingMovementController::selectAnimation(animation);
    // Flying and walking clips each have their own stride; the last branch catches clips outside
    // the travel table, such as the fall and ground poses.
    if (pendingAnim_ == 505)
        setStride(128.0f, 1.0f / 3.0f, true);
    else if (pendingAnim_ == 590)
        setStride(77.0f, 1.0f, true);
    else
        setStride(128.0f, 1.0f / 3.0f, false);
}

void BatMovementController::setSnapTurning()
{
    // On the ground the bat turns at 2 pi, one full turn a second; in the air it takes the snap
    // rate.
    yawRate_ = travelType_ == WALK ? 2.0f * smallflyercontrollers::Pi : SnapTurnRate;
}

ButterflyMovementController::ButterflyMovementController()
{
    procType = ProcType;
    setName("ButterflyMovementController");
    ceiling = 150.0f;
    clearance = 25.0f;
    // The bits are added to the abilities the base set up, not put in their place.
    abilities_ |= smallflyercontrollers::NoFall | smallflyercontrollers::OffScreenSleep;
    defaultYawRate_ = 360.0f * smallflyercontrollers::DegreesPerSecond;
    defaultPitchRate_ = 45.0f * smallflyercontrollers::DegreesPerSecond;
}

bool ButterflyMovementController::setItem(MovementBody* body)
{
    // Goes through the solid wrapper, so the item is already marked solid when the flying base
    // sees it.
    if (!SolidWhileMoving::setItem(body))
        return false;
    prepareBody(5.0f, 5.0f);
    return true;
}

void ButterflyMovementController::setDefaultTravelAnimations()
{
    setTable(FLY, {{IDLE, 237}, {FORWARD, 237}});
}

void ButterflyMovementController::selectAnimation(std::int32_t animation)
{
    SolidWhileMoving::selectAnimation(animation);
    // The last factor is drawn anew at each selection, from 1.3 to 1.8 in steps of 0.1 (a draw of
    // 3 gives 1.6), so butterflies do not all beat their wings in step.
    if (pendingAnim_ == 237)
        setStride(32.0f, 1.0f, false, 1.3f + 0.1f * static_cast<float>(randomInRange(0, 5)));
    else if (pendingAnim_ == 815 || pendingAnim_ == 816)
        setStride(32.0f, 1.0f, false, 0.5f);
    else
        setStride(32.0f, 1.0f, false);
}

SongbirdMovementController::SongbirdMovementController()
{
    procType = ProcType;
    setName("SongbirdMovementController");
    ceiling = 600.0f;
    clearance = 100.0f;
    abilities_ |= smallflyercontrollers::NoFall;
    // Two full turns a second, twice the butterfly's rate. Like the bat's, it is only the default
    // and leaves the current rate alone.
    defaultYawRate_ = 720.0f * smallflyercontrollers::DegreesPerSecond;
    defaultPitchRate_ = 45.0f * smallflyercontrollers::DegreesPerSecond;
}

bool SongbirdMovementController::setItem(MovementBody* body)
{
    if (!FlyingMovementController::setItem(body))
        return false;
    const Item* item = body->handle().get();
    // One controller serves birds of two sizes, and the item's type decides which measures the
    // body gets.
    if (item && item->type() == LargeBodyType)
        prepareBody(20.0f, 128.0f);
    else
        prepareBody(15.0f, 20.0f);
    return true;
}

void SongbirdMovementController::setDefaultTravelAnimations()
{
    setTable(FLY, {{IDLE, 807}, {FORWARD, 807}});
}

void SongbirdMovementController::selectAnimation(std::int32_t animation)
{
    FlyingMovementController::selectAnimation(animation);
    if (pendingAnim_ == 807)
        setStride(128.0f, 1.0f, false, 2.0f);
    else
        setStride(32.0f, 1.0f, false);
}

DragonflyMovementController::DragonflyMovementController()
{
    procType = ProcType;
    setName("DragonflyMovementController");
    // Starts out flying and idle, and returns to flying too, so no separate take-off has to put it
    // in the air.
    travelType_ = returnTravelType_ = FLY;
    movement_ = IDLE;
    // Adds one ability and removes two in a single step; the remaining bits from the base are
    // kept.
    abilities_ = (abilities_ | smallflyercontrollers::NoFall) & ~(AvoidWater | FallWalk);
    // Sets the current rate along with the default, so unlike the other three it turns at this
    // speed from the start.
    yawRate_ = defaultYawRate_ = 180.0f * smallflyercontrollers::DegreesPerSecond;
    animSpeed_ = 0.5f;
}

bool DragonflyMovementController::setItem(MovementBody* body)
{
    if (!SolidWhileMoving::setItem(body))
        return false;
    prepareBody(18.0f, 10.0f);
    return true;
}

void DragonflyMovementController::setDefaultTravelAnimations()
{
    setTable(FLY,
             {{IDLE, 1091}, {FORWARD, 1091}, {BACKWARD, 1091}, {LEFT, 1091}, {RIGHT, 1091}, {TURNLEFT, 1091},
              {TURNRIGHT, 1091}, {DIVE, 1091}, {MOVETO, 1091}, {STEEP, 1091}, {CLIMB, 1091}, {JUMPING, 1091}});
}

void DragonflyMovementController::selectAnimation(std::int32_t animation)
{
    SolidWhileMoving::selectAnimation(animation);
    // For other clips nothing is set here, so the stride stays as the base call left it.
    if (pendingAnim_ == 1091)
        setStride(192.0f, 0.36666667f, false, 1.5f);
}
