/*
 * Keeps item records moving between two kinds of list: the unplaced list, where new and unlinked
 * records wait, and the sub-cell lists that file them by position. createItem and unlinkItem put a
 * record at the head of the unplaced list, and placeItem takes whatever is at that head, so one of
 * them has to run just before it. A target in another store cell makes placeItem call
 * relocateItem, which reserves its slots first and then copies properties and contents and frees
 * the old records. Calls that send events may free or move a record, so the code holds its signed
 * link across them and looks the record up again. The pools, the unplaced head and the predecessor
 * hints are shared by all these steps and are emptied together by emptyPools.
 */
#include "world/MapItemStore.h"

#include "core/BackgroundLoader.h"
#include "core/FileProblems.h"
#include "core/File.h"
#include "core/Matrix34.h"
#include "core/Quaternion.h"
#include "core/ScalarMath.h"
#include "platform/win/FileSystem.h"
#include "world/GameMap.h"
#include "world/GameMapContext.h"
#include "world/Item.h"
#include "world/ItemGumpSink.h"
#include "world/NpcPresenceSink.h"
#include "world/NpcRecords.h"
#include "world/ItemHandleTable.h"
#include "world/ItemPoolFiles.h"
#include "world/ItemProperty.h"
#include "world/PhysicsBodySink.h"
#include "world/Type.h"
#include "world/UsecodeEventSink.h"
#include "world/fastarea/FastArea.h"
#include "world/fastarea/FastAreaEntry.h"
#include "world/fastarea/TerrainCell.h"
#include "scene/Element.h"
#include "scene/WorldView.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace {

using Pool = ItemPagePool;

constexpr const char* runtimeFolder = "RUNTIME";

// Items whose destruction is in progress, newest first.
std::vector<const Item*>& destroyGuardList()
{
    static std::vector<const Item*> list;
    return list;
}

// A property block's first byte tells its layout. From firstWideId up it is a wide block, whose
// first word packs that byte with a 24-bit link. From 0 to 3 it is the entry count of a short
// block, with ids in bytes 1 to 3 and their values as words from byte 4 on.
bool isWideBlock(std::uint8_t kindByte)
{
    return kindByte >= ItemProperty::firstWideId && kindByte != ItemProperty::linkId;
}
bool isShortBlock(std::uint8_t kindByte) { return kindByte <= 3; }

// The offset of the next block in a property chain, 0 at its end. A short block has no fixed place
// for it: the link is the value of whichever entry has the id linkId, so an entry at index 1 is
// read from byte 8.
std::uint32_t blockLink(const std::uint8_t* block)
{
    if (isWideBlock(block[0]))
        return Pool::loadU32(block) >> 8;
    for (int i = 0; i < block[0]; ++i)
        if (block[1 + i] == ItemProperty::linkId)
            return Pool::loadU32(block + 4 + 4 * i);
    return 0;
}

// Counterpart of blockLink. A short block without a link entry is left unchanged, which suits
// relocateProperties: it links onward just those blocks whose old copy already had a link.
void setBlockLink(std::uint8_t* block, std::uint32_t offset)
{
    if (isWideBlock(block[0])) {
        // The kind byte in the low 8 bits must survive. Offset 0x1240 gives 0x001240kk, where kk
        // is the kind, so an offset has to fit in 24 bits.
        Pool::storeU32(block, (Pool::loadU32(block) & 0xFF) | offset << 8);
        return;
    }
    for (int i = 0; i < block[0]; ++i)
        if (block[1 + i] == ItemProperty::linkId)
            Pool::storeU32(block + 4 + 4 * i, offset);
}

bool opensForReading(const std::string& path)
{
    File file;
    return file.open(path.c_str(), win::GENERIC_READ, win::FILE_SHARE_READ, win::OPEN_EXISTING,
                     win::FILE_ATTRIBUTE_NORMAL);
}

// A store cell is 32 tiles of 128 units wide. 96 tiles make 3 cells, rounded up to 4; 16 tiles
// divide to 0 and are raised to 1.
std::uint32_t cellCount(std::uint32_t tiles) { return std::bit_ceil(std::max<std::uint32_t>(1, tiles / 32)); }

// The game's mode word, shared by every live store, for the pools' playing query.
const int* modeWord = nullptr;
// Counts constructed stores, so that the first one installs the mode word and the last one to go
// clears it together with the pools' query.
int liveStores = 0;

bool gameRunning() { return modeWord && *modeWord != 0; }


} // namespace

// The cast also yields null when the table's store for map 0 is not a MapItemStore, so callers
// must check the result.
MapItemStore* MapItemStore::possessionsStore()
{
    return dynamic_cast<MapItemStore*>(ItemHandleTable::storeOf(0, false));
}

// Slots taken in the target cell before a relocation changes anything.
struct MapItemStore::Reservation {
    // One slot is enough for a compact item, whose relocation copies just the record itself,
    // without property blocks or contents.
    Item* compactRecord = nullptr;
    // Used up in the order relocateReserved visits the records: the item first, then its contents
    // depth first.
    std::vector<Item*> fullRecords;
    std::vector<std::uint8_t*> blocks;
    // Slots below the two cursors belong to relocated data; those from the cursors on are still
    // spare.
    std::size_t nextRecord = 0;
    std::size_t nextBlock = 0;

    void clear()
    {
        // Clearing keeps the vectors' capacity and frees no pool slot, so releaseUnused must have
        // run before a reservation is cleared for reuse.
        compactRecord = nullptr;
        fullRecords.clear();
        blocks.clear();
        nextRecord = nextBlock = 0;
    }

    // Gives back what was not used.
    void releaseUnused(MapItemStore& store)
    {
        for (std::size_t i = nextBlock; i < blocks.size(); ++i)
            store.fullPool.freeBlock(blocks[i]);
        for (std::size_t i = nextRecord; i < fullRecords.size(); ++i)
            store.fullPool.freeRecord(fullRecords[i]);
        if (compactRecord)
            store.compactPool.freeRecord(compactRecord);
        compactRecord = nullptr;
        // Moving the cursors to the end makes a second call free nothing twice.
        nextBlock = blocks.size();
        nextRecord = fullRecords.size();
    }
};

MapItemStore::MapItemStore(GameMap& map) : map(map), scratch(std::make_unique<Reservation>())
{
    ItemHandleTable::init();
    // The word belongs to the map's context and is shared by all stores. A later store sets it
    // just when the earlier ones found none.
    if (liveStores++ == 0 || !modeWord)
        modeWord = map.context().gameMode;
    ItemPagePool::setPlayingQuery(&gameRunning);
    reset();
    compactPool.setOwner(this);
    fullPool.setOwner(this);
}

MapItemStore::~MapItemStore()
{
    if (ItemHandleTable::exists())
        ItemHandleTable::destroy();
    if (ItemHandleTable::getCurrentStore() == this)
        ItemHandleTable::setCurrentStore(nullptr);
    compactPool.release();
    fullPool.release();
    if (--liveStores == 0) {
        modeWord = nullptr;
        ItemPagePool::setPlayingQuery(nullptr);
    }
}

void MapItemStore::reset(std::uint32_t reservation)
{
    npcEntries.fill(nullptr);
    npcEntryCount = 0;
    // Read again on each reset, because the pool file names and the handle table's lookups go by
    // this number.
    mapNumber = map.number;
    // Also withdraws this store as the handle table's current store when it is the current one.
    setView(nullptr);
    emptyPools(reservation, reservation);
}

void MapItemStore::emptyPools(std::uint32_t compactReservation, std::uint32_t fullReservation)
{
    const std::uint32_t columns = cellCount(map.terrain().width);
    const std::uint32_t rows = cellCount(map.terrain().height);
    compactPool.init(compactReservation, columns, rows, ItemPagePool::kindCompact);
    fullPool.init(fullReservation, columns, rows, ItemPagePool::kindFull);
    unplacedHead = 0;
    // The hints are indexed by record offset, and those offsets name nothing once the pools are
    // empty.
    for (std::vector<std::uint32_t>& hints : subCellPredecessors)
        hints.clear();
}

std::uint32_t MapItemStore::allocPage(std::int32_t originX, std::int32_t originY, ItemPagePool& pool)
{
    return pool.takePage(originX, originY);
}

// Answers 0, the same as no game running, when the context has no mode word.
int MapItemStore::gameMode() const
{
    const int* mode = map.context().gameMode;
    return mode ? *mode : 0;
}

// A terrain tile is 128 world units: a width of 96 tiles gives 12288 units, or three store cells.
std::int32_t MapItemStore::mapSizeX() const { return static_cast<std::int32_t>(map.terrain().width) * 128; }
std::int32_t MapItemStore::mapSizeY() const { return static_cast<std::int32_t>(map.terrain().height) * 128; }

Item* MapItemStore::recordAtLink(std::int32_t link) const
{
    if (link > 0)
        return fullPool.itemAt(static_cast<std::uint32_t>(link));
    // INT32_MIN is left out because negating it overflows. Link -16448 names the compact record at
    // offset 16448.
    if (link < 0 && link != INT32_MIN)
        return compactPool.itemAt(static_cast<std::uint32_t>(-link));
    return nullptr;
}

// The sign carries the pool, so the result is enough to find the record again with recordAtLink
// after calls that may have freed it.
std::int32_t MapItemStore::linkOf(const Item* record) const
{
    const auto offset = static_cast<std::int32_t>(poolOf(record).offsetOf(record));
    return record->isCompact() ? -offset : offset;
}

Item* MapItemStore::firstInSubCell(const ItemPagePool& pool, std::int32_t subCellX, std::int32_t subCellY)
{
    // The cast is needed because the head accessor is not const; this function just reads the
    // word.
    std::uint8_t* head = const_cast<ItemPagePool&>(pool).getSubCellHead(subCellX, subCellY);
    return head ? pool.itemAt(Pool::loadU32(head)) : nullptr;
}

void MapItemStore::pushUnplaced(Item* record)
{
    // The old head must be saved in the record before it is replaced. A negative link keeps its
    // bit pattern in the unsigned next word and is cast back when the list is read.
    record->setNext(static_cast<std::uint32_t>(unplacedHead));
    unplacedHead = linkOf(record);
    record->setFlags(record->flags() | Item::flagUnplaced);
}

void MapItemStore::popUnplaced(Item* record)
{
    if (!record)
        return;
    const std::int32_t link = linkOf(record);
    Item* previous = nullptr;
    // The list runs through both pools, so the bound is the sum of their limits. It ends the walk
    // even if the chain loops.
    std::uint32_t steps = compactPool.walkLimit() + fullPool.walkLimit();
    for (std::int32_t at = unplacedHead; at != 0 && steps--;) {
        Item* current = recordAtLink(at);
        if (!current)
            break;
        if (at == link) {
            if (previous)
                previous->setNext(current->next());
            else
                unplacedHead = static_cast<std::int32_t>(current->next());
            break;
        }
        previous = current;
        at = static_cast<std::int32_t>(current->next());
    }
    // Cleared even when the walk did not find the record, so after this call the record no longer
    // counts as unplaced.
    record->setFlags(record->flags() & ~Item::flagUnplaced);
}

// The sub-cell comes from the page origin plus the record's offsets, so x and y must be stored
// first. Origin 4096 with offset 904 is world 5000, sub-cell 4.
void MapItemStore::pushOnSubCell(Item* record)
{
    Pool& pool = poolOf(record);
    std::uint8_t* head = pool.getSubCellHead(worldX(record) / subCellSize, worldY(record) / subCellSize);
    if (!head)
        return;
    const std::uint32_t offset = pool.offsetOf(record);
    const std::uint32_t next = Pool::loadU32(head);
    record->setNext(next);
    Pool::storeU32(head, offset);
    // The new head has no predecessor, and the old head now has this record in front of it.
    // Without the second update its next removal would have to walk the list.
    rememberPredecessor(pool, offset, 0);
    if (next != 0)
        rememberPredecessor(pool, next, offset);
}

void MapItemStore::rememberPredecessor(const ItemPagePool& pool, std::uint32_t offset, std::uint32_t previous)
{
    std::vector<std::uint32_t>& hints = subCellPredecessors[&pool == &fullPool ? 1 : 0];
    const std::size_t at = offset >> 3;
    if (at >= hints.size()) {
        // Entries beyond the end already read as 0 in hintedPredecessor, so there is no need to
        // grow the vector to store one.
        if (previous == 0)
            return;
        hints.resize(at + 1);
    }
    hints[at] = previous;
}

// A hint may be out of date, since the record it names can have been freed, reused or moved. Every
// condition below has to hold before its next word may be rewritten; null sends the caller to the
// full walk.
Item* MapItemStore::hintedPredecessor(ItemPagePool& pool, Item* record, std::uint32_t offset)
{
    const std::vector<std::uint32_t>& hints = subCellPredecessors[&pool == &fullPool ? 1 : 0];
    const std::size_t at = offset >> 3;
    const std::uint32_t hint = at < hints.size() ? hints[at] : 0;
    if (hint == 0 || hint == offset)
        return nullptr;
    Item* previous = pool.itemAt(hint);
    // A matching next word proves nothing alone: contents chains hold full-pool offsets too, and
    // so do the positive links of the unplaced list. The flags rule those chains out.
    if (!Item::isLive(previous) || previous->next() != offset ||
        (previous->flags() & (Item::flagUnplaced | Item::flagContained)))
        return nullptr;
    if (worldX(previous) / subCellSize != worldX(record) / subCellSize ||
        worldY(previous) / subCellSize != worldY(record) / subCellSize)
        return nullptr;
    return previous;
}

// Must run while the record still has its old offsets, as they select the list to search. The
// record's own next word stays as it was; unlinkItem overwrites it through pushUnplaced.
void MapItemStore::removeFromSubCell(Item* record)
{
    Pool& pool = poolOf(record);
    std::uint8_t* head = pool.getSubCellHead(worldX(record) / subCellSize, worldY(record) / subCellSize);
    if (!head)
        return;
    const std::uint32_t offset = pool.offsetOf(record);
    // The head record has no predecessor, and removing it means rewriting the head word, so it
    // goes to the walk below, which meets it on the first step.
    if (Pool::loadU32(head) != offset)
        if (Item* previous = hintedPredecessor(pool, record, offset)) {
            const std::uint32_t next = record->next();
            previous->setNext(next);
            // The successor inherits the predecessor, which keeps its own later removal short.
            if (next != 0)
                rememberPredecessor(pool, next, pool.offsetOf(previous));
            return;
        }
    Item* previous = nullptr;
    std::uint32_t steps = pool.walkLimit();
    for (std::uint32_t at = Pool::loadU32(head); at != 0 && steps--;) {
        Item* current = pool.itemAt(at);
        if (!current)
            return;
        if (at == offset) {
            if (previous)
                previous->setNext(current->next());
            else
                Pool::storeU32(head, current->next());
            if (current->next() != 0)
                rememberPredecessor(pool, current->next(), previous ? pool.offsetOf(previous) : 0);
            return;
        }
        // Each record passed gets its hint corrected, so one slow walk makes later removals from
        // this list quick.
        rememberPredecessor(pool, at, previous ? pool.offsetOf(previous) : 0);
        previous = current;
        at = current->next();
    }
}

// The position just chooses the store cell whose pages supply the slot: x 5000 gives column 1. The
// offsets stay 0 until placeItem stores them.
Item* MapItemStore::createItem(std::uint16_t type, std::uint16_t appearance, std::int32_t x, std::int32_t y,
                               std::int32_t, std::uint32_t flags)
{
    const bool compact = flags & Item::flagCompact;
    Pool& pool = compact ? compactPool : fullPool;
    Item* record = pool.allocRecord(x >> 12, y >> 12);
    if (!record)
        return nullptr;
    // Cleared in full so that no link, property offset or container of the slot's former record
    // remains.
    std::memset(record->bytes(), 0, compact ? Item::compactSize : Item::fullSize);
    record->setFlags(Item::newRecordFlags(flags));
    record->setAppearance(appearance);
    record->setType(type);
    record->setOrientation(Quaternion::identity);
    // Has to follow setFlags, which would otherwise wipe out the unplaced flag set here.
    pushUnplaced(record);
    return record;
}

Item* MapItemStore::placeItem(std::int32_t x, std::int32_t y, std::int32_t z, const Quaternion* orientation)
{
    const std::int32_t sizeX = mapSizeX();
    const std::int32_t sizeY = mapSizeY();
    // With a map 8192 units wide, x = -100 becomes 8092 and 9000 becomes 808 when wrapping;
    // clamping gives 0 and 8191.
    if ((map.flags & GameMap::FlagWraps) && gameMode() == 1 && sizeX > 0 && sizeY > 0) {
        x %= sizeX;
        if (x < 0)
            x += sizeX;
        y %= sizeY;
        if (y < 0)
            y += sizeY;
    } else {
        x = std::clamp(x, 0, std::max(0, sizeX - 1));
        y = std::clamp(y, 0, std::max(0, sizeY - 1));
    }
    Item* record = recordAtLink(unplacedHead);
    if (!record)
        return nullptr;
    // Relocation requires a record that is on no list, so it leaves the unplaced list before the
    // cell test below.
    popUnplaced(record);
    // A moved item's footprint no longer holds; its owner files it again.
    if ((record->flags() & Item::flagSpansCells) && boundToFastArea())
        fastArea->removeSpans(record);
    FastAreaEntry fastAreaState;
    // The entry is lifted out before a possible relocation, which drops whatever fast-area state
    // the old record still has. followPlacement gives it back.
    const bool hadEntry = detachEntry(record, fastAreaState);

    Pool& pool = poolOf(record);
    const std::uint32_t page = pageOf(pool, record);
    const auto originX = static_cast<std::int32_t>(pool.pageField(page, Pool::fieldOriginX));
    const auto originY = static_cast<std::int32_t>(pool.pageField(page, Pool::fieldOriginY));
    // The page holding the record fixes its store cell. With origin 4096, x = 5000 lies 904 inside
    // and the record stays; x = 9000 lies 4904 away and needs a slot in another cell.
    if (x - originX < 0 || x - originX >= cellSize || y - originY < 0 || y - originY >= cellSize) {
        Item* moved = relocateItem(record, x, y);
        if (!moved) {
            // Nothing was moved, so the old record returns to the head of the unplaced list and
            // gets its fast-area state back.
            pushUnplaced(record);
            followPlacement(record, hadEntry, fastAreaState);
            return nullptr;
        }
        record = moved;
    }
    // The record stores just the offset within its cell, so 9000 becomes 808. Both offsets must be
    // written before pushOnSubCell derives the list from them.
    record->setX(static_cast<std::uint16_t>(x & (cellSize - 1)));
    record->setY(static_cast<std::uint16_t>(y & (cellSize - 1)));
    record->setZ(static_cast<std::int16_t>(std::clamp(z, -32768, 32767)));
    pushOnSubCell(record);
    if (orientation)
        record->setOrientation(*orientation);
    // The fast-area entry and draw list follow the target cell. Footprints, the physics body and
    // contact pass hook in here as their services are built.
    if (isShown())
        followPlacement(record, hadEntry, fastAreaState);
    else
        delete fastAreaState.element;
    followNpcRecord(record);
    ItemGumpSink::show(record);
    if (record->type() == Type::waterMarkerType && boundToFastArea())
        fastArea->refreshWaterAround(record);
    return record;
}

// Callers must go on with the returned record, and stop on null: hiding the item runs event
// handlers, which can destroy it or place it elsewhere.
Item* MapItemStore::unlinkItem(Item* item)
{
    if (!item || (item->flags() & Item::flagUnplaced))
        return item;
    releasePortalLinks(item);
    ItemGumpSink::hide(item);
    if ((item->flags() & Item::flagSpansCells) && boundToFastArea())
        fastArea->removeSpans(item);
    if (item->type() == Type::waterMarkerType && boundToFastArea()) {
        // The cells it reached lose its water; dormant and dying hide it from the search meanwhile.
        const std::uint32_t flags = item->flags();
        item->setFlags(flags | Item::flagsDormantAndDying);
        fastArea->refreshWaterAround(item);
        item->setFlags(flags);
    }
    removeFromSubCell(item);
    pushUnplaced(item);
    if (isShown() && (item->flags() & Item::flagInDrawList)) {
        // Kept as a link because the record may be gone when hideItem returns. The checks after it
        // accept the slot just when it is live and still unplaced.
        const std::int32_t link = linkOf(item);
        hideItem(item, true);
        // The handler may have destroyed the item or placed it again.
        item = recordAtLink(link);
        if (!Item::isLive(item) || !(item->flags() & Item::flagUnplaced))
            return nullptr;
    }
    return item;
}

// Tells whether the contents offset refers to this store's own full pool. For an NPC whose
// possessions are kept in map 0 it does not, and following it here would reach unrelated records.
bool MapItemStore::relocatesContents(const Item* item) const
{
    if (item->isCompact() || getProperty(item, ItemProperty::firstContent) == 0)
        return false;
    // An NPC item's possessions live in the map-0 store, unless its NPC keeps them in its map.
    return mapNumber == 0 || item->type() >= Type::npcTypeCount || !NpcRecords::keepsPossessionsInMapZero(item->type());
}

// Counts first and allocates second. A chest with 2 property blocks holding 3 items of 1 block
// each needs 4 records and 5 blocks. On failure the cursors are still 0, so releaseUnused returns
// every slot taken.
bool MapItemStore::reserve(Item* item, std::int32_t x, std::int32_t y, Reservation& reservation)
{
    const std::int32_t cellX = x >> 12;
    const std::int32_t cellY = y >> 12;
    if (item->isCompact()) {
        reservation.compactRecord = compactPool.allocRecord(cellX, cellY);
        return reservation.compactRecord != nullptr;
    }
    std::size_t records = 0;
    std::size_t blocks = 0;
    // One budget shared by all nesting levels, so a damaged chain cannot keep the recursion going.
    std::uint32_t steps = fullPool.walkLimit();
    // The lambda receives itself as a parameter because it has no name it could call for the
    // recursion.
    auto count = [&](auto& self, const Item* at, int depth) -> void {
        ++records;
        blocks += static_cast<std::size_t>(ItemProperty::countBlocks(fullPool, at));
        if (depth >= maxContentDepth || !relocatesContents(at))
            return;
        const auto first = static_cast<std::uint32_t>(getProperty(at, ItemProperty::firstContent));
        for (std::uint32_t offset = first; offset && steps--;) {
            const Item* content = fullPool.itemAt(offset);
            if (!content)
                break;
            self(self, content, depth + 1);
            offset = content->next();
        }
    };
    count(count, item, 0);
    for (std::size_t i = 0; i < records; ++i) {
        Item* record = fullPool.allocRecord(cellX, cellY);
        if (!record) {
            reservation.releaseUnused(*this);
            return false;
        }
        reservation.fullRecords.push_back(record);
    }
    for (std::size_t i = 0; i < blocks; ++i) {
        std::uint8_t* block = fullPool.allocBlock(cellX, cellY);
        if (!block) {
            reservation.releaseUnused(*this);
            return false;
        }
        reservation.blocks.push_back(block);
    }
    return true;
}

Item* MapItemStore::relocateItem(Item* item, std::int32_t x, std::int32_t y)
{
    if (!item)
        return nullptr;
    Reservation& reservation = *scratch;
    reservation.clear();
    if (!reserve(item, x, y, reservation))
        return nullptr;
    Item* record = relocateReserved(item, x, y, reservation);
    // Returns slots that were counted but not used, for instance when a chain ended early during
    // the move.
    reservation.releaseUnused(*this);
    return record;
}

void MapItemStore::relocateProperties(Item* from, Item* to, Reservation& reservation)
{
    // The record was copied byte for byte, so both records name the same chain at this point. The
    // new one starts empty and receives the copied blocks.
    to->setPropertiesOffset(0);
    std::uint8_t* previous = nullptr;
    // No chain can be longer than the number of blocks that fit in the committed pool.
    std::uint32_t steps = fullPool.getCommitted() / Pool::blockSize;
    for (std::uint32_t offset = from->propertiesOffset(); offset && steps--;) {
        std::uint8_t* old = fullPool.blockAt(offset);
        if (!old || !(isWideBlock(old[0]) || isShortBlock(old[0])) || reservation.nextBlock >= reservation.blocks.size())
            break;
        std::uint8_t* block = reservation.blocks[reservation.nextBlock++];
        std::memcpy(block, old, Pool::blockSize);
        // The link to the old successor is read before it is cleared. Clearing it ends the new
        // chain here until the next block is attached, so no copy keeps pointing at a freed block.
        offset = blockLink(block);
        setBlockLink(block, 0);
        if (previous)
            setBlockLink(previous, fullPool.offsetOf(block));
        else
            to->setPropertiesOffset(fullPool.offsetOf(block));
        fullPool.freeBlock(old);
        previous = block;
    }
    // The chain now belongs to the new record alone, and the old one goes back to the pool without
    // it.
    from->setPropertiesOffset(0);
}

Item* MapItemStore::relocateReserved(Item* item, std::int32_t x, std::int32_t y, Reservation& reservation)
{
    const bool compact = item->isCompact();
    Item* record = compact ? reservation.compactRecord : reservation.fullRecords[reservation.nextRecord++];
    if (compact)
        reservation.compactRecord = nullptr;
    // The handle row is itself a property, so it has to be read before relocateProperties empties
    // the old record.
    const std::uint32_t row = getHandleRow(item);
    const bool contained = item->isContained();
    // The fast-area state stays with the old cell: the item leaves it silently.
    dropFastAreaState(item);
    std::memcpy(record->bytes(), item->bytes(), item->size());
    // A contained record keeps its place inside the container's gump.
    if (!contained) {
        record->setX(static_cast<std::uint16_t>(x & (cellSize - 1)));
        record->setY(static_cast<std::uint16_t>(y & (cellSize - 1)));
    }
    if (!compact)
        relocateProperties(item, record, reservation);
    // Redirects the handle row to the new address, so handles held elsewhere still find the item.
    if (row)
        ItemHandleTable::relocate(row, record, this);
    // The selection registration keyed on the old record is re-keyed by its service; an NPC's
    // equipment slot naming the old record follows it.
    if (!compact)
        NpcPresenceSink::relocated(*this, item, record);
    if (!compact && relocatesContents(record)) {
        const auto newOffset = fullPool.offsetOf(record);
        Item* previous = nullptr;
        std::uint32_t steps = fullPool.walkLimit();
        for (auto offset = static_cast<std::uint32_t>(getProperty(record, ItemProperty::firstContent));
             offset && steps--;) {
            Item* content = fullPool.itemAt(offset);
            if (!content || reservation.nextRecord >= reservation.fullRecords.size())
                break;
            // Read before the recursive call, which frees the content record holding it.
            offset = content->next();
            const bool inNpcStore = content->containerInNpcPossessions();
            Item* moved = relocateReserved(content, x, y, reservation);
            // The container's offset changed with the move, so each content must name the new one.
            moved->setContainer(newOffset, inNpcStore);
            // The copied next word names an old slot. It is cleared, then set by the following
            // content, which keeps the chain in its original order.
            moved->setNext(0);
            if (previous)
                previous->setNext(fullPool.offsetOf(moved));
            else
                setProperty(record, ItemProperty::firstContent, static_cast<std::int32_t>(fullPool.offsetOf(moved)));
            previous = moved;
        }
    }
    // Freed last, after properties, handle row and contents have been taken over from it.
    item->setType(Item::freedType);
    poolOf(item).freeRecord(item);
    return record;
}

void MapItemStore::destroyItem(Item* item, bool withContents)
{
    if (!item)
        return;
    auto& guard = destroyGuardList();
    // Event handlers and nested calls can come back to the same item; the inner call then returns
    // and leaves the work to the outer one.
    if (std::find(guard.begin(), guard.end(), item) != guard.end())
        return;
    guard.insert(guard.begin(), item);
    // item is reassigned below, so the guard entry is removed by the address it was filed under.
    // Every return after this point must call endGuard.
    const Item* guarded = item;
    const auto endGuard = [&guard, guarded] {
        auto at = std::find(guard.begin(), guard.end(), guarded);
        if (at != guard.end())
            guard.erase(at);
    };

    if ((item->flags() & Item::flagGumpsBound) && closeGumpsOf)
        closeGumpsOf(item);
    // Taking it out of its container can answer a different record, and null ends the destruction
    // here.
    if (item->isContained())
        item = removeFromContainer(item, true, true);
    if (!item) {
        endGuard();
        return;
    }
    if (item->type() == Type::waterMarkerType)
        item->setFlags(item->flags() | Item::flagsDormantAndDying);
    if (withContents && !item->isCompact()) {
        auto offset = static_cast<std::uint32_t>(getProperty(item, ItemProperty::firstContent));
        // The container lets go of its chain first, and the loop goes on from the local offset,
        // reading each next word before that content is freed.
        setProperty(item, ItemProperty::firstContent, 0);
        std::uint32_t steps = fullPool.walkLimit();
        while (offset && steps--) {
            Item* content = fullPool.itemAt(offset);
            if (!Item::isLive(content))
                break;
            offset = content->next();
            destroyItem(content, true);
        }
    }
    // The item's announced touches end with their contact events, sent by the physics system as
    // its body goes. A shown item leaves the draw list and the fast area with their events while
    // its record is whole; the guard keeps the handlers from destroying it again, and an item
    // they moved to another record is left where it went.
    if (FastAreaEntry* entry = boundToFastArea() ? getFastAreaEntry(item) : nullptr; entry && entry->element &&
                                                                                      entry->element->collisionBody) {
        const std::int32_t link = linkOf(item);
        // Cleared before the removal events go out, so that a handler looking at the entry finds
        // no body there.
        entry->body = nullptr;
        PhysicsBodySink::removeWithEvents(entry->element);
        item = recordAtLink(link);
        if (!Item::isLive(item)) {
            endGuard();
            return;
        }
    }
    if (boundToFastArea() && (item->flags() & (Item::flagShown | Item::flagInDrawList))) {
        const std::int32_t link = linkOf(item);
        if (item->flags() & Item::flagSpansCells)
            fastArea->removeSpans(item);
        removeFromFastArea(item, true);
        // The handlers of the leave events may have moved or destroyed the item, so its slot is
        // checked again before more is done to it.
        item = recordAtLink(link);
        if (!Item::isLive(item)) {
            endGuard();
            return;
        }
    }
    dropFastAreaState(item);
    // With the draw-list flag gone, unlinkItem below skips hideItem, and no further events are
    // sent for the half-dismantled item.
    item->setFlags(item->flags() & ~(Item::flagShown | Item::flagInDrawList));
    // Done before freeProperties, which would remove the row number. The null record leaves the
    // handle without an item.
    if (const std::uint32_t row = getHandleRow(item))
        ItemHandleTable::relocate(row, nullptr, this);
    freeProperties(item);
    // unlinkItem moves a placed item to the unplaced list and leaves an unplaced one there;
    // popUnplaced then takes it off, so the slot is on no list when it is freed.
    unlinkItem(item);
    popUnplaced(item);
    item->setType(Item::freedType);
    poolOf(item).freeRecord(item);
    endGuard();
}

std::int32_t MapItemStore::getProperty(const Item* item, int id) const
{
    return ItemProperty::get(fullPool, item, id);
}

void MapItemStore::setProperty(Item* item, int id, std::int32_t value) { ItemProperty::set(fullPool, item, id, value); }

void MapItemStore::freeProperties(Item* item) { ItemProperty::freeAll(fullPool, item); }

std::string MapItemStore::dataPath(const char* folder, const std::string& name) const
{
    return win::resolvePath(map.context().dataFolder + "/" + folder + "/" + name);
}

bool MapItemStore::loadPools()
{
    const std::string fixedPath = dataPath("static", ItemPoolFiles::fixedName(mapNumber));
    std::string nonfixedPath = dataPath("savegame", ItemPoolFiles::nonfixedName(mapNumber));
    // Outside play, or when the save has no file for this map, the pool is read from the runtime
    // folder instead.
    if (gameMode() == 0 || !opensForReading(nonfixedPath))
        nonfixedPath = dataPath(runtimeFolder, ItemPoolFiles::nonfixedName(mapNumber));
    if (!opensForReading(fixedPath)) {
        FileProblems::reportUnlessMissing(fixedPath);
        return false;
    }
    if (!opensForReading(nonfixedPath))
        return false;
    // Taken before reading, so that a failed load can set both pools up again with the same
    // reservations.
    const std::uint32_t compactReservation = compactPool.getReserved();
    const std::uint32_t fullReservation = fullPool.getReserved();
    const bool fixedRead = ItemPoolFiles::readFixed(fixedPath.c_str(), compactPool);
    if (!fixedRead)
        FileProblems::report(fixedPath, FileProblems::describe(fixedPath));
    if (fixedRead && ItemPoolFiles::readNonfixed(nonfixedPath.c_str(), unplacedHead, fullPool))
        return true;
    // Half a store is no store: the pool read first goes too.
    emptyPools(compactReservation, fullReservation);
    return false;
}

// The nonfixed file goes first. If the fixed file then fails, the answer is false although the
// nonfixed one has already been written.
bool MapItemStore::savePools(bool skipCompact)
{
    const std::string nonfixedPath = dataPath("savegame", ItemPoolFiles::nonfixedName(mapNumber));
    if (!ItemPoolFiles::writeNonfixed(nonfixedPath.c_str(), unplacedHead, fullPool))
        return false;
    if (skipCompact)
        return true;
    const std::string fixedPath = dataPath("static", ItemPoolFiles::fixedName(mapNumber));
    return ItemPoolFiles::writeFixed(fixedPath.c_str(), compactPool);
}

// Static, so that it can be asked about a map that has no store. It tests the same savegame path
// that loadPools tries first during play.
bool MapItemStore::nonfixedFileExists(const GameMapContext& context, int mapNumber)
{
    if (!context.gameMode || *context.gameMode == 0)
        return false;
    return opensForReading(
        win::resolvePath(context.dataFolder + "/savegame/" + ItemPoolFiles::nonfixedName(mapNumber)));
}

WorldView* MapItemStore::setView(WorldView* newView)
{
    WorldView* previous = view;
    view = newView;
    if (view)
        ItemHandleTable::setCurrentStore(this);
    else if (ItemHandleTable::getCurrentStore() == this)
        ItemHandleTable::setCurrentStore(nullptr);
    return previous;
}

// Row 0 means no handle. Compact items have no row, and setHandleRow ignores them to match.
std::uint32_t MapItemStore::getHandleRow(const Item* item) const
{
    if (!item || item->isCompact())
        return 0;
    return static_cast<std::uint32_t>(getProperty(item, ItemProperty::handleRow));
}

void MapItemStore::setHandleRow(Item* item, std::uint32_t row)
{
    if (item && !item->isCompact())
        setProperty(item, ItemProperty::handleRow, static_cast<std::int32_t>(row));
}

// Positions are signed links. Null gives 0, which getItemAtPosition turns back into null.
std::int32_t MapItemStore::getItemPosition(const Item* item) const
{
    if (!item)
        return 0;
    return linkOf(item);
}

Item* MapItemStore::getItemAtPosition(std::int32_t position) const { return recordAtLink(position); }
