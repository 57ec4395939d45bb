/*
 * Flies a platform that a driver steers, carrying riders at offsets kept in the vehicle's own
 * frame. Commands only record a wanted turn, a leg of travel or a change of driver; update then
 * advances them frame by frame, adds the sway, places the item and moves the riders last. Boarding
 * sets flagOccupied, takes collision from the riders and, for an avatar driver, saves the view and
 * HUD state that leaving later puts back. Camera, HUD, music, markers and missiles are reached
 * through hooks that may be unset, so each is tested before it is called.
 */
#include "motion/supports/SteerableVehicle.h"

#include "core/CrashBox.h"
#include "core/Random.h"
#include "core/ScalarMath.h"
#include "motion/cameras/CameraEffectHooks.h"
#include "motion/collision/CollisionObject.h"
#include "motion/movement/QOMovementCon.h"
#include "motion/supports/VehicleHooks.h"
#include "scene/Element.h"
#include "scene/WorldView.h"
#include "world/Item.h"
#include "world/ItemDrag.h"

#include <algorithm>
#include <cmath>

namespace steerablevehicle {

constexpr float pi = 3.14159265f;
constexpr float halfPi = 1.5707964f;
constexpr float dodgeAngle = 1.2217305f;  // 70 degrees
constexpr float mapLow = 1024.0f;
constexpr float mapHigh = 130048.0f;
constexpr int leavingMarker = 5454;
constexpr int leavingMarkerOther = 5780;
constexpr int boardingMarker = 5455;
constexpr int boardingMarkerOther = 5781;
constexpr int secondSeatHeight = 305;

bool placing = false;

// Radians folded into (-pi, pi].
float fold(float a)
{
    a = normalizeAngle(a);
    // Half a turn has two names, -pi and pi. Settling on pi gives that angle a single value.
    return a == -pi ? pi : a;
}

// Leaves z alone. The vehicle's forward is (0, -1, 0) at heading 0; turned by pi/2 it becomes (1,
// 0, 0).
Vector3 turnZ(const Vector3& v, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return Vector3(c * v.x - s * v.y, s * v.x + c * v.y, v.z);
}

Vector3 toVector(const WorldPoint& p)
{
    return Vector3(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

// Asks the movement controller first, then the drawn model, and falls back on the item's world
// position when it has neither.
Vector3 riderPosition(const Item* item)
{
    if (QOMovementCon* controller = MovingSupport::controllerOf(item))
        return controller->getPositionRef();
    if (Element* model = MovingSupport::modelOf(item))
        return model->getPosition();
    return toVector(item->getWorldPosition());
}

float horizontalDistance(const Vector3& a, const Vector3& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

VehicleHooks& hooks() { return VehicleHooks::get(); }

// Marks the time during which the vehicle itself moves items, which placingItself reports. The end
// of a scope clears the mark outright instead of restoring it, so scopes must not be nested:
// carryRiders must not call placeSelf while it holds its own.
struct Placing {
    Placing() { placing = true; }
    ~Placing() { placing = false; }
};

} // namespace steerablevehicle

VehicleHooks& VehicleHooks::get()
{
    static VehicleHooks installed;
    return installed;
}

SteerableVehicle::SteerableVehicle() : MovingSupport(typeNumber) {}

SteerableVehicle::SteerableVehicle(Item* platform) : MovingSupport(platform)
{
    type_ = typeNumber;
    time = ownClockStart(static_cast<float>(randomBelow(10000)) * static_cast<float>(randomBelow(1000)) / 1000.0f);
}

SteerableVehicle::~SteerableVehicle() = default;

void SteerableVehicle::registerLoader()
{
    registerType(typeNumber, [] { return std::unique_ptr<MovingSupport>(new SteerableVehicle()); });
}

bool SteerableVehicle::placingItself() { return steerablevehicle::placing; }

// The flag has to be tested along with the driver, because leave clears flagOccupied but keeps the
// driver handle. Without it, a vehicle the avatar has left would still be returned.
SteerableVehicle* SteerableVehicle::boardedByAvatar()
{
    for (MovingSupport* support : all())
        if (auto* vehicle = dynamic_cast<SteerableVehicle*>(support)) {
            const Item* item = vehicle->item();
            if (Item::isLive(item) && (item->flags() & flagOccupied) && vehicle->driverIsAvatar())
                return vehicle;
        }
    return nullptr;
}

bool SteerableVehicle::driverIsAvatar() const
{
    const Item* item = driver.get();
    return Item::isLive(item) && item->type() == 0;
}

// The order of the factors matters. carryRiders builds the sway alone from the same roll and then
// pitch, so a change of order here has to be made there too.
Quaternion SteerableVehicle::orientation() const
{
    return Quaternion::product(Quaternion::product(Quaternion::fromAxisLetter('z', heading),
                                                   Quaternion::fromAxisLetter('x', roll)),
                               Quaternion::fromAxisLetter('y', pitch));
}

// Tells whether the point lies inside the map limits with no floor above it; a floor exactly at
// the point's height is accepted. Without a model or a collision object there is nothing to test
// and the point passes.
bool SteerableVehicle::canBeAt(const Vector3& point) const
{
    if (point.x < steerablevehicle::mapLow || point.x > steerablevehicle::mapHigh ||
        point.y < steerablevehicle::mapLow || point.y > steerablevehicle::mapHigh)
        return false;
    Element* model = modelOf(item());
    CollisionObject* object = collisionOf(item());
    if (!model || !object)
        return true;
    const Vector3 previous = model->getPreviousPosition();
    // The floor search is made from the point by lending it to the model as its previous position,
    // which is put back right after. Returning between the two calls would leave the model with a
    // false previous position.
    model->setPreviousPosition(point);
    float slope = 0.0f;
    Vector3 normal;
    std::uint32_t flags = 0;
    const float floor = object->findFloor(slope, normal, flags);
    model->setPreviousPosition(previous);
    // No floor found under the point (none loaded there) is nothing above it either.
    return !QOMovementCon::isValidHeight(floor) || floor <= point.z;
}

void SteerableVehicle::startTurn()
{
    turning = 1;
    turnStart = heading;
    turnElapsed = 0;
    pendingTurn = steerablevehicle::fold(pendingTurn);
    // Half a turn takes 4000 ms and a quarter turn 2000 ms. Turns below 4.5 degrees are held at
    // 100 ms, which also keeps the division by turnDuration in update away from zero.
    turnDuration = std::max(100, static_cast<std::int32_t>(std::fabs(pendingTurn) / steerablevehicle::pi * 4000.0f));
}

// The type behind pointer depends on the command: a Vector3 for Travel, a float for Steer. A null
// pointer makes those two do nothing. Busy and AvatarAboard are the commands whose result carries
// an answer; the others return 0.
std::int32_t SteerableVehicle::command(std::int32_t number, void* pointer, std::int32_t value, bool flag)
{
    Item* self = item();
    if (!Item::isLive(self))
        return 0;
    switch (number) {
    case Travel: {
        if (moving || !pointer)
            return 0;
        // A pending turn of more than one degree goes first, and this Travel request is then
        // dropped, not queued. The caller has to send it again once Busy reports 0.
        if (!turning && std::fabs(pendingTurn) > 0.017453292f) {
            startTurn();
            return 0;
        }
        const Vector3& point = *static_cast<const Vector3*>(pointer);
        travelStart = position;
        travelElapsed = 0;
        // With flag set, the point is a place in the world, reached at 5 ms per unit: 600 units
        // take 3000 ms, and anything under 200 units still takes 1000. Without it, the point is a
        // direction relative to the heading, scaled by 200: (0, -1, 0) at heading 0 moves 200
        // units toward negative y in 1000 ms.
        if (flag) {
            travelDelta = Vector3(point.x - position.x, point.y - position.y, 0.0f);
            travelDuration = std::max(1000, static_cast<std::int32_t>(5.0f * travelDelta.length()));
        } else {
            travelDelta = steerablevehicle::turnZ(point * 200.0f, heading);
            travelDelta.z = 0.0f;
            travelDuration = 1000;
        }
        moving = 1;
        return 0;
    }
    case Steer: {
        if (!(self->flags() & flagOccupied) || turning || !pointer)
            return 0;
        const float wanted = *static_cast<const float*>(pointer);
        // For another driver the wanted angle is an absolute heading, and each call replaces the
        // pending turn. For the avatar it is a camera yaw: the camera follows at once and the
        // differences add up until Travel starts the turn, where startTurn folds the sum.
        if (!driverIsAvatar()) {
            pendingTurn = steerablevehicle::fold(wanted - heading);
        } else {
            const float before = steerablevehicle::hooks().cameraYaw ? steerablevehicle::hooks().cameraYaw() : wanted;
            if (steerablevehicle::hooks().setCameraYaw)
                steerablevehicle::hooks().setCameraYaw(wanted);
            pendingTurn += angleDifference(before, wanted);
        }
        return 0;
    }
    case Fire:
        fire();
        return 0;
    case BoardOrLeave:
        // This command brings no user, so the vehicle's own item is passed as one and becomes the
        // driver on boarding. value says whether the avatar's rules apply, which is why isAvatar
        // and driverIsAvatar can differ further down.
        boardOrLeave(self, value != 0);
        return 0;
    case Busy:
        return transition != NoTransition || moving || turning ? 1 : 0;
    case AvatarAboard:
        return avatarAboard;
    case Measure:
        for (SupportRider& rider : riders_)
            if (Item* r = rider.item.get(); Item::isLive(r) && r->type() == 0)
                measure(rider);
        return 0;
    case PlaceSelf:
        placeSelf(position, orientation());
        return 0;
    default:
        return 0;
    }
}

void SteerableVehicle::measure(SupportRider& rider) const
{
    Element* model = modelOf(item());
    Item* riding = rider.item.get();
    if (!model || !Item::isLive(riding))
        return;
    // Turning the distance back by the model's orientation gives an offset that stays valid while
    // the vehicle turns and sways; carryRiders applies the current pose to it. Model position and
    // model orientation must be from the same moment, so measure after the model has been placed.
    rider.spareVector = model->getOrientation().conjugated().toMatrix() *
        (steerablevehicle::riderPosition(riding) - model->getPosition());
    if (Element* riderModel = modelOf(riding))
        rider.savedOrientation = riderModel->getOrientation();
}

void SteerableVehicle::riderAdded(Item* rider, bool /*first*/)
{
    if (rider->type() == 0 && !avatarAboard) {
        avatarAboard = 1;
        if (Item* self = item())
            logMessage("vehicle: %d carries NPC 0", self->type());
    }
    if (SupportRider* record = findRider(rider))
        measure(*record);
}

void SteerableVehicle::riderRemoved(Item* rider, bool /*empty*/)
{
    if (!Item::isLive(rider))
        return;
    if (rider->type() == 0)
        avatarAboard = 0;
    if (QOMovementCon* controller = controllerOf(rider)) {
        controller->setSupport(nullptr);
        // board takes the solid flag from its riders, so one that gets off during the ride needs
        // it back here; leave goes through the remaining riders and will not reach it.
        rider->setFlagWord(rider->flags() | Item::flagSolid);
    }
}

void SteerableVehicle::riderMoved(Item* rider, const Vector3& /*point*/)
{
    // The new offset is taken at once, since carryRiders would otherwise put the rider back at the
    // old one.
    if (SupportRider* record = findRider(rider))
        measure(*record);
}

void SteerableVehicle::placeSelf(const Vector3& at, const Quaternion& pose)
{
    steerablevehicle::Placing mark;
    platform_.place(WorldPoint(at), pose, false);
}

// Allows one shot per 1000 ms, counted down in update. The missile leaves from the muzzle point,
// or from the vehicle's position if there is no attachPoint hook, and flies level along the
// heading, without the sway.
void SteerableVehicle::fire()
{
    if (weaponTimer > 0 || !steerablevehicle::hooks().fireMissile)
        return;
    Vector3 from = position;
    float unused = 0.0f;
    if (steerablevehicle::hooks().attachPoint)
        steerablevehicle::hooks().attachPoint(item(), muzzle, from, unused);
    // The driver handle outlives the ride, so the avatar counts as the shooter only while the
    // vehicle is occupied. Otherwise the vehicle's item does.
    Item* shooter = driverIsAvatar() && (item()->flags() & flagOccupied) ? driver.get() : item();
    steerablevehicle::hooks().fireMissile(
        item(), shooter, from, steerablevehicle::turnZ(Vector3(0.0f, -1.0f, 0.0f), heading));
    weaponTimer = 1000;
}

void SteerableVehicle::keepSecondSeat()
{
    Item* npc = steerablevehicle::hooks().npcItem ? steerablevehicle::hooks().npcItem(seatedNpc) : nullptr;
    if (!Item::isLive(npc) || !steerablevehicle::hooks().attachPoint)
        return;
    Vector3 seat;
    float seatHeading = 0.0f;
    if (!steerablevehicle::hooks().attachPoint(item(), secondSeat, seat, seatHeading))
        return;
    const Vector3 at = steerablevehicle::riderPosition(npc);
    const bool rides = findRider(npc) != nullptr;
    // A rider is put back when it is more than 32 units off the seat in height or 200 in the
    // plane. One that is not riding is fetched from up to 1000 units away: at 900 it is seated, at
    // 1200 it is left alone.
    const bool offSeat = std::fabs(at.z - seat.z) > 32.0f || steerablevehicle::horizontalDistance(at, seat) > 200.0f;
    if ((rides && offSeat) || (!rides && steerablevehicle::horizontalDistance(at, seat) <= 1000.0f)) {
        if (QOMovementCon* controller = controllerOf(npc))
            controller->teleport(seat, steerablevehicle::fold(seatHeading + steerablevehicle::halfPi), 0.0f, false);
        addRider(item(), npc);
    }
}

void SteerableVehicle::update(float frameMilliseconds)
{
    Item* self = item();
    if (!Item::isLive(self))
        return;
    // A long frame counts as 200 ms at most, so a stall cannot throw the vehicle far along its
    // leg. The integer timers lose the fraction: a 16.7 ms frame takes 16 from them.
    const float dt = std::min(frameMilliseconds, 200.0f);
    const auto ms = static_cast<std::int32_t>(dt);
    if (reapplyControl) {
        reapplyControl = 0;
        if (steerablevehicle::hooks().setControlledObject)
            steerablevehicle::hooks().setControlledObject(self);
    }
    // board sets cameraPending together with the start of its scripted camera. This part of the
    // HUD waits until that camera has ended; without the hook it is shown on the next update.
    if (cameraPending &&
        !(steerablevehicle::hooks().scriptedCameraRunning && steerablevehicle::hooks().scriptedCameraRunning())) {
        cameraPending = 0;
        if (steerablevehicle::hooks().setHudShown)
            steerablevehicle::hooks().setHudShown(5, true);
    }
    // Counts down and fires once. With 10 ms left, a 16 ms frame gives -6, the driver is sent to
    // the seat and the timer is set to 0, where the first test stops it from firing again.
    if (seatTimer > 0 && (seatTimer -= ms) <= 0) {
        seatTimer = 0;
        Vector3 seat;
        float seatHeading = 0.0f;
        Item* driving = driver.get();
        if (Item::isLive(driving) && steerablevehicle::hooks().attachPoint &&
            steerablevehicle::hooks().attachPoint(self, driverSeat, seat, seatHeading)) {
            driving->setFlagWord(driving->flags() & ~Item::flagSolid);
            if (steerablevehicle::hooks().moveItemToward)
                steerablevehicle::hooks().moveItemToward(
                    driving, seat, steerablevehicle::fold(seatHeading + steerablevehicle::halfPi));
        }
    }
    keepSecondSeat();
    // Occupied, it collides as a cylinder, except in the view state's mode 1.
    if (CollisionObject* object = collisionOf(self)) {
        const bool lowView = steerablevehicle::hooks().viewMode && steerablevehicle::hooks().viewMode() == 1;
        if (!lowView && (self->flags() & flagOccupied))
            object->flags |= CollisionObject::FlagCylinder;
        else
            object->flags &= ~CollisionObject::FlagCylinder;
    }

    weaponTimer = std::max(0, weaponTimer - ms);
    // Wrapping keeps the float fine enough for the sway: close to 10000 its steps are about 0.001
    // s, still well below one frame.
    time = std::fmod(time + dt / 1000.0f, 10000.0f);
    // Takes x and y from the item again. The zero delta makes a leg in progress end where it now
    // stands, and a turn in progress keeps its heading because it is computed from turnStart.
    if (reset) {
        reset = 0;
        const WorldPoint at = self->getWorldPosition();
        position = Vector3(static_cast<float>(at.x), static_cast<float>(at.y), flightHeight);
        travelStart = position;
        travelDelta = Vector3();
        if (!turning)
            heading = self->getOrientation().getRotationZ();
    }
    if (hitTimer > 0 && (hitTimer -= ms) <= 0) {
        hitTimer = 0;
        swayStrength = 1.0f;
    }
    // The hit flag is used up here, so one hit gives one 4000 ms spell of strong sway. Another hit
    // during that time starts the 4000 ms again.
    if (self->flags() & flagHit) {
        self->setFlags(self->flags() & ~flagHit);
        swayStrength = 10.0f;
        hitTimer = 4000;
    }
    const bool disabled = self->flags() & flagDisabled;
    if (disabled) {
        if (self->flags() & flagOccupied)
            boardOrLeave(driver.get(), driverIsAvatar());
        swayStrength = std::max(swayStrength, 5.0f);
    }

    if (transition != NoTransition) {
        stepTransition(dt);
        // A transition owns position and heading. Clearing both marks keeps an interrupted turn or
        // leg from going on afterwards with old start values.
        moving = turning = 0;
    } else if (turning) {
        turnElapsed = std::min(turnElapsed + ms, turnDuration);
        // Computed from the start of the turn instead of added up per frame, so rounding does not
        // gather. From heading 0 with a pending pi/2 over 2000 ms, 500 ms gives pi/8.
        heading = steerablevehicle::fold(
            turnStart + pendingTurn * static_cast<float>(turnElapsed) / static_cast<float>(turnDuration));
        if (turnElapsed >= turnDuration) {
            turning = 0;
            pendingTurn = 0.0f;
            if (driverIsAvatar() && steerablevehicle::hooks().setCameraYaw)
                steerablevehicle::hooks().setCameraYaw(steerablevehicle::fold(heading + steerablevehicle::pi));
        }
    } else if (moving && (self->flags() & flagOccupied)) {
        travelElapsed = std::min(travelElapsed + ms, travelDuration);
        const float share = static_cast<float>(travelElapsed) / static_cast<float>(std::max(travelDuration, 1));
        Vector3 candidate = travelStart + travelDelta * share;
        // The floor test applies to an avatar driver; with any other driver the straight leg is
        // taken as it is.
        bool accepted = !driverIsAvatar() || canBeAt(candidate);
        for (float dodge : {-steerablevehicle::dodgeAngle, steerablevehicle::dodgeAngle}) {
            if (accepted)
                break;
            // A blocked leg is tried again swung by 70 degrees to one side, then to the other,
            // from the same start and with the same share. For a delta of (0, -200, 0) at half
            // way, the first try lies about (-94, -34) from the start.
            candidate = travelStart + steerablevehicle::turnZ(travelDelta, dodge) * share;
            accepted = canBeAt(candidate);
        }
        if (!accepted) {
            // With all three ways blocked the vehicle returns to the start of the leg, not to its
            // place in the last frame.
            position = travelStart;
            moving = 0;
        } else {
            position = candidate;
            // canBeAt merely borrows the previous position, so the accepted point is written here,
            // before the collision object is updated.
            if (Element* model = modelOf(self))
                model->setPreviousPosition(position);
            if (CollisionObject* object = collisionOf(self))
                object->updatePosition();
            if (travelElapsed >= travelDuration) {
                moving = 0;
                logMessage("vehicle: %d moved to %d %d", self->type(), static_cast<int>(position.x),
                           static_cast<int>(position.y));
            }
        }
    }

    // swayStrength sets the pace, not the size: roll stays within 6 degrees, pitch within 3.4
    // degrees and heave within 8 units. At strength 1 one roll takes about 27 seconds, at 10 about
    // 2.7. The three factors differ, so the motions drift against each other.
    const float b = swayStrength * 0.05f * time;
    roll = std::sin(b * 4.712389f) * 0.10471976f;
    pitch = std::cos(b * 4.2411504f) * 0.0593412f;
    float heave = std::sin(b * 5.6548667f) * 8.0f;
    if (disabled) {
        heave = 0.0f;
        const WorldPoint at = self->getWorldPosition();
        position.x = static_cast<float>(at.x);
        position.y = static_cast<float>(at.y);
    }
    position.z = flightHeight;
    // Heave is kept out of position, so that travel and floor tests work at the steady flight
    // height. Whoever needs the place as drawn adds viewOffset.
    viewOffset = Vector3(0.0f, 0.0f, heave);
    placeSelf(position + viewOffset, orientation());
    if (!Item::isLive(item()))
        return;

    const bool lowView = steerablevehicle::hooks().viewMode && steerablevehicle::hooks().viewMode() == 1;
    // Turned by the heading alone: the eye point rises and falls with the heave but does not tilt
    // with roll and pitch.
    const Vector3 eye = position + viewOffset +
        steerablevehicle::turnZ(lowView ? Vector3(0, -750, 250) : Vector3(0, -500, 900), heading);
    if (QOMovementCon* controller = controllerOf(self))
        controller->setLastPosition(eye);
    // Comes last, because riders are placed from the position, heading and sway worked out above.
    carryRiders();
}

void SteerableVehicle::carryRiders()
{
    steerablevehicle::Placing mark;
    const Quaternion pose = orientation();
    const Matrix34 turn = pose.toMatrix();
    const Vector3 at = position + viewOffset;
    const Quaternion sway =
        Quaternion::product(Quaternion::fromAxisLetter('x', roll), Quaternion::fromAxisLetter('y', pitch));
    for (SupportRider& rider : riders_) {
        Item* riding = rider.item.get();
        if (!Item::isLive(riding))
            continue;
        Vector3 offset = rider.spareVector;
        if (riding->type() == seatedNpc)
            offset.z = static_cast<float>(steerablevehicle::secondSeatHeight);
        const Vector3 p = turn * offset + at;
        QOMovementCon* controller = controllerOf(riding);
        if (!controller && riding->getProperty(ItemDrag::PropertyHeld) != 0) {
            // The player is dragging it: it stays where the drag leaves it, at its new offset.
            measure(rider);
            continue;
        }
        if (!controller) {
            // Loose items lie 2 units above their carried point. The sway holds no heading, so an
            // item is swung round with a turning vehicle but keeps its own facing.
            rider.item.place(WorldPoint(p + Vector3(0, 0, 2)), Quaternion::product(rider.savedOrientation, sway),
                             false);
            continue;
        }
        // Riders paused by board have just their models moved; their controllers keep the old
        // position until something sets it. An unpaused rider standing still has both moved, and
        // one that is walking is left to its controller.
        if (controller->isPaused()) {
            if (Element* model = modelOf(riding))
                model->setPosition(p);
        } else if (!(controller->state() & QOMovementCon::Moving)) {
            controller->setPosition(p, true, false);
            if (Element* model = modelOf(riding))
                model->setPosition(p);
            controller->setLastPosition(p);
        }
        if (controller->onSupport())
            linkToVehicle(collisionOf(riding));
    }
}

// A character riding the vehicle rests on its collision object. The link is made only while the
// two objects are paired, so that the pair going away also ends it.
void SteerableVehicle::linkToVehicle(CollisionObject* rider) const
{
    CollisionObject* own = collisionOf(item());
    if (rider && own && rider->findPair(own))
        rider->support = own;
}

void SteerableVehicle::applyBoardedView(WorldView& view) const
{
    // Worked out from the saved values and not from the view's current ones, so applying it twice
    // does not widen the view twice. board must have filled savedView first.
    view.setFarClipDistance(savedView.farClip * 1.5f);
    view.setMiddleClipDistance(savedView.middleClip * 1.5f);
    view.setCameraDistance(static_cast<int>(boardedCameraDistance()));
}

float SteerableVehicle::boardedCameraDistance() const
{
    // A saved middle clip of 4000 gives a distance of 4000; at 2000 or less the lower limit of
    // 1000 holds.
    return std::max(1000.0f, savedView.middleClip * 1.5f - 2000.0f);
}

void SteerableVehicle::restoreView() const
{
    WorldView* view = CameraEffectHooks::get().view();
    if (!view)
        return;
    view->setFarClipDistance(savedView.farClip);
    view->setMiddleClipDistance(savedView.middleClip);
    view->setCameraDistance(savedView.cameraDistance);
}

void SteerableVehicle::startTransition(std::int32_t mode, const Item& goal, bool checksGround, std::int32_t delay)
{
    transition = mode;
    transitionChecksGround = checksGround ? 1 : 0;
    transitionDelay = delay;
    transitionElapsed = 0;
    transitionStart = position;
    transitionStartHeading = heading;
    const WorldPoint at = goal.getWorldPosition();
    // The goal is read once, for its place and heading, and not kept. Its height is ignored, so
    // the vehicle stays at flight height all the way.
    transitionEnd = Vector3(static_cast<float>(at.x), static_cast<float>(at.y), flightHeight);
    transitionEndHeading = goal.getOrientation().getRotationZ();
}

void SteerableVehicle::stepTransition(float dt)
{
    if (transitionDelay > 0) {
        transitionDelay = std::max(0, transitionDelay - static_cast<std::int32_t>(dt));
        return;
    }
    transitionElapsed = std::min(transitionElapsed + static_cast<std::int32_t>(dt), transitionMilliseconds);
    const float t = static_cast<float>(transitionElapsed) / static_cast<float>(transitionMilliseconds);
    position = transitionStart + (transitionEnd - transitionStart) * t;
    // Folding the difference makes the heading go the short way round: from 170 to -170 degrees
    // the step is 20, not -340, and half way it is 180.
    heading = steerablevehicle::fold(
        transitionStartHeading + steerablevehicle::fold(transitionEndHeading - transitionStartHeading) * t);
    QOMovementCon* driving = controllerOf(driver.get());
    if (!transitionChecksGround && driving)
        if (Element* model = modelOf(driver.get()))
            driving->setLastPosition(model->getPosition());
    // A boarding that checks the ground ends as soon as no floor lies above the vehicle, which may
    // be well before the marker. The other transitions run their full time and end exactly on it.
    if (transition == Boarding && transitionChecksGround && canBeAt(position)) {
        transition = NoTransition;
        return;
    }
    if (transitionElapsed < transitionMilliseconds)
        return;
    if (transition == Leaving) {
        if (steerablevehicle::hooks().endScriptedCamera)
            steerablevehicle::hooks().endScriptedCamera();
        // driver still names the one who has just left, as leave does not clear it. Its controller
        // is brought to the place where its model was drawn.
        if (driving)
            if (Element* model = modelOf(driver.get()))
                driving->setPosition(model->getPosition(), true, true);
    }
    transition = NoTransition;
}

// Toggles between boarding and leaving. Nothing happens while a transition runs, and the avatar
// needs flagAvatarMayBoard for getting off as well as for getting on.
void SteerableVehicle::boardOrLeave(Item* user, bool isAvatar)
{
    Item* self = item();
    if (!Item::isLive(self) || !Item::isLive(user) || transition != NoTransition)
        return;
    if (isAvatar && !(self->flags() & flagAvatarMayBoard))
        return;
    if (self->flags() & flagOccupied) {
        const bool avatarDrove = driverIsAvatar();
        leave();
        if (isAvatar) {
            seatTimer = 0;
            Item* goal = steerablevehicle::hooks().findNearestItem
                ? steerablevehicle::hooks().findNearestItem(
                      avatarDrove ? steerablevehicle::leavingMarker : steerablevehicle::leavingMarkerOther, position,
                      896)
                : nullptr;
            if (goal) {
                // After an avatar driver the vehicle waits for transitionMilliseconds, the same
                // time leave gives its scripted camera, and then flies off. Without a marker it
                // stays where it is and leftFlag is not set.
                startTransition(Leaving, *goal, false, avatarDrove ? transitionMilliseconds : 0);
                if (steerablevehicle::hooks().setGlobalFlag)
                    steerablevehicle::hooks().setGlobalFlag(leftFlag, 1);
            }
        }
        return;
    }
    if (self->flags() & flagDisabled)
        return;
    if (!isAvatar || avatarAboard) {
        board(user, isAvatar);
        return;
    }
    // The avatar standing off the vehicle is put on the driver's seat first.
    Vector3 seat;
    float seatHeading = 0.0f;
    QOMovementCon* controller = controllerOf(user);
    if (controller && steerablevehicle::hooks().attachPoint &&
        steerablevehicle::hooks().attachPoint(self, driverSeat, seat, seatHeading)) {
        // This call just seats the avatar and does not board. A later call boards, once riderAdded
        // has set avatarAboard.
        controller->teleport(
            seat - Vector3(0, 0, 32), steerablevehicle::fold(seatHeading + steerablevehicle::halfPi), 0.0f, false);
        logMessage("vehicle: %d seats NPC %d", self->type(), user->type());
    }
}

void SteerableVehicle::leave()
{
    Item* self = item();
    placeSelf(position + viewOffset, orientation());
    self->setFlags(self->flags() & ~flagOccupied);
    const bool avatarDrove = driverIsAvatar();
    for (SupportRider& rider : riders_) {
        Item* riding = rider.item.get();
        if (!Item::isLive(riding))
            continue;
        riding->setFlagWord(riding->flags() | Item::flagSolid);
        if (QOMovementCon* controller = controllerOf(riding)) {
            controller->setCollisionOff(false);
            controller->resume();
            controller->showShadow();
        }
    }
    if (avatarDrove && steerablevehicle::hooks().setControlledObject)
        steerablevehicle::hooks().setControlledObject(nullptr);
    if (CollisionObject* object = collisionOf(self))
        object->flags |= CollisionObject::FlagActive | CollisionObject::FlagFirstPlacement |
                         CollisionObject::FlagNotInLists;
    // A second pass, because every live rider and the vehicle should have their collision back
    // before floors are searched; the floor found may then be the vehicle's own deck. Feet go 4
    // units above it, and a rider with no valid floor stays where it is.
    for (SupportRider& rider : riders_) {
        Item* riding = rider.item.get();
        QOMovementCon* controller = controllerOf(riding);
        CollisionObject* object = collisionOf(riding);
        if (!controller || !object)
            continue;
        float slope = 0.0f;
        Vector3 normal;
        std::uint32_t flags = 0;
        const float floor = object->findFloor(slope, normal, flags);
        if (!QOMovementCon::isValidHeight(floor))
            continue;
        Vector3 to = controller->getPositionRef();
        to.z = floor + 4.0f;
        if (avatarDrove)
            controller->setPosition(to, true, true);
        else
            controller->teleport(to, controller->getYaw(), 0.0f, false);
    }
    // Undoes what board set up for an avatar driver; for other drivers nothing was saved, so
    // nothing is put back.
    if (avatarDrove) {
        if (steerablevehicle::hooks().setHudMode)
            steerablevehicle::hooks().setHudMode(savedView.hudMode);
        if (steerablevehicle::hooks().showHudSlots)
            steerablevehicle::hooks().showHudSlots(savedView.hudSlots);
        if (QOMovementCon* avatar = controllerOf(driver.get()); avatar && steerablevehicle::hooks().startScriptedCamera)
            steerablevehicle::hooks().startScriptedCamera(transitionMilliseconds, avatar->getPositionRef(),
                steerablevehicle::fold(avatar->getYaw() + steerablevehicle::pi), -steerablevehicle::pi / 4.0f,
                static_cast<float>(savedView.cameraDistance));
        restoreView();
        if (steerablevehicle::hooks().setCameraLimits)
            steerablevehicle::hooks().setCameraLimits(savedView.limits[0], savedView.limits[1]);
        if (steerablevehicle::hooks().popMusic)
            steerablevehicle::hooks().popMusic(musicNode, transitionMilliseconds);
    }
    pendingTurn = 0.0f;
    heading = self->getOrientation().getRotationZ();
}

void SteerableVehicle::board(Item* user, bool isAvatar)
{
    Item* self = item();
    self->setFlags(self->flags() | flagOccupied);
    driver = ItemHandle(user);
    // Must follow the assignment of driver, which driverIsAvatar reads.
    const bool avatarDrives = driverIsAvatar();
    if (avatarDrives) {
        if (steerablevehicle::hooks().setControlledObject)
            steerablevehicle::hooks().setControlledObject(self);
        seatTimer = 3000;
        logMessage("vehicle: %d steered by NPC 0", self->type());
    }
    for (SupportRider& rider : riders_) {
        Item* riding = rider.item.get();
        if (!Item::isLive(riding))
            continue;
        riding->setFlagWord(riding->flags() & ~Item::flagSolid);
        if (QOMovementCon* controller = controllerOf(riding)) {
            // From here on carryRiders places the riders, so their own collision and movement are
            // stopped; leave reverses each of these calls.
            controller->setCollisionOff(true);
            controller->pause();
            controller->hideShadow();
        }
    }
    // The old state must be saved before anything is changed: boardedCameraDistance and
    // applyBoardedView compute from savedView, and leave returns to it.
    if (avatarDrives) {
        savedView.hudMode = steerablevehicle::hooks().setHudMode ? steerablevehicle::hooks().setHudMode(2) : 0;
        savedView.hudSlots =
            steerablevehicle::hooks().showHudSlots ? steerablevehicle::hooks().showHudSlots(false) : true;
        if (WorldView* view = CameraEffectHooks::get().view()) {
            savedView.farClip = view->farClip();
            savedView.middleClip = view->middleClip();
            savedView.cameraDistance = view->getCameraDistance();
        }
        if (steerablevehicle::hooks().cameraLimits)
            steerablevehicle::hooks().cameraLimits(savedView.limits[0], savedView.limits[1]);
        const float distance = boardedCameraDistance();
        const bool lowView = steerablevehicle::hooks().viewMode && steerablevehicle::hooks().viewMode() == 1;
        const Vector3 aim =
            position + steerablevehicle::turnZ(lowView ? Vector3(0, -1000, 500) : Vector3(0, -500, 900), heading);
        if (steerablevehicle::hooks().startScriptedCamera)
            steerablevehicle::hooks().startScriptedCamera(transitionMilliseconds, aim,
                steerablevehicle::fold(heading + steerablevehicle::pi), -steerablevehicle::pi / 4.0f, distance);
        cameraPending = 1;
        if (steerablevehicle::hooks().pushMusic)
            steerablevehicle::hooks().pushMusic(musicNode, 1, musicEntry, transitionMilliseconds);
        if (steerablevehicle::hooks().setCameraLimits)
            steerablevehicle::hooks().setCameraLimits(50, 0);
        if (WorldView* view = CameraEffectHooks::get().view())
            applyBoardedView(*view);
    }
    // Needed when a floor lies above the vehicle, as under a roof: it is then flown to a marker.
    // With an avatar driver it first waits out the scripted camera; otherwise it starts at once
    // and may stop early in the open.
    if (isAvatar && !canBeAt(position)) {
        Item* goal = steerablevehicle::hooks().findNearestItem
            ? steerablevehicle::hooks().findNearestItem(
                  avatarDrives ? steerablevehicle::boardingMarker : steerablevehicle::boardingMarkerOther, position,
                  1408)
            : nullptr;
        if (goal) {
            startTransition(Boarding, *goal, !avatarDrives, avatarDrives ? transitionMilliseconds : 0);
            if (steerablevehicle::hooks().setGlobalFlag)
                steerablevehicle::hooks().setGlobalFlag(leftFlag, 0);
        }
    }
}
