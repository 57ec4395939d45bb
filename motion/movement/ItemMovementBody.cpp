/*
 * Serves a movement controller from an item handle that is looked up afresh on each call. item()
 * accepts the record only while it is live and owned by the current store, entry() goes on to its
 * fast-area entry, and collisionObject() to the body the inherited collision code works on.
 * Without an element, position falls back to the record, the cylinder to zeros and findFloor to
 * NoFloor. The collision place and the model's place are kept apart: setCollisionPosition writes
 * both, while moveModel moves record and model and then puts the collision place back.
 */
#include "motion/movement/ItemMovementBody.h"

#include "core/WorldPoint.h"
#include "motion/collision/CollisionObject.h"
#include "scene/Element.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemCreation.h"
#include "world/MapItemStore.h"
#include "world/NpcRecords.h"
#include "world/Type.h"
#include "world/fastarea/FastArea.h"
#include "world/fastarea/FastAreaEntry.h"

#include <cmath>

// The base gets no object of its own; its methods reach one through the collisionObject()
// override, which finds it anew each time.
ItemMovementBody::ItemMovementBody(Item* item) : CollisionMovementBody(nullptr), handle_(item) {}

Item* ItemMovementBody::item() const
{
    Item* item = handle_.get();
    return Item::isLive(item) && currentItemStore && currentItemStore->ownsRecord(item) ? item : nullptr;
}

FastAreaEntry* ItemMovementBody::entry() const
{
    Item* record = item();
    // A record from item() implies that currentItemStore is set, so it can be used here without a
    // test; moveModel and setOrientation rely on the same.
    return record && (record->flags() & Item::flagShown) ? currentItemStore->getFastAreaEntry(record) : nullptr;
}

GameMap* ItemMovementBody::map() const
{
    return currentItemStore ? &currentItemStore->getMap() : nullptr;
}

CollisionObject* ItemMovementBody::collisionObject() const
{
    FastAreaEntry* found = entry();
    // An entry without an element gives no object, even if it has a body, because the base works
    // through the model.
    return found && found->element ? static_cast<CollisionObject*>(found->body) : nullptr;
}

bool ItemMovementBody::inFastArea() const
{
    FastAreaEntry* found = entry();
    return found && found->element;
}

bool ItemMovementBody::homePosition(Vector3& home) const
{
    Item* record = item();
    // The type must pass the range test before it is used to look up an NPC record.
    if (!record || record->type() >= Type::npcTypeCount || !NpcRecords::record(record->type()))
        return false;
    std::int32_t kept[3];
    // The item's own home wins; the record's position, shared by its type, fills in only when the
    // item keeps none.
    if (!NpcRecords::keptHome(record, kept)) {
        const WorldPoint p = NpcRecords::position(record->type());
        kept[0] = p.x;
        kept[1] = p.y;
        kept[2] = p.z;
    }
    home = Vector3(static_cast<float>(kept[0]), static_cast<float>(kept[1]), static_cast<float>(kept[2]));
    return true;
}

bool ItemMovementBody::inActiveCells() const
{
    return inFastArea() && fastArea && fastArea->isItemInLoadedCell(item());
}

bool ItemMovementBody::neverCachedIn() const
{
    Item* record = item();
    return record && (record->flags() & Item::flagSpansCells);
}

const char* ItemMovementBody::npcName() const
{
    return item() ? NpcRecords::nameIn(handle_.getNpcRecord()) : nullptr;
}

bool ItemMovementBody::isSolid() const
{
    Item* record = item();
    // Unlike in the base, a body without an item is not solid here.
    return record && (record->flags() & Item::flagSolid);
}

std::int32_t ItemMovementBody::baseType() const
{
    Item* record = item();
    const Type* type = record ? Type::get(record->type()) : nullptr;
    return type ? type->baseType : 0;
}

Vector3 ItemMovementBody::position() const
{
    // This is the model's own place, fractions included, where the base reports previousPosition.
    // Without an element, the record's whole-unit position has to do.
    if (FastAreaEntry* found = entry(); found && found->element)
        return found->element->getPosition();
    Item* record = item();
    if (!record)
        return Vector3();
    const WorldPoint p = record->getWorldPosition();
    return Vector3(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

float ItemMovementBody::heading() const
{
    Item* record = item();
    if (!record)
        return 0.0f;
    const Quaternion q = record->getOrientation();
    // For a turn about Z, z and w are the sine and cosine of half the angle. A quarter turn has
    // both at 0.7071, atan2 gives 0.7854, and doubling gives 1.5708. The result is not reduced to
    // one turn.
    return 2.0f * std::atan2(q.z, q.w);
}

void ItemMovementBody::cylinder(float& radius, float& height) const
{
    FastAreaEntry* found = entry();
    radius = found && found->element ? found->element->cylinderRadius : 0.0f;
    height = found && found->element ? found->element->cylinderHeight : 0.0f;
}

void ItemMovementBody::setCollisionCylinder(float radius, float height)
{
    if (FastAreaEntry* found = entry(); found && found->element) {
        found->element->cylinderRadius = radius;
        found->element->cylinderHeight = height;
    }
}

void ItemMovementBody::setCollisionPosition(const Vector3& point, bool update, bool contacts)
{
    if (collisionObject())
        CollisionMovementBody::setCollisionPosition(point, update, contacts);
}

float ItemMovementBody::findFloor(const Vector3& point, float& slope, Vector3& normal, std::uint32_t& flags)
{
    if (collisionObject())
        return CollisionMovementBody::findFloor(point, slope, normal, flags);
    slope = 0.0f;
    normal = Vector3(0.0f, 0.0f, 1.0f);
    flags = 0;
    // The item can have an element but no collision object; it then stands on the terrain,
    // reported as flat whatever its real slope. Outside the fast area there is no floor at all.
    return inFastArea() ? terrainHeight(point.x, point.y) : NoFloor;
}

float ItemMovementBody::terrainHeight(float x, float y)
{
    GameMap* current = map();
    // NaN and infinity are turned away first, because casting them to int below is undefined.
    if (!current || !std::isfinite(x) || !std::isfinite(y))
        return 0.0f;
    const Vector3 at = current->wrapPosition(Vector3(x, y, 0.0f));
    // Wrapping comes first, then negatives are raised to 0 and the cast drops the fraction: 12.9
    // reads the height at 12, and -0.5 the height at 0.
    return static_cast<float>(current->getHeight(static_cast<int>(std::fmax(at.x, 0.0f)),
                                                 static_cast<int>(std::fmax(at.y, 0.0f))));
}

float ItemMovementBody::waterHeight(float x, float y) const
{
    GameMap* current = map();
    return current ? current->getWaterSurface(x, y) : NoWater;
}

std::int16_t ItemMovementBody::surfaceKind(float x, float y) const
{
    GameMap* current = map();
    return current ? static_cast<std::int16_t>(current->getCellAttribute(x, y)) : 0;
}

Vector3 ItemMovementBody::wrap(const Vector3& point) const
{
    GameMap* current = map();
    return current ? current->wrapPosition(point) : point;
}

bool ItemMovementBody::hasCellAt(float x, float y) const
{
    return fastArea && fastArea->hasCellAt(x, y);
}

void ItemMovementBody::moveModel(const Vector3& position)
{
    Item* record = item();
    if (!record || !std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return;
    FastAreaEntry* before = entry();
    // Taken before the store moves the item, since the entry and its element are looked up again
    // afterwards. With no element yet, the new position serves for both places.
    const Vector3 collisionAt = before && before->element ? before->element->previousPosition : position;
    const WorldPoint to(position);
    const WorldPoint at = record->getWorldPosition();
    // A step that leaves the whole-unit point unchanged skips the store and only shifts the model
    // below.
    if (to.x != at.x || to.y != at.y || to.z != at.z) {
        // The store files the item in the cell under its new place; the record may be a new one.
        if (!currentItemStore->moveItem(record, to, nullptr))
            return;
    }
    // The model stands where the controller put it, between whole units.
    if (FastAreaEntry* found = entry(); found && found->element) {
        found->element->setPosition(position.x, position.y, position.z);
        // Restores the collision place, so that moving the visible model does not alter what the
        // controller set through setCollisionPosition.
        found->element->previousPosition = collisionAt;
    }
}

void ItemMovementBody::setOrientation(const Quaternion& orientation)
{
    if (Item* record = item())
        currentItemStore->setItemOrientation(record, orientation);
}

Element* ItemMovementBody::element() const
{
    FastAreaEntry* found = entry();
    return found ? found->element : nullptr;
}

QOAnimCon* ItemMovementBody::animController() const
{
    FastAreaEntry* found = entry();
    return found && found->element ? found->element->animController : nullptr;
}

bool ItemMovementBody::offScreen() const
{
    FastAreaEntry* found = entry();
    return found && found->element && (found->element->flags & Element::FlagOffScreen);
}

ItemHandle ItemMovementBody::createShadow(const Vector3& at, float scale)
{
    if (!item())
        return ItemHandle();
    ItemHandle shadow = createItemAt(ShadowType, WorldPoint(at), Quaternion::identity, Item::flagUnplaced);
    Item* made = shadow.get();
    if (!made)
        return ItemHandle();
    shadow.setProperty(ShadowStrengthProperty, ShadowStartStrength);
    // The flag word is written whole, so the flags the item already has are merged in.
    made->setFlagWord(made->flags() | Item::flagHidden);
    made->setScale(Vector3(scale, scale, 1.0f), false);
    return shadow;
}

void ItemMovementBody::placeShadow(const ItemHandle& shadow, const Vector3& at, int strength)
{
    Item* placed = shadow.get();
    if (!placed || !std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z))
        return;
    MapItemStore* store = shadow.itemStore();
    if (!store)
        return;
    // The strength is set before the position is compared, so a shadow that stays in place still
    // changes strength.
    store->setProperty(placed, ShadowStrengthProperty, strength);
    const WorldPoint to(at);
    const WorldPoint from = placed->getWorldPosition();
    if (to.x == from.x && to.y == from.y && to.z == from.z)
        return;
    // A shadow has no body to settle or test: the store files it at the point as it stands.
    const FastAreaEntry* shown = store->getFastAreaEntry(placed);
    // Should the shadow's element have a collision body after all, the move goes through the
    // handle instead of straight to the store.
    if (shown && shown->element && shown->element->collisionBody) {
        ItemHandle(shadow).moveTo(to, false);
        return;
    }
    // The present orientation is read first and passed along with the move, so the shadow keeps
    // its turn.
    const Quaternion turn = placed->getOrientation();
    store->moveItem(placed, to, &turn);
}

void ItemMovementBody::destroyShadow(const ItemHandle& shadow)
{
    ItemHandle(shadow).destroy();
}
