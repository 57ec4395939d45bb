#pragma once
// The NPC data manager keeps, per NPC number, the item that shows the NPC on its current map. For
// now it also keeps the avatar's (NPC 0's) map and position; no other NPC record exists yet.

#include <array>
#include <cstdint>
#include <vector>

class GameMap;
class Item;

class NPCDataManager {
public:
    static constexpr int npcCount = 512;
    // The NPCs whose records come from npc.flx.
    static constexpr int storedNpcCount = 352;

    NPCDataManager();
    ~NPCDataManager();

    // Clears the per-NPC live-item pointers.
    void resetLiveItems();

    Item* liveItem(int npc) const;
    void setLiveItem(int npc, Item* item);

    // Records the live items of the stored NPCs (0 to 351) found in the map's cells: the NPCs whose
    // record is in use and names this map lose their live item, then every item of a cell whose
    // type is a stored NPC's number, and whose record is not a generic NPC's (flag 0x800), becomes
    // that NPC's. Nothing for map 0 or a map without a store.
    void bindRegionNpcs(GameMap* map);

    // A character's body item entered the fast area: it becomes the NPC's live item, its stored hit
    // points (property 16) apply, and its combatant is made. The items of generic NPCs (record
    // flag 0x800), which get runtime copies of the record, are left alone: copies are not made yet.
    void npcEntered(Item* item);
    // The body is leaving the fast area: its combatant goes, and hit points short of the maximum
    // are kept in property 16.
    void npcLeft(Item* item);

    // Moves the avatar's NPC (NPC 0) to the map and world position. destination is unused (null).
    void moveNpc(void* destination, int map, const float position[3]);
    // The steps on the avatar's record before the game leaves its map; none yet.
    void beforeMapChange();

    // The NPC table: 512 records of 316 bytes, saved raw. The avatar's record (0) carries its map
    // number (i32 at 88) and position (x, y i32 and z i16 at 92).
    static constexpr int recordSize = 316;
    // Record n, or null outside 0 to 511.
    std::uint8_t* record(int npc);
    bool saveTable();
    // Takes the avatar's map and position from its record; false on a short read.
    bool loadTable();
    void setAvatarMap(int map)
    {
        avatarMap_ = map;
        storeAvatarPlace();
    }

    // The avatar's map number (-1 before it was first placed) and world position.
    int avatarMap() const { return avatarMap_; }
    const std::array<float, 3>& avatarPosition() const { return avatarPosition_; }

private:
    void storeAvatarPlace();

    std::array<Item*, npcCount> worldItems_{};
    std::vector<std::uint8_t> table_ = std::vector<std::uint8_t>(std::size_t(npcCount) * recordSize);
    int avatarMap_ = -1;
    std::array<float, 3> avatarPosition_{};
};

// Published by the constructor; null before the game set-up creates the managers.
extern NPCDataManager* npcData;
