#pragma once
// What the item handle table asks of an item store (the map item store implements it).

#include <cstdint>

class Item;

class ItemHandleStore {
public:
    virtual ~ItemHandleStore() = default;
    // The number of the map whose items the store holds (0: the NPC possessions store).
    virtual int getMapNumber() const = 0;
    // The item's property 4 (the handle row); 0 for compact records.
    virtual std::uint32_t getHandleRow(const Item* item) const = 0;
    // Sets property 4; ignored for compact records.
    virtual void setHandleRow(Item* item, std::uint32_t row) = 0;
    // The saved position of a record of this store: compact pool base minus the record's address
    // (negative) for a compact record, the record's address minus the full pool base for a full one.
    virtual std::int32_t getItemPosition(const Item* item) const = 0;
    // The record at a saved position, or null when the position names no record slot of its pool.
    virtual Item* getItemAtPosition(std::int32_t position) const = 0;
};
