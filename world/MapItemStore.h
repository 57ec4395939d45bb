#pragma once
// The item store of one game map: owns every item record of the map in its compact and full page
// pools, files free records into per-sub-cell lists by world position, keeps containers' contents
// and performs every structural change of an item (creation, placement, unlinking, relocation
// between store cells, containment, quantity changes, destruction).
//
// Geometry: a store cell is 4096 x 4096 world units (one page chain per pool), a sub-cell
// 1024 x 1024 (one list head per pool, in the first page of its store cell's chain).
//
// Links: the unplaced list runs through both pools; its head and its `next` words are signed
// (positive = full pool offset, negative = minus the compact pool offset, 0 = end). Sub-cell lists
// and contents chains hold plain offsets into their own pool. A record address is valid only
// within one operation: records move between pages when items cross store cells.

#include "world/Item.h"
#include "world/ItemHandleStore.h"
#include "world/ItemPageOwner.h"
#include "world/ItemPagePool.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/Vector3.h"
#include "core/WorldPoint.h"

class FastAreaEntry;
class TerrainCell;
class GameMap;
class Item;
class WorldView;
struct GameMapContext;
class Quaternion;

class MapItemStore : public ItemPageOwner, public ItemHandleStore {
public:
    static constexpr std::int32_t cellSize = 4096;
    static constexpr std::int32_t subCellSize = 1024;
    // A sub-cell is a fast-area cell: world position >> subCellShift is its column or row.
    static constexpr int subCellShift = 10;
    static constexpr std::uint32_t npcEntryCapacity = 512;
    // Closes the item-anchored gumps and container gumps of an item that is being destroyed while
    // gumps are bound to it (item flag 0x800); installed by the game.
    static inline void (*closeGumpsOf)(Item* item) = nullptr;
    static constexpr std::uint32_t quantityCap = 0x10000000;
    static constexpr int goldBaseType = 908;
    static constexpr int arrowsBaseType = 1298;

    // Creates the item handle table when none exists; both pools empty (reset).
    explicit MapItemStore(GameMap& map);
    // Discards the item handle table, then releases both pools.
    ~MapItemStore() override;
    MapItemStore(const MapItemStore&) = delete;
    MapItemStore& operator=(const MapItemStore&) = delete;

    // Empties the store: both pools set up anew over the map's size (store cells across and down
    // rounded up to powers of two, at least 1), unplaced list and NPC entry list empty, no view.
    // reservation: bytes reserved per pool.
    void reset(std::uint32_t reservation = ItemPagePool::defaultReservation);

    // ItemPageOwner: a page from the free page list, else from a newly committed 16 KB step.
    std::uint32_t allocPage(std::int32_t originX, std::int32_t originY, ItemPagePool& pool) override;

    // A new record (compact when flags has 0x1) in the store cell of (x, y), on the unplaced list;
    // null when its pool has no room. z is stored by the placement.
    Item* createItem(std::uint16_t type, std::uint16_t appearance, std::int32_t x, std::int32_t y, std::int32_t z,
                     std::uint32_t flags);
    // Places the unplaced-list head at (x, y, z), wrapped on a wrapping map during play and clamped
    // to the map otherwise; orientation may be null. Answers the placed record (it may have moved to
    // another page), or null for an empty unplaced list or when the target cell has no room (the
    // record then stays at the head of the unplaced list).
    virtual Item* placeItem(std::int32_t x, std::int32_t y, std::int32_t z, const Quaternion* orientation);
    // NPC possessions: hands item to an NPC body item or a container it carries; answers the
    // record now inside, or null.
    virtual Item* giveToNpc(Item* container, Item* item, int sourceMap);
    // Takes an item out of the NPC possessions store into this one; answers the record now here.
    virtual Item* takeFromNpc(Item* item);
    // A new record of this store in the store cell of position (offsets 0, identity orientation)
    // with the item's type, appearance, copied flags, tag and properties as the source store holds
    // them; off every list. Null when the cell has no room.
    Item* copyItemFrom(const Item* item, const WorldPoint& position, MapItemStore& source);
    // Copies an item of the map-0 store and its contents into this store at position, moves its
    // handle row to the copy and destroys the original; answers the copy.
    Item* copyBackFromNpcStore(Item* item, const WorldPoint& position);
    // The offsets of a container's contents here in chain order, bounded by the pool's walk limit.
    std::vector<std::uint32_t> contentOffsets(const Item* container) const;
    // As copyBackFromNpcStore from any other store: the copy is off every list here, its contents
    // linked inside it; the original and its contents are destroyed there. Null when no cell room.
    Item* copyFromStore(Item* item, const WorldPoint& position, MapItemStore& source);

    // Moves a free item to the position inside this map (wrapped or clamped as a placement is),
    // keeping its fast-area entry and Element; answers its record after the move, which may be a
    // new one, or null when it could not be moved (a contained or destroyed item, a full cell).
    Item* moveItem(Item* item, const WorldPoint& position, const Quaternion* orientation);
    // Stores the orientation; a shown item's Element takes it too.
    void setItemOrientation(Item* item, const Quaternion& orientation);
    // Rigid-body motion for the item, handed to the physics system; false when it refuses.
    bool setItemVelocity(Item* item, const Vector3& linear, const Vector3& angular);

    // Removes record from the unplaced list and clears its flag 0x4.
    void popUnplaced(Item* record);
    // Takes a free item out of its sub-cell list onto the unplaced list (flag 0x4). An item already
    // unplaced is left as it is.
    Item* unlinkItem(Item* item);
    // Copies the item, its property chain and its contents into store cell (x >> 12, y >> 12) at
    // offsets (x & 4095, y & 4095), frees the old records and moves the handle row. The item must be
    // on no list. Everything is reserved first: when the cell cannot take it all, answers null and
    // leaves the item and its chains as they were.
    Item* relocateItem(Item* item, std::int32_t x, std::int32_t y);
    // Destroys the item (and, when withContents is set, everything inside it, depth first). An item
    // whose destruction is already in progress is left alone.
    void destroyItem(Item* item, bool withContents);

    // Puts item in front of the container's contents; answers the record now inside (a merged pile
    // or the item), or null for a compact item or when the container's cell has no room (the item
    // is then on the unplaced list). merged may be null.
    Item* addToContainer(Item* container, Item* item, bool* merged, bool mergePiles);
    // Answers the record now outside its container (on no list), or item when it is not contained.
    Item* removeFromContainer(Item* item, bool takeBack, bool unequip);
    // The avatar's gold turns into a pile of the same count before it leaves the avatar.
    void prepareGoldLeavingAvatar(Item* gold);
    // Removes item from its container's contents chain and clears its position; on no list after.
    void detachFromContainer(Item* item);
    // Quantity (property 17): 0 or 1 destroys the item and answers 0, else stores and answers one
    // less.
    std::int32_t decrementQuantity(Item* item);
    // A negative amount that takes the quantity to 0 or below destroys the item and answers 0;
    // otherwise the sum (capped at 0x10000000 for positive amounts) is stored and answered.
    std::int32_t addQuantity(Item* item, std::int32_t amount);

    // Depth-first content searches; the first match or null.
    Item* findContentOfTypeDeep(Item* container, int type);
    Item* findContentOfBaseTypeAndTag(Item* container, int baseType, int tag);
    Item* findContentOfBaseTypeAndTagDeep(Item* container, int baseType, int tag);

    // The store of map 0, which holds what NPCs carry; null while map 0 is not loaded.
    static MapItemStore* possessionsStore();
    // True when the address lies in the used part of either pool of this store.
    bool ownsRecord(const void* address) const;

    // Numbered properties of this store's records.
    std::int32_t getProperty(const Item* item, int id) const;
    void setProperty(Item* item, int id, std::int32_t value);
    void freeProperties(Item* item);

    // World position of a free record: its page's origin plus its offsets.
    std::int32_t worldX(const Item* item) const;
    std::int32_t worldY(const Item* item) const;
    // The record on the unplaced list named by the signed link, or null.
    Item* recordAtLink(std::int32_t link) const;
    // The signed link naming record.
    std::int32_t linkOf(const Item* record) const;
    // The first record of a sub-cell list of a pool, null for none.
    Item* firstInSubCell(const ItemPagePool& pool, std::int32_t subCellX, std::int32_t subCellY);
    // Calls visit(item) for every record of the sub-cell list, newest first, for at most the pool's
    // walk limit of records. visit must leave the list as it is.
    template <typename Visit>
    void forEachInSubCell(ItemPagePool& pool, std::int32_t subCellX, std::int32_t subCellY, Visit visit)
    {
        std::uint32_t steps = pool.walkLimit();
        for (Item* item = firstInSubCell(pool, subCellX, subCellY); item && steps--; item = pool.itemAt(item->next()))
            visit(item);
    }

    // Pool files of this store's map: static/fixed.N and nonfixed.N from savegame during play when
    // it opens, else from RUNTIME. False when a file is missing or damaged.
    bool loadPools();
    // Writes savegame/nonfixed.N and, unless skipCompact, static/fixed.N; false when either fails.
    bool savePools(bool skipCompact);
    // True during play when savegame/nonfixed.N opens for reading.
    static bool nonfixedFileExists(const GameMapContext& context, int mapNumber);

    // The view while this store's map is the current map; answers the previous one. A view makes
    // this the item handle table's current store.
    WorldView* setView(WorldView* view);
    WorldView* getView() const { return view; }
    bool isShown() const { return view != nullptr; }

    // Fast area. These act while this store's map is bound to the fast area (currentItemStore);
    // cells are 1024-unit sub-cells (column, row). Items entering and leaving get usecode event 5
    // with 1 and 0, joining and leaving the draw list event 10 with 1 and 0.
    // The item's entry, or null (no slot, or no fast-area cell under it).
    FastAreaEntry* getFastAreaEntry(const Item* item);
    // Enters the item first when it has no entry.
    FastAreaEntry* getOrCreateFastAreaEntry(Item* item);
    // A free slot of the table of the cell under the item, stored in its flag word; null when the
    // cell has none.
    FastAreaEntry* takeEntry(Item* item);
    void releaseEntry(Item* item);
    // True when the item entered (it was not shown, is not dormant and got an entry).
    bool enterFastArea(Item* item);
    void announceEntered(Item* item);
    void ensureInFastArea(Item* item);
    void removeFromFastArea(Item* item, bool ignoreSpans);
    void showItem(Item* item);
    void hideItem(Item* item, bool ignoreSpans);
    // Places the entry's Element at the item: on a wrapping map during play in the store cell
    // where the fast area places the item's terrain cell, else at its world position.
    void positionElement(Item* item, FastAreaEntry& entry);
    // Makes the item's Element when its entry has none or one of another item.
    void ensureElement(Item* item);
    // The item's body, when its entry has none and the item needs one (shown, and no game running,
    // or solid, or its type reacts to contact): an item not shown yet enters first; its Element is
    // made and placed, then the body. Not for dormant items.
    void createBody(Item* item);
    // A shown item that needs a body: its own Element, the body made when missing, the Element
    // placed at the item's pose, the body following it and its region assigned.
    void refreshBody(Item* item);
    // Bodies for the cell's items: the shown ones, and compact ones whose type lacks type flag
    // 0x40; while a game runs and the fast area is busy, the items reaching into the cell too.
    void activateCellPhysics(std::int32_t column, std::int32_t row);
    // Gives the item another appearance, its Element (and body) rebuilt; with keepRecord the record
    // keeps its own appearance number. An item in the draw list stays there, without events.
    void setItemAppearance(Item* item, std::uint16_t appearance, bool keepRecord);
    // Moves the Elements of the cell's items with the terrain cell, which the fast area placed
    // elsewhere across the seam of a wrapping map.
    void shiftCellItems(std::int32_t column, std::int32_t row, const TerrainCell& terrain);
    // Scale from properties 66 and 73 to 75 (percent); false, with (1, 1, 1), when none sets one.
    bool getScaleFactors(const Item* item, Vector3& scale) const;
    // Files the footprint of the appearance's bounding sphere around the item (scaled, for a full
    // item with scale properties) when it reaches beyond the cell under the item.
    void updateFootprint(Item* item);
    // Stops loader B writing into the item's entry: the pending load of the cell under the item,
    // if any, has its loader work cancelled first.
    void cancelPendingBuilds(const Item* item);
    void processEntered();
    void enterCell(std::int32_t column, std::int32_t row);
    void leaveCell(std::int32_t column, std::int32_t row);
    void showCell(std::int32_t column, std::int32_t row);
    void hideCell(std::int32_t column, std::int32_t row);
    // Files the item's footprint rectangle (world units) in every cell it reaches; nothing for an
    // item that spans already.
    void registerSpanningItem(Item* item, std::int32_t xMin, std::int32_t yMin, std::int32_t xMax, std::int32_t yMax);
    // Resets the fast-area bits of the cell's items (shown, draw list, spanning, slot) and files the
    // footprints of its trigger boxes.
    void registerCellSpans(std::int32_t column, std::int32_t row);
    // Dormant: flag 0x40000 while a game runs.
    bool isDormant(const Item* item) const;
    // Game mode 1.
    bool playing() const { return gameMode() == 1; }
    bool savedGameLoading() const;
    std::uint32_t getNpcEntryCount() const { return npcEntryCount; }

    // ItemHandleStore
    int getMapNumber() const override { return mapNumber; }
    std::uint32_t getHandleRow(const Item* item) const override;
    void setHandleRow(Item* item, std::uint32_t row) override;
    std::int32_t getItemPosition(const Item* item) const override;
    Item* getItemAtPosition(std::int32_t position) const override;

    ItemPagePool& compact() { return compactPool; }
    ItemPagePool& full() { return fullPool; }
    const ItemPagePool& poolOf(const Item* item) const;
    ItemPagePool& poolOf(const Item* item);
    std::int32_t getUnplacedHead() const { return unplacedHead; }
    GameMap& getMap() const { return map; }

private:
    // Containers nest no deeper than this.
    static constexpr int maxContentDepth = 64;
    // The offset of the page holding the record.
    static std::uint32_t pageOf(const ItemPagePool& pool, const Item* item);
    static constexpr std::uint32_t noEntryBits = 0xFFC00000;
    // A compact item of a type with this flag gets a body only once shown.
    static constexpr std::uint8_t typeFlagNoCompactBody = 0x40;
    static constexpr int propertySelection = 60;
    static constexpr int propertyTriggerBox = 64;
    static constexpr int propertyScale = 66;
    static constexpr int propertyScaleX = 73;
    static constexpr int propertyFootprint = 76;
    // The moving support an item rides: base type x 65536 + tag.
    static constexpr int propertyRideLink = 79;
    static constexpr int propertyHint = 83;
    static constexpr int propertyRespawnTemplate = 84;
    // A story NPC's minutes of presence: first in the low 16 bits, last in the high 16 bits.
    static constexpr int propertyPresenceWindow = 86;
    static constexpr int storyNpcTypeCount = 352;
    // Dormant items of these types still get usecode event 5.
    static bool getsDormantEvents(int type)
    {
        return type == 1094 || type == 1255 || type == 5113 || type == 5269 || type == 3803;
    }
    static bool isTriggerBox(int type) { return type == 1111 || type == 5608; }
    // The origin of the 4096-unit store cell holding a fast-area cell placed at this (unfolded)
    // column or row; rounds down for cells placed west or south of the map.
    static std::int32_t storeCellOrigin(int placed) { return (placed >> 2) * 4096; }

    // A type with the space-link flag gives up its portal links as it leaves its place: through the
    // installed enclosed-space link, or without one by clearing properties 8 and 9.
    void releasePortalLinks(Item* item);
    // After a move or placement of a shown item with a body: the contact pass, then the body
    // follows the Element and its region is assigned. Null when a contact handler destroyed it.
    Item* afterBodyMove(Item* item);
    // While a game runs, an NPC's record follows its item placed or moved in the store of the map
    // it stands on: the record takes the item's position and the map's number.
    void followNpcRecord(const Item* item) const;
    // Both pools set up anew and empty over the map's size; unplaced list empty.
    void emptyPools(std::uint32_t compactReservation, std::uint32_t fullReservation);
    struct Reservation;
    bool reserve(Item* item, std::int32_t x, std::int32_t y, Reservation& reservation);
    bool relocatesContents(const Item* item) const;
    Item* containInStore(Item* container, Item* item);
    Item* relocateReserved(Item* item, std::int32_t x, std::int32_t y, Reservation& reservation);
    void relocateProperties(Item* from, Item* to, Reservation& reservation);
    void pushUnplaced(Item* record);
    void pushOnSubCell(Item* record);
    void removeFromSubCell(Item* record);
    // The remembered sub-cell predecessor of the record (its pool offset; 0 for none), checked
    // before use: a placed record of the same pool and sub-cell whose next is the record.
    Item* hintedPredecessor(ItemPagePool& pool, Item* record, std::uint32_t offset);
    void rememberPredecessor(const ItemPagePool& pool, std::uint32_t offset, std::uint32_t previous);
    Item* findDeep(Item* container, int depth, bool (*match)(const Item*, int, int), int a, int b);
    std::int32_t mapSizeX() const;
    std::int32_t mapSizeY() const;
    int gameMode() const;
    bool boundToFastArea() const;
    // Half width, half depth and height of a trigger box's property-64 box (world units).
    struct TriggerBoxSize {
        std::int32_t halfX = 1;
        std::int32_t halfY = 1;
        std::int32_t height = 1;
    };
    TriggerBoxSize triggerBoxSize(const Item* item) const;
    // A dormant trigger box's body: the box its property 64 gives, standing on its position.
    void* createTriggerBoxBody(Item* item);
    // During play, a story NPC item whose presence window does not hold the present minute.
    bool absentAtThisHour(const Item* item) const;
    // The cell's items of both pools, compact first, as signed links (records may move).
    std::vector<std::int32_t> cellLinks(std::int32_t column, std::int32_t row);
    // Builds at once, in one wait on loader B, the Elements that the cell's items about to be
    // shown lack; an appearance without a record is left to showItem.
    void buildMissingElements(std::int32_t column, std::int32_t row);
    // Places a copy of each respawn template (property 84) of the cell that has none at its place.
    void respawnFromTemplates(std::int32_t column, std::int32_t row);
    // Takes the item's fast-area state out of its entry (the slot is returned) so it can follow the
    // record to another cell; answers whether it had an entry.
    bool detachEntry(Item* item, FastAreaEntry& saved);
    // Takes the item out of the fast area without events: spans, entry and Element go.
    void dropFastAreaState(Item* item);
    // Gives a placed record its fast-area state back in the cell now under it, then makes it enter,
    // join, leave or stay as that cell is loaded or shown; the avatar (type 0) stays in the fast
    // area even when placed into a cell that is not loaded.
    void followPlacement(Item* record, bool hadEntry, FastAreaEntry& saved);
    // The bounding sphere of the appearance (centre, radius), read once and kept; radius 0 for an
    // appearance without a record.
    const std::pair<Vector3, float>& appearanceSphere(int appearance);
    // Files the rectangle of half-widths around the item's rotated, moved sphere centre when it
    // leaves the cell under the item.
    void registerSphereFootprint(Item* item, const Vector3& centre, float halfX, float halfY);
    std::string dataPath(const char* folder, const std::string& name) const;

    std::int32_t unplacedHead = 0;
    WorldView* view = nullptr;
    GameMap& map;
    ItemPagePool compactPool;
    ItemPagePool fullPool;
    int mapNumber = 0;
    std::array<Item*, npcEntryCapacity> npcEntries{};
    std::uint32_t npcEntryCount = 0;
    // Reused by relocateItem, which does not nest, so relocations allocate nothing once warm.
    std::unique_ptr<Reservation> scratch;
    std::unordered_map<int, std::pair<Vector3, float>> appearanceSpheres;
    // Links of items a cell has let in that are still to be announced; a link leaves the set when
    // its item is announced or leaves, so that a handler's changes announce no item twice.
    std::unordered_set<std::int32_t> awaitingAnnouncement;
    // Sub-cell predecessors by pool (compact 0, full 1), indexed by a record's offset in eighths
    // (every record slot starts on one; 0: none known), so that records moved again and again in
    // a crowded sub-cell (particles, walkers and their shadows) leave their list without walking
    // it. Only hints: removeFromSubCell checks one before use and walks the list when it no longer
    // holds.
    std::array<std::vector<std::uint32_t>, 2> subCellPredecessors;
};

// The hot lookups of a record's place, inline: every move and every fast-area lookup asks them.
inline bool MapItemStore::ownsRecord(const void* address) const
{
    const auto* p = static_cast<const std::uint8_t*>(address);
    for (const ItemPagePool* pool : {&fullPool, &compactPool})
        if (pool->getBase() && p >= pool->getBase() && p < pool->getBase() + pool->getCommitted())
            return true;
    return false;
}

inline const ItemPagePool& MapItemStore::poolOf(const Item* item) const
{
    return item->isCompact() ? compactPool : fullPool;
}

inline ItemPagePool& MapItemStore::poolOf(const Item* item) { return item->isCompact() ? compactPool : fullPool; }

inline std::uint32_t MapItemStore::pageOf(const ItemPagePool& pool, const Item* item)
{
    return pool.offsetOf(item) & ~(ItemPagePool::pageSize - 1);
}

inline std::int32_t MapItemStore::worldX(const Item* item) const
{
    const ItemPagePool& pool = poolOf(item);
    return static_cast<std::int32_t>(pool.pageField(pageOf(pool, item), ItemPagePool::fieldOriginX)) + item->x();
}

inline std::int32_t MapItemStore::worldY(const Item* item) const
{
    const ItemPagePool& pool = poolOf(item);
    return static_cast<std::int32_t>(pool.pageField(pageOf(pool, item), ItemPagePool::fieldOriginY)) + item->y();
}
