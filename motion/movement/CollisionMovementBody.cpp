/*
 * Answers for a body through its collision object's model, with neutral values when there is none:
 * zero position and cylinder, not solid, NoFloor. An element carries two places: previousPosition,
 * which position() reports, and its own position. setCollisionPosition writes both, moveModel only
 * the second. model() goes through the virtual collisionObject(), so a subclass that overrides
 * that one method redirects the others here. Floor queries get an angle from the collision object
 * and hand back its tangent as the slope.
 */
#include "motion/movement/CollisionMovementBody.h"

#include "motion/collision/CollisionObject.h"
#include "scene/Element.h"
#include "world/Item.h"

#include <cmath>

CollisionMovementBody::CollisionMovementBody(CollisionObject* object) : object_(object) {}

Element* CollisionMovementBody::model() const
{
    CollisionObject* object = collisionObject();
    return object ? object->model : nullptr;
}

ItemHandle CollisionMovementBody::handle() const
{
    Element* m = model();
    return m && m->item ? ItemHandle(m->item) : ItemHandle();
}

bool CollisionMovementBody::inFastArea() const
{
    return model() != nullptr;
}

bool CollisionMovementBody::isSolid() const
{
    Element* m = model();
    // A model with no item record counts as solid; with one, the item's flag decides.
    return m && (!m->item || (m->item->flags() & Item::flagSolid));
}

Vector3 CollisionMovementBody::position() const
{
    Element* m = model();
    return m ? m->previousPosition : Vector3();
}

void CollisionMovementBody::cylinder(float& radius, float& height) const
{
    Element* m = model();
    radius = m ? m->cylinderRadius : 0.0f;
    height = m ? m->cylinderHeight : 0.0f;
}

void CollisionMovementBody::setCollisionCylinder(float radius, float height)
{
    if (Element* m = model()) {
        m->cylinderRadius = radius;
        m->cylinderHeight = height;
    }
}

void CollisionMovementBody::setCollisionPosition(const Vector3& point, bool update, bool contacts)
{
    Element* m = model();
    if (!m)
        return;
    m->previousPosition = point;
    m->setPosition(point.x, point.y, point.z);
    // model() was reached through this same object, so it is not null here.
    CollisionObject* object = collisionObject();
    if (update)
        object->updatePosition();
    if (contacts)
        object->updateCylinderContacts();
}

float CollisionMovementBody::findFloor(const Vector3& point, float& slope, Vector3& normal, std::uint32_t& flags)
{
    slope = 0.0f;
    normal = Vector3(0.0f, 0.0f, 1.0f);
    flags = 0;
    CollisionObject* object = model() ? collisionObject() : nullptr;
    if (!object || !object->followsCollisionPosition())
        return findFloorByMoving(point, slope, normal, flags);
    float angle = 0.0f;
    const float floor = object->findFloorAt(point, angle, normal, flags);
    // An angle of 0.7854 (45 degrees) becomes a slope of 1.
    slope = std::tan(angle);
    return floor;
}

float CollisionMovementBody::findFloorByMoving(const Vector3& point, float& slope, Vector3& normal,
                                               std::uint32_t& flags)
{
    Element* m = model();
    slope = 0.0f;
    normal = Vector3(0.0f, 0.0f, 1.0f);
    flags = 0;
    if (!m)
        return NoFloor;
    // The two places can differ, since moveModel changes only the second, so each is saved and put
    // back on its own.
    const Vector3 was = m->previousPosition;
    const Vector3 shown = m->getPosition();
    CollisionObject* object = collisionObject();
    m->previousPosition = point;
    m->setPosition(point.x, point.y, point.z);
    // A cylinder's place leaves the nodes stale; this probe brings them up as it moves.
    m->updateTransforms();
    object->updatePosition();
    float angle = 0.0f;
    const float floor = object->findFloor(angle, normal, flags);
    m->previousPosition = was;
    m->setPosition(shown.x, shown.y, shown.z);
    m->updateTransforms();
    // The floor, angle, normal and flags are already in hand, so moving the object back does not
    // disturb the answer.
    object->updatePosition();
    slope = std::tan(angle);
    return floor;
}

void CollisionMovementBody::moveModel(const Vector3& position)
{
    if (Element* m = model())
        m->setPosition(position.x, position.y, position.z);
}
