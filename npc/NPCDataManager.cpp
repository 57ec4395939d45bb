#include "npc/NPCDataManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/CrashBox.h"
#include "core/FlexFile.h"
#include "core/Quaternion.h"
#include "core/SaveStream.h"
#include "core/Vector3.h"
#include "core/WorldPoint.h"
#include "core/detail/LittleEndian.h"
#include "creatures/Movesys.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "world/GameMap.h"
#include "world/GameMapTable.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/ItemHandleTable.h"
#include "world/ItemProperty.h"
#include "world/MapItemStore.h"
#include "world/NpcPresenceSink.h"
#include "world/Type.h"
#include "world/fastarea/FastArea.h"

NPCDataManager* npcData = nullptr;

namespace {

constexpr int PropertyHitPoints = 16;
constexpr int PropertyPassive = 67;
constexpr int PropertyDefaultActivity = 68;
constexpr int PropertySight = 69;
constexpr int PropertyScale = 66;
constexpr std::int32_t StoredBytes = NPCDataManager::storedNpcCount * NPCDataManager::recordSize;
constexpr std::uint32_t BodyFlagsKept = 0x7d54b;

// Without an NPC archive only the avatar's record, and records whose body an NPC store holds, are
// in use.
bool recordInUse(int npc)
{
    return npc == 0 || (npc > 0 && npc < NPCDataManager::npcCount && npcTable[npc].bodyItemOffset != 0);
}

bool inFastArea(const Item* item)
{
    return item && (item->flags() & Item::flagShown);
}

void writeTypeRow(int type)
{
    std::uint8_t row[Type::recordSize] = {};
    if (const Type* t = Type::get(type)) {
        detail::storeU16(row + 4, t->baseType);
        detail::storeU16(row + 6, t->defaultAppearance);
        row[8] = t->flags;
        row[9] = t->flags2;
        row[10] = t->weight;
        row[11] = t->volume;
        row[12] = t->reserved;
        row[13] = t->hitPoints;
        detail::storeU16(row + 14, t->usecodeEvents);
    }
    SaveStream::write(row, sizeof row, 1);
}

// The type row keeps its in-memory first word (the usecode handlers).
void applyTypeRow(int type, const std::uint8_t* row)
{
    Type* t = Type::get(type);
    if (!t)
        return;
    t->baseType = detail::loadU16(row + 4);
    t->defaultAppearance = detail::loadU16(row + 6);
    t->flags = row[8];
    t->flags2 = row[9];
    t->weight = row[10];
    t->volume = row[11];
    t->reserved = row[12];
    t->hitPoints = row[13];
    t->usecodeEvents = detail::loadU16(row + 14);
}

// A runtime copy's type row: the source's, with the source number as its base type.
void copyTypeRow(int copy, int source)
{
    const Type* from = Type::get(source);
    Type* to = Type::get(copy);
    if (!from || !to)
        return;
    *to = *from;
    to->baseType = static_cast<std::uint16_t>(source);
}

// The store that holds the NPC's live item (the map it is on).
MapItemStore* storeOfNpcMap(int npc)
{
    GameMap* map = gameMapTable ? gameMapTable->findMap(npcTable[npc].mapNumber) : nullptr;
    return map && map->loaded ? map->itemStore() : nullptr;
}

// The store whose pools hold the item: the current map's, another loaded map's or the NPC item
// store; null when none of them does.
MapItemStore* storeHolding(const Item* item)
{
    if (currentItemStore && currentItemStore->ownsRecord(item))
        return currentItemStore;
    for (int number = 0; gameMapTable && number < GameMapTable::mapCount; ++number) {
        const GameMap* map = gameMapTable->findMap(number);
        MapItemStore* store = map ? map->itemStore() : nullptr;
        if (store && store->ownsRecord(item))
            return store;
    }
    MapItemStore* possessions = MapItemStore::possessionsStore();
    return possessions && possessions->ownsRecord(item) ? possessions : nullptr;
}

} // namespace

NPCDataManager::NPCDataManager(const std::string& npcArchivePath)
{
    resetNpcTable();
    if (!npcArchivePath.empty()) {
        const bool existed = std::filesystem::exists(npcArchivePath);
        if (!existed) {
            // The RUNTIME folder is made with the archive when the game folder has none.
            std::error_code ignored;
            std::filesystem::create_directories(std::filesystem::path(npcArchivePath).parent_path(), ignored);
        }
        archive_ = std::make_unique<FlexFile>();
        if (!archive_->open(npcArchivePath.c_str(), win::GENERIC_READ | win::GENERIC_WRITE, storedNpcCount, 1)) {
            logMessage("npc.flx: cannot be opened or created");
            archive_.reset();
            return;
        }
        if (!existed) {
            const std::vector<std::uint8_t> zeros(StoredBytes);
            if (archive_->writeEntry(0, zeros.data(), StoredBytes, AllocAtEnd) != StoredBytes) {
                logMessage("npc.flx: cannot be written");
                archive_.reset();
                return;
            }
        }
        if (!reloadRecords()) {
            archive_.reset();
            return;
        }
    }
    open_ = true;
    npcData = this;
    NpcPresenceSink::Hooks hooks;
    hooks.entered = [](Item* item, bool loading) {
        if (!npcData)
            return;
        if (loading)
            npcData->rebindBody(item);
        else
            npcData->bindBody(item);
    };
    hooks.left = [](Item* item) {
        if (npcData)
            npcData->unbindBody(item);
    };
    hooks.placeMapNpcs = [](GameMap& map) {
        if (npcData)
            npcData->onMapLoaded(map);
    };
    hooks.relocated = [](MapItemStore& store, const Item* from, const Item* to) {
        if (npcData)
            npcData->onItemRelocated(store, from, to);
    };
    NpcPresenceSink::install(hooks);
}

NPCDataManager::~NPCDataManager()
{
    if (npcData == this) {
        npcData = nullptr;
        NpcPresenceSink::uninstall();
    }
}

bool NPCDataManager::reloadRecords()
{
    if (!archive_)
        return false;
    std::vector<std::uint8_t> bytes(StoredBytes);
    const FlexEntry entry = archive_->getEntry(0);
    const std::int32_t size = std::clamp(entry.size, 0, StoredBytes);
    const std::int32_t read = size > 0 ? archive_->readEntry(0, bytes.data(), size, 0) : 0;
    if (read < 0 || (size > 0 && read != size)) {
        logMessage("npc.flx: entry 0 cannot be read");
        return false;
    }
    if (read < StoredBytes)
        logMessage("npc.flx: entry 0 holds %d of %d bytes; the rest of the records start unused", read, StoredBytes);
    std::memcpy(static_cast<void*>(npcTable), bytes.data(), StoredBytes);
    // A record cut short is not half used.
    if (const int partial = read / recordSize; partial < storedNpcCount && read % recordSize != 0)
        npcTable[partial] = NPCRecord{};
    forgetShownModels(0, storedNpcCount);
    return true;
}

void NPCDataManager::resetLiveItems()
{
    // The rows belong to the handle table of the world that goes; they are not released into it.
    liveRows_.fill(0);
    templates_.fill(0);
}

Item* NPCDataManager::liveItem(int npc) const
{
    if (npc < 0 || npc >= npcCount)
        return nullptr;
    const std::uint32_t row = liveRows_[static_cast<std::size_t>(npc)];
    Item* item = row != 0 ? ItemHandleTable::getItem(row) : nullptr;
    return Item::isLive(item) ? item : nullptr;
}

void NPCDataManager::setLiveItem(int npc, Item* item)
{
    if (npc < 0 || npc >= npcCount)
        return;
    std::uint32_t& row = liveRows_[static_cast<std::size_t>(npc)];
    const std::uint32_t previous = row;
    // The row is taken in the item's own store: a map loading, or one that is not the current one,
    // builds its NPCs' items while another store (or none) is current.
    MapItemStore* holder = item ? storeHolding(item) : nullptr;
    row = !item ? 0 : holder ? ItemHandleTable::acquireInStore(item, holder) : ItemHandleTable::acquire(item);
    ItemHandleTable::release(previous);
}

Item* NPCDataManager::bodyItem(int npc) const
{
    if (npc < 0 || npc >= npcCount)
        return nullptr;
    const std::uint32_t offset = npcTable[npc].bodyItemOffset;
    MapItemStore* possessions = offset > 1 ? MapItemStore::possessionsStore() : nullptr;
    Item* body = possessions ? possessions->full().itemAt(offset) : nullptr;
    return Item::isLive(body) && body->type() == npc ? body : nullptr;
}

void NPCDataManager::checkBodyOffsets()
{
    MapItemStore* possessions = MapItemStore::possessionsStore();
    if (!possessions)
        return;
    for (int npc = 1; npc < storedNpcCount; ++npc) {
        const std::uint32_t offset = npcTable[npc].bodyItemOffset;
        if (offset == 0 || bodyItem(npc))
            continue;
        logMessage("NPC %d: body item offset %u names no body of it in the NPC item store; the record is emptied",
                   npc, offset);
        npcTable[npc] = NPCRecord{};
    }
}

void NPCDataManager::forgetShownModels(int first, int end)
{
    // What was shown on a body belongs to a model that is gone; the slots show again on binding.
    for (int npc = first; npc < end; ++npc)
        std::fill(std::begin(npcTable[npc].equipmentNodes), std::end(npcTable[npc].equipmentNodes), 0u);
}

void NPCDataManager::onItemRelocated(MapItemStore& store, const Item* from, const Item* to)
{
    if (!store.ownsRecord(from))
        return;
    const std::uint32_t offset = store.full().offsetOf(from);
    // A body moved in the NPC item store keeps its record.
    if (&store == MapItemStore::possessionsStore() && from->type() < storedNpcCount &&
        npcTable[from->type()].bodyItemOffset == offset)
        npcTable[from->type()].bodyItemOffset = store.full().offsetOf(to);
    // A cheap pass over the words first: the store is asked only for a record naming the offset.
    for (NPCRecord& record : npcTable)
        if (std::find(std::begin(record.equipment), std::end(record.equipment), offset) != std::end(record.equipment) &&
            record.equipmentStore() == &store)
            record.relocateEquipment(from, to);
}

void NPCDataManager::bindRegionNpcs(GameMap* map)
{
    MapItemStore* store = map ? map->itemStore() : nullptr;
    if (!store || map->number == 0)
        return;
    for (int npc = 0; npc < storedNpcCount; ++npc)
        if (npcTable[npc].bodyItemOffset != 0 && npcTable[npc].mapNumber == map->number)
            setLiveItem(npc, nullptr);
    // Fast-area cells: 8 x 8 tiles of 128 units.
    const auto columns = static_cast<std::int32_t>((map->terrain().width + 7) / 8);
    const auto rows = static_cast<std::int32_t>((map->terrain().height + 7) / 8);
    for (std::int32_t row = 0; row < rows; ++row) {
        for (std::int32_t column = 0; column < columns; ++column) {
            for (ItemPagePool* pool : {&store->compact(), &store->full()}) {
                store->forEachInSubCell(*pool, column, row, [&](Item* item) {
                    const int npc = item->type();
                    if (npc < storedNpcCount && !(npcTable[npc].flags & NPCFlag::Template))
                        setLiveItem(npc, item);
                });
            }
        }
    }
}

int NPCDataManager::makeRuntimeCopy(int source, Item* item)
{
    int copy = npcCount - 1;
    while (copy >= firstCopySlot && npcTable[copy].bodyItemOffset != 0)
        --copy;
    if (copy < firstCopySlot) {
        logMessage("NPC %d: no free copy record for its item", source);
        return -1;
    }
    npcTable[copy] = npcTable[source];
    NPCRecord& record = npcTable[copy];
    const WorldPoint at = item->getWorldPosition();
    record.positionX = at.x;
    record.positionY = at.y;
    record.positionZ = at.z;
    record.mapNumber = currentItemStore ? currentItemStore->getMapNumber() : 0;
    record.bodyItemOffset = 1;
    setLiveItem(copy, item);
    copyTypeRow(copy, source);
    cloneInventory(source, item);
    item->setType(static_cast<std::uint16_t>(copy));
    return copy;
}

Item* NPCDataManager::inventoryTemplate(int npc)
{
    if (npc < 0 || npc >= storedNpcCount)
        return nullptr;
    std::uint32_t& entry = templates_[static_cast<std::size_t>(npc)];
    if (entry == 0) {
        entry = 1;
        if (MapItemStore* possessions = MapItemStore::possessionsStore()) {
            Item* found = nullptr;
            std::uint32_t steps = possessions->full().walkLimit();
            for (std::uint32_t offset = 0; !found && offset < possessions->full().getCommitted() && steps; offset += 4) {
                Item* item = possessions->full().itemAt(offset);
                if (Item::isLive(item) && !item->isCompact() && item->tag() == npc && item->type() >= Type::npcTypeCount)
                    found = item;
            }
            if (found)
                entry = ItemHandleTable::acquire(found);
        }
    }
    if (entry == 1)
        return nullptr;
    Item* item = ItemHandleTable::getItem(entry);
    return Item::isLive(item) ? item : nullptr;
}

void NPCDataManager::cloneInventory(int source, Item* body)
{
    Item* model = inventoryTemplate(source);
    MapItemStore* possessions = MapItemStore::possessionsStore();
    if (!model || !possessions || !currentItemStore || !currentItemStore->ownsRecord(body))
        return;
    std::vector<std::uint32_t> offsets;
    std::uint32_t steps = possessions->full().walkLimit();
    for (auto offset = static_cast<std::uint32_t>(possessions->getProperty(model, ItemProperty::firstContent));
         offset && steps--;) {
        const Item* content = possessions->full().itemAt(offset);
        if (!Item::isLive(content))
            break;
        offsets.push_back(offset);
        offset = content->next();
    }
    const WorldPoint at = body->getWorldPosition();
    for (std::uint32_t offset : offsets) {
        Item* content = possessions->full().itemAt(offset);
        if (!content)
            continue;
        if (Item* copy = currentItemStore->copyItemFrom(content, at, *possessions))
            currentItemStore->addToContainer(body, copy, nullptr, false);
    }
}

bool NPCDataManager::bindCommon(Item* item, int& npc)
{
    if (!Item::isLive(item) || item->type() >= npcCount)
        return false;
    npc = item->type();
    // Numbers from 352 up belong to runtime copies: a free one binds nothing.
    if (npc >= storedNpcCount && npcTable[npc].bodyItemOffset == 0)
        return false;
    if ((npcTable[npc].flags & NPCFlag::Template) && npc < storedNpcCount) {
        npc = makeRuntimeCopy(npc, item);
        if (npc < 0)
            return false;
    } else {
        setLiveItem(npc, item);
    }
    npcTable[npc].checkEquipment();
    return true;
}

void NPCDataManager::bindBody(Item* item)
{
    int n = -1;
    if (!bindCommon(item, n))
        return;
    NPCRecord& npc = npcTable[n];
    const bool full = !(npc.stateFlags & NPCStateFlag::Inert);
    const bool movable = npc.movementType >= 0 && npc.movementType < movesysTypeCount;
    if (full) {
        if (!movable)
            logMessage("NPC %d: movement type %d has no controller; the record gets no controller or combatant", n,
                       npc.movementType);
        else if (recordInUse(n))
            // An item of an unused record's number (scenery of a world without NPC bodies) keeps
            // its own motion.
            createMovesys(npc.movementType, item);
    }
    if (const std::int32_t stored = item->getProperty(PropertyHitPoints); stored != 0)
        npc.hitPoints = static_cast<std::uint16_t>(std::min<std::int32_t>(stored, npc.maxHitPoints));
    if (const std::int32_t passive = item->getProperty(PropertyPassive); passive == 1 || passive == 0xffff)
        npc.stateFlags |= NPCStateFlag::Passive;
    if (const std::int32_t activity = item->getProperty(PropertyDefaultActivity); activity != 0 && activity != -1) {
        npc.defaultActivityType = static_cast<std::uint16_t>(activity & 0xffff);
        npc.defaultActivityArg = static_cast<std::int16_t>(static_cast<std::uint32_t>(activity) >> 16);
    }
    if (const std::int32_t sight = item->getProperty(PropertySight); sight != 0 && sight != -1) {
        npc.sightRange = static_cast<std::uint16_t>(sight & 0xffff);
        npc.viewAngle = static_cast<std::uint8_t>((static_cast<std::uint32_t>(sight) >> 16) & 0xff);
    }
    npc.showEquipment();
    if (full && movable) {
        if (combatSystem)
            combatSystem->createCombatant(n);
        applyModelScale(n);
        npc.storeHomePosition(false);
        if (npc.flags & NPCFlag::Template)
            npc.stateFlags |= NPCStateFlag::ScheduleDirty;
        if (QOMovementCon* controller = QOMovementCon::controllerOf(ItemHandle(item))) {
            if (npc.flags & NPCFlag::PostureA)
                controller->sitInNearestChair();
            else if (npc.stateFlags & NPCStateFlag::PostureB)
                controller->lieInNearestBed();
        }
    }
    npc.air = npc.maxAir = npc.fullAir = 100;
}

void NPCDataManager::rebindBody(Item* item)
{
    if (!Item::isLive(item) || item->type() >= npcCount || !recordInUse(item->type()))
        return;
    const int n = item->type();
    setLiveItem(n, item);
    NPCRecord& npc = npcTable[n];
    npc.checkEquipment();
    if (npc.stateFlags & NPCStateFlag::Inert)
        return;
    // The movement controller first: the combatant moves the body through it.
    if (!attachMovementCon(item) && npc.movementType >= 0 && npc.movementType < movesysTypeCount)
        createMovesys(npc.movementType, item);
    applyModelScale(n);
}

void NPCDataManager::unbindBody(Item* item)
{
    if (!Item::isLive(item) || item->type() >= npcCount)
        return;
    const int n = item->type();
    NPCRecord& npc = npcTable[n];
    if (!recordInUse(n) && liveItem(n) != item)
        return;
    if (!(npc.stateFlags & NPCStateFlag::Inert)) {
        if (combatSystem)
            combatSystem->destroyCombatant(n);
        destroyMovementCon(item);
    }
    npc.hideEquipment();
    if (npc.hitPoints != 0 && npc.hitPoints != npc.maxHitPoints)
        item->setProperty(PropertyHitPoints, npc.hitPoints);
    if ((npc.flags & NPCFlag::Template) && n >= firstCopySlot) {
        const Type* row = Type::get(n);
        item->setType(row ? row->baseType : 0);
        npc.clearEquipment();
        npc.bodyItemOffset = 0;
        setLiveItem(n, nullptr);
    }
}

Item* NPCDataManager::makeWorldItem(int npc, GameMap& map, std::int32_t x, std::int32_t y, std::int32_t z)
{
    MapItemStore* store = map.itemStore();
    if (!store)
        return nullptr;
    const Type* type = Type::get(npc);
    const auto appearance = static_cast<std::uint16_t>(type ? type->defaultAppearance : 0);
    // Never below the ground.
    z = std::max(z, static_cast<std::int32_t>(map.getHeight(std::max(x, 0), std::max(y, 0))));
    Item* made = store->createItem(static_cast<std::uint16_t>(npc), appearance, x, y, z, Item::flagSolid);
    if (!made)
        return nullptr;
    Item* placed = store->placeItem(x, y, z, &Quaternion::identity);
    if (!placed) {
        store->destroyItem(made, true);
        return nullptr;
    }
    setLiveItem(npc, placed);
    return placed;
}

Item* NPCDataManager::buildBodyItem(int npc, GameMap& map)
{
    MapItemStore* store = map.itemStore();
    MapItemStore* possessions = MapItemStore::possessionsStore();
    Item* body = bodyItem(npc);
    if (!store || !possessions || !body || store == possessions)
        return nullptr;
    body->setFlagWord(body->flags() & ~std::uint32_t{0x30});
    const NPCRecord& record = npcTable[npc];
    Item* made = store->createItem(body->type(), body->appearance(), record.positionX, record.positionY,
                                   record.positionZ, body->flags() & BodyFlagsKept);
    if (!made)
        return nullptr;
    const Quaternion orientation = body->getOrientation();
    Item* placed = store->placeItem(record.positionX, record.positionY, record.positionZ, &orientation);
    if (!placed) {
        store->destroyItem(made, true);
        return nullptr;
    }
    body = bodyItem(npc);
    for (std::uint8_t id : ItemProperty::copiedIds) {
        if (id == 0 || id == ItemProperty::handleRow || id == ItemProperty::linkId)
            continue;
        store->setProperty(placed, id, possessions->getProperty(body, id));
    }
    possessions->setProperty(body, ItemProperty::firstContent, 0);
    setLiveItem(npc, placed);
    return placed;
}

void NPCDataManager::onMapLoaded(GameMap& map)
{
    MapItemStore* store = map.itemStore();
    if (map.number == 0 || !store || store->savedGameLoading())
        return;
    checkBodyOffsets();
    for (int npc = 0; npc < storedNpcCount; ++npc) {
        const NPCRecord& record = npcTable[npc];
        if (!recordInUse(npc) || record.mapNumber != map.number || (record.flags & NPCFlag::Template))
            continue;
        if (Item* live = liveItem(npc); live && store->ownsRecord(live))
            continue;
        if (!buildBodyItem(npc, map) && !bodyItem(npc))
            makeWorldItem(npc, map, record.positionX, record.positionY, record.positionZ);
    }
}

void NPCDataManager::removeFromMap(int npc)
{
    if (npc < 0 || npc >= npcCount || (npcTable[npc].flags & NPCFlag::Template))
        return;
    NPCRecord& record = npcTable[npc];
    if (!liveItem(npc) && record.mapNumber > 0 && gameMapTable) {
        if (GameMap* map = gameMapTable->findMap(record.mapNumber); !map || !map->loaded) {
            if (MapItemStore::nonfixedFileExists(gameMapTable->context(), record.mapNumber))
                if (GameMap* loaded = gameMapTable->getMap(record.mapNumber))
                    bindRegionNpcs(loaded);
        }
    }
    Item* live = liveItem(npc);
    MapItemStore* store = live ? ItemHandle(live).itemStore() : nullptr;
    if (!store)
        return;
    if (store == currentItemStore && inFastArea(live)) {
        destroyMovementCon(live);
        store->removeFromFastArea(live, false);
    }
    if (store != currentItemStore)
        live->setFlagWord(live->flags() & ~std::uint32_t{0x800});
    MapItemStore* possessions = MapItemStore::possessionsStore();
    if (Item* body = bodyItem(npc); body && possessions && possessions != store) {
        body->setFlagWord((body->flags() & ~std::uint32_t{0x7d54a}) | (live->flags() & 0x7d54a));
        body->setAppearance(live->appearance());
        // The record keeps the world position; the body keeps its place in the NPC item store.
        const WorldPoint at = live->getWorldPosition();
        record.positionX = at.x;
        record.positionY = at.y;
        record.positionZ = at.z;
        body->setOrientation(live->getOrientation());
        for (std::uint8_t id : ItemProperty::copiedIds) {
            if (id == 0 || id == ItemProperty::handleRow || id == ItemProperty::linkId)
                continue;
            possessions->setProperty(body, id, store->getProperty(live, id));
        }
        store->setProperty(live, ItemProperty::firstContent, 0);
    }
    store->destroyItem(live, false);
    setLiveItem(npc, nullptr);
}

Item* NPCDataManager::moveNpc(int npc, int map, const WorldPoint& position)
{
    if (npc < 0 || npc >= npcCount || (npcTable[npc].flags & NPCFlag::Template))
        return nullptr;
    removeFromMap(npc);
    NPCRecord& record = npcTable[npc];
    record.mapNumber = map;
    record.positionX = position.x;
    record.positionY = position.y;
    record.positionZ = position.z;
    if (map == 0 || !gameMapTable)
        return nullptr;
    GameMap* target = gameMapTable->findMap(map);
    if ((!target || !target->loaded) && MapItemStore::nonfixedFileExists(gameMapTable->context(), map)) {
        target = gameMapTable->getMap(map);
        bindRegionNpcs(target);
    }
    if (!target || !target->loaded)
        return nullptr;
    return buildBodyItem(npc, *target);
}

void NPCDataManager::moveNpc(void* /*destination*/, int map, const float position[3])
{
    avatarMap_ = map;
    for (std::size_t i = 0; i < avatarPosition_.size(); ++i)
        avatarPosition_[i] = position[i];
    storeAvatarPlace();

    GameMap* target = gameMapTable && map > 0 ? gameMapTable->findMap(map) : nullptr;
    MapItemStore* store = target && target->loaded ? target->itemStore() : nullptr;
    if (!store)
        return;
    const Vector3 point(position[0], position[1], position[2]);
    Item* live = liveItem(0);
    if (live && !store->ownsRecord(live)) {
        // An item on another map (beforeMapChange takes it away first) is not touched: that map's
        // records need not be in memory.
        liveRows_[0] = 0;
        live = nullptr;
    }
    if (!live) {
        makeWorldItem(0, *target, static_cast<std::int32_t>(point.x), static_cast<std::int32_t>(point.y),
                      static_cast<std::int32_t>(point.z));
        return;
    }
    const ItemHandle handle(live);
    if (QOMovementCon* controller = QOMovementCon::controllerOf(handle); controller && controller->body())
        if (controller->teleport(point, controller->getYaw(), 0.0f, false))
            return;
    store->moveItem(live, WorldPoint(point), nullptr);
}

void NPCDataManager::beforeMapChange()
{
    // The avatar's item does not stay on the map the game leaves: it goes, with its controller and
    // combatant, while that map is still the current one, and moveNpc makes a new one where the
    // avatar arrives. Its contents are the body's, kept in the NPC store, and stay there.
    Item* live = liveItem(0);
    MapItemStore* store = live ? ItemHandle(live).itemStore() : nullptr;
    if (!store)
        return;
    store->setProperty(live, ItemProperty::firstContent, 0);
    store->destroyItem(live, false);
    setLiveItem(0, nullptr);
}

void NPCDataManager::showAllEquipment()
{
    const int current = currentItemStore ? currentItemStore->getMapNumber() : -1;
    for (int npc = 0; npc < npcCount; ++npc)
        if (npc != 215 && npcTable[npc].mapNumber == current && inFastArea(liveItem(npc)))
            npcTable[npc].showEquipment();
}

std::uint8_t* NPCDataManager::record(int npc)
{
    if (npc < 0 || npc >= npcCount)
        return nullptr;
    return reinterpret_cast<std::uint8_t*>(&npcTable[npc]);
}

void NPCDataManager::storeAvatarPlace()
{
    NPCRecord& avatar = npcTable[0];
    avatar.mapNumber = avatarMap_;
    avatar.positionX = static_cast<std::int32_t>(avatarPosition_[0]);
    avatar.positionY = static_cast<std::int32_t>(avatarPosition_[1]);
    avatar.positionZ = static_cast<std::int16_t>(static_cast<std::int32_t>(avatarPosition_[2]));
}

bool NPCDataManager::saveTable()
{
    return SaveStream::write(npcTable, recordSize, npcCount) == std::size_t(npcCount);
}

bool NPCDataManager::loadTable()
{
    std::vector<NPCRecord> table(npcCount);
    if (SaveStream::read(table.data(), recordSize, npcCount) != std::size_t(npcCount))
        return false;
    std::copy(table.begin(), table.end(), npcTable);
    forgetShownModels(0, npcCount);
    const NPCRecord& avatar = npcTable[0];
    avatarMap_ = avatar.mapNumber;
    avatarPosition_[0] = static_cast<float>(avatar.positionX);
    avatarPosition_[1] = static_cast<float>(avatar.positionY);
    avatarPosition_[2] = static_cast<float>(avatar.positionZ);
    return true;
}

bool NPCDataManager::saveBlock()
{
    bool ok = SaveStream::writeU32(blockVersion) && saveTable();
    for (int type = 0; type < npcCount; ++type)
        writeTypeRow(type);
    for (int npc = 0; npc < npcCount; ++npc) {
        Item* live = liveItem(npc);
        MapItemStore* store = live ? storeOfNpcMap(npc) : nullptr;
        const std::uint32_t offset =
            store && store->ownsRecord(live) && !live->isCompact() ? store->full().offsetOf(live) : 0;
        ok = SaveStream::writeU32(offset) && ok;
    }
    for (std::uint32_t word : reservedWords_)
        ok = SaveStream::writeU32(word) && ok;
    MapItemStore* possessions = MapItemStore::possessionsStore();
    for (std::uint32_t entry : templates_) {
        std::uint32_t word = entry;
        if (entry > 1) {
            Item* item = ItemHandleTable::getItem(entry);
            word = possessions && Item::isLive(item) && possessions->ownsRecord(item) ? possessions->full().offsetOf(item)
                                                                                      : 0;
        }
        ok = SaveStream::writeU32(word) && ok;
    }
    for (int i = 0; i < 4; ++i)
        ok = SaveStream::writeU32(0) && ok;
    return ok;
}

bool NPCDataManager::loadBlock()
{
    std::uint32_t version = 0;
    if (!SaveStream::readU32(version) || version != blockVersion) {
        logMessage("NPC data block: version %u is not %d", version, blockVersion);
        return false;
    }
    if (!loadTable())
        return false;
    std::vector<std::uint8_t> rows(std::size_t(npcCount) * Type::recordSize);
    std::vector<std::uint32_t> live(npcCount);
    std::array<std::uint32_t, storedNpcCount> templates{};
    std::array<std::uint32_t, 4> tail{};
    if (SaveStream::read(rows.data(), Type::recordSize, npcCount) != std::size_t(npcCount) ||
        SaveStream::read(live.data(), 4, npcCount) != std::size_t(npcCount) ||
        SaveStream::read(reservedWords_.data(), 4, reservedWords_.size()) != reservedWords_.size() ||
        SaveStream::read(templates.data(), 4, templates.size()) != templates.size() ||
        SaveStream::read(tail.data(), 4, tail.size()) != tail.size()) {
        logMessage("NPC data block: cut short");
        return false;
    }
    for (int type = 0; type < npcCount; ++type)
        applyTypeRow(type, rows.data() + std::size_t(type) * Type::recordSize);
    for (int npc = 0; npc < npcCount; ++npc) {
        const std::uint32_t offset = live[static_cast<std::size_t>(npc)];
        setLiveItem(npc, nullptr);
        if (offset == 0)
            continue;
        MapItemStore* store = storeOfNpcMap(npc);
        Item* item = store ? store->full().itemAt(offset) : nullptr;
        if (!Item::isLive(item)) {
            logMessage("NPC data block: NPC %d's live item offset %u names no item on map %d; dropped", npc, offset,
                       npcTable[npc].mapNumber);
            continue;
        }
        setLiveItem(npc, item);
    }
    MapItemStore* possessions = MapItemStore::possessionsStore();
    for (std::size_t npc = 0; npc < templates.size(); ++npc) {
        const std::uint32_t word = templates[npc];
        templates_[npc] = word > 1 ? 0 : word;
        if (word <= 1)
            continue;
        Item* item = possessions ? possessions->full().itemAt(word) : nullptr;
        if (Item::isLive(item))
            templates_[npc] = ItemHandleTable::acquire(item);
        else
            logMessage("NPC data block: inventory template offset %u of NPC %zu names no item; dropped", word, npc);
    }
    for (int copy = firstCopySlot; copy < npcCount; ++copy) {
        const NPCRecord& record = npcTable[copy];
        const Type* row = Type::get(copy);
        if (record.bodyItemOffset == 1 && row && row->baseType < storedNpcCount)
            copyTypeRow(copy, row->baseType);
    }
    return true;
}

void applyModelScale(int npc)
{
    const NPCRecord* record = getNpcRecord(npc);
    Item* item = record && npcData ? npcData->liveItem(npc) : nullptr;
    if (!item)
        return;
    float factors[3];
    for (int i = 0; i < 3; ++i)
        factors[i] = (record->modelScale[i] == 0 ? 100 : record->modelScale[i]) * 0.01f;
    const std::int32_t percent = item->getProperty(PropertyScale);
    const float extra = percent > 0 && percent != 100 ? percent * 0.01f : 1.0f;
    if (factors[0] == 1.0f && factors[1] == 1.0f && factors[2] == 1.0f && extra == 1.0f)
        return;
    item->setScale(Vector3(factors[0] * extra, factors[1] * extra, factors[2] * extra), true);
    if (QOMovementCon* controller = QOMovementCon::controllerOf(ItemHandle(item)))
        controller->setScale(factors[0] * extra);
}
