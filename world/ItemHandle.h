#pragma once
// A counted reference to an item: a row of the ItemHandleTable. Every non-null handle holds one
// reference on its row; copies take their own. The item pointer it gives is valid only within the
// current operation.

#include "world/ItemHandleTable.h"

#include <cstdint>

class Item;
class ItemHandleStore;

class ItemHandle {
public:
    ItemHandle() = default;
    explicit ItemHandle(Item* item) : index(ItemHandleTable::acquire(item)) {}
    ItemHandle(const ItemHandle& other) : index(ItemHandleTable::addRef(other.index)) {}
    ItemHandle& operator=(const ItemHandle& other);
    // Releases the old row and acquires one for the item.
    ItemHandle& operator=(Item* item);
    ~ItemHandle() { ItemHandleTable::release(index); }

    void release();
    Item* get() const { return ItemHandleTable::getItem(index); }
    std::uint32_t getIndex() const { return index; }
    bool isNull() const { return index == 0; }
    // The store of the row's map when the row holds an item, else null.
    ItemHandleStore* getStore() const;
    // True when a current store exists and the row's map is that store's.
    bool isOnCurrentMap() const;

    // The saved form: the bare row index.
    std::uint32_t save() const { return index; }
    // Takes a reference on a live row named by savedIndex; 0, a free row or an index beyond the
    // table gives the null handle. The old row is released first.
    void load(std::uint32_t savedIndex);

private:
    std::uint32_t index = 0;
};
