// Moving a support's platform with its riders: the fit-tested move that puts everything back when
// blocked, the forced move, capturing riders and teleporting a character platform.

#include "motion/supports/MovingSupport.h"

#include "core/ScalarMath.h"
#include "motion/collision/CollisionObject.h"
#include "motion/movement/QOMovementCon.h"
#include "scene/Element.h"
#include "world/Item.h"

#include <cmath>
#include <vector>

namespace movingsupportmove {

// World positions are whole numbers; the geometry below runs in floats and goes back through
// WorldPoint when an item is placed.
Vector3 toVector(const WorldPoint& p)
{
    return Vector3(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

// A positive angle turns x toward y and leaves z alone: (10, 0, 5) turned by half pi becomes (0,
// 10, 5).
Vector3 turnZ(const Vector3& v, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return Vector3(c * v.x - s * v.y, s * v.x + c * v.y, v.z);
}

Quaternion rotationZ(float angle)
{
    Quaternion q;
    q.setRotationZ(angle);
    return q;
}

// Where a rider stands: a character's controller position, an item's world position.
Vector3 riderPosition(const Item* item)
{
    if (QOMovementCon* controller = MovingSupport::controllerOf(item))
        return controller->getPositionRef();
    return toVector(item->getWorldPosition());
}

// The collision object does not follow the model by itself here, so this comes after each trial
// pose and before the test that relies on it.
void updateCollision(const Item* item)
{
    if (CollisionObject* object = MovingSupport::collisionOf(item))
        object->updatePosition();
}

// An item without a collision object counts as fitting, so it can never block a move.
bool fits(const Item* item, bool full)
{
    CollisionObject* object = MovingSupport::collisionOf(item);
    return !object || object->testFit(false, full);
}

// The test for characters, in place of fits: true means blocked, because the floor found lies
// higher than the feet would be. Without a collision object nothing blocks.
bool floorAbove(const Item* item, float height)
{
    CollisionObject* object = MovingSupport::collisionOf(item);
    if (!object)
        return false;
    float slope = 0.0f;
    Vector3 normal;
    std::uint32_t flags = 0;
    return object->findFloor(slope, normal, flags) > height;
}

} // namespace movingsupportmove

// Answers false and leaves both outputs as they were when the platform is gone; captureRider then
// keeps the rider's old values.
bool MovingSupport::platformPose(Vector3& position, float& heading) const
{
    Item* item = platform_.get();
    if (!Item::isLive(item))
        return false;
    if (QOMovementCon* controller = controllerOf(item)) {
        position = controller->getPositionRef();
        heading = controller->getYaw();
    } else {
        position = movingsupportmove::toVector(item->getWorldPosition());
        heading = item->getOrientation().getRotationZ();
    }
    return true;
}

// Works in two phases. Riders and platform first get trial poses on their models only, and these
// are tested; world positions change only after every test has passed. A blocked move therefore
// needs no more than restoreAll to put the models back.
bool MovingSupport::moveTo(const WorldPoint& targetPoint, const Quaternion& orientation)
{
    Item* platform = platform_.get();
    if (!Item::isLive(platform))
        return false;
    // While this flag is up, riders that come or go only change their pending count, so riders_
    // keeps its length and order through the loops below. The counts start from 0 so that
    // finishMove sees this move's changes alone.
    setRidersMoving(true);
    for (SupportRider& rider : riders_)
        rider.pending = 0;
    const Vector3 target = movingsupportmove::toVector(targetPoint);
    const Vector3 origin = movingsupportmove::toVector(platform->getWorldPosition());
    // Riders are tested 2 units above their place unless the platform drops by more than 10: from
    // z 100 to 95 the lift is 2, from 100 to 85 it is 0. After the move they are let down again.
    const float lift = target.z - origin.z >= -10.0f ? 2.0f : 0.0f;
    // The turn from the present orientation to the new one, reduced to its part about z. Riders
    // follow only that part, so a tilting platform does not tilt them.
    const float yaw = Quaternion::product(orientation, platform->getOrientation().conjugated()).getRotationZ();

    std::vector<Vector3> placed;  // each rider's new place, in list order
    for (SupportRider& rider : riders_) {
        Item* item = rider.item.get();
        Element* model = modelOf(item);
        // The entry is made before the model check, so a rider without a model still takes its
        // slot and the index in the later loops stays in step with riders_.
        Vector3& p = placed.emplace_back();
        if (!model)
            continue;
        // During a move start holds the rider's old world position, not the offset that
        // captureRider stores in the same field.
        rider.start = movingsupportmove::riderPosition(item);
        // With the platform going from (100, 100, 40) to (200, 100, 40) and turning half pi, a
        // rider at (110, 100, 50) has offset (10, 0, 10), turned (0, 10, 10), and lands at (200,
        // 110, 50), before the lift.
        p = movingsupportmove::turnZ(rider.start - origin, yaw) + target;
        p.z += lift;
        // A character's trial place goes into the model's previous position and its controller
        // stays put until the teleport. An item's goes into the model's position and orientation.
        // restoreAll makes the same choice, so the two must change together.
        if (controllerOf(item)) {
            rider.savedPosition = model->getPreviousPosition();
            model->setPreviousPosition(p);
        } else {
            rider.savedPosition = model->getPosition();
            rider.savedOrientation = model->getOrientation();
            model->setPosition(p);
            model->setOrientation(
                Quaternion::product(rider.savedOrientation, movingsupportmove::rotationZ(normalizeAngle(yaw))));
        }
        movingsupportmove::updateCollision(item);
    }

    Element* platformModel = modelOf(platform);
    QOMovementCon* platformController = controllerOf(platform);
    bool blocked = false;
    auto testPlatform = [&] {
        if (platformController)
            return movingsupportmove::floorAbove(platform, target.z);
        return !movingsupportmove::fits(platform, false);
    };
    // The platform takes its trial pose after the riders have left their old places, so its test
    // meets them where they are going to be.
    if (platformModel) {
        if (platformController) {
            savedPosition_ = platformModel->getPreviousPosition();
            platformModel->setPreviousPosition(target);
        } else {
            savedPosition_ = platformModel->getPosition();
            savedOrientation_ = platformModel->getOrientation();
            platformModel->setPosition(target);
            platformModel->setOrientation(orientation);
        }
        movingsupportmove::updateCollision(platform);
        blocked = testPlatform();
    }
    std::size_t index = 0;
    // The first rider that does not fit ends the loop; one blocked rider stops the whole group.
    for (SupportRider& rider : riders_) {
        const Vector3& p = placed[index++];
        Item* item = rider.item.get();
        if (blocked)
            break;
        if (modelOf(item))
            blocked =
                controllerOf(item) ? movingsupportmove::floorAbove(item, p.z) : !movingsupportmove::fits(item, false);
    }
    // The platform has to pass once more after the riders' tests, and a failure here blocks the
    // move like the first one.
    if (!blocked && platformModel)
        blocked = testPlatform();

    if (!blocked) {
        index = 0;
        for (SupportRider& rider : riders_) {
            const Vector3& p = placed[index++];
            Item* item = rider.item.get();
            Element* model = modelOf(item);
            if (!model)
                continue;
            if (QOMovementCon* controller = controllerOf(item)) {
                controller->teleport(p, normalizeAngle(controller->getYaw() + yaw), 0.0f, false);
            } else {
                // The move is already decided, so the result of this full test is not used.
                movingsupportmove::fits(item, true);
                rider.item.place(WorldPoint(p), model->getOrientation(), false);
            }
        }
        if (platformController)
            platformController->teleport(target, platformController->getYaw() + yaw, 0.0f, false);
        else
            platform_.place(targetPoint, orientation, false);
        index = 0;
        // Settling waits until the platform has been placed, since the riders come down onto its
        // new pose.
        for (SupportRider& rider : riders_) {
            const Vector3& p = placed[index++];
            if (QOMovementCon* controller = controllerOf(rider.item.get())) {
                // A character sinks from where its controller really is, one unit at a time for at
                // most 16 units, and stops at the first step the controller refuses. That takes up
                // the lift and small gaps below it.
                Vector3 settle = controller->getPositionRef();
                for (int i = 0; i < 16; ++i) {
                    settle.z -= 1.0f;
                    if (!controller->teleport(settle, controller->getYaw(), 0.0f, false))
                        break;
                }
            } else if (lift > 0.0f) {
                settleItem(rider, p, lift);
            }
        }
    } else {
        restoreAll();
    }
    // Runs for blocked moves too; otherwise the moving flag would stay up and no rider could be
    // seated or removed afterwards.
    finishMove();
    return !blocked;
}

// An item rider lifted for the move is let down again by the lift, a unit at a time while it fits,
// so that it keeps its place on the platform instead of climbing with every upward move.
void MovingSupport::settleItem(SupportRider& rider, const Vector3& lifted, float lift)
{
    Item* item = rider.item.get();
    Element* model = modelOf(item);
    if (!model)
        return;
    Vector3 at = lifted;
    // With a lift of 2 this makes at most two steps. The variable at is lowered only after a step
    // has fitted, so it always names the last good height, and the model returns there when a step
    // fails.
    for (int i = 0; i < static_cast<int>(lift); ++i) {
        model->setPosition(at.plusZ(-1.0f));
        movingsupportmove::updateCollision(item);
        if (!movingsupportmove::fits(item, false)) {
            model->setPosition(at);
            movingsupportmove::updateCollision(item);
            break;
        }
        at.z -= 1.0f;
    }
    // The commit in moveTo already placed the item at the lifted point, so it is placed again only
    // if it came down.
    if (at.z != lifted.z)
        rider.item.place(WorldPoint(at), model->getOrientation(), false);
}

// Puts back the trial poses of moveTo, which are all that has changed when a move is blocked.
// Riders without a model are skipped as they were there, because their saved values were not set
// by this move.
void MovingSupport::restoreAll()
{
    for (SupportRider& rider : riders_) {
        Item* item = rider.item.get();
        Element* model = modelOf(item);
        if (!model)
            continue;
        if (controllerOf(item)) {
            model->setPreviousPosition(rider.savedPosition);
        } else {
            model->setPosition(rider.savedPosition);
            model->setOrientation(rider.savedOrientation);
        }
        movingsupportmove::updateCollision(item);
    }
    Item* platform = platform_.get();
    if (Element* model = modelOf(platform)) {
        if (controllerOf(platform)) {
            model->setPreviousPosition(savedPosition_);
        } else {
            model->setPosition(savedPosition_);
            model->setOrientation(savedOrientation_);
        }
        movingsupportmove::updateCollision(platform);
    }
}

// The flag must drop first, as removeRider takes nobody off while a move runs. Handles are copied
// out before any removal because removeRider changes riders_, which the first loop is still
// walking. A negative pending count marks a rider that left during the move.
void MovingSupport::finishMove()
{
    setRidersMoving(false);
    std::vector<ItemHandle> leaving;
    for (SupportRider& rider : riders_)
        if (rider.pending < 0)
            leaving.push_back(rider.item);
    for (const ItemHandle& rider : leaving)
        removeRider(platform_.get(), rider.get());
}

bool MovingSupport::moveToForced(const WorldPoint& targetPoint, const Quaternion& orientation)
{
    // Type 4 has no untested move: it goes through moveTo and can be blocked.
    if (type_ == 4)
        return moveTo(targetPoint, orientation);
    Item* platform = platform_.get();
    if (!Item::isLive(platform))
        return false;
    // All riders are checked before anything changes, so a refusal leaves nothing to undo.
    for (const SupportRider& rider : riders_)
        if (QOMovementCon* controller = controllerOf(rider.item.get()))
            if (controller->state() & (QOMovementCon::Moving | QOMovementCon::Slaved))
                return false;
    setRidersMoving(true);
    for (SupportRider& rider : riders_)
        rider.pending = 0;
    const Vector3 target = movingsupportmove::toVector(targetPoint);
    const Vector3 origin = movingsupportmove::toVector(platform->getWorldPosition());
    const float yaw = Quaternion::product(orientation, platform->getOrientation().conjugated()).getRotationZ();
    // Measured before the platform moves, so that each offset is taken between two old positions.
    for (SupportRider& rider : riders_)
        rider.start = movingsupportmove::riderPosition(rider.item.get());

    if (Element* model = modelOf(platform)) {
        if (QOMovementCon* controller = controllerOf(platform)) {
            savedPosition_ = model->getPreviousPosition();
            model->setPreviousPosition(target);
            movingsupportmove::updateCollision(platform);
            controller->teleport(target, controller->getYaw() + yaw, 0.0f, false);
        } else {
            savedPosition_ = model->getPosition();
            savedOrientation_ = model->getOrientation();
            platform_.place(targetPoint, orientation, false);
            movingsupportmove::updateCollision(platform);
        }
    } else {
        platform_.place(targetPoint, orientation, false);
    }
    for (SupportRider& rider : riders_) {
        Item* item = rider.item.get();
        if (!Item::isLive(item))
            continue;
        // The same turn and shift as in moveTo, but with no lift, and so no settling afterwards.
        const Vector3 p = movingsupportmove::turnZ(rider.start - origin, yaw) + target;
        if (QOMovementCon* controller = controllerOf(item)) {
            // The rider is not solid during its teleport. The flag is then added to the flags as
            // they are at that moment, not to the copy taken before, so other changes made
            // meanwhile survive.
            const std::uint32_t flags = item->flags();
            item->setFlags(flags & ~Item::flagSolid);
            controller->teleport(p, normalizeAngle(yaw + controller->getYaw()), 0.0f, false);
            controller->setCollisionOff(false);
            item->setFlags(item->flags() | Item::flagSolid);
        } else {
            const Quaternion turned =
                Quaternion::product(item->getOrientation(), movingsupportmove::rotationZ(normalizeAngle(yaw)));
            // The model is posed as well as the item placed; a rider without a model only gets its
            // world position and orientation.
            if (Element* model = modelOf(item)) {
                model->setPosition(p);
                model->setOrientation(turned);
            }
            rider.item.place(WorldPoint(p), turned, false);
        }
    }
    finishMove();
    return true;
}

// Stores what teleportWithRiders needs later. Nothing is changed when the rider or the platform is
// gone.
void MovingSupport::captureRider(SupportRider& rider)
{
    Vector3 position;
    float heading = 0.0f;
    Item* item = rider.item.get();
    if (!Item::isLive(item) || !platformPose(position, heading))
        return;
    if (QOMovementCon* controller = controllerOf(item)) {
        rider.start = controller->getPositionRef() - position;
        // The quarter turn added here is joined by another in teleportWithRiders, so the two
        // constants belong together.
        rider.relativeHeading = controller->getYaw() + 1.5707964f;
        rider.secondHeading = normalizeAngle(controller->getYaw() + heading);
    } else {
        const WorldPoint at = item->getWorldPosition();
        // Item offsets are whole units: the platform's coordinates lose their fraction first, so
        // 25 against 10.7 gives 15. The height passes through 16 bits, and a difference outside
        // -32768 to 32767 wraps.
        rider.start = Vector3(static_cast<float>(at.x - static_cast<std::int32_t>(position.x)),
                              static_cast<float>(at.y - static_cast<std::int32_t>(position.y)),
                              static_cast<float>(static_cast<std::int16_t>(at.z - static_cast<std::int16_t>(position.z))));
        rider.relativeHeading = item->getOrientation().getRotationZ() - heading;
    }
}

// Relies on start and both headings as captureRider left them, with start an offset from the
// platform. The platform goes first, and if it is refused no rider is touched. Item riders stay
// where they are, and the answer depends on the platform alone.
bool MovingSupport::teleportWithRiders(const Vector3& target, float heading)
{
    QOMovementCon* controller = controllerOf(platform_.get());
    if (!controller || !controller->teleport(target, heading, 0.0f, false))
        return false;
    for (SupportRider& rider : riders_) {
        QOMovementCon* riding = controllerOf(rider.item.get());
        if (!riding)
            continue;
        Vector3 offset =
            movingsupportmove::turnZ(rider.start, normalizeAngle(rider.relativeHeading + heading + 1.5707964f));
        offset.z = rider.start.z;
        riding->teleport(offset + target, normalizeAngle(rider.secondHeading + heading + 3.1415927f), 0.0f, false);
    }
    return true;
}
