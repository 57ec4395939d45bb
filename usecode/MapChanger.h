#pragma once
// The process a trigger script starts to move the player to another map, or to another point of
// the same map: saving is locked and the avatar held until the change, or until the changer is
// deleted without changing (a load kills every process); with flags & 0x300 = 0x100 (and time
// running) it waits for the departure effect and shows the arrival effect. Never saved; runs
// while time is stopped.

#include "core/Process.h"
#include "world/ItemHandle.h"

#include <cstdint>

class Item;

class MapChanger : public Process {
public:
    static constexpr int markerType = 1134;

    // destination: the marker item on map; effectItem: where the departure effect goes.
    MapChanger(int map, Item* destination, std::uint32_t flags, Item* effectItem);
    ~MapChanger() override;

    void run() override;
    int getCountdown() const { return countdown; }
    // The item of the departure effect the change waits for; empty once it has gone.
    const ItemHandle& departureEffect() const { return effectItem; }

private:
    bool withEffects() const;
    // Lets go of the saving lock, the map-change flag and the avatar, once.
    void releaseHold();

    int map;
    int destinationTag;
    std::uint32_t flags;
    ItemHandle effectItem;
    int countdown = 0;
    bool holding = false;
};
