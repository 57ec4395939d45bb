/*
 * Keeps one table reference per non-null handle while handles are reassigned, released or restored
 * from a save, and finds the store behind a handle's row.
 */
#include "world/ItemHandle.h"

#include "world/ItemHandleStore.h"

ItemHandle& ItemHandle::operator=(const ItemHandle& other)
{
    // Handles with the same index already hold a reference each, so the counts stay as they are.
    if (this != &other && other.index != index) {
        const std::uint32_t taken = ItemHandleTable::addRef(other.index);
        ItemHandleTable::release(index);
        index = taken;
    }
    return *this;
}

ItemHandle& ItemHandle::operator=(Item* item)
{
    ItemHandleTable::release(index);
    index = 0;
    index = ItemHandleTable::acquire(item);
    return *this;
}

void ItemHandle::release()
{
    ItemHandleTable::release(index);
    index = 0;
}

ItemHandleStore* ItemHandle::getStore() const
{
    const ItemHandleRow* row = ItemHandleTable::getRow(index);
    if (!row || !row->item || row->mapNumber == -1)
        return nullptr;
    // The current store is tried before the lookup, which is asked not to load a map.
    ItemHandleStore* current = ItemHandleTable::getCurrentStore();
    if (current && current->getMapNumber() == row->mapNumber)
        return current;
    return ItemHandleTable::storeOf(row->mapNumber, false);
}

bool ItemHandle::isOnCurrentMap() const
{
    const ItemHandleRow* row = ItemHandleTable::getRow(index);
    ItemHandleStore* current = ItemHandleTable::getCurrentStore();
    return row && current && row->mapNumber == current->getMapNumber();
}

void ItemHandle::load(std::uint32_t savedIndex)
{
    // isLive must be checked because addRef would also count up a free row, whose count is its
    // free-list link.
    release();
    if (savedIndex != 0 && ItemHandleTable::isLive(savedIndex))
        index = ItemHandleTable::addRef(savedIndex);
}
