// ItemHandle: operations on the handle's item in its map's store.
#include "world/ItemHandle.h"

#include "world/Item.h"
#include "world/ItemProperty.h"
#include "world/MapItemStore.h"
#include "world/NpcRecords.h"
#include "world/Type.h"

namespace {

constexpr int PropertySpell = 20;
constexpr int HandlePropertySecondSharedRecord = 89;
constexpr int HandleSharedRecordA = 215;
constexpr int HandleSharedRecordB = 222;

} // namespace

MapItemStore* ItemHandle::itemStore() const
{
    // The cast gives null for a null store and for a store of another kind, so each operation
    // tests the result before using it.
    return dynamic_cast<MapItemStore*>(getStore());
}

std::int32_t ItemHandle::getProperty(int id) const
{
    Item* item = get();
    MapItemStore* store = itemStore();
    return item && store ? store->getProperty(item, id) : 0;
}

void ItemHandle::setProperty(int id, std::int32_t value)
{
    Item* item = get();
    if (MapItemStore* store = itemStore(); item && store)
        store->setProperty(item, id, value);
}

int ItemHandle::getSpellNumber() const
{
    // The unsigned cast keeps the sign bit from spreading in the shift: 0xFFFF0001 gives 65535,
    // not -1.
    return static_cast<int>(static_cast<std::uint32_t>(getProperty(PropertySpell)) >> 16);
}

void ItemHandle::setSpellNumber(int number)
{
    const auto value = static_cast<std::uint32_t>(getProperty(PropertySpell));
    // Only the high half changes: 0x00050007 with number 9 becomes 0x00090007. Bits of number
    // above its low 16 are shifted out.
    setProperty(PropertySpell, static_cast<std::int32_t>((value & 0xFFFFu) | (static_cast<std::uint32_t>(number) << 16)));
}

int ItemHandle::getSpellLow() const
{
    return static_cast<int>(static_cast<std::uint32_t>(getProperty(PropertySpell)) & 0xFFFFu);
}

void ItemHandle::setSpellLow(int value)
{
    const auto word = static_cast<std::uint32_t>(getProperty(PropertySpell));
    // Masking value keeps an oversized or negative one out of the spell number: -1 is stored as
    // 0xFFFF in the low half.
    setProperty(PropertySpell, static_cast<std::int32_t>((word & 0xFFFF0000u) | (static_cast<std::uint32_t>(value) & 0xFFFFu)));
}

std::int32_t ItemHandle::addQuantity(std::int32_t n)
{
    Item* item = get();
    MapItemStore* store = itemStore();
    return item && store ? store->addQuantity(item, n) : 0;
}

int ItemHandle::destroy()
{
    Item* item = get();
    MapItemStore* store = itemStore();
    // A handle can outlive its item, so the item is checked for being live before the store is
    // asked to destroy it.
    if (!Item::isLive(item) || !store)
        return 0;
    store->destroyItem(item, true);
    return 1;
}

void ItemHandle::setType(int type)
{
    Item* item = get();
    MapItemStore* store = itemStore();
    if (!item || !store)
        return;
    item->setType(static_cast<std::uint16_t>(type));
    const Type* record = Type::get(type);
    // A type without a record gets appearance 0.
    const std::uint16_t appearance = record ? record->defaultAppearance : 0;
    if (item->flags() & Item::flagShown)
        store->setItemAppearance(item, appearance, false);
    else
        item->setAppearance(appearance);
}

void ItemHandle::setAppearance(int appearance)
{
    Item* item = get();
    MapItemStore* store = itemStore();
    if (!item || !store)
        return;
    if (item->flags() & Item::flagShown)
        store->setItemAppearance(item, static_cast<std::uint16_t>(appearance), false);
    else
        item->setAppearance(static_cast<std::uint16_t>(appearance));
}

std::uint8_t* ItemHandle::getNpcRecord() const
{
    Item* item = get();
    if (!item)
        return nullptr;
    if (item->type() < Type::npcTypeCount)
        return NpcRecords::record(item->type());
    // The property lies in the map-0 store for an NPC's possession, else in the handle's store.
    Item* outermost = item->getOutermostContainer();
    // All three tests must hold: the item lies inside something, its outermost container has an
    // NPC type, and that NPC's possessions are kept in map 0. An item that is its own outermost
    // container is not contained and uses the handle's store.
    const bool inMapZero = outermost != item && outermost->type() < Type::npcTypeCount &&
                           NpcRecords::keepsPossessionsInMapZero(outermost->type());
    MapItemStore* store = inMapZero ? MapItemStore::possessionsStore() : itemStore();
    // The property is read from the chosen store directly, because getProperty would go to the
    // handle's own store. Without a store it counts as 0, which selects record 222.
    const std::int32_t second = store ? store->getProperty(item, HandlePropertySecondSharedRecord) : 0;
    return NpcRecords::record(second != 0 ? HandleSharedRecordA : HandleSharedRecordB);
}
