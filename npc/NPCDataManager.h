#pragma once
// The NPC data manager keeps, per NPC number, the item that shows the NPC on its current map, and
// binds an NPC item entering the fast area to its movement controller and combatant. It also keeps
// the avatar's (NPC 0's) map and position.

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

    // Forgets the per-NPC live items (their handle rows belong to a world being torn down).
    void resetLiveItems();

    // The item that shows the NPC, followed through the store's moves; null when it is gone.
    Item* liveItem(int npc) const;
    void setLiveItem(int npc, Item* item);

    // Records the live items of the stored NPCs (0 to 351) found in the map's cells: the NPCs whose
    // record is in use and names this map lose their live item, then every item of a cell whose
    // type is a stored NPC's number, and whose record is not a generic NPC's (flag 0x800), becomes
    // that NPC's. Nothing for map 0 or a map without a store.
    void bindRegionNpcs(GameMap* map);

    // Offsets in a record: the movement-controller type given to createMovesys (i32).
    static constexpr int movementTypeAt = 176;

    // A character's body item entered the fast area: it becomes the NPC's live item, gets the
    // movement controller of its record's movement type (the avatar's, and those whose body the
    // NPC store holds), its stored hit points (property 16) apply, its combatant is made and its
    // equipment is shown on it. While
    // a saved game is read the controller read with it is bound instead (one is made when there is
    // none). The items of generic NPCs (record flag 0x800), which get runtime copies of the record,
    // are left alone: copies are not made yet.
    void npcEntered(Item* item);
    void npcEnteredWhileLoading(Item* item);
    // The body is leaving the fast area: its combatant, movement controller and shown equipment go, and hit points
    // short of the maximum are kept in property 16.
    void npcLeft(Item* item);
    // A map loaded for the first time: the world item of every NPC among the first 352 in use whose
    // record names the map and that has none there is made at the record's position. Nothing for
    // map 0 or while a saved game is read.
    void placeMapNpcs(GameMap& map);

    // Moves the avatar's NPC (NPC 0) to the map and world position: its world item moves there
    // (through its movement controller when it has one), or is made there when the map is loaded
    // and the avatar has none on it. destination is unused (null).
    void moveNpc(void* destination, int map, const float position[3]);
    // Before the game leaves its map: the avatar's item there is destroyed (with its controller and
    // combatant); moveNpc makes the one on the map the game goes to.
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

    void bindBody(Item* item, bool loading);
    // Makes NPC n's world item in the map's store at the record's position; null when it cannot.
    Item* makeWorldItem(int npc, GameMap& map, std::int32_t x, std::int32_t y, std::int32_t z);

    // Handle rows of the live items, each holding a reference (0: none).
    std::array<std::uint32_t, npcCount> liveRows_{};
    std::vector<std::uint8_t> table_ = std::vector<std::uint8_t>(std::size_t(npcCount) * recordSize);
    int avatarMap_ = -1;
    std::array<float, 3> avatarPosition_{};
};

// Published by the constructor; null before the game set-up creates the managers.
extern NPCDataManager* npcData;
