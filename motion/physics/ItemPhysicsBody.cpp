/*
 * Moves one item as a rigid body under gravity, buoyancy and contact forces until it comes to
 * rest. A call to step cuts the time into slices; each slice takes an acceleration, predicts a
 * pose, lets contacts push back, sweeps towards the pose and commits the part that was free.
 * Commit moves the item itself and feeds the stillness count that ends the motion. The centre of
 * mass is the reference point throughout, so poses are converted whenever they pass to or from the
 * model. Angular momentum is the primary quantity: angular velocity and world inertia are derived
 * from it and the orientation, and must be rebuilt after either is set from outside.
 */
#include "motion/physics/ItemPhysicsBody.h"

#include <cmath>

#include "core/ScalarMath.h"
#include "motion/collision/CollisionObject.h"
#include "motion/collision/CollisionShapes.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "scene/MeshBuffer.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/MapItemStore.h"
#include "world/Type.h"
#include "world/fastarea/FastArea.h"

float ItemPhysicsBody::gravity = 627.2f;

namespace {

constexpr float MaximumStep = 0.2f;
// The shortest time worth sweeping: step carries over anything this small, and the halving search
// in sweepToPose stops at it.
constexpr float MinimumStep = 0.0025f;
// The frame the body's per-frame rules are measured in: the contact and water damping take their
// factor once per this much time, and a move that covers less than sqrt(2) units in this much time
// counts as nearly still. A longer frame is one such frame; shorter ones add up to one.
constexpr float RuleFrame = 1.0f / 30.0f;

// A damping factor of one rule frame, for h seconds.
float dampingFor(float factor, float h)
{
    // Raising to the power h / RuleFrame makes damping independent of the slice length: a factor
    // of 0.75 over 1/60 s gives about 0.866, and two such slices multiply back to 0.75.
    return std::pow(factor, h / RuleFrame);
}

Item* moveModel(Item* item, const Vector3& modelPosition, const Quaternion& orientation);
ItemPhysicsBody::ItemMover itemMover = moveModel;

// Through the current store when the item is in it (its Element and body follow), else the model
// alone.
Item* moveModel(Item* item, const Vector3& modelPosition, const Quaternion& orientation)
{
    const Vector3 at(std::trunc(modelPosition.x), std::trunc(modelPosition.y), std::trunc(modelPosition.z));
    if (currentItemStore && currentItemStore->getFastAreaEntry(item)) {
        // The item leaves the store before it is placed again at whole coordinates. Null from
        // either call is passed on and makes commit stop early.
        Item* unlinked = currentItemStore->unlinkItem(item);
        return unlinked ? currentItemStore->placeItem(truncateToInt32(at.x), truncateToInt32(at.y),
                                                      truncateToInt32(at.z), &orientation)
                        : nullptr;
    }
    return item;
}

Matrix34 withoutTranslation(Matrix34 m)
{
    m.setTranslation(Vector3());
    return m;
}

// The item's total weight, its contents included; 1 for an item that weighs nothing.
float itemMass(const Item* item)
{
    const double total = item ? item->getTotalWeight() : 0.0;
    return total > 0.0 && std::isfinite(total) ? static_cast<float>(total) : 1.0f;
}

} // namespace

// Null restores the built-in mover.
void ItemPhysicsBody::setItemMover(ItemMover mover)
{
    itemMover = mover ? mover : moveModel;
}

// The moments are those of a solid box, mass / 12 times the sum of the two squared extents across
// each axis. Mass 12 and extents 1, 2, 3 give 13, 10 and 5 before inversion. A box with no extent
// on two axes has a zero moment and no inverse, so out keeps its earlier value.
void boxInverseInertia(Matrix34& out, const Vector3& minimum, const Vector3& maximum, float mass)
{
    const Vector3 e = maximum - minimum;
    const float k = mass * 0.083333336f;
    Matrix34 inertia;
    inertia.setScale(k * (e.y * e.y + e.z * e.z), k * (e.x * e.x + e.z * e.z), k * (e.x * e.x + e.y * e.y));
    if (inertia.determinant() == 0.0f)
        return;
    Matrix34 inverse;
    inertia.invert(inverse);
    out = withoutTranslation(inverse);
}

void boxInverseInertia(Matrix34& out, const MeshBuffer& mesh, float mass)
{
    boxInverseInertia(out, mesh.minimum, mesh.maximum, mass);
}

// A point exactly on a plane counts as behind it, and an empty set of planes accepts every point.
bool behindAllPlanes(const Vector3& point, std::span<const Plane> planes)
{
    for (const Plane& plane : planes)
        if (plane.distance(point) > 0.0f)
            return false;
    return true;
}

// Computes R * I * R transposed, which turns a body-space tensor into world space. Translation is
// stripped because only the rotation may take part.
Matrix34 rotateInertia(const Matrix34& inertia, const Matrix34& model)
{
    const Matrix34 r = withoutTranslation(model);
    Matrix34 transposed;
    r.transposed(transposed);
    transposed.setTranslation(Vector3());
    Matrix34 out;
    Matrix34::multiply(r, inertia, out);
    Matrix34::multiply(out, transposed, out);
    return withoutTranslation(out);
}

ItemPhysicsBody::ItemPhysicsBody(Item* owner, CollisionObject* object, const GameMap* currentMap)
    : item(owner), map(currentMap), object_(object)
{
    mass = itemMass(owner);
    inverseMass = 1.0f / mass;
    Element* model = object ? object->model : nullptr;
    if (model) {
        if (!(object->flags & CollisionObject::FlagActive)) {
            object->flags |= CollisionObject::FlagActive;
            object->placeAt(Vector3());
            object->insertEndpoints();
            object->updatePosition();
        }
        model->updateTransforms();
        boxInverseInertia(inverseInertiaBody, model->minimum, model->maximum, mass);
        centre = centreFor(model->getPosition(), model->getOrientation());
        orientation = model->getOrientation();
        slowAnchor = model->getPosition();
        // An object already linked to another body keeps that link; detach likewise clears the
        // link only when it points to this body.
        if (!object->body)
            object->body = this;
    } else {
        boxInverseInertia(inverseInertiaBody, Vector3(), Vector3(1, 1, 1), mass);
    }
    inverseInertiaWorld = inverseInertiaBody;
    // Must follow the setting of centre, whose x and y select the place where the water is read.
    refreshWaterLevel();
}

ItemPhysicsBody::~ItemPhysicsBody()
{
    detach();
    item.release();
}

void ItemPhysicsBody::detach()
{
    if (object_ && object_->body == this)
        object_->body = nullptr;
    object_ = nullptr;
    contacts_.clear();
}

// The loader overwrites mass and pose after construction, so everything derived from them is
// recomputed here. The loaded angular velocity is replaced by the one that follows from the
// momentum. The water level is left as loaded, which preserves a level that did not come from the
// map.
void ItemPhysicsBody::afterLoad()
{
    inverseMass = 1.0f / mass;
    if (object_ && object_->model)
        boxInverseInertia(inverseInertiaBody, object_->model->minimum, object_->model->maximum, mass);
    rebuildWorldInertia();
}

// Inverse of centreFor. With a local centre of (0, 0, 10), scale 2 and no rotation, a body centre
// at height 50 puts the model at height 30. Without a model the two points coincide.
Vector3 ItemPhysicsBody::modelPositionFor(const Vector3& c, const Quaternion& q) const
{
    if (!object_ || !object_->model)
        return c;
    const Element& model = *object_->model;
    const Vector3& s = model.getScale();
    return c - Vector3(model.centre.x * s.x, model.centre.y * s.y, model.centre.z * s.z).rotated(q);
}

Vector3 ItemPhysicsBody::centreFor(const Vector3& modelPosition, const Quaternion& q) const
{
    if (!object_ || !object_->model)
        return modelPosition;
    const Element& model = *object_->model;
    const Vector3& s = model.getScale();
    return modelPosition + Vector3(model.centre.x * s.x, model.centre.y * s.y, model.centre.z * s.z).rotated(q);
}

void ItemPhysicsBody::rebuildWorldInertia()
{
    inverseInertiaWorld = rotateInertia(inverseInertiaBody, orientation.toMatrix());
    angularVelocity = inverseInertiaWorld * angularMomentum;
}

void ItemPhysicsBody::refreshWaterLevel()
{
    // Without a map the level lies far below any normal height, so submerged answers 0 and the
    // body behaves as in air.
    waterLevel = map ? truncateToInt32(map->getWaterSurface(centre.x, centre.y)) : -0x7FFFFFFF;
}

void ItemPhysicsBody::applyVelocityChange(const Vector3& delta, const Vector3& point)
{
    velocity += delta;
    if (!object_)
        return;
    // The change acts as an impulse of delta * mass at the point. With mass 2, delta (0, 0, 3) and
    // a point 4 units along x from the centre, the momentum gains (0, -24, 0); a push through the
    // centre causes no turn.
    const Vector3 torque = (point - centre).cross(delta * mass);
    if (torque.lengthSquared() == 0.0f)
        return;
    angularMomentum += torque;
    rebuildWorldInertia();
}

// Share of the object's height below the water, with the object shifted by lift. Bounds 10 to 30
// and water at 15 give 0.25; a lift of -10 gives 0.75. The caller must have checked object_.
float ItemPhysicsBody::submerged(float lift) const
{
    const float low = static_cast<float>(object_->zMin) + lift;
    const float high = static_cast<float>(object_->zMax) + lift;
    const float water = static_cast<float>(waterLevel);
    if (high < water)
        return 1.0f;
    if (low < water)
        return high == low ? 0.0f : (water - low) / (high - low);
    return 0.0f;
}

// Besides returning the acceleration, this damps velocity and angularMomentum in water, so an
// extra call changes the motion.
Vector3 ItemPhysicsBody::acceleration(float h)
{
    if (!object_)
        return Vector3();
    const Item* owner = item.get();
    const Type* type = owner ? Type::get(owner->type()) : nullptr;
    // The type's volume is logarithmic: 0 displaces 1 and 64 displaces 100. A mass of 50
    // displacing 100 has density 0.5, so it balances when half submerged and is pushed up at full
    // gravity when wholly under.
    const float displaced = std::exp((type ? type->volume : 0) * std::log(10.0f) / 32.0f);
    const float density = mass / displaced;
    const float e = submerged(0.0f);
    Vector3 a(0.0f, 0.0f, (e / density - 1.0f) * gravity);
    if (e > 0.0f) {
        // Estimates the depth at the end of the slice and averages both buoyancies, since a body
        // crossing the surface loses or gains lift on the way.
        const float rise = (velocity.z + a.z * h / 2.0f) * h;
        const float e2 = submerged(rise);
        if (e2 < 1.0f)
            a.z = ((e2 / density - 1.0f) * gravity + a.z) / 2.0f;
        const float t = 1.0f - 0.6f * e;
        a *= t;
        a -= velocity * e;
        const float drag = dampingFor(t, h);
        velocity *= drag;
        angularMomentum *= drag;
    }
    return a;
}

void ItemPhysicsBody::predict(const Vector3& a, float h, Vector3& newCentre, Quaternion& newOrientation) const
{
    // Half of a * h is the average speed gained during the slice; from rest, 0.1 s of free fall
    // drops the centre by about 3.1 units.
    newCentre = centre + (velocity + a * (h / 2.0f)) * h;
    const float w = angularVelocity.length();
    if (w != 0.0f) {
        const Quaternion turn = Quaternion::fromAxisAngle(angularVelocity / w, w * h);
        newOrientation = Quaternion::product(turn, orientation);
    } else {
        newOrientation = orientation;
    }
}

// True means the whole move is free and the arguments are untouched. Otherwise target, q and time
// are rewritten to the pose reached and the time it took. The sweep covers the shift only; the
// turn is checked by the placement test at the end.
bool ItemPhysicsBody::sweepToPose(Vector3& target, Quaternion& q, float& time, float minimumStep)
{
    Element* model = object_->model;
    const Vector3 start = model->getPosition();
    const Quaternion startOrientation = model->getOrientation();
    const Item* owner = item.get();
    if (!owner || !(owner->flags() & Item::flagSolid))
        return true;
    const Vector3 from = object_->getCenter();
    Vector3 stop;
    const float free = object_->sweep(stop, from, from + (target - start), 0.0f, 0);
    if (free >= 1.0f && object_->testPlacement(target, q, false, true))
        return true;
    if (free >= 1.0f && time > 0.0f) {
        // The furthest fitting point on the line, by halving.
        float best = 0.0f;
        // Each probe keeps the starting orientation, since the new turn may be what does not fit.
        // With 0.1 s and a minimum of 0.0025 s, five probes are made.
        float stepSize = 0.5f;
        float probe = 0.5f;
        while (stepSize * time >= minimumStep) {
            const Vector3 at = start + (target - start) * probe;
            stepSize /= 2.0f;
            if (object_->testPlacement(at, startOrientation, false, true)) {
                best = probe;
                probe += stepSize;
            } else {
                probe -= stepSize;
            }
        }
        target = start + (target - start) * best;
        q = startOrientation;
        time *= best;
        return false;
    }
    // The sweep met something, so the body stays where it was and uses no time.
    target = start;
    q = startOrientation;
    time = 0.0f;
    return false;
}

void ItemPhysicsBody::commit(const Vector3& newCentre, Quaternion newOrientation, float h)
{
    newOrientation.normalize();
    const Vector3 modelPosition = modelPositionFor(newCentre, newOrientation);
    const bool free = object_->testPlacement(modelPosition, newOrientation, false, true);
    if (free) {
        orientation = newOrientation;
        rebuildWorldInertia();
        // The centre keeps the fraction that the built-in mover cuts off when placing the item, so
        // slow movement still adds up over several steps.
        centre = newCentre;
        refreshWaterLevel();
        if (Item* moved = itemMover(item.get(), modelPosition, newOrientation); !moved)
            return;
        // An item outside the store has not had its model moved by the built-in mover, so that is
        // done here.
        if (!currentItemStore || !currentItemStore->getFastAreaEntry(item.get())) {
            object_->model->setPosition(modelPosition.x, modelPosition.y, modelPosition.z);
            object_->model->setOrientation(newOrientation);
            object_->model->previousPosition = modelPosition;
            object_->updatePosition();
        }
    }
    notePace(h, free);
}

void ItemPhysicsBody::notePace(float h, bool moved)
{
    const Vector3 at = object_->model->getPosition();
    if (moved && (at - slowAnchor).lengthSquared() >= 2.0f) {
        slowAnchor = at;
        slowTime = 0.0f;
        blockedTime = 0.0f;
        return;
    }
    // Short slices gather until they fill a rule frame, so a fast frame rate does not make a
    // moving body look still.
    slowTime += h;
    if (slowTime < RuleFrame)
        return;
    // A whole rule frame, or a longer frame, without covering sqrt(2) units: nearly still.
    blockedTime += slowTime;
    slowTime = 0.0f;
    slowAnchor = at;
    angularMomentum *= 0.5f;
    velocity *= 0.5f;
}

// True while the body is still in motion; false once it has come to rest or cannot go on.
bool ItemPhysicsBody::step(float seconds)
{
    if (!std::isfinite(seconds) || !isFinite(velocity) || !isFinite(angularMomentum))
        return false;
    seconds += carriedTime;
    carriedTime = 0.0f;
    // A step of 0.5 s runs as slices of 0.2, 0.2 and 0.1 s.
    for (float remaining = seconds; remaining >= 0.0f; remaining -= MaximumStep) {
        float h = std::min(remaining, MaximumStep);
        Vector3 a = acceleration(h);
        Vector3 newCentre;
        Quaternion newOrientation;
        predict(a, h, newCentre, newOrientation);
        if (newCentre.z < 0.0f) {
            velocity.z = -velocity.z;
            return false;
        }
        if (!item.get() || !object_ || !object_->model)
            return false;
        // Time too short to sweep waits for the next step instead of being lost.
        if (h <= MinimumStep) {
            carriedTime = h;
            continue;
        }
        // After a blocked sweep the unused time is tried again, up to four passes. Commit runs the
        // item mover between passes, so object_ and its model are tested anew.
        for (int pass = 0; pass < 4 && h > MinimumStep && object_ && object_->model; ++pass) {
            findContacts();
            if (restsOnContacts())
                return false;
            if (!contacts_.empty()) {
                const float n = static_cast<float>(contacts_.size());
                // The contacts together return 0.6 of the acceleration along their normals, shared
                // equally. Four upward contacts under plain gravity over 0.1 s add about 9.4
                // units/s each. Acting at the contact points, uneven support tips the body.
                for (const Contact& c : contacts_)
                    applyVelocityChange(c.normal * (-(a.dot(c.normal)) * 0.6f * h / n), c.point);
                const float friction = dampingFor(0.75f, h);
                angularMomentum *= friction;
                velocity *= friction;
                // The contacts changed the velocity, so the earlier prediction no longer holds.
                predict(a, h, newCentre, newOrientation);
            }
            Vector3 target = modelPositionFor(newCentre, newOrientation);
            Quaternion q = newOrientation;
            float t = h;
            if (sweepToPose(target, q, t, MinimumStep)) {
                commit(newCentre, newOrientation, h);
                // Added after commit because predict has already counted this slice's
                // acceleration.
                velocity += a * h;
                h = 0.0f;
            } else {
                commit(centreFor(target, q), q, t);
                velocity = Vector3();
                angularVelocity = Vector3();
                angularMomentum = Vector3();
                blockedTime += h - t;
                // Having stopped after 0.05 s of a 0.2 s slice, the body has 0.15 s left for the
                // next pass; if it hardly moved at all, the rest of the slice is given up.
                h = t < MinimumStep ? 0.0f : h - t;
                a = acceleration(h);
                predict(a, h, newCentre, newOrientation);
            }
        }
        if (blockedTime >= 2.0f)
            return false;
        // Both must be small: a thrown body at the top of its arc is slow but still has full
        // gravity, so it goes on. A body floating near balance ends here.
        if (a.lengthSquared() < 100.0f && velocity.lengthSquared() < 1.0f)
            return false;
    }
    return true;
}
