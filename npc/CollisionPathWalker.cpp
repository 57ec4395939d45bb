#include "npc/CollisionPathWalker.h"

#include "motion/collision/CollisionObject.h"
#include "motion/movement/MovementBody.h"
#include "npc/NPCRecord.h"
#include "scene/Element.h"
#include "world/Item.h"

#include <cmath>

CollisionObject* CollisionPathWalker::object() const
{
    return CollisionObject::ofShownItem(getNpcItem(npc_));
}

// The model's cylinder as the controller set it: the object's own copy is brought up to date only
// when the body moves, and a body built afresh at a load holds 0 there until it does.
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
    return o ? o->characterRadius() : 0.0f;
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
    const float floor = o->findFloorAt(point, rise, normal, flags);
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
