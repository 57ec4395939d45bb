#pragma once
// The NPC data manager keeps, per NPC number, the item that shows the NPC on its current map.

#include <array>

class Item;

class NPCDataManager {
public:
    static constexpr int npcCount = 512;

    NPCDataManager();
    ~NPCDataManager();

    // Clears the per-NPC live-item pointers.
    void resetLiveItems();

    Item* liveItem(int npc) const;
    void setLiveItem(int npc, Item* item);

private:
    std::array<Item*, npcCount> worldItems_{};
};

// Published by the constructor; null before the game set-up creates the managers.
extern NPCDataManager* npcData;
