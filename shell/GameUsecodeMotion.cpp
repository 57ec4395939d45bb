// The game's usecode world: placing and sliding items with the collision world's fit tests and
// sweeps, velocities, and the sweeps and segment tests on items' bodies.

#include "shell/GameUsecodeWorld.h"

#include "motion/collision/CollisionObject.h"
#include "motion/collision/TraceMovement.h"
#include "motion/physics/GlobalPhysics.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/MapItemStore.h"
#include "world/Type.h"

// Finds what lies below by sweeping the item's own body from 10 units above its position straight
// down to height 0. The raised start lets a surface that the item already touches be met on the
// way.
Item* GameUsecodeWorld::landsOn(Item* dropped)
{
    const Vector3 at = Vector3::fromPosition(position(dropped));
    return sweepHits(dropped, at + Vector3(0.0f, 0.0f, 10.0f), Vector3(at.x, at.y, 0.0f), 10.0f);
}

Item* GameUsecodeWorld::sweepHits(Item* item, const Vector3& from, const Vector3& to, float margin)
{
    // The sweep needs the collision body of a shown model; an item without one hits nothing.
    CollisionObject* body = CollisionObject::ofModel(element(item));
    if (!body)
        return nullptr;
    Vector3 stop;
    // The body keeps its hit item between sweeps, so it is cleared first; otherwise an earlier hit
    // could be reported for this one.
    body->hitItem = ItemHandle();
    const float fraction = body->sweep(stop, from, to, margin, 0);
    // The sweep answers the part of the way covered: 0.4 means stopped at 40 percent, 1 means the
    // end was reached. A stop against something that is no item still gives null.
    return fraction < 1.0f ? body->hitItem.get() : nullptr;
}

// Tests a short upright segment, from 1 unit above the item's position to 50 below it, against the
// base's body alone. Other items in between play no part.
bool GameUsecodeWorld::standsOn(const Item* item, Item* base)
{
    CollisionObject* body = CollisionObject::ofModel(element(base));
    if (!body)
        return false;
    const Vector3 at = Vector3::fromPosition(position(item));
    return body->blocksSegment(at + Vector3(0.0f, 0.0f, 1.0f), at - Vector3(0.0f, 0.0f, 50.0f), 1.0f, 0);
}

bool GameUsecodeWorld::segmentMeets(Item* body, const Vector3& a, const Vector3& b)
{
    CollisionObject* object = CollisionObject::ofModel(element(body));
    Vector3 hit;
    // A fraction below 1 means the segment met the body before its end; a body without a collision
    // object is never met.
    return object && object->intersectSegment(hit, a, b, 0.0f, 0) < 1.0f;
}

float GameUsecodeWorld::totalWeight(const Item* item) const
{
    const Type* type = Type::get(item->type());
    // Immovable types and unknown ones weigh 0 here, so the special immovable value never enters a
    // caller's sums.
    if (!type || type->weight == Type::weightImmovable)
        return 0.0f;
    return static_cast<float>(item->getTotalWeight());
}

void GameUsecodeWorld::setVelocity(Item* item, const Vector3& linear, const Vector3& angular)
{
    if (Item::isLive(item))
        item->setVelocity(linear, angular);
}

void GameUsecodeWorld::launch(Item* item, const Vector3& velocity)
{
    if (Item::isLive(item))
        item->launch(velocity);
}

void GameUsecodeWorld::floatAtSurface(Item* item, Item* surface)
{
    if (globalPhysics && Item::isLive(item))
        globalPhysics->floatAtSurface(item, surface);
}

bool GameUsecodeWorld::place(Item* item, const WorldPoint& point, const Quaternion& orientation, bool fit)
{
    // Only items lying on the current map can be placed; contained ones and those held in the
    // possessions store are refused.
    MapItemStore* items = currentHolder(item);
    if (!items || item->isContained())
        return false;
    // A solid item placed with the fit test goes only where its body overlaps nothing; what it
    // touches there hears of it.
    if (fit && (item->flags() & Item::flagSolid))
        return ItemHandle(item).place(point, orientation, true);
    // The item leaves its old cell list before it is entered at the new point, so that it is not
    // linked in two places.
    items->unlinkItem(item);
    return items->placeItem(point.x, point.y, point.z, &orientation) != nullptr;
}

bool GameUsecodeWorld::slideTo(Item* item, const WorldPoint& point, const Quaternion& orientation, float speed,
                               bool slideSwitch, WorldPoint* reached)
{
    if (!currentHolder(item) || item->isContained())
        return false;
    return ItemHandle(item).slideToWithOrientation(point, orientation, speed, reached, slideSwitch);
}

// Tests an appearance, not an existing item, so nothing has to be created first. Without physics
// every point counts as free.
bool GameUsecodeWorld::canPlace(int appearance, const WorldPoint& point, const Quaternion& orientation)
{
    const Vector3 at(static_cast<float>(point.x), static_cast<float>(point.y), static_cast<float>(point.z));
    return !globalPhysics || globalPhysics->canPlaceAppearance(appearance, at, orientation);
}

bool GameUsecodeWorld::fitsAt(Item* item, const WorldPoint& point)
{
    return currentHolder(item) && !item->isContained() && item->fitsAt(point);
}

Vector3 GameUsecodeWorld::sweep(const Vector3& from, const Vector3& to, float margin, std::uint32_t flags)
{
    // Without physics nothing can stop the movement, so the full way to the end point is granted.
    return globalPhysics ? traceMovement(globalPhysics->collisionWorld(), from, to, margin, flags) : to;
}
