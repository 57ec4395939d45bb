#pragma once
// The NPC data manager owns npc.flx (the stored records 0 to 351), the live item of every NPC and
// the cache of inventory templates. It binds records to their body items as maps load and as items
// enter and leave the fast area, makes runtime copies of generic (template) NPCs, moves NPCs
// between maps, and saves and loads the NPC data block. It also keeps the avatar's (NPC 0's) map
// and position.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/WorldPoint.h"

class FlexFile;
class GameMap;
class Item;
class MapItemStore;
class NPCRecord;

class NPCDataManager {
public:
    static constexpr int npcCount = 512;
    // The NPCs whose records come from npc.flx.
    static constexpr int storedNpcCount = 352;
    static constexpr int recordSize = 316;
    static constexpr int blockVersion = 2;
    // Runtime copies take records from 511 down to 353.
    static constexpr int firstCopySlot = 353;

    // Without a path no archive is used and every record starts unused. With one, a missing
    // npc.flx is created (352 entries, entry 0 the zero-filled records 0 to 351) and entry 0 is
    // read into records 0 to 351; a short entry fills what it holds. A record in use whose map or
    // x and y no map holds is emptied. A body offset that is no item of that NPC in the NPC item
    // store empties the record's slot, logged. When the file cannot be created, opened or read,
    // the manager stays unpublished (npcData null). Each fault, and a file made anew, is reported
    // to the player naming npc.flx (FileProblems).
    explicit NPCDataManager(const std::string& npcArchivePath = {});
    ~NPCDataManager();
    NPCDataManager(const NPCDataManager&) = delete;
    NPCDataManager& operator=(const NPCDataManager&) = delete;

    bool isOpen() const { return open_; }

    // Forgets the per-NPC live items and the inventory templates (their handle rows belong to a
    // world being torn down).
    void resetLiveItems();
    // Reads entry 0 of npc.flx into records 0 to 351 again; false without an archive.
    bool reloadRecords();

    // The item that shows the NPC, followed through the store's moves; null when it is gone.
    Item* liveItem(int npc) const;
    // The item's handle is taken in holder, the store that holds it; when null, in the store found
    // holding it (a map that is loading is not found yet: its own steps name its store).
    void setLiveItem(int npc, Item* item, MapItemStore* holder = nullptr);
    // The NPC's body item in the NPC item store (map 0), checked: null when the offset names no
    // live item of the NPC's own type there.
    Item* bodyItem(int npc) const;

    // Records the live items of the stored NPCs (0 to 351) found in the map's cells: the NPCs whose
    // record is in use and names this map lose their live item, then every item of a cell whose
    // type is a stored NPC's number, and whose record is not a template, becomes that NPC's.
    // Nothing for map 0 or a map without a store.
    void bindRegionNpcs(GameMap* map);

    // A body item entered the fast area (no saved game being read): the record binds to it (a
    // template's item takes a runtime copy record, the highest free one from 511 down to 353; none
    // free leaves the item without a record), properties 16, 67, 68 and 69 apply, the equipment
    // shows, and unless the record is Inert its movement controller and combatant are made, the
    // model scale applied, the home position stored and the controller placed (on the nearest
    // chair or bed for the two posture flags, else settled at the item's position facing its yaw
    // plus pi); then the combatant runs its class's reset. A movement type outside 0..37 (or -1)
    // refuses the record: no controller and no combatant, logged.
    void bindBody(Item* item);
    // As bindBody while a saved game is read: the live item is set and the controller read with the
    // game is bound to it (one is made when there is none), with the model scale.
    void rebindBody(Item* item);
    // The body is leaving the fast area: its combatant and controller go, hit points short of the
    // maximum are kept in property 16, and a runtime copy frees its record and gives the item its
    // source NPC's type back.
    void unbindBody(Item* item);
    // A map loaded for the first time (no saved game being read): each NPC 0 to 351 in use whose
    // record names the map gets its world item there, built from its body item.
    void onMapLoaded(GameMap& map);

    // Moves NPC n to another map and position: a template NPC is never moved; the NPC is taken off
    // its map first; map 0 leaves it only as its body item; a map that is not loaded is loaded
    // when its item pool exists. Answers the new live item, or null.
    Item* moveNpc(int npc, int map, const WorldPoint& position);
    // Takes the NPC's live item off its map back into its body item in the NPC item store.
    void removeFromMap(int npc);
    // The NPC's live item; when it has none and its map is not loaded but that map's item pool
    // exists (saved in play), the map is loaded and its NPCs bound first. Null when still none.
    Item* loadLiveItem(int npc);

    // Moves the avatar's NPC (NPC 0) to the map and world position: its world item moves there
    // (through its movement controller when it has one), or is made there when the map is loaded
    // and the avatar has none on it. destination is unused (null).
    void moveNpc(void* destination, int map, const float position[3]);
    // Before the game leaves its map: the avatar's item there is destroyed (with its controller and
    // combatant); moveNpc makes the one on the map the game goes to.
    void beforeMapChange();

    // A store moved a full item record within it: the equipment slots naming the old record, and
    // the record of a body moved in the NPC item store, follow.
    void onItemRelocated(MapItemStore& store, const Item* from, const Item* to);

    // After a saved game is restored: every record but 215 whose item is shown and whose map is the
    // current one shows its equipment.
    void showAllEquipment();

    // The bytes of record n (npcTable), or null outside 0 to 511.
    std::uint8_t* record(int npc);
    // The table alone (written early in processes.dat so that the avatar's map is known before the
    // maps load).
    bool saveTable();
    // Takes the avatar's map and position from its record; false on a short read.
    bool loadTable();
    // The NPC data block: version 2, the table, the type rows 0 to 511, the live items as offsets in
    // their map's store, the reserved words, the inventory templates and four zero words. Loading
    // refuses another version or a short block; a live-item or template offset that names no item
    // there is dropped, logged.
    bool saveBlock();
    bool loadBlock();
    // The block's size in bytes.
    static constexpr std::size_t blockSize =
        4 + std::size_t(npcCount) * recordSize + std::size_t(npcCount) * 16 + 4 * npcCount + 12 + 4 * storedNpcCount + 16;

    void setAvatarMap(int map)
    {
        avatarMap_ = map;
        storeAvatarPlace();
    }
    // The avatar's map number (-1 before it was first placed) and world position.
    int avatarMap() const { return avatarMap_; }
    const std::array<float, 3>& avatarPosition() const { return avatarPosition_; }

    // The inventory template of stored NPC n (an item of the NPC item store tagged n), looked up
    // once; null when there is none.
    Item* inventoryTemplate(int npc);

private:
    // Without an NPC archive only the avatar's record, and records whose body an NPC store holds,
    // are in use.
    static bool recordInUse(int npc);
    // A runtime copy's type row: the source's, with the source number as its base type.
    static void copyTypeRow(int copy, int source);
    void storeAvatarPlace();
    void checkBodyOffsets();
    // Records read from npc.flx or a save show nothing on a body yet: their shown-model words of
    // records first..end-1 are cleared.
    static void forgetShownModels(int first, int end);
    // Takes a free copy record for the template NPC's item; -1 when none is free.
    int makeRuntimeCopy(int source, Item* item);
    void cloneInventory(int source, Item* body);
    bool bindCommon(Item* item, int& npc);
    // Builds NPC n's world item in the map from its body item; null when it cannot.
    Item* buildBodyItem(int npc, GameMap& map);
    // Makes NPC n's world item in the map's store at the record's position, without a body item
    // (the avatar of a world whose NPC store holds none); null when it cannot.
    Item* makeWorldItem(int npc, GameMap& map, std::int32_t x, std::int32_t y, std::int32_t z);
    // A body-less avatar's contents across a map change: copied into the NPC item store off every
    // list as its item goes, and into its new item (in their order) once that is made.
    void stowAvatarContents(MapItemStore& store, Item* live);
    void unstowAvatarContents(MapItemStore& store);

    // Records whose place no map holds are emptied, each reported against npc.flx.
    void emptyRecordsOutsideTheWorld();
    // Empty when record npc is unused or placed where a map can hold it (a map 0 to 255, x and y
    // from 0 to the largest map's world units), else the fault: "NPC 7 is placed on map 300 at 5,
    // 9, outside the world". npc.flx and a saved game's table are checked alike.
    static std::string placeFault(int npc, const NPCRecord& record);
    // Empty when the player character's record stands on a map of the world, not the NPC item
    // store, whose terrain covers its x and y; else the fault. Empty without a map table.
    static std::string avatarPlaceFault(const NPCRecord& record);

    std::unique_ptr<FlexFile> archive_;
    std::string archivePath_;
    bool open_ = false;
    // Handle rows of the live items, each holding a reference (0: none).
    std::array<std::uint32_t, npcCount> liveRows_{};
    std::array<std::uint32_t, 3> reservedWords_{};
    // What the avatar carries between two maps: offsets in the NPC item store, and the equipment
    // slots (bits 0 to 6) that named each.
    struct Stowed {
        std::uint32_t offset = 0;
        std::uint32_t slots = 0;
    };
    std::vector<Stowed> stowedAvatarContents_;
    // Per stored NPC: 0 not looked up, 1 none, else the template item's handle row (referenced).
    std::array<std::uint32_t, storedNpcCount> templates_{};
    int avatarMap_ = -1;
    std::array<float, 3> avatarPosition_{};
};

// Published by the constructor; null before the game set-up creates the managers.
extern NPCDataManager* npcData;

// Set by trigger effect 23 and cleared by the map change once it has seated the riders on the
// mount: while it is set, binding the companion's or the mount's body (NPCs 9 and 185) leaves the
// controller where it is instead of settling it at the item.
extern bool mapChangeLatch;

// NPC model scale (three percentages, 0 = 100) times item property 66 (a percentage, ignored at 0
// and 100) on the body item, the x factor on its controller.
void applyModelScale(int npc);
