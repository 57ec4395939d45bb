// MapItemStore: containers, quantities and content searches.
#include "world/MapItemStore.h"

#include "world/GoldAndArrows.h"

#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/ItemProperty.h"
#include "world/NpcRecords.h"
#include "world/Type.h"
#include "world/WorldSoundSink.h"

#include <algorithm>

using Pool = ItemPagePool;

// Moves items into and out of containers, keeps pile counts and searches contents. A container's
// contents form a singly linked list: its firstContent property names the first record by pool
// offset, and each record's next names the one after it. Adding first merges gold and arrows into
// a pile when the container has type 0, then either hands the item to an NPC's possessions or
// links it in through containInStore; removing goes through detachFromContainer. Possessions sit
// in a separate store when this map is not map 0, so removal and counting pick the owning store
// first. Calls that may destroy or move records are bridged with offsets or links, never with bare
// pointers.
Item* MapItemStore::addToContainer(Item* container, Item* item, bool* merged, bool mergePiles)
{
    if (merged)
        *merged = false;
    // A compact record can be neither container nor content here, and an item cannot hold itself;
    // such calls return null and leave both records as they were.
    if (!container || !item || item->isCompact() || container->isCompact() || container == item)
        return nullptr;
    if (mergePiles && container->type() == 0) {
        const Type* type = Type::get(item->type());
        // Without a type record the base is -1, so the item skips merging and is contained like
        // any other.
        const int base = type ? type->baseType : -1;
        if (base == goldBaseType || base == arrowsBaseType) {
            // What the pile counts, its type's nominal count when its property 17 is below 2.
            const auto amount = static_cast<std::int32_t>(pileCountOf(item->type(), getProperty(item, ItemProperty::quantity)));
            if (Item* pile = findContentOfTypeDeep(container, base)) {
                // The offset is carried across destroyItem and resolved again after it, because
                // the pointer may no longer be good by then.
                const auto pileOffset = fullPool.offsetOf(pile);
                destroyItem(item, true);
                pile = fullPool.itemAt(pileOffset);
                addQuantity(pile, amount);
                if (merged)
                    *merged = true;
                return pile;
            }
            const Type* baseRecord = Type::get(base);
            // Both the container and the new pile are found again after createItem and
            // destroyItem, one by offset and the other by link.
            const std::int32_t containerOffset = static_cast<std::int32_t>(fullPool.offsetOf(container));
            // Made before the item goes, so a full cell loses nothing.
            Item* pile = createItem(static_cast<std::uint16_t>(base), baseRecord ? baseRecord->defaultAppearance : 0,
                                    worldX(container), worldY(container), 0, 0);
            if (!pile)
                return nullptr;
            const std::int32_t pileLink = linkOf(pile);
            destroyItem(item, true);
            pile = recordAtLink(pileLink);
            container = fullPool.itemAt(static_cast<std::uint32_t>(containerOffset));
            setProperty(pile, ItemProperty::quantity, amount);
            setProperty(pile, 116, 1);
            if (merged)
                *merged = true;
            // The new pile takes the place of the destroyed item and goes through the same
            // containing steps below. The caller must go on with the returned pointer, as the one
            // it passed in is dead.
            item = pile;
        }
    }
    // An NPC's possessions, and what goes into a container among them, go to the map-0 store.
    if (mapNumber != 0 && ((container->type() < Type::npcTypeCount && NpcRecords::keepsPossessionsInMapZero(container->type())) ||
                           container->isInNpcInventory()))
        return giveToNpc(container, item, -1);
    return containInStore(container, item);
}

// Puts the item at the head of the container's list, after taking it out of its former place, the
// unplaced list and the fast area. From popUnplaced on, each failure that leaves the item alive
// pushes it back to the unplaced list, so that it is not lost between two places.
Item* MapItemStore::containInStore(Item* container, Item* item)
{
    const std::int32_t containerLink = linkOf(container);
    // Unlinking may hand back a different record or none, so only the returned pointer is used
    // from here on.
    item = unlinkItem(item);
    if (!item)
        return nullptr;
    popUnplaced(item);
    if (item->flags() & Item::flagShown) {
        const std::int32_t link = linkOf(item);
        // Passing true makes the item leave even when it still reaches loaded cells, since a
        // contained item has no place on the map.
        removeFromFastArea(item, true);
        // The handlers may have destroyed either item.
        item = recordAtLink(link);
        container = recordAtLink(containerLink);
        if (!Item::isLive(item))
            return nullptr;
        if (!Item::isLive(container)) {
            pushUnplaced(item);
            return nullptr;
        }
    }
    const std::uint32_t containerOffset = fullPool.offsetOf(container);
    const std::uint32_t containerPage = pageOf(fullPool, container);
    // Two different pages are fine as long as they share the same origin; only when the origins
    // differ is the item relocated to the container's position first.
    if (containerPage != pageOf(fullPool, item) &&
        (fullPool.pageField(containerPage, Pool::fieldOriginX) !=
             fullPool.pageField(pageOf(fullPool, item), Pool::fieldOriginX) ||
         fullPool.pageField(containerPage, Pool::fieldOriginY) !=
             fullPool.pageField(pageOf(fullPool, item), Pool::fieldOriginY))) {
        Item* moved = relocateItem(item, worldX(container), worldY(container));
        if (!moved) {
            pushUnplaced(item);
            return nullptr;
        }
        item = moved;
        container = fullPool.itemAt(containerOffset);
    }
    // The old head is read before it is overwritten. With a head at 400 and a new item at 720,
    // firstContent becomes 720 and the item's next becomes 400; in an empty container next becomes
    // 0, which ends the list.
    const auto first = static_cast<std::uint32_t>(getProperty(container, ItemProperty::firstContent));
    const std::uint32_t itemOffset = fullPool.offsetOf(item);
    setProperty(container, ItemProperty::firstContent, static_cast<std::int32_t>(itemOffset));
    if (static_cast<std::uint32_t>(getProperty(container, ItemProperty::firstContent)) != itemOffset) {
        pushUnplaced(item); // no block for the link: the item stays out
        return nullptr;
    }
    // The item's own links are written only once the container has kept the new head, so a failed
    // write changes nothing in the item.
    item->setNext(first);
    item->setContainer(containerOffset, false);
    item->setFlags(item->flags() | Item::flagContained);
    return item;
}

// The avatar's gold counts property 17 as it is, where a pile of type 908 counts 0 or 1 as its
// nominal 100: before it leaves the avatar its count is written out, and a single coin becomes
// the one-coin pile type, so that the pile counts what the supply counted.
void MapItemStore::prepareGoldLeavingAvatar(Item* gold)
{
    const Type* type = Type::get(gold->type());
    if (!type || type->baseType != goldBaseType)
        return;
    const std::int32_t count = getProperty(gold, ItemProperty::quantity);
    setProperty(gold, ItemProperty::quantity, count);
    const int single = coinPileTypeFor(1);
    // A count of 0 or 1 switches the pile to the one-coin type and that type's default appearance;
    // a count of 2 or more keeps its type.
    if (count <= 1 && gold->type() != single) {
        gold->setType(static_cast<std::uint16_t>(single));
        if (const Type* pile = Type::get(single))
            gold->setAppearance(pile->defaultAppearance);
    }
}

// Returns the item ready to be placed elsewhere, or unchanged when it is not contained. For an
// NPC's possession, takeBack chooses between takeFromNpc, whose result may be another record, and
// a plain unlinking in the possessions store.
Item* MapItemStore::removeFromContainer(Item* item, bool takeBack, bool)
{
    if (!item || !item->isContained())
        return item;
    // The container offset counts within the pool that holds the container, so it has to be
    // resolved in the owning store and not in this one.
    MapItemStore* owner = item->containerInNpcPossessions() && mapNumber != 0 && possessionsStore() ? possessionsStore() : this;
    // This has to come before detaching, while the item still names its container.
    if (const Item* container = owner->fullPool.itemAt(item->containerOffset()); container && container->type() == 0)
        owner->prepareGoldLeavingAvatar(item);
    if ((item->flags() & Item::flagSounds) && gameMode() != 0)
        WorldSoundSink::removeItemSounds(item);
    // An NPC unequips the item through its service.
    if (item->containerInNpcPossessions() && mapNumber != 0) {
        if (takeBack)
            return takeFromNpc(item);
        if (MapItemStore* store = possessionsStore()) {
            store->detachFromContainer(item);
            return item;
        }
    }
    detachFromContainer(item);
    return item;
}

// Cuts the item out of its container's list and clears its links, position and contained flag. The
// item ends up at 0, 0, 0 and in no list, so the caller has to place it or contain it again.
void MapItemStore::detachFromContainer(Item* item)
{
    if (!item)
        return;
    MapItemStore* owner = this;
    if (item->containerInNpcPossessions() && mapNumber != 0)
        if (MapItemStore* store = possessionsStore())
            owner = store;
    if (item->isContained()) {
        Pool& pool = owner->fullPool;
        Item* container = pool.itemAt(item->containerOffset());
        const std::uint32_t offset = pool.offsetOf(item);
        if (container && pool.contains(item)) {
            const auto first = static_cast<std::uint32_t>(owner->getProperty(container, ItemProperty::firstContent));
            // For a list 720, 400, 160, removing 720 makes 400 the new head, while removing 400
            // sets the next of 720 to 160.
            if (first == offset) {
                owner->setProperty(container, ItemProperty::firstContent, static_cast<std::int32_t>(item->next()));
            } else {
                // The step limit ends the walk even if the list runs in a circle; an item that is
                // not found leaves the list unchanged.
                std::uint32_t steps = pool.walkLimit();
                for (Item* at = pool.itemAt(first); at && steps--; at = pool.itemAt(at->next())) {
                    if (at->next() == offset) {
                        at->setNext(item->next());
                        break;
                    }
                }
            }
        }
    }
    item->setNext(0);
    item->setX(0);
    item->setY(0);
    item->setZ(0);
    item->setOrientationAfterContainer();
    item->setFlags(item->flags() & ~Item::flagContained);
}

// Takes one off the count and returns what is left: 5 gives 4, while 1 or less destroys the item
// and gives 0. After a 0 the caller must not use the pointer again.
std::int32_t MapItemStore::decrementQuantity(Item* item)
{
    if (!item)
        return 0;
    // The store != this test stops the possessions store from handing the call on to itself
    // without end.
    if (item->isContained() && item->containerInNpcPossessions() && mapNumber != 0)
        if (MapItemStore* store = possessionsStore(); store && store != this)
            return store->decrementQuantity(item);
    const std::int32_t quantity = getProperty(item, ItemProperty::quantity);
    if (quantity <= 1) {
        destroyItem(item, true);
        return 0;
    }
    setProperty(item, ItemProperty::quantity, quantity - 1);
    return quantity - 1;
}

std::int32_t MapItemStore::addQuantity(Item* item, std::int32_t amount)
{
    if (!item)
        return 0;
    if (item->isContained() && item->containerInNpcPossessions() && mapNumber != 0)
        if (MapItemStore* store = possessionsStore(); store && store != this)
            return store->addQuantity(item, amount);
    const std::int32_t quantity = getProperty(item, ItemProperty::quantity);
    // Widened to 64 bits because the lowest 32-bit value cannot be negated in 32 bits. With a
    // count of 3, an amount of -3 destroys the item and -2 leaves 1; an amount of 0 destroys only
    // an item whose count is 0 or less.
    if (amount < 1 && -static_cast<std::int64_t>(amount) >= quantity) {
        destroyItem(item, true);
        return 0;
    }
    std::int64_t sum = static_cast<std::int64_t>(quantity) + amount;
    // Only adding is capped, so taking from a count above the cap does not cut it down to the cap
    // as well.
    if (amount > 0)
        sum = std::min<std::int64_t>(sum, quantityCap);
    setProperty(item, ItemProperty::quantity, static_cast<std::int32_t>(sum));
    return static_cast<std::int32_t>(sum);
}

// Searches depth first: each content is tested, then its own contents, then its next neighbour,
// and the first match wins. The container itself is not tested. Depth is bounded by
// maxContentDepth and each list by the walk limit, so damaged links cannot keep the search going
// forever.
Item* MapItemStore::findDeep(Item* container, int depth, bool (*match)(const Item*, int, int), int a, int b)
{
    if (!container || container->isCompact() || depth >= maxContentDepth)
        return nullptr;
    std::uint32_t steps = fullPool.walkLimit();
    for (auto offset = static_cast<std::uint32_t>(getProperty(container, ItemProperty::firstContent));
         offset && steps--;) {
        Item* content = fullPool.itemAt(offset);
        if (!content)
            break;
        if (match(content, a, b))
            return content;
        if (Item* found = findDeep(content, depth + 1, match, a, b))
            return found;
        offset = content->next();
    }
    return nullptr;
}

// Compares the record's own type, not its base type. When addToContainer looks for a pile of the
// base type, an item that merely shares that base is passed over.
Item* MapItemStore::findContentOfTypeDeep(Item* container, int type)
{
    return findDeep(container, 0, [](const Item* item, int wanted, int) { return item->type() == wanted; }, type, 0);
}

Item* MapItemStore::findContentOfBaseTypeAndTag(Item* container, int baseType, int tag)
{
    return findContentOfBaseTypeAndTagDeep(container, baseType, tag);
}

Item* MapItemStore::findContentOfBaseTypeAndTagDeep(Item* container, int baseType, int tag)
{
    // The base type comes from the type record, so variants of one base all match if their tag is
    // equal; an item without a type record matches nothing.
    return findDeep(
        container, 0,
        [](const Item* item, int base, int wantedTag) {
            const Type* type = Type::get(item->type());
            return type && type->baseType == base && item->tag() == wantedTag;
        },
        baseType, tag);
}
