#include "npc/CollisionPathWalker.h"

#include "motion/collision/CollisionObject.h"
#include "motion/movement/MovementBody.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/NPCRecord.h"
#include "scene/Element.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

#include <cmath>

CollisionObject* CollisionPathWalker::object() const
{
    return CollisionObject::ofShownItem(getNpcItem(npc_));
}

// Read from the model: the object's kept radius is refreshed only as the body moves, so a body that
// has stood still since a load keeps 0 there.
float CollisionPathWalker::shapeRadius() const
{
    const CollisionObject* o = object();
    return o ? o->characterRadius() : 0.0f;
}

// The model's bounding radius (a combatant sets it from its reach), else the shape's radius.
float CollisionPathWalker::reachRadius() const
{
    const CollisionObject* o = object();
    if (o && o->model && o->model->radius > 0.0f)
        return o->model->radius;
    return shapeRadius();
}

bool CollisionPathWalker::probe(const Vector3& point, float radius, float& height, float& slope)
{
    CollisionObject* o = object();
    if (!o || !o->model)
        return false;
    const float kept = o->radius;
    o->radius = radius;
    float rise = 0.0f;
    Vector3 normal;
    std::uint32_t flags = 0;
    // findFloorAt holds for a cylinder in the collision lists only: one out of them (a body that
    // has stood still since a load) enters them on the query where its model stands and answers
    // the floor under the body. The body's own probe moves it to the point and back instead; it
    // answers the slope as rise per unit, findFloorAt as an angle.
    const QOMovementCon* con = QOMovementCon::controllerOf(ItemHandle(getNpcItem(npc_)));
    MovementBody* body = con ? con->body() : nullptr;
    float floor = 0.0f;
    if (!o->followsCollisionPosition() && body) {
        floor = body->findFloor(point, rise, normal, flags);
        rise = std::atan(rise);
    } else {
        floor = o->findFloorAt(point, rise, normal, flags);
    }
    o->radius = kept;
    if (floor == MovementBody::NoFloor || !std::isfinite(floor))
        return false;
    height = floor;
    slope = std::atan(rise);
    return true;
}

Vector3 CollisionPathWalker::previousPosition() const
{
    const CollisionObject* o = object();
    return o && o->model ? o->model->getPreviousPosition() : Vector3();
}

void CollisionPathWalker::setWatchedType(std::int32_t type)
{
    if (CollisionObject* o = object())
        o->watchedType = type;
}

bool CollisionPathWalker::touchesWatched() const
{
    const CollisionObject* o = object();
    return o && (o->flags & CollisionObject::FlagWatchedOverlap);
}

void CollisionPathWalker::clearTouch()
{
    if (CollisionObject* o = object())
        o->flags &= ~CollisionObject::FlagWatchedOverlap;
}

void CollisionPathWalker::setOwner(void* pathfinder)
{
    if (CollisionObject* o = object())
        o->pathfinder = pathfinder;
}

void* CollisionPathWalker::owner() const
{
    const CollisionObject* o = object();
    return o ? o->pathfinder : nullptr;
}
