#pragma once

#include "core/Process.h"
#include "world/ItemHandle.h"

#include <cstdint>
#include <cstdio>

class Item;

// Base of every process that acts on world items: up to ten bound items and the map the process
// belongs to. Its kind is 1, which is how the item-process lookups recognise it. Before each run
// the scheduler's validity check (checkItems) terminates the process when one of its items is gone
// or has left the fast area without being dormant.
//
// Saved layer, after the Process record, little-endian: u32 version 0, u32 itemCount, itemCount
// x u32 handle rows, i32 mapNumber.
class ItemProcess : public Process {
public:
    static constexpr int maxItems = 10;
    static constexpr std::uint32_t layerVersion = 0;

    // The number of the game's current map, -1 when there is none. Set by the game object.
    using CurrentMapSource = int (*)();
    static void setCurrentMapSource(CurrentMapSource source);
    static bool hasCurrentMapSource();
    // Shows (highlight true) or clears an item's highlight tint on its element. Set by the owner of
    // the elements; without it only the process's highlight flags change.
    using TintFunction = void (*)(Item* item, bool highlight);
    static void setTintFunction(TintFunction function);
    static bool hasTintFunction();

    ItemProcess();
    // Handles are released from the last to the first.
    ~ItemProcess() override;

    // Writes the Process record, then the layer; 1 when every field was written, else 0.
    int save(std::FILE* file) override;
    // Reads the Process record, then the layer; 1 on success. 0 for a version other than 0, an
    // itemCount above 10 or a short record; a refused layer leaves the items and map as they were.
    int load(std::FILE* file) override;
    // The validity check: false (after terminating the process) when an item is null, destroyed,
    // or outside the fast area and not dormant. Always true when a subclass changed the kind.
    bool isValid() override { return checkItems(); }

    virtual void setMap(int number) { mapNumber = number; }
    // Appends a handle for item; answers the new itemCount. A full list is left unchanged
    // (the count, 10, is answered).
    virtual int addItem(Item* item);
    virtual void clearMap() { mapNumber = -1; }
    // Removes every entry in use that refers to item, keeping the order of the others; null
    // removes the null and destroyed entries. Answers the new itemCount.
    virtual int removeItem(const Item* item);
    // True when the process belongs to the map; isOnMap(-1) holds for a process without a map.
    virtual bool isOnMap(int number) const { return mapNumber == number; }
    // True when an entry in use refers to item.
    virtual bool hasItem(const Item* item) const;
    virtual void setMapToCurrent();

    bool checkItems();

    int getMap() const { return mapNumber; }
    int getItemCount() const { return itemCount; }
    // The handle at index (0..9); entries from itemCount on are null.
    const ItemHandle& getItemHandle(int index) const { return items[index]; }

protected:
    ItemHandle items[maxItems];
    int itemCount = 0;
    int mapNumber = -1;   // the map the process belongs to, -1 for none
};
