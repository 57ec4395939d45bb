#pragma once

#include "core/Process.h"

class Item;

// Base of every process that acts on world items; its kind is 1, which is how the item-process
// lookups recognise it. It holds no items: hasItem answers false for every item.
class ItemProcess : public Process {
public:
    ItemProcess();

    virtual void setMap(int number) { mapNumber = number; }
    virtual void clearMap() { mapNumber = -1; }
    // True when the process belongs to the map; isOnMap(-1) holds for a process without a map.
    virtual bool isOnMap(int number) const { return mapNumber == number; }
    virtual bool hasItem(const Item* item) const;

    int getMap() const { return mapNumber; }

protected:
    int mapNumber = -1;   // the map the process belongs to, -1 for none
};
