#include "world/MapItemStore.h"

#include "core/BackgroundLoader.h"
#include "core/File.h"
#include "core/Matrix34.h"
#include "core/Quaternion.h"
#include "core/ScalarMath.h"
#include "platform/win/FileSystem.h"
#include "world/GameMap.h"
#include "world/GameMapContext.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/ItemPoolFiles.h"
#include "world/ItemProperty.h"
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

// Fast-area cells (1024 units) of world positions.
constexpr int cellShift = FastArea::cellShift;

constexpr int maxContentDepth = 64;
constexpr const char* runtimeFolder = "RUNTIME";

// Items whose destruction is in progress, newest first.
std::vector<const Item*>& destroyGuardList()
{
    static std::vector<const Item*> list;
    return list;
}

bool isWideBlock(std::uint8_t kindByte)
{
    return kindByte >= ItemProperty::firstWideId && kindByte != ItemProperty::linkId;
}
bool isShortBlock(std::uint8_t kindByte) { return kindByte <= 3; }

std::uint32_t blockLink(const std::uint8_t* block)
{
    if (isWideBlock(block[0]))
        return Pool::loadU32(block) >> 8;
    for (int i = 0; i < block[0]; ++i)
        if (block[1 + i] == ItemProperty::linkId)
            return Pool::loadU32(block + 4 + 4 * i);
    return 0;
}

void setBlockLink(std::uint8_t* block, std::uint32_t offset)
{
    if (isWideBlock(block[0])) {
        Pool::storeU32(block, (Pool::loadU32(block) & 0xFF) | offset << 8);
        return;
    }
    for (int i = 0; i < block[0]; ++i)
        if (block[1 + i] == ItemProperty::linkId)
            Pool::storeU32(block + 4 + 4 * i, offset);
}

std::uint32_t pageOf(const Pool& pool, const Item* item) { return pool.offsetOf(item) & ~(Pool::pageSize - 1); }

bool opensForReading(const std::string& path)
{
    File file;
    return file.open(path.c_str(), win::GENERIC_READ, win::FILE_SHARE_READ, win::OPEN_EXISTING,
                     win::FILE_ATTRIBUTE_NORMAL);
}

std::uint32_t cellCount(std::uint32_t tiles) { return std::bit_ceil(std::max<std::uint32_t>(1, tiles / 32)); }

// The game's mode word, shared by every live store, for the pools' playing query.
const int* modeWord = nullptr;
int liveStores = 0;

bool gameRunning() { return modeWord && *modeWord != 0; }

MapItemStore* possessionsStore()
{
    return dynamic_cast<MapItemStore*>(ItemHandleTable::storeOf(0, false));
}

} // namespace

// Slots taken in the target cell before a relocation changes anything.
struct MapItemStore::Reservation {
    Item* compactRecord = nullptr;
    std::vector<Item*> fullRecords;
    std::vector<std::uint8_t*> blocks;
    std::size_t nextRecord = 0;
    std::size_t nextBlock = 0;

    void clear()
    {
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
        nextBlock = blocks.size();
        nextRecord = fullRecords.size();
    }
};

MapItemStore::MapItemStore(GameMap& map) : map(map), scratch(std::make_unique<Reservation>())
{
    ItemHandleTable::init();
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
    mapNumber = map.number;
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
}

std::uint32_t MapItemStore::allocPage(std::int32_t originX, std::int32_t originY, ItemPagePool& pool)
{
    return pool.takePage(originX, originY);
}

int MapItemStore::gameMode() const
{
    const int* mode = map.context().gameMode;
    return mode ? *mode : 0;
}

std::int32_t MapItemStore::mapSizeX() const { return static_cast<std::int32_t>(map.terrain().width) * 128; }
std::int32_t MapItemStore::mapSizeY() const { return static_cast<std::int32_t>(map.terrain().height) * 128; }

const ItemPagePool& MapItemStore::poolOf(const Item* item) const
{
    return item->isCompact() ? compactPool : fullPool;
}

ItemPagePool& MapItemStore::poolOf(const Item* item) { return item->isCompact() ? compactPool : fullPool; }

std::int32_t MapItemStore::worldX(const Item* item) const
{
    const Pool& pool = poolOf(item);
    return static_cast<std::int32_t>(pool.pageField(pageOf(pool, item), Pool::fieldOriginX)) + item->x();
}

std::int32_t MapItemStore::worldY(const Item* item) const
{
    const Pool& pool = poolOf(item);
    return static_cast<std::int32_t>(pool.pageField(pageOf(pool, item), Pool::fieldOriginY)) + item->y();
}

Item* MapItemStore::recordAtLink(std::int32_t link) const
{
    if (link > 0)
        return fullPool.itemAt(static_cast<std::uint32_t>(link));
    if (link < 0 && link != INT32_MIN)
        return compactPool.itemAt(static_cast<std::uint32_t>(-link));
    return nullptr;
}

std::int32_t MapItemStore::linkOf(const Item* record) const
{
    const auto offset = static_cast<std::int32_t>(poolOf(record).offsetOf(record));
    return record->isCompact() ? -offset : offset;
}

Item* MapItemStore::firstInSubCell(const ItemPagePool& pool, std::int32_t subCellX, std::int32_t subCellY)
{
    std::uint8_t* head = const_cast<ItemPagePool&>(pool).getSubCellHead(subCellX, subCellY);
    return head ? pool.itemAt(Pool::loadU32(head)) : nullptr;
}

void MapItemStore::pushUnplaced(Item* record)
{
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
    record->setFlags(record->flags() & ~Item::flagUnplaced);
}

void MapItemStore::pushOnSubCell(Item* record)
{
    Pool& pool = poolOf(record);
    std::uint8_t* head = pool.getSubCellHead(worldX(record) / subCellSize, worldY(record) / subCellSize);
    if (!head)
        return;
    record->setNext(Pool::loadU32(head));
    Pool::storeU32(head, pool.offsetOf(record));
}

void MapItemStore::removeFromSubCell(Item* record)
{
    Pool& pool = poolOf(record);
    std::uint8_t* head = pool.getSubCellHead(worldX(record) / subCellSize, worldY(record) / subCellSize);
    if (!head)
        return;
    const std::uint32_t offset = pool.offsetOf(record);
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
            return;
        }
        previous = current;
        at = current->next();
    }
}

Item* MapItemStore::createItem(std::uint16_t type, std::uint16_t appearance, std::int32_t x, std::int32_t y,
                               std::int32_t, std::uint32_t flags)
{
    const bool compact = flags & Item::flagCompact;
    Pool& pool = compact ? compactPool : fullPool;
    Item* record = pool.allocRecord(x >> 12, y >> 12);
    if (!record)
        return nullptr;
    std::memset(record->bytes(), 0, compact ? Item::compactSize : Item::fullSize);
    record->setFlags(Item::newRecordFlags(flags));
    record->setAppearance(appearance);
    record->setType(type);
    record->setOrientation(Quaternion::identity);
    pushUnplaced(record);
    return record;
}

Item* MapItemStore::placeItem(std::int32_t x, std::int32_t y, std::int32_t z, const Quaternion* orientation)
{
    const std::int32_t sizeX = mapSizeX();
    const std::int32_t sizeY = mapSizeY();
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
    popUnplaced(record);
    // A moved item's footprint no longer holds; its owner files it again.
    if ((record->flags() & Item::flagSpansCells) && boundToFastArea())
        fastArea->removeSpans(record);
    FastAreaEntry fastAreaState;
    const bool hadEntry = detachEntry(record, fastAreaState);

    Pool& pool = poolOf(record);
    const std::uint32_t page = pageOf(pool, record);
    const auto originX = static_cast<std::int32_t>(pool.pageField(page, Pool::fieldOriginX));
    const auto originY = static_cast<std::int32_t>(pool.pageField(page, Pool::fieldOriginY));
    if (x - originX < 0 || x - originX >= cellSize || y - originY < 0 || y - originY >= cellSize) {
        Item* moved = relocateItem(record, x, y);
        if (!moved) {
            pushUnplaced(record);
            followPlacement(record, hadEntry, fastAreaState);
            return nullptr;
        }
        record = moved;
    }
    record->setX(static_cast<std::uint16_t>(x & (cellSize - 1)));
    record->setY(static_cast<std::uint16_t>(y & (cellSize - 1)));
    record->setZ(static_cast<std::int16_t>(std::clamp(z, -32768, 32767)));
    pushOnSubCell(record);
    if (orientation)
        record->setOrientation(*orientation);
    // The fast-area entry and draw list follow the target cell. Footprints, the physics body and
    // contact pass, an NPC item's NPC record and gumps of flag 0x800 items hook in here as their
    // services are built.
    if (isShown())
        followPlacement(record, hadEntry, fastAreaState);
    else
        delete fastAreaState.element;
    if (record->type() == Type::waterMarkerType && boundToFastArea())
        fastArea->refreshWaterAround(record);
    return record;
}

Item* MapItemStore::unlinkItem(Item* item)
{
    if (!item || (item->flags() & Item::flagUnplaced))
        return item;
    const Type* type = Type::get(item->type());
    if (type && (type->flags & Type::flagLinksSpaces)) {
        // The portal entries named by properties 8 and 9 are released by the enclosed-space system.
        setProperty(item, 8, 0);
        setProperty(item, 9, 0);
    }
    // Item-anchored gumps (flag 0x800) are hidden by the gump service's hook.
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
        const std::int32_t link = linkOf(item);
        hideItem(item, true);
        // The handler may have destroyed the item or placed it again.
        item = recordAtLink(link);
        if (!Item::isLive(item) || !(item->flags() & Item::flagUnplaced))
            return nullptr;
    }
    return item;
}

bool MapItemStore::relocatesContents(const Item* item) const
{
    if (item->isCompact() || getProperty(item, ItemProperty::firstContent) == 0)
        return false;
    // An NPC item's possessions live in the map-0 store (unless its NPC keeps them in the world,
    // which the NPC service will tell).
    return mapNumber == 0 || item->type() >= Type::npcTypeCount;
}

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
    std::uint32_t steps = fullPool.walkLimit();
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
    reservation.releaseUnused(*this);
    return record;
}

void MapItemStore::relocateProperties(Item* from, Item* to, Reservation& reservation)
{
    to->setPropertiesOffset(0);
    std::uint8_t* previous = nullptr;
    std::uint32_t steps = fullPool.getCommitted() / Pool::blockSize;
    for (std::uint32_t offset = from->propertiesOffset(); offset && steps--;) {
        std::uint8_t* old = fullPool.blockAt(offset);
        if (!old || !(isWideBlock(old[0]) || isShortBlock(old[0])) || reservation.nextBlock >= reservation.blocks.size())
            break;
        std::uint8_t* block = reservation.blocks[reservation.nextBlock++];
        std::memcpy(block, old, Pool::blockSize);
        offset = blockLink(block);
        setBlockLink(block, 0);
        if (previous)
            setBlockLink(previous, fullPool.offsetOf(block));
        else
            to->setPropertiesOffset(fullPool.offsetOf(block));
        fullPool.freeBlock(old);
        previous = block;
    }
    from->setPropertiesOffset(0);
}

Item* MapItemStore::relocateReserved(Item* item, std::int32_t x, std::int32_t y, Reservation& reservation)
{
    const bool compact = item->isCompact();
    Item* record = compact ? reservation.compactRecord : reservation.fullRecords[reservation.nextRecord++];
    if (compact)
        reservation.compactRecord = nullptr;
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
    if (row)
        ItemHandleTable::relocate(row, record, this);
    // The selection registration keyed on the old record and an NPC's equipment slot naming it are
    // re-keyed by their services.
    if (!compact && relocatesContents(record)) {
        const auto newOffset = fullPool.offsetOf(record);
        Item* previous = nullptr;
        std::uint32_t steps = fullPool.walkLimit();
        for (auto offset = static_cast<std::uint32_t>(getProperty(record, ItemProperty::firstContent));
             offset && steps--;) {
            Item* content = fullPool.itemAt(offset);
            if (!content || reservation.nextRecord >= reservation.fullRecords.size())
                break;
            offset = content->next();
            const bool inNpcStore = content->containerInNpcPossessions();
            Item* moved = relocateReserved(content, x, y, reservation);
            moved->setContainer(newOffset, inNpcStore);
            moved->setNext(0);
            if (previous)
                previous->setNext(fullPool.offsetOf(moved));
            else
                setProperty(record, ItemProperty::firstContent, static_cast<std::int32_t>(fullPool.offsetOf(moved)));
            previous = moved;
        }
    }
    item->setType(Item::freedType);
    poolOf(item).freeRecord(item);
    return record;
}

void MapItemStore::destroyItem(Item* item, bool withContents)
{
    if (!item)
        return;
    auto& guard = destroyGuardList();
    if (std::find(guard.begin(), guard.end(), item) != guard.end())
        return;
    guard.insert(guard.begin(), item);
    const Item* guarded = item;
    const auto endGuard = [&guard, guarded] {
        auto at = std::find(guard.begin(), guard.end(), guarded);
        if (at != guard.end())
            guard.erase(at);
    };

    // Item-anchored gumps and container gumps (flag 0x800) are closed by the gump service.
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
    // The physics contacts' usecode events are sent by the physics service. A shown item leaves
    // the draw list and the fast area with their events while its record is whole; the guard keeps
    // the handlers from destroying it again, and an item they moved to another record is left
    // where it went.
    if (boundToFastArea() && (item->flags() & (Item::flagShown | Item::flagInDrawList))) {
        const std::int32_t link = linkOf(item);
        if (item->flags() & Item::flagSpansCells)
            fastArea->removeSpans(item);
        removeFromFastArea(item, true);
        item = recordAtLink(link);
        if (!Item::isLive(item)) {
            endGuard();
            return;
        }
    }
    dropFastAreaState(item);
    item->setFlags(item->flags() & ~(Item::flagShown | Item::flagInDrawList));
    if (const std::uint32_t row = getHandleRow(item))
        ItemHandleTable::relocate(row, nullptr, this);
    freeProperties(item);
    unlinkItem(item);
    popUnplaced(item);
    item->setType(Item::freedType);
    poolOf(item).freeRecord(item);
    endGuard();
}

Item* MapItemStore::addToContainer(Item* container, Item* item, bool* merged, bool mergePiles)
{
    if (merged)
        *merged = false;
    if (!container || !item || item->isCompact() || container->isCompact() || container == item)
        return nullptr;
    if (mergePiles && container->type() == 0) {
        const Type* type = Type::get(item->type());
        const int base = type ? type->baseType : -1;
        if (base == goldBaseType || base == arrowsBaseType) {
            const std::int32_t amount = getProperty(item, ItemProperty::quantity);
            if (Item* pile = findContentOfTypeDeep(container, base)) {
                const auto pileOffset = fullPool.offsetOf(pile);
                destroyItem(item, true);
                pile = fullPool.itemAt(pileOffset);
                addQuantity(pile, amount);
                if (merged)
                    *merged = true;
                return pile;
            }
            const Type* baseRecord = Type::get(base);
            const std::int32_t containerOffset = static_cast<std::int32_t>(fullPool.offsetOf(container));
            // Made before the item goes, so a full cell loses nothing.
            Item* pile = createItem(static_cast<std::uint16_t>(base), baseRecord ? baseRecord->defaultAppearance : 0,
                                    worldX(container), worldY(container), 0, 0);
            if (!pile)
                return nullptr;
            const std::int32_t pileLink = linkOf(pile);
            destroyItem(item, true);
            pile = recordAtLink(pileLink);
            container = fullPool.itemAt(static_cast<std::uint32_t>(containerOffset));
            setProperty(pile, ItemProperty::quantity, amount);
            setProperty(pile, 116, 1);
            if (merged)
                *merged = true;
            item = pile;
        }
    }
    if (mapNumber != 0 && container->type() < Type::npcTypeCount)
        return giveToNpc(container, item, -1);
    return containInStore(container, item);
}

Item* MapItemStore::containInStore(Item* container, Item* item)
{
    const std::int32_t containerLink = linkOf(container);
    item = unlinkItem(item);
    if (!item)
        return nullptr;
    popUnplaced(item);
    if (item->flags() & Item::flagShown) {
        const std::int32_t link = linkOf(item);
        removeFromFastArea(item, true);
        // The handlers may have destroyed either item.
        item = recordAtLink(link);
        container = recordAtLink(containerLink);
        if (!Item::isLive(item))
            return nullptr;
        if (!Item::isLive(container)) {
            pushUnplaced(item);
            return nullptr;
        }
    }
    const std::uint32_t containerOffset = fullPool.offsetOf(container);
    const std::uint32_t containerPage = pageOf(fullPool, container);
    if (containerPage != pageOf(fullPool, item) &&
        (fullPool.pageField(containerPage, Pool::fieldOriginX) !=
             fullPool.pageField(pageOf(fullPool, item), Pool::fieldOriginX) ||
         fullPool.pageField(containerPage, Pool::fieldOriginY) !=
             fullPool.pageField(pageOf(fullPool, item), Pool::fieldOriginY))) {
        Item* moved = relocateItem(item, worldX(container), worldY(container));
        if (!moved) {
            pushUnplaced(item);
            return nullptr;
        }
        item = moved;
        container = fullPool.itemAt(containerOffset);
    }
    const auto first = static_cast<std::uint32_t>(getProperty(container, ItemProperty::firstContent));
    const std::uint32_t itemOffset = fullPool.offsetOf(item);
    setProperty(container, ItemProperty::firstContent, static_cast<std::int32_t>(itemOffset));
    if (static_cast<std::uint32_t>(getProperty(container, ItemProperty::firstContent)) != itemOffset) {
        pushUnplaced(item); // no block for the link: the item stays out
        return nullptr;
    }
    item->setNext(first);
    item->setContainer(containerOffset, false);
    item->setFlags(item->flags() | Item::flagContained);
    return item;
}

Item* MapItemStore::giveToNpc(Item* container, Item* item, int)
{
    // The NPC possessions store takes the item once it is built; until then it is kept here.
    return containInStore(container, item);
}

Item* MapItemStore::takeFromNpc(Item* item)
{
    // Until the NPC possessions transfer is built the item is detached where it lies.
    if (MapItemStore* store = possessionsStore())
        store->detachFromContainer(item);
    return item;
}

Item* MapItemStore::removeFromContainer(Item* item, bool takeBack, bool)
{
    if (!item || !item->isContained())
        return item;
    // Sounds of the item stop and an NPC unequips it through their services.
    if (item->containerInNpcPossessions() && mapNumber != 0) {
        if (takeBack)
            return takeFromNpc(item);
        if (MapItemStore* store = possessionsStore()) {
            store->detachFromContainer(item);
            return item;
        }
    }
    detachFromContainer(item);
    return item;
}

void MapItemStore::detachFromContainer(Item* item)
{
    if (!item)
        return;
    MapItemStore* owner = this;
    if (item->containerInNpcPossessions() && mapNumber != 0)
        if (MapItemStore* store = possessionsStore())
            owner = store;
    if (item->isContained()) {
        Pool& pool = owner->fullPool;
        Item* container = pool.itemAt(item->containerOffset());
        const std::uint32_t offset = pool.offsetOf(item);
        if (container && pool.contains(item)) {
            const auto first = static_cast<std::uint32_t>(owner->getProperty(container, ItemProperty::firstContent));
            if (first == offset) {
                owner->setProperty(container, ItemProperty::firstContent, static_cast<std::int32_t>(item->next()));
            } else {
                std::uint32_t steps = pool.walkLimit();
                for (Item* at = pool.itemAt(first); at && steps--; at = pool.itemAt(at->next())) {
                    if (at->next() == offset) {
                        at->setNext(item->next());
                        break;
                    }
                }
            }
        }
    }
    item->setNext(0);
    item->setX(0);
    item->setY(0);
    item->setZ(0);
    item->setOrientationAfterContainer();
    item->setFlags(item->flags() & ~Item::flagContained);
}

std::int32_t MapItemStore::decrementQuantity(Item* item)
{
    if (!item)
        return 0;
    if (item->isContained() && item->containerInNpcPossessions() && mapNumber != 0)
        if (MapItemStore* store = possessionsStore(); store && store != this)
            return store->decrementQuantity(item);
    const std::int32_t quantity = getProperty(item, ItemProperty::quantity);
    if (quantity <= 1) {
        destroyItem(item, true);
        return 0;
    }
    setProperty(item, ItemProperty::quantity, quantity - 1);
    return quantity - 1;
}

std::int32_t MapItemStore::addQuantity(Item* item, std::int32_t amount)
{
    if (!item)
        return 0;
    if (item->isContained() && item->containerInNpcPossessions() && mapNumber != 0)
        if (MapItemStore* store = possessionsStore(); store && store != this)
            return store->addQuantity(item, amount);
    const std::int32_t quantity = getProperty(item, ItemProperty::quantity);
    if (amount < 1 && -static_cast<std::int64_t>(amount) >= quantity) {
        destroyItem(item, true);
        return 0;
    }
    std::int64_t sum = static_cast<std::int64_t>(quantity) + amount;
    if (amount > 0)
        sum = std::min<std::int64_t>(sum, quantityCap);
    setProperty(item, ItemProperty::quantity, static_cast<std::int32_t>(sum));
    return static_cast<std::int32_t>(sum);
}

Item* MapItemStore::findDeep(Item* container, int depth, bool (*match)(const Item*, int, int), int a, int b)
{
    if (!container || container->isCompact() || depth >= maxContentDepth)
        return nullptr;
    std::uint32_t steps = fullPool.walkLimit();
    for (auto offset = static_cast<std::uint32_t>(getProperty(container, ItemProperty::firstContent));
         offset && steps--;) {
        Item* content = fullPool.itemAt(offset);
        if (!content)
            break;
        if (match(content, a, b))
            return content;
        if (Item* found = findDeep(content, depth + 1, match, a, b))
            return found;
        offset = content->next();
    }
    return nullptr;
}

Item* MapItemStore::findContentOfTypeDeep(Item* container, int type)
{
    return findDeep(container, 0, [](const Item* item, int wanted, int) { return item->type() == wanted; }, type, 0);
}

Item* MapItemStore::findContentOfBaseTypeAndTag(Item* container, int baseType, int tag)
{
    return findContentOfBaseTypeAndTagDeep(container, baseType, tag);
}

Item* MapItemStore::findContentOfBaseTypeAndTagDeep(Item* container, int baseType, int tag)
{
    return findDeep(
        container, 0,
        [](const Item* item, int base, int wantedTag) {
            const Type* type = Type::get(item->type());
            return type && type->baseType == base && item->tag() == wantedTag;
        },
        baseType, tag);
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
    if (gameMode() == 0 || !opensForReading(nonfixedPath))
        nonfixedPath = dataPath(runtimeFolder, ItemPoolFiles::nonfixedName(mapNumber));
    if (!opensForReading(fixedPath) || !opensForReading(nonfixedPath))
        return false;
    const std::uint32_t compactReservation = compactPool.getReserved();
    const std::uint32_t fullReservation = fullPool.getReserved();
    if (ItemPoolFiles::readFixed(fixedPath.c_str(), compactPool) &&
        ItemPoolFiles::readNonfixed(nonfixedPath.c_str(), unplacedHead, fullPool))
        return true;
    // Half a store is no store: the pool read first goes too.
    emptyPools(compactReservation, fullReservation);
    return false;
}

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

std::int32_t MapItemStore::getItemPosition(const Item* item) const
{
    if (!item)
        return 0;
    return linkOf(item);
}

Item* MapItemStore::getItemAtPosition(std::int32_t position) const { return recordAtLink(position); }

// Fast area.

namespace {

// Dormant items of these types still get usecode event 5.
bool getsDormantEvents(int type)
{
    return type == 1094 || type == 1255 || type == 5113 || type == 5269 || type == 3803;
}

bool isTriggerBox(int type) { return type == 1111 || type == 5608; }

// The origin of the 4096-unit store cell holding a fast-area cell placed at this (unfolded) column
// or row; rounds down for cells placed west or south of the map.
std::int32_t storeCellOrigin(int placed) { return (placed >> 2) * 4096; }

constexpr std::uint32_t noEntryBits = 0xFFC00000;
constexpr int propertyScale = 66;
constexpr int propertyScaleX = 73;
constexpr int propertyFootprint = 76;
constexpr int propertyRespawnTemplate = 84;
constexpr int propertySelection = 60;
constexpr int propertyTriggerBox = 64;

} // namespace

bool MapItemStore::boundToFastArea() const { return fastArea && currentItemStore == this; }

bool MapItemStore::isDormant(const Item* item) const
{
    return (item->flags() & Item::flagDormant) && gameMode() != 0;
}

bool MapItemStore::savedGameLoading() const
{
    const bool* loading = map.context().savedGameLoading;
    return loading && *loading;
}

FastAreaEntry* MapItemStore::getFastAreaEntry(const Item* item)
{
    if (!item || !boundToFastArea())
        return nullptr;
    const std::uint32_t slot = item->entrySlot();
    if (slot < 1 || slot >= Item::noEntrySlot)
        return nullptr;
    FastAreaCell* cell = fastArea->getCellOfItem(item);
    return cell && cell->entries ? &cell->entries[slot] : nullptr;
}

FastAreaEntry* MapItemStore::getOrCreateFastAreaEntry(Item* item)
{
    FastAreaEntry* entry = getFastAreaEntry(item);
    if (!entry && item) {
        ensureInFastArea(item);
        entry = getFastAreaEntry(item);
    }
    return entry;
}

FastAreaEntry* MapItemStore::takeEntry(Item* item)
{
    FastAreaCell* cell = boundToFastArea() ? fastArea->getCellOfItem(item) : nullptr;
    if (!cell || cell->freeEntry < 1)
        return nullptr;
    const std::int32_t slot = cell->freeEntry;
    FastAreaEntry& entry = cell->entries[static_cast<std::size_t>(slot)];
    cell->freeEntry = entry.nextFree;
    ++cell->usedEntries;
    item->setEntrySlot(static_cast<std::uint32_t>(slot));
    entry = FastAreaEntry{};
    entry.itemOffset = linkOf(item);
    return &entry;
}

void MapItemStore::releaseEntry(Item* item)
{
    if (!item)
        return;
    const std::uint32_t slot = item->entrySlot();
    FastAreaCell* cell = slot >= 1 && slot < Item::noEntrySlot && boundToFastArea() ? fastArea->getCellOfItem(item)
                                                                                    : nullptr;
    if (cell && cell->entries) {
        cancelPendingBuilds(item);
        FastAreaEntry& entry = cell->entries[slot];
        // An element a cancelled load built that no one took yet.
        if (entry.element) {
            if (view)
                view->removeFromDrawList(entry.element);
            delete entry.element;
        }
        entry = FastAreaEntry{};
        entry.nextFree = cell->freeEntry;
        cell->freeEntry = static_cast<std::int32_t>(slot);
        --cell->usedEntries;
    }
    item->setFlags(item->flags() | noEntryBits);
}

bool MapItemStore::enterFastArea(Item* item)
{
    if (!item || (item->flags() & Item::flagShown))
        return false;
    const Type* type = Type::get(item->type());
    const bool typeFlag = type && (type->flags & Type::flagFastAreaItemFlag);
    item->setFlags(typeFlag ? item->flags() | Item::flagTypeFlag8 : item->flags() & ~Item::flagTypeFlag8);
    if (isDormant(item)) {
        if (isTriggerBox(item->type()) && !getFastAreaEntry(item))
            takeEntry(item);
        if (getsDormantEvents(item->type()) && !savedGameLoading())
            UsecodeEventSink::send(item, UsecodeEventSink::eventFastArea, 1);
        return false;
    }
    // Story NPCs outside their presence window stay out once NPC records exist.
    FastAreaEntry* entry = getFastAreaEntry(item);
    if (!entry)
        entry = takeEntry(item);
    if (!entry)
        return false;
    item->setFlags((item->flags() | Item::flagShown) & ~Item::flagSounds);
    positionElement(item, *entry);
    if (isTriggerBox(item->type()))
        entry->getElement(*this, item);
    return true;
}

void MapItemStore::announceEntered(Item* item)
{
    if (!item)
        return;
    const std::int32_t link = linkOf(item);
    awaitingAnnouncement.erase(link);
    if (isDormant(item) || gameMode() == 0)
        return;
    if (!savedGameLoading())
        UsecodeEventSink::send(item, UsecodeEventSink::eventFastArea, 1);
    // The handler may have destroyed or moved the item.
    item = recordAtLink(link);
    if (!Item::isLive(item))
        return;
    if (item->type() < Type::npcTypeCount && npcEntryCount < npcEntryCapacity)
        npcEntries[npcEntryCount++] = item;
    if (map.context().tintChunkCrossingItems && !item->isCompact() && !isTriggerBox(item->type()) &&
        !(item->flags() & Item::flagSpansCells) && getProperty(item, propertyFootprint) == 0) {
        // Bounds that cross a cell edge need a footprint to be shown from the cells they reach.
        const FastAreaEntry* entry = getFastAreaEntry(item);
        if (Element* element = entry ? entry->element : nullptr) {
            const Vector3& at = element->getPosition();
            const auto cellOf = [](float v) { return truncateToInt32(v) >> cellShift; };
            if (cellOf(at.x + element->minimum.x) != cellOf(at.x + element->maximum.x) ||
                cellOf(at.y + element->minimum.y) != cellOf(at.y + element->maximum.y)) {
                element->colour[0] = 0.0f;
                element->colour[1] = 10.0f;
                element->colour[2] = 0.0f;
            }
        }
    }
}

void MapItemStore::ensureInFastArea(Item* item)
{
    if (!item || (item->flags() & Item::flagShown))
        return;
    if (enterFastArea(item)) {
        if (!item->isCompact() && getProperty(item, propertyFootprint) != 0 && !(item->flags() & Item::flagSpansCells))
            updateFootprint(item);
        announceEntered(item);
    }
    if (item->type() < Type::npcTypeCount)
        processEntered();
}

void MapItemStore::processEntered()
{
    static bool running = false;
    if (running)
        return;
    running = true;
    // The NPC service places the queued NPCs; until it exists the queue is only emptied.
    npcEntries.fill(nullptr);
    npcEntryCount = 0;
    running = false;
}

void MapItemStore::removeFromFastArea(Item* item, bool ignoreSpans)
{
    if (!item)
        return;
    if (!boundToFastArea()) {
        item->setFlags(item->flags() & ~Item::flagShown);
        return;
    }
    if (!ignoreSpans && (item->flags() & Item::flagSpansCells) &&
        fastArea->spanReaches(item, FastAreaCell::flagLoaded))
        return;
    awaitingAnnouncement.erase(linkOf(item));
    if (isDormant(item)) {
        if (getsDormantEvents(item->type()))
            UsecodeEventSink::send(item, UsecodeEventSink::eventFastArea, 0);
        if (isTriggerBox(item->type()))
            releaseEntry(item);
        return;
    }
    // An item that never entered has nothing to leave.
    if (!(item->flags() & Item::flagShown)) {
        if (getFastAreaEntry(item))
            releaseEntry(item);
        return;
    }
    const std::int32_t link = linkOf(item);
    if (item->flags() & Item::flagInDrawList) {
        // Leaving the fast area, the item leaves the draw list whatever cells it reaches.
        hideItem(item, true);
        // The handler may have destroyed the item, or taken it out already.
        item = recordAtLink(link);
        if (!Item::isLive(item) || !(item->flags() & Item::flagShown))
            return;
    }
    if (gameMode() != 0)
        UsecodeEventSink::send(item, UsecodeEventSink::eventFastArea, 0);
    // The handler may have destroyed or moved the item.
    item = recordAtLink(link);
    if (!Item::isLive(item))
        return;
    if (FastAreaEntry* entry = getFastAreaEntry(item)) {
        if (entry->element && view)
            view->removeFromDrawList(entry->element);
        delete entry->element;
        entry->element = nullptr;
        entry->body = nullptr;
    }
    item->setFlags(item->flags() & ~(Item::flagShown | Item::flagInDrawList));
    if (!item->isCompact()) {
        const std::int32_t selection = getProperty(item, propertySelection);
        if (selection != 0 && selection < 0x8000)
            setProperty(item, propertySelection, 0);
    }
    releaseEntry(item);
}

void MapItemStore::showItem(Item* item)
{
    if (!item || (item->flags() & Item::flagInDrawList) || isDormant(item) || !(item->flags() & Item::flagShown) ||
        !isShown())
        return;
    FastAreaEntry* entry = getFastAreaEntry(item);
    if (!entry)
        return;
    entry->getElement(*this, item);
    item->setFlags(item->flags() | Item::flagInDrawList);
    const std::int32_t link = linkOf(item);
    UsecodeEventSink::send(item, UsecodeEventSink::eventDrawList, 1);
    item = recordAtLink(link);
    if (!Item::isLive(item) || !(item->flags() & Item::flagInDrawList))
        return;
    entry = getFastAreaEntry(item);
    if (!entry)
        return;
    positionElement(item, *entry);
    if (entry->element)
        view->addToDrawList(entry->element);
}

void MapItemStore::hideItem(Item* item, bool ignoreSpans)
{
    if (!item)
        return;
    if (!boundToFastArea()) {
        item->setFlags(item->flags() & ~Item::flagInDrawList);
        return;
    }
    if (isDormant(item) || !(item->flags() & Item::flagInDrawList))
        return;
    if (!ignoreSpans && (item->flags() & Item::flagSpansCells)) {
        // A spanning item stays while its home cell or a cell it reaches is shown.
        const std::int32_t x = worldX(item);
        const std::int32_t y = worldY(item);
        const bool homeShown =
            x >= 0 && y >= 0 && (fastArea->cellFlags(x >> cellShift, y >> cellShift) & FastAreaCell::flagShown);
        if (homeShown || fastArea->spanReaches(item, FastAreaCell::flagShown))
            return;
    }
    // The flag goes before the event, so that a handler that hides or destroys the item does not
    // send the event a second time.
    const std::int32_t link = linkOf(item);
    item->setFlags(item->flags() & ~Item::flagInDrawList);
    UsecodeEventSink::send(item, UsecodeEventSink::eventDrawList, 0);
    item = recordAtLink(link);
    if (!Item::isLive(item) || (item->flags() & Item::flagInDrawList))
        return;
    FastAreaEntry* entry = getFastAreaEntry(item);
    if (entry && entry->element && view)
        view->removeFromDrawList(entry->element);
}

void MapItemStore::positionElement(Item* item, FastAreaEntry& entry)
{
    if (!isShown() || !entry.element)
        return;
    entry.element->item = item;
    std::int32_t x = worldX(item);
    std::int32_t y = worldY(item);
    if ((map.flags & GameMap::FlagWraps) && playing() && boundToFastArea()) {
        // Near the seam the fast area may place the item's terrain a map's width away.
        if (const TerrainCell* terrain = fastArea->getTerrainCellOfItem(item)) {
            x = storeCellOrigin(terrain->placedColumn()) + item->x();
            y = storeCellOrigin(terrain->placedRow()) + item->y();
        }
    }
    entry.element->setPosition(static_cast<float>(x), static_cast<float>(y), static_cast<float>(item->z()));
    entry.element->setOrientation(item->getOrientation());
}

void MapItemStore::ensureElement(Item* item)
{
    if (FastAreaEntry* entry = getFastAreaEntry(item))
        entry->getElement(*this, item);
}

void MapItemStore::shiftCellItems(std::int32_t column, std::int32_t row, const TerrainCell& terrain)
{
    // Loader B may still be writing the Elements of a cell that is loading; they are placed when
    // its load finishes.
    if (boundToFastArea()) {
        const FastAreaCell* cell = fastArea->cellAt(column, row);
        if (cell && (cell->flags & FastAreaCell::flagLoadPending))
            return;
    }
    const std::int32_t originX = storeCellOrigin(terrain.placedColumn());
    const std::int32_t originY = storeCellOrigin(terrain.placedRow());
    for (std::int32_t link : cellLinks(column, row)) {
        const Item* item = recordAtLink(link);
        const FastAreaEntry* entry = item ? getFastAreaEntry(item) : nullptr;
        if (entry && entry->element)
            entry->element->setPosition(static_cast<float>(originX + item->x()), static_cast<float>(originY + item->y()),
                                        static_cast<float>(item->z()));
    }
}

void MapItemStore::setItemAppearance(Item* item, std::uint16_t appearance, bool keepRecord)
{
    if (!item)
        return;
    FastAreaEntry* entry = getOrCreateFastAreaEntry(item);
    const bool listed = item->flags() & Item::flagInDrawList;
    if (entry && listed && entry->element && view)
        view->removeFromDrawList(entry->element);
    void* controller = entry ? entry->controller : nullptr;
    if (entry && (item->flags() & Item::flagShown)) {
        cancelPendingBuilds(item);
        entry->body = nullptr;
        delete entry->element;
        entry->element = nullptr;
    }
    if (!keepRecord)
        item->setAppearance(appearance);
    if (entry && !isDormant(item) && (item->flags() & Item::flagShown))
        ensureElement(item);
    if (!entry)
        return;
    // The movement controller is bound to the item again once controllers exist.
    entry->controller = controller;
    if (listed && entry->element && view)
        view->addToDrawList(entry->element);
}

std::vector<std::int32_t> MapItemStore::cellLinks(std::int32_t column, std::int32_t row)
{
    std::vector<std::int32_t> links;
    for (ItemPagePool* pool : {&compactPool, &fullPool})
        forEachInSubCell(*pool, column, row, [&](Item* item) { links.push_back(linkOf(item)); });
    return links;
}

void MapItemStore::enterCell(std::int32_t column, std::int32_t row)
{
    std::vector<std::int32_t> entered;
    for (std::int32_t link : cellLinks(column, row)) {
        Item* item = recordAtLink(link);
        if (!item)
            continue;
        if (!item->isCompact() && getProperty(item, propertyRespawnTemplate) != 0)
            item->setFlags(item->flags() | Item::flagDormant);
        if (enterFastArea(item))
            entered.push_back(link);
    }
    if (gameMode() == 1) {
        for (std::int32_t link : fastArea->reachingItems(column, row)) {
            Item* item = recordAtLink(link);
            if (Item::isLive(item) && !getFastAreaEntry(item) && enterFastArea(item))
                entered.push_back(link);
        }
    }
    awaitingAnnouncement.insert(entered.begin(), entered.end());
    for (std::int32_t link : entered) {
        // Announced already, or gone, through an earlier item's handler.
        if (awaitingAnnouncement.erase(link) == 0)
            continue;
        Item* item = recordAtLink(link);
        if (Item::isLive(item) && (item->flags() & Item::flagShown))
            announceEntered(item);
    }
    if (gameMode() == 1 && !savedGameLoading())
        respawnFromTemplates(column, row);
}

void MapItemStore::respawnFromTemplates(std::int32_t column, std::int32_t row)
{
    const std::vector<std::int32_t> links = cellLinks(column, row);
    for (std::int32_t link : links) {
        Item* source = link > 0 ? recordAtLink(link) : nullptr;
        if (!Item::isLive(source) || getProperty(source, propertyRespawnTemplate) == 0)
            continue;
        const std::uint16_t type = source->type();
        const std::int32_t x = worldX(source);
        const std::int32_t y = worldY(source);
        const std::int16_t z = source->z();
        bool copyPresent = false;
        for (std::int32_t other : cellLinks(column, row)) {
            const Item* item = other > 0 && other != link ? recordAtLink(other) : nullptr;
            if (item && item->type() == type && worldX(item) == x && worldY(item) == y && item->z() == z) {
                copyPresent = true;
                break;
            }
        }
        if (copyPresent)
            continue;
        const Quaternion orientation = source->getOrientation();
        if (createItem(type, source->appearance(), x, y, z, Item::flagSolid))
            placeItem(x, y, z, &orientation);
    }
}

void MapItemStore::leaveCell(std::int32_t column, std::int32_t row)
{
    std::vector<std::int32_t> transient;
    for (std::int32_t link : cellLinks(column, row)) {
        Item* item = recordAtLink(link);
        if (!Item::isLive(item))
            continue;
        removeFromFastArea(item, false);
        if (link > 0 && gameMode() == 1 && (item->flags() & Item::flagTransient))
            transient.push_back(link);
    }
    for (std::int32_t link : transient) {
        Item* item = recordAtLink(link);
        if (Item::isLive(item))
            destroyItem(item, true);
    }
}

void MapItemStore::showCell(std::int32_t column, std::int32_t row)
{
    buildMissingElements(column, row);
    for (std::int32_t link : cellLinks(column, row)) {
        Item* item = recordAtLink(link);
        if (Item::isLive(item))
            showItem(item);
    }
    if (gameMode() != 1 || !boundToFastArea())
        return;
    for (std::int32_t link : fastArea->reachingItems(column, row)) {
        Item* item = recordAtLink(link);
        if (!Item::isLive(item))
            continue;
        if (!getFastAreaEntry(item))
            ensureInFastArea(item);
        item = recordAtLink(link);
        if (Item::isLive(item) && !(item->flags() & Item::flagInDrawList))
            showItem(item);
    }
}

void MapItemStore::buildMissingElements(std::int32_t column, std::int32_t row)
{
    if (!isShown() || !boundToFastArea() || !loaderB)
        return;
    fastArea->cancelCellBuilds(fastArea->cellAt(column, row));
    std::vector<BackgroundLoader::InstanceOrder> orders;
    for (std::int32_t link : cellLinks(column, row)) {
        Item* item = recordAtLink(link);
        if (!item || (item->flags() & Item::flagInDrawList) || !(item->flags() & Item::flagShown) || isDormant(item))
            continue;
        FastAreaEntry* entry = getFastAreaEntry(item);
        if (entry && !entry->element && item->appearance() < 8000)
            orders.push_back({&entry->element, item->appearance()});
    }
    BackgroundLoader::buildInstancesNow(orders);
}

void MapItemStore::hideCell(std::int32_t column, std::int32_t row)
{
    std::vector<std::int32_t> links = cellLinks(column, row);
    // Items reaching in from other cells leave the draw list too when no cell of theirs is shown.
    if (boundToFastArea()) {
        const std::vector<std::int32_t> reaching = fastArea->reachingItems(column, row);
        links.insert(links.end(), reaching.begin(), reaching.end());
    }
    for (std::int32_t link : links) {
        Item* item = recordAtLink(link);
        if (Item::isLive(item) && (item->flags() & Item::flagInDrawList))
            hideItem(item, false);
    }
}

void MapItemStore::registerSpanningItem(Item* item, std::int32_t xMin, std::int32_t yMin, std::int32_t xMax,
                                        std::int32_t yMax)
{
    if (!item || !boundToFastArea())
        return;
    fastArea->registerSpans(item, xMin, yMin, xMax, yMax, worldX(item) >> cellShift, worldY(item) >> cellShift);
}

void MapItemStore::registerCellSpans(std::int32_t column, std::int32_t row)
{
    for (std::int32_t link : cellLinks(column, row)) {
        Item* item = recordAtLink(link);
        if (!item)
            continue;
        item->setFlags((item->flags() & ~(Item::flagShown | Item::flagInDrawList | Item::flagSpansCells)) |
                       noEntryBits);
        if (item->isCompact()) {
            const auto& [centre, radius] = appearanceSphere(item->appearance());
            registerSphereFootprint(item, centre, radius, radius);
            continue;
        }
        if (!isTriggerBox(item->type())) {
            const Type* type = Type::get(item->type());
            if (type && type->weight == Type::weightImmovable && getProperty(item, propertyFootprint) != 0)
                updateFootprint(item);
            continue;
        }
        // A trigger box's footprint is its property-64 box.
        const auto box = static_cast<std::uint32_t>(getProperty(item, propertyTriggerBox));
        const std::int32_t scale = static_cast<std::int32_t>((box >> 2) & 0x3F);
        const std::int32_t halfX = std::max<std::int32_t>(2, static_cast<std::int32_t>((box >> 8) & 0xFF) * scale) / 2;
        const std::int32_t halfY = std::max<std::int32_t>(2, static_cast<std::int32_t>((box >> 16) & 0xFF) * scale) / 2;
        const std::int32_t x = worldX(item);
        const std::int32_t y = worldY(item);
        const auto cellOf = [](std::int32_t v) { return v >> cellShift; };
        if (cellOf(x - halfX) != cellOf(x + halfX) || cellOf(y - halfY) != cellOf(y + halfY) ||
            cellOf(x - halfX) != cellOf(x) || cellOf(y - halfY) != cellOf(y))
            registerSpanningItem(item, x - halfX, y - halfY, x + halfX, y + halfY);
    }
}

bool MapItemStore::getScaleFactors(const Item* item, Vector3& scale) const
{
    scale = Vector3(1.0f, 1.0f, 1.0f);
    bool set = false;
    const auto all = static_cast<std::uint32_t>(getProperty(item, propertyScale));
    if (all != 0 && all != 100) {
        const float s = static_cast<float>(all) / 100.0f;
        scale = Vector3(s, s, s);
        set = true;
    }
    float* axes[3] = {&scale.x, &scale.y, &scale.z};
    for (int axis = 0; axis < 3; ++axis) {
        const auto value = static_cast<std::uint32_t>(getProperty(item, propertyScaleX + axis));
        if (value == 100)
            continue;
        *axes[axis] = value == 0 ? 1.0f : static_cast<float>(value) / 100.0f;
        set = true;
    }
    return set;
}

const std::pair<Vector3, float>& MapItemStore::appearanceSphere(int appearance)
{
    auto found = appearanceSpheres.find(appearance);
    if (found != appearanceSpheres.end())
        return found->second;
    Element::Header header;
    std::pair<Vector3, float> sphere{Vector3(), 0.0f};
    if (Element::readHeader(appearance, header))
        sphere = {header.centre, header.radius};
    return appearanceSpheres.emplace(appearance, sphere).first->second;
}

void MapItemStore::updateFootprint(Item* item)
{
    if (!item)
        return;
    const auto& [centre, radius] = appearanceSphere(item->appearance());
    Vector3 scale;
    if (getScaleFactors(item, scale))
        registerSphereFootprint(item, centre, radius * scale.x, radius * scale.y);
    else
        registerSphereFootprint(item, centre, radius, radius);
}

void MapItemStore::registerSphereFootprint(Item* item, const Vector3& centre, float halfX, float halfY)
{
    if (!boundToFastArea())
        return;
    const Vector3 turned = item->getOrientation().toMatrix() * centre;
    const float x = static_cast<float>(worldX(item)) + turned.x;
    const float y = static_cast<float>(worldY(item)) + turned.y;
    const std::int32_t xMin = truncateToInt32(x - halfX);
    const std::int32_t xMax = truncateToInt32(x + halfX);
    const std::int32_t yMin = truncateToInt32(y - halfY);
    const std::int32_t yMax = truncateToInt32(y + halfY);
    const std::int32_t homeColumn = worldX(item) >> cellShift;
    const std::int32_t homeRow = worldY(item) >> cellShift;
    if ((xMin >> cellShift) == homeColumn && (xMax >> cellShift) == homeColumn && (yMin >> cellShift) == homeRow &&
        (yMax >> cellShift) == homeRow)
        return;
    registerSpanningItem(item, xMin, yMin, xMax, yMax);
}

void MapItemStore::dropFastAreaState(Item* item)
{
    awaitingAnnouncement.erase(linkOf(item));
    if ((item->flags() & Item::flagSpansCells) && boundToFastArea())
        fastArea->removeSpans(item);
    FastAreaEntry dropped;
    if (!detachEntry(item, dropped))
        return;
    if (dropped.element && view)
        view->removeFromDrawList(dropped.element);
    delete dropped.element;
    item->setFlags(item->flags() & ~(Item::flagShown | Item::flagInDrawList));
}

void MapItemStore::cancelPendingBuilds(const Item* item)
{
    if (!item || !boundToFastArea())
        return;
    const std::int32_t x = worldX(item);
    const std::int32_t y = worldY(item);
    if (x >= 0 && y >= 0)
        fastArea->cancelCellBuilds(fastArea->cellAt(x >> cellShift, y >> cellShift));
}

bool MapItemStore::detachEntry(Item* item, FastAreaEntry& saved)
{
    cancelPendingBuilds(item);
    FastAreaEntry* entry = getFastAreaEntry(item);
    if (!entry) {
        // A slot no cell holds: the item is out of the fast area.
        if (item->entrySlot() < Item::noEntrySlot)
            item->setFlags((item->flags() | noEntryBits) & ~(Item::flagShown | Item::flagInDrawList));
        return false;
    }
    saved = *entry;
    entry->element = nullptr;
    releaseEntry(item);
    return true;
}

void MapItemStore::followPlacement(Item* record, bool hadEntry, FastAreaEntry& saved)
{
    if (!boundToFastArea()) {
        delete saved.element;
        return;
    }
    if (!record->isCompact() && getProperty(record, propertyFootprint) != 0)
        updateFootprint(record);
    const std::int32_t x = worldX(record);
    const std::int32_t y = worldY(record);
    const std::uint32_t cellFlags = x < 0 || y < 0 ? 0 : fastArea->cellFlags(x >> cellShift, y >> cellShift);
    if (hadEntry) {
        FastAreaEntry* entry = takeEntry(record);
        if (!entry) {
            // No cell under the record: it leaves silently with its Element.
            if (saved.element && view)
                view->removeFromDrawList(saved.element);
            delete saved.element;
            record->setFlags(record->flags() & ~(Item::flagShown | Item::flagInDrawList));
            return;
        }
        entry->body = saved.body;
        entry->element = saved.element;
        entry->controller = saved.controller;
        positionElement(record, *entry);
    }
    if (cellFlags & FastAreaCell::flagLoaded) {
        ensureInFastArea(record);
        if ((cellFlags & FastAreaCell::flagShown) && !(record->flags() & Item::flagInDrawList))
            showItem(record);
    } else if ((record->flags() & Item::flagShown) && record->type() != 0) {
        removeFromFastArea(record, true);
    }
}
