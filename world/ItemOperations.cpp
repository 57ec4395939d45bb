// Item: the operations that find where an item really lies (its store, its containers, its NPC)
// and read and change it there.
#include "world/Item.h"

#include <cmath>

#include "scene/Element.h"
#include "world/ItemProperty.h"
#include "world/ItemSearch.h"
#include "world/MapItemStore.h"
#include "world/NpcRecords.h"
#include "world/PhysicsBodySink.h"
#include "world/Type.h"
#include "world/TypeNameManager.h"
#include "world/fastarea/FastArea.h"
#include "world/fastarea/FastAreaEntry.h"

namespace {

// Container chains of a damaged store could loop; no real chain is this deep.
constexpr int MaxDepth = 4096;
// A bit index, not a mask: isUsable tests 1u << 3, the bit of value 8.
constexpr int UsecodeEventUse = 3;
constexpr int PropertyUsable = 62;
constexpr int PropertyAnyContainer = 112;
constexpr int PropertyNotCounted = 116;
constexpr int BagBaseType = 2342;
constexpr int AvatarType = 0;
constexpr int SpecialEmptyContainerType = 185;
constexpr int MaxArrows = 999;
constexpr int PropertySecondSharedRecord = 89;
constexpr int SharedRecordA = 215;
constexpr int SharedRecordB = 222;
constexpr int MaxGold = 9999;

MapItemStore* mapZeroStore()
{
    return MapItemStore::possessionsStore();
}

// The flag comes from the item whose container link is being followed; offsets mean nothing
// without the store they count from.
MapItemStore* storeForLink(bool inMapZero)
{
    return inMapZero ? mapZeroStore() : currentItemStore;
}

int baseTypeOf(int type)
{
    const Type* record = Type::get(type);
    return record ? record->baseType : -1;
}

// For types below npcTypeCount the type number is also the index into NpcRecords, so the type test
// must come before the lookup.
bool isNpcBodyInMapZero(const Item* item)
{
    return item->type() < Type::npcTypeCount && NpcRecords::keepsPossessionsInMapZero(item->type());
}

// x and y go through the holding store to become world coordinates, while z is taken straight from
// the record.
WorldPoint ownPosition(const Item* item)
{
    return {item->getWorldX(), item->getWorldY(), item->z()};
}

// The avatar's room for another pile of that base type: what it may carry less what it carries.
std::int32_t avatarRoomFor(const Item* avatar, int baseType)
{
    MapItemStore* store = avatar->holdingStore();
    const std::int32_t most = baseType == MapItemStore::arrowsBaseType ? MaxArrows : MaxGold;
    if (!store)
        return most;
    // The search goes through nested containers too, so a pile inside a bag counts. With 950
    // arrows in it the room is 999 - 950 = 49; with no pile it is the full limit.
    Item* pile = store->findContentOfTypeDeep(const_cast<Item*>(avatar), baseType);
    return most - (pile ? store->getProperty(pile, ItemProperty::quantity) : 0);
}

// The capacity of a container by its exact type; -1 (no room) for the types the table leaves out.
int containerCapacity(int type)
{
    // Type 0 also lies in the NPC range tested below, so it has to be caught first or the avatar
    // would get 10 places instead of 20.
    if (type == AvatarType)
        return 20;
    if (type == BagBaseType)
        return 9;
    if (type == SpecialEmptyContainerType)
        return 0;
    if (type < Type::npcTypeCount)
        return 10;
    return -1;
}

} // namespace

// The record's address decides: the current store is asked first, then the map-0 store. Null means
// neither owns the record, and callers then fall back to raw coordinates, a property value of 0 or
// no action.
MapItemStore* Item::holdingStore() const
{
    if (currentItemStore && currentItemStore->ownsRecord(this))
        return currentItemStore;
    MapItemStore* mapZero = mapZeroStore();
    return mapZero && mapZero->ownsRecord(this) ? mapZero : nullptr;
}

std::int32_t Item::getWorldX() const
{
    const MapItemStore* store = holdingStore();
    return store ? store->worldX(this) : x();
}

std::int32_t Item::getWorldY() const
{
    const MapItemStore* store = holdingStore();
    return store ? store->worldY(this) : y();
}

Item* Item::getContainer() const
{
    if (!isContained() || containerOffset() == 0)
        return nullptr;
    // The container may lie in a different store from the one currently loaded, so the flag kept
    // with the link picks the store that resolves the offset.
    MapItemStore* store = storeForLink(containerInNpcPossessions());
    return store ? store->full().itemAt(containerOffset()) : nullptr;
}

// Climbs one container at a time and stops at the last one that resolves, so the result is never
// null; for an item that is not contained it is the item itself.
Item* Item::getOutermostContainer()
{
    Item* outermost = this;
    for (int depth = 0; depth < MaxDepth && outermost->isContained(); ++depth) {
        Item* container = outermost->getContainer();
        if (!container)
            break;
        outermost = container;
    }
    return outermost;
}

WorldPoint Item::getWorldPosition() const
{
    if (!isContained())
        return ownPosition(this);
    Item* outermost = const_cast<Item*>(this)->getOutermostContainer();
    // An NPC's body in the map-0 store only anchors its possessions, so what the NPC carries is
    // placed where the NPC's record says it stands.
    if (outermost != this && isNpcBodyInMapZero(outermost))
        return NpcRecords::position(outermost->type());
    return ownPosition(outermost);
}

// Differs from getWorldPosition when this item is itself the body in the map-0 store: that one
// answers with the body's own coordinates, this one with the NPC's recorded position. The store
// comparison keeps the NPC's world item out of this case.
WorldPoint Item::getCarrierPosition() const
{
    const Item* outermost = const_cast<Item*>(this)->getOutermostContainer();
    if (isNpcBodyInMapZero(outermost) && outermost->holdingStore() == mapZeroStore())
        return NpcRecords::position(outermost->type());
    return getWorldPosition();
}

std::int32_t Item::getProperty(int id) const
{
    const MapItemStore* store = holdingStore();
    return store ? store->getProperty(this, id) : 0;
}

void Item::setProperty(int id, std::int32_t value)
{
    if (MapItemStore* store = holdingStore())
        store->setProperty(this, id, value);
}

// NPC types have their own record. Other types share one of two, chosen by whether property 89 is
// non-zero.
std::uint8_t* Item::getNpcRecord() const
{
    if (type() < Type::npcTypeCount)
        return NpcRecords::record(type());
    return NpcRecords::record(getProperty(PropertySecondSharedRecord) != 0 ? SharedRecordA : SharedRecordB);
}

// Finds the head of the content list, which getNextSibling then follows. The work lies in choosing
// the store and the record that holds the head: an item inside NPC possessions reads from map 0,
// an NPC may be redirected to its body there, and the rest read from the current store.
Item* Item::getFirstContent() const
{
    if (isCompact())
        return nullptr;
    MapItemStore* store = currentItemStore;
    const Item* container = this;
    if (isContained() && containerInNpcPossessions()) {
        store = mapZeroStore();
    } else if (type() < Type::npcTypeCount && NpcRecords::keepsPossessionsInMapZero(type())) {
        MapItemStore* possessions = mapZeroStore();
        const std::uint32_t body = NpcRecords::bodyItemOffset(type());
        // This item is already the body, so its own head is the right one and no redirection is
        // needed.
        if (possessions && holdingStore() == possessions) {
            store = possessions;
        } else if (possessions && body) {
            // The NPC's world item: its possessions hang off its body item in the map-0 store.
            store = possessions;
            container = possessions->full().itemAt(body);
        }
        // Without a body there, what the NPC is given stays its world item's content here.
    }
    if (!store || !container)
        return nullptr;
    const auto first = static_cast<std::uint32_t>(store->getProperty(container, ItemProperty::firstContent));
    return first ? store->full().itemAt(first) : nullptr;
}

Item* Item::getNextSibling() const
{
    if (!isContained() || next() == 0)
        return nullptr;
    // Siblings share a store, so next() is resolved in the store that holds this record, whichever
    // one is current.
    MapItemStore* store = holdingStore();
    return store ? store->full().itemAt(next()) : nullptr;
}

// Compares record addresses among direct contents only; an item inside a nested bag is not found.
bool Item::hasContent(const Item* item) const
{
    int steps = MaxDepth;
    for (const Item* content = getFirstContent(); content && steps--; content = content->getNextSibling())
        if (content == item)
            return true;
    return false;
}

Item* Item::findContentOfType(int wanted) const
{
    int steps = MaxDepth;
    for (Item* content = getFirstContent(); content && steps--; content = content->getNextSibling())
        if (content->type() == wanted)
            return content;
    return nullptr;
}

// Writes the word in every case, but touches the scene only for items of the current store that
// have a fast area entry. The changed bits must be worked out before setFlags overwrites the old
// word.
void Item::setFlagWord(std::uint32_t word)
{
    MapItemStore* store = currentItemStore;
    FastAreaEntry* entry = store && store->ownsRecord(this) ? store->getFastAreaEntry(this) : nullptr;
    const std::uint32_t changed = flags() ^ word;
    setFlags(word);
    // During play a shown item's Element is hidden and shown with it.
    if ((changed & flagHidden) && entry)
        applyHiddenFlag();
    // The body follows the solid bit; a solid item without one gets it.
    if ((changed & flagSolid) && entry) {
        const bool solid = word & flagSolid;
        Element* element = entry->element;
        // Turning solid without a body creates the Element if needed and attaches one, then
        // records it in the entry. Turning non-solid creates nothing and only passes the new state
        // to an Element that exists.
        if (solid && (!element || !element->collisionBody))
            if ((element = entry->getElement(*store, this))) {
                PhysicsBodySink::attachItemBody(this, element);
                entry->body = element->collisionBody;
            }
        if (element)
            PhysicsBodySink::setSolid(element->collisionBody, solid);
    }
}

bool Item::isSolidObject() const
{
    return (flags() & flagSolid) && type() >= Type::npcTypeCount;
}

bool Item::isMovable() const
{
    const Type* record = Type::get(type());
    return !record || record->weight != Type::weightImmovable;
}

// An item without a type record passes here, yet canAccept still refuses it because it tests the
// record separately.
bool Item::fitsInContainers() const
{
    const Type* record = Type::get(type());
    return !record || record->weight <= Type::heaviestContainable;
}

// Ordinary types need the container flag to qualify, whereas NPC types qualify unless their second
// flags rule it out.
bool Item::isContainer() const
{
    if (type() >= Type::npcTypeCount) {
        const Type* record = Type::get(type());
        return record && (record->flags & Type::flagContainer);
    }
    return !(NpcRecords::secondFlags(type()) & NpcRecords::secondFlagNotContainer);
}

double Item::getTotalWeight() const
{
    const Type* record = Type::get(type());
    // Type weights are logarithmic: 32 gives 10, 64 gives 100. They have to be converted before
    // adding, so contents are summed by recursion as plain values.
    double total = record ? std::pow(10.0, record->weight / 32.0) : 0.0;
    int steps = MaxDepth;
    for (const Item* content = getFirstContent(); content && steps--; content = content->getNextSibling())
        total += content->getTotalWeight();
    return total;
}

bool Item::isUsable() const
{
    // An event handler found along the type chain is enough; otherwise only the low 16 bits of the
    // item's own property count.
    const int handler = Type::findInChain(type(), [](const Type& t) { return (t.usecodeEvents & (1u << UsecodeEventUse)) != 0; });
    if (handler >= 0)
        return true;
    return (getProperty(PropertyUsable) & 0xFFFF) != 0;
}

// Tests run from outright refusals to the counting of places. merged is set only for arrows or
// gold offered to the avatar, and tells the caller that they belong on a pile rather than in a
// place of their own.
bool Item::canAccept(const Item* item, bool& merged) const
{
    merged = false;
    if (!item)
        return false;
    const int itemBase = baseTypeOf(item->type());
    if (baseTypeOf(type()) == BagBaseType && itemBase == BagBaseType)
        return false;
    const Type* itemType = Type::get(item->type());
    std::int16_t shape = TypeNameManager::getDefaultGumpShape();
    const bool named = typeNameManager && typeNameManager->getGumpShape(item->type(), shape);
    // Both sides must be full records, and the item needs a known type, a containable weight and a
    // gump shape other than the default one.
    if (item->isCompact() || !itemType || itemType->weight > Type::heaviestContainable || isCompact() || !named ||
        shape == TypeNameManager::getDefaultGumpShape())
        return false;
    if ((itemBase == MapItemStore::arrowsBaseType || itemBase == MapItemStore::goldBaseType) && type() == AvatarType) {
        merged = avatarRoomFor(this, itemBase) != 0;
        return merged;
    }
    // This property skips both the container test and the capacity, so it has to be checked before
    // them.
    if (item->getProperty(PropertyAnyContainer) == 1)
        return true;
    const int capacity = containerCapacity(type());
    if (!isContainer() || capacity <= 0)
        return false;
    int counted = 0;
    int steps = MaxDepth;
    // Only contents with both properties at 0 use up a place. A bag with ten items, two of them
    // exempt, counts 8 against its 9 and still accepts.
    for (const Item* content = getFirstContent(); content && steps--; content = content->getNextSibling())
        if (content->getProperty(PropertyAnyContainer) == 0 && content->getProperty(PropertyNotCounted) == 0)
            ++counted;
    return counted < capacity;
}

Item* Item::addContent(Item* item)
{
    return currentItemStore ? currentItemStore->addToContainer(this, item, nullptr, false) : nullptr;
}

Item* Item::removeFromContainer()
{
    return currentItemStore ? currentItemStore->removeFromContainer(this, true, false) : this;
}

Item* Item::moveOutOfContainer(const WorldPoint& position)
{
    MapItemStore* store = currentItemStore;
    if (!store)
        return nullptr;
    // The move works on the pointer that the removal returns, not on this, and is skipped when the
    // removal yields null. Without a store the result is null, whereas removeFromContainer then
    // returns the item itself.
    Item* out = store->removeFromContainer(this, true, false);
    return out ? store->moveItem(out, position, nullptr) : nullptr;
}

void destroyItemInMap(Item* item, int map)
{
    MapItemStore* store = map == 0 ? currentItemStore : ItemSearch::storeOfMap(map);
    if (store && item)
        store->destroyItem(item, false);
}
