// MapItemStore: what NPCs carry lies in the map-0 store, whatever map is loaded. Giving an item to
// an NPC copies it and its contents there; taking it back copies it into the store of the map the
// NPC stands on. NPCs that belong to their map keep their possessions in it as ordinary contents.
#include "world/MapItemStore.h"

#include <vector>

#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/ItemProperty.h"
#include "world/NpcRecords.h"
#include "world/Type.h"

namespace {

// Only the flag bits in this mask go from an item to its copy; the item's other bits are dropped.
constexpr std::uint32_t copiedFlags = 0x7D54B;

// Null when the table gives no store for the map or one of another class, so each caller checks
// the result.
MapItemStore* storeOfMap(int map)
{
    return dynamic_cast<MapItemStore*>(ItemHandleTable::storeOf(map, false));
}

} // namespace

// Collects the chain before anyone acts on it: callers copy and destroy the contents one by one,
// which rewrites the links a live walk would follow. Offset 0 ends the chain, and the walk limit
// stops a chain that loops back on itself.
std::vector<std::uint32_t> MapItemStore::contentOffsets(const Item* container) const
{
    std::vector<std::uint32_t> offsets;
    std::uint32_t steps = fullPool.walkLimit();
    for (auto offset = static_cast<std::uint32_t>(getProperty(container, ItemProperty::firstContent));
         offset && steps--;) {
        const Item* content = fullPool.itemAt(offset);
        // A dead record ends the list, since its next link can no longer be relied on.
        if (!Item::isLive(content))
            break;
        offsets.push_back(offset);
        offset = content->next();
    }
    return offsets;
}

// Makes a bare copy in this store of an item held by source: type, appearance, masked flags, tag
// and the copied properties, but no contents. Property values are read through source because the
// item's record belongs to it. Null when no record could be created.
Item* MapItemStore::copyItemFrom(const Item* item, const WorldPoint& position, MapItemStore& source)
{
    Item* copy = createItem(item->type(), item->appearance(), position.x, position.y, 0, item->flags() & copiedFlags);
    if (!copy)
        return nullptr;
    // Off the unplaced list and with its place and orientation reset, the copy waits for the
    // caller to chain it into a container or file it.
    popUnplaced(copy);
    copy->setX(0);
    copy->setY(0);
    copy->setZ(0);
    copy->setOrientation(Quaternion());
    copy->setTag(item->tag());
    for (std::uint8_t id : ItemProperty::copiedIds) {
        // These values tie a record to its own store. A first-content offset, for instance, counts
        // in the source's pool and would name an unrelated record here, so the callers rebuild the
        // content chain themselves.
        if (id == 0 || id == ItemProperty::handleRow || id == ItemProperty::firstContent || id == ItemProperty::linkId)
            continue;
        setProperty(copy, id, source.getProperty(item, id));
    }
    return copy;
}

// Moves an item by copying it into the map-0 store, then its contents recursively, then destroying
// the original. On success there the result is a new record and the passed pointer must not be
// used again. A negative sourceMap means the item lies in this store.
Item* MapItemStore::giveToNpc(Item* target, Item* item, int sourceMap)
{
    if (!item || !target)
        return nullptr;
    MapItemStore* possessions = possessionsStore();
    MapItemStore* source = sourceMap < 0 ? this : storeOfMap(sourceMap);
    if (!source)
        source = this;
    // The NPC and its body item in the map-0 store.
    const bool toWorldItem = target->type() < Type::npcTypeCount && !(possessions && possessions->ownsRecord(target));
    // A world item's type is the NPC number itself. For a target already among the possessions,
    // the outermost container is the NPC's body: a bag carried by NPC 300 leads to a body of type
    // 300.
    const int npc = toWorldItem ? target->type() : target->getOutermostContainer()->type();
    const std::uint32_t bodyOffset = NpcRecords::bodyItemOffset(npc);
    Item* body = possessions && bodyOffset ? possessions->full().itemAt(bodyOffset) : nullptr;
    // Without its body in the map-0 store nothing can take the item there: it stays a content here.
    if (!body || possessions == this)
        return containInStore(target, item);

    // A given item leaves its container here first, so no chain keeps its freed record.
    if (item->isContained() && !item->containerInNpcPossessions())
        source->detachFromContainer(item);
    const WorldPoint at(possessions->worldX(body), possessions->worldY(body), body->z());
    // Kept as an offset because the body and the container are looked up again after the copy;
    // pointers taken before a record is created are not relied on.
    const std::uint32_t targetOffset = toWorldItem ? 0 : possessions->full().offsetOf(target);
    Item* copy = possessions->copyItemFrom(item, at, *source);
    if (!copy)
        return nullptr;
    body = possessions->full().itemAt(bodyOffset);
    Item* container = toWorldItem ? body : possessions->full().itemAt(targetOffset);
    const std::uint32_t copyOffset = possessions->full().offsetOf(copy);
    // Read before the property is overwritten, as the copy goes to the head of the chain. With
    // contents 40 and 12 and a copy at 96, the first content becomes 96 and its next 40, giving
    // 96, 40, 12. Nested contents are added the same way, so their order is reversed.
    const auto first = static_cast<std::uint32_t>(possessions->getProperty(container, ItemProperty::firstContent));
    possessions->setProperty(container, ItemProperty::firstContent, static_cast<std::int32_t>(copyOffset));
    copy->setNext(first);
    // Must be set before the contents are given: the recursive call starts at this copy and finds
    // the NPC through its outermost container.
    copy->setContainer(possessions->full().offsetOf(container), true);
    copy->setFlags(copy->flags() | Item::flagContained);
    if (toWorldItem) {
        // The NPC's world item mirrors its body's first possession.
        MapItemStore* npcMap = storeOfMap(NpcRecords::mapNumber(npc));
        // The mirrored value is an offset in the map-0 pool, although the property sits on a
        // record of another store. If the NPC's world item can't be found in its map's store, the
        // target itself gets the value.
        Item* worldItem = NpcRecords::worldItem(npc);
        if (npcMap && worldItem && npcMap->ownsRecord(worldItem))
            npcMap->setProperty(worldItem, ItemProperty::firstContent, static_cast<std::int32_t>(copyOffset));
        else if (source->ownsRecord(target))
            source->setProperty(target, ItemProperty::firstContent, static_cast<std::int32_t>(copyOffset));
    }
    // The contents follow, depth first, each into the copy.
    if (!item->isCompact())
        for (std::uint32_t offset : source->contentOffsets(item))
            if (Item* content = source->full().itemAt(offset))
                giveToNpc(possessions->full().itemAt(copyOffset), content, source->mapNumber);
    // The original gives up its contained flag and content link first, so the record being
    // destroyed names no contents.
    item->setFlags(item->flags() & ~Item::flagContained);
    if (!item->isCompact())
        source->setProperty(item, ItemProperty::firstContent, 0);
    source->destroyItem(item, false);
    return possessions->full().itemAt(copyOffset);
}

// Detaches the item from its container in the map-0 store and copies it into this one at the NPC's
// recorded position. The item comes back unchanged when this is the map-0 store or there is none.
Item* MapItemStore::takeFromNpc(Item* item)
{
    MapItemStore* possessions = possessionsStore();
    if (!item || !possessions || possessions == this)
        return item;
    // Found before the detach, which cuts the path from the item to the NPC.
    const Item* outermost = item->getOutermostContainer();
    const int npc = outermost->type();
    const std::uint32_t bodyOffset = possessions->full().offsetOf(outermost);
    possessions->detachFromContainer(item);
    if (Item* worldItem = NpcRecords::worldItem(npc)) {
        MapItemStore* npcMap = storeOfMap(NpcRecords::mapNumber(npc));
        if (npcMap && npcMap->ownsRecord(worldItem)) {
            // Read after the detach: if the item was the body's first possession, the world item
            // must now mirror the one that followed it.
            const Item* body = possessions->full().itemAt(bodyOffset);
            npcMap->setProperty(worldItem, ItemProperty::firstContent,
                                body ? possessions->getProperty(body, ItemProperty::firstContent) : 0);
        }
    }
    return copyBackFromNpcStore(item, NpcRecords::position(npc));
}

Item* MapItemStore::copyBackFromNpcStore(Item* item, const WorldPoint& position)
{
    MapItemStore* possessions = possessionsStore();
    if (!item || !possessions || possessions == this)
        return item;
    return copyFromStore(item, position, *possessions);
}

// Copies an item and its contents into this store and destroys the originals, contents before
// container. Returns null, with the original left in place, when the item itself can't be copied.
Item* MapItemStore::copyFromStore(Item* item, const WorldPoint& position, MapItemStore& source)
{
    if (!item || &source == this)
        return item;
    const std::uint32_t itemOffset = source.full().offsetOf(item);
    const bool compact = item->isCompact();
    Item* copy = copyItemFrom(item, position, source);
    if (!copy)
        return nullptr;
    // The copy is remembered by link, because each nested call creates more records here;
    // recordAtLink finds it again after every one.
    const std::int32_t copyLink = linkOf(copy);
    if (!compact) {
        const std::vector<std::uint32_t> contents = source.contentOffsets(item);
        // Offset 0 means that nothing is chained yet. Contents are appended, which keeps their
        // order: if two are copied to 16 and 24, the first content becomes 16 and the next of 16
        // becomes 24.
        std::uint32_t previous = 0;
        for (std::uint32_t offset : contents) {
            Item* back = copyFromStore(source.full().itemAt(offset), position, source);
            if (!back)
                continue;
            copy = recordAtLink(copyLink);
            back->setFlags(back->flags() | Item::flagContained);
            back->setContainer(fullPool.offsetOf(copy), mapNumber == 0);
            back->setNext(0);
            const std::uint32_t backOffset = fullPool.offsetOf(back);
            if (previous == 0)
                setProperty(copy, ItemProperty::firstContent, static_cast<std::int32_t>(backOffset));
            else
                fullPool.itemAt(previous)->setNext(backOffset);
            previous = backOffset;
        }
    }
    copy = recordAtLink(copyLink);
    // Nested copies destroy records in the source store, so a full item is found again by its
    // offset. A compact one had no contents copied and its pointer still holds.
    item = compact ? item : source.full().itemAt(itemOffset);
    if (const std::uint32_t row = source.getHandleRow(item)) {
        // Handles to the item follow it here.
        source.setHandleRow(item, 0);
        // The source record has let go of the row by now, so destroying it below does not involve
        // a row that the copy holds.
        setHandleRow(copy, row);
        ItemHandleTable::relocate(row, copy, this);
    }
    item->setFlags(item->flags() & ~Item::flagContained);
    if (!compact)
        source.setProperty(item, ItemProperty::firstContent, 0);
    source.destroyItem(item, false);
    return recordAtLink(copyLink);
}
