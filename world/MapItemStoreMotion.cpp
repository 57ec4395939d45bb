// MapItemStore: items moving inside their map. A move re-files the record under its new sub-cell
// (copying it to another page when it crosses a store cell) and carries its fast-area entry and
// Element along. The physics body and its contact events follow once the collision layer gives
// items bodies.
#include "world/MapItemStore.h"

#include "core/detail/LittleEndian.h"
#include "scene/Element.h"
#include "world/EnclosedSpaceLink.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/PhysicsBodySink.h"
#include "world/NpcRecords.h"
#include "world/Type.h"
#include "world/fastarea/FastAreaEntry.h"

namespace {

constexpr int NpcMapNumberAt = 88;
constexpr int NpcPositionAt = 92;
constexpr int PropertyPortalLinkA = 8;
constexpr int PropertyPortalLinkB = 9;

} // namespace

void MapItemStore::releasePortalLinks(Item* item)
{
    const Type* type = Type::get(item->type());
    if (!type || !(type->flags & Type::flagLinksSpaces))
        return;
    if (EnclosedSpaceLink* spaces = EnclosedSpaceLink::installed()) {
        spaces->releasePortalLinks(*item);
        return;
    }
    setProperty(item, PropertyPortalLinkA, 0);
    setProperty(item, PropertyPortalLinkB, 0);
}

Item* MapItemStore::afterBodyMove(Item* item)
{
    if (!isShown() || !(item->flags() & Item::flagShown))
        return item;
    FastAreaEntry* entry = getFastAreaEntry(item);
    if (!entry || !entry->element || !entry->element->collisionBody)
        return item;
    const ItemHandle handle(item);
    PhysicsBodySink::contactPass(entry->element);
    item = handle.get();
    if (!item)
        return nullptr;
    entry = getFastAreaEntry(item);
    if (entry && entry->element) {
        entry->element->item = item;
        PhysicsBodySink::elementMovedUnlessPlaced(entry->element);
        PhysicsBodySink::assignRegion(entry->element);
    }
    return item;
}

bool MapItemStore::setItemVelocity(Item* item, const Vector3& linear, const Vector3& angular)
{
    return item && PhysicsBodySink::setVelocity(item, linear, angular);
}

Item* MapItemStore::moveItem(Item* item, const WorldPoint& position, const Quaternion* orientation)
{
    if (!Item::isLive(item) || item->isContained())
        return nullptr;
    releasePortalLinks(item);
    const WorldPoint from(worldX(item), worldY(item), item->z());
    const bool wasPlaced = !(item->flags() & Item::flagUnplaced);
    // The record goes to the head of the unplaced list without leaving the fast area, and the
    // placement files it at the target with its entry.
    if (!(item->flags() & Item::flagUnplaced)) {
        removeFromSubCell(item);
        pushUnplaced(item);
    } else if (linkOf(item) != unplacedHead) {
        popUnplaced(item);
        pushUnplaced(item);
    }
    Item* moved = placeItem(position.x, position.y, position.z, orientation);
    if (!moved) {
        // The target cell had no room: the item stays where it was rather than off every list.
        if (wasPlaced)
            placeItem(from.x, from.y, from.z, nullptr);
        return nullptr;
    }
    moved = afterBodyMove(moved);
    if (!moved)
        return nullptr;
    followNpcRecord(moved);
    return moved;
}

void MapItemStore::followNpcRecord(const Item* item) const
{
    // The map-0 store holds what NPCs carry, not where they stand.
    if (gameMode() == 0 || mapNumber == 0 || !Item::isLive(item) || item->type() >= Type::npcTypeCount)
        return;
    if (std::uint8_t* record = NpcRecords::record(item->type())) {
        detail::storeU32(record + NpcMapNumberAt, static_cast<std::uint32_t>(mapNumber));
        detail::storeU32(record + NpcPositionAt, static_cast<std::uint32_t>(worldX(item)));
        detail::storeU32(record + NpcPositionAt + 4, static_cast<std::uint32_t>(worldY(item)));
        detail::storeU16(record + NpcPositionAt + 8, static_cast<std::uint16_t>(item->z()));
    }
}

void MapItemStore::setItemOrientation(Item* item, const Quaternion& orientation)
{
    if (!item)
        return;
    item->setOrientation(orientation);
    if (item->flags() & Item::flagShown)
        if (FastAreaEntry* entry = getFastAreaEntry(item); entry && entry->element)
            entry->element->setOrientation(item->getOrientation());
}
