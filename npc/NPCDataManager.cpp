/*
 * Loads the stored NPC records from entry 0 of an archive into npcTable and keeps them tied to the
 * items that embody them. reloadRecords copies the bytes, then empties records that cannot be
 * used. The constructor publishes the manager as npcData and installs hooks through which the
 * world reports bodies entering, leaving or moving in memory. A body is known in two ways: by its
 * offset in the NPC item store, kept in the record, and by a handle row in liveRows_, kept only
 * here.
 */
#include "npc/NPCDataManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/CrashBox.h"
#include "core/FileProblems.h"
#include "core/FlexFile.h"
#include "core/Quaternion.h"
#include "core/SaveStream.h"
#include "core/Vector3.h"
#include "core/WorldPoint.h"
#include "core/detail/LittleEndian.h"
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
#include "world/TerrainFile.h"
#include "world/Type.h"
#include "world/fastarea/FastArea.h"

NPCDataManager* npcData = nullptr;

namespace {

// Entry 0 holds just the stored NPCs; npcTable has further records that are not read from it.
constexpr std::int32_t StoredBytes = NPCDataManager::storedNpcCount * NPCDataManager::recordSize;

// The store whose pools hold the item: the current map's, another loaded map's or the NPC item
// store; null when none of them does.
MapItemStore* storeHolding(const Item* item)
{
    // The current store is asked first, which spares the search through the maps in the common
    // case.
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

bool NPCDataManager::recordInUse(int npc)
{
    return npc >= 0 && npc < NPCDataManager::npcCount && npcTable[npc].inUse();
}

void NPCDataManager::copyTypeRow(int copy, int source)
{
    const Type* from = Type::get(source);
    Type* to = Type::get(copy);
    if (!from || !to)
        return;
    *to = *from;
    // Set after the row is copied, which would otherwise bring along the source's own baseType.
    to->baseType = static_cast<std::uint16_t>(source);
}

NPCDataManager::NPCDataManager(const std::string& npcArchivePath)
{
    // Leaves the records unused when no archive path is given; the manager still opens then.
    resetNpcTable();
    if (!npcArchivePath.empty()) {
        // Asked before the open call, which can make the file; afterwards a new archive could not
        // be told from an old one.
        const bool existed = std::filesystem::exists(npcArchivePath);
        if (!existed) {
            // The RUNTIME folder is made with the archive when the game folder has none.
            std::error_code ignored;
            std::filesystem::create_directories(std::filesystem::path(npcArchivePath).parent_path(), ignored);
        }
        archivePath_ = npcArchivePath;
        archive_ = std::make_unique<FlexFile>();
        if (!archive_->open(npcArchivePath.c_str(), win::GENERIC_READ | win::GENERIC_WRITE, storedNpcCount, 1)) {
            FileProblems::report(npcArchivePath, existed ? FileProblems::describeForWriting(npcArchivePath, archive_->refusal())
                                                         : "is missing and cannot be made");
            archive_.reset();
            return;
        }
        if (!existed) {
            // A new archive gets a full entry of zeros, so that reloadRecords finds the size it
            // expects.
            const std::vector<std::uint8_t> zeros(StoredBytes);
            if (archive_->writeEntry(0, zeros.data(), StoredBytes, AllocAtEnd) != StoredBytes) {
                FileProblems::report(npcArchivePath, "is missing and cannot be made: it cannot be written");
                archive_.reset();
                return;
            }
            FileProblems::report(npcArchivePath, "was missing and is made anew without characters: no character acts");
        }
        if (!reloadRecords()) {
            archive_.reset();
            return;
        }
    }
    // The failures above return before this point, so a manager without its records is neither
    // published nor hooked up.
    open_ = true;
    npcData = this;
    NpcPresenceSink::Hooks hooks;
    // The hooks capture nothing and go through npcData, which therefore has to be set before they
    // are installed. While loading, an entering body is rebound instead of bound.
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
    // A manager that failed to open, or that a later one has replaced, must not take away the
    // hooks of the one in use.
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
    // A negative size counts as empty, and bytes beyond the stored records are ignored.
    const std::int32_t size = std::clamp(entry.size, 0, StoredBytes);
    const std::int32_t read = size > 0 ? archive_->readEntry(0, bytes.data(), size, 0) : 0;
    // Returns before npcTable is touched, so a failed read leaves the present records as they are.
    if (read < 0 || (size > 0 && read != size)) {
        FileProblems::report(archivePath_, "is damaged: entry 0, the records, cannot be read");
        return false;
    }
    if (read < StoredBytes)
        FileProblems::report(archivePath_, "is damaged: entry 0 holds " + std::to_string(read) + " of " +
                                               std::to_string(StoredBytes) + " bytes of records; the rest start unused");
    // The entry is a plain image of the table, so the memory layout of NPCRecord is also the file
    // format. The buffer started as zeros, which covers whatever a short entry lacks.
    std::memcpy(static_cast<void*>(npcTable), bytes.data(), StoredBytes);
    // A record cut short is not half used.
    if (const int partial = read / recordSize; partial < storedNpcCount && read % recordSize != 0)
        npcTable[partial] = NPCRecord{};
    emptyRecordsOutsideTheWorld();
    forgetShownModels(0, storedNpcCount);
    for (int npc = 0; npc < storedNpcCount; ++npc)
        npcTable[npc].forgetEquipEffects();
    return true;
}

std::string NPCDataManager::placeFault(int npc, const NPCRecord& record)
{
    const auto spanned = [](std::int32_t v) { return v >= 0 && v <= TerrainFile::MaxWorldUnits; };
    // A record without a body has no place to check, except the avatar's, which is checked even
    // then. Both ends of the span count as inside, and the height is not looked at.
    if ((record.bodyItemOffset == 0 && npc != 0) ||
        (record.mapNumber >= 0 && record.mapNumber < GameMapTable::mapCount && spanned(record.positionX) &&
         spanned(record.positionY)))
        return {};
    return "NPC " + std::to_string(npc) + " is placed on map " + std::to_string(record.mapNumber) + " at " +
           std::to_string(record.positionX) + ", " + std::to_string(record.positionY) + ", outside the world";
}

std::string NPCDataManager::avatarPlaceFault(const NPCRecord& record)
{
    // Without the map table the place cannot be judged, and no fault is given.
    if (!gameMapTable)
        return {};
    const std::string place = "the player character is placed on map " + std::to_string(record.mapNumber) + " at " +
                              std::to_string(record.positionX) + ", " + std::to_string(record.positionY);
    if (record.mapNumber == 0)
        return place + ", the NPC item store";
    if (!gameMapTable->terrainCovers(record.mapNumber, record.positionX, record.positionY))
        return place + ", where no terrain lies";
    return {};
}

void NPCDataManager::emptyRecordsOutsideTheWorld()
{
    for (int npc = 0; npc < storedNpcCount; ++npc) {
        NPCRecord& record = npcTable[npc];
        if (const std::string fault = placeFault(npc, record); !fault.empty()) {
            FileProblems::report(archivePath_, "is damaged: " + fault + "; the NPC is left out");
            // Emptied in place, because an NPC's number is its index and the others must not move
            // up.
            record = NPCRecord{};
        }
    }
}

void NPCDataManager::resetLiveItems()
{
    // The rows belong to the handle table of the world that goes; they are not released into it.
    liveRows_.fill(0);
    templates_.fill(0);
    stowedAvatarContents_.clear();
}

Item* NPCDataManager::liveItem(int npc) const
{
    if (npc < 0 || npc >= npcCount)
        return nullptr;
    const std::uint32_t row = liveRows_[static_cast<std::size_t>(npc)];
    // A row can outlast its item, so the item is tested before it is handed out.
    Item* item = row != 0 ? ItemHandleTable::getItem(row) : nullptr;
    return Item::isLive(item) ? item : nullptr;
}

// Ties the NPC to an item, or to none when item is null. Without a holder the store is searched
// for, and if no store owns the item, the handle table's plain acquire is used.
void NPCDataManager::setLiveItem(int npc, Item* item, MapItemStore* holder)
{
    if (npc < 0 || npc >= npcCount)
        return;
    std::uint32_t& row = liveRows_[static_cast<std::size_t>(npc)];
    const std::uint32_t previous = row;
    // The row is taken in the item's own store: a map loading, or one that is not the current one,
    // builds its NPCs' items while another store (or none) is current.
    if (item && !holder)
        holder = storeHolding(item);
    row = !item ? 0 : holder ? ItemHandleTable::acquireInStore(item, holder) : ItemHandleTable::acquire(item);
    // Released after the new row is taken, so that setting the same item again does not give up
    // its row in between.
    ItemHandleTable::release(previous);
}

Item* NPCDataManager::bodyItem(int npc) const
{
    if (npc < 0 || npc >= npcCount)
        return nullptr;
    const std::uint32_t offset = npcTable[npc].bodyItemOffset;
    MapItemStore* possessions = offset > 1 ? MapItemStore::possessionsStore() : nullptr;
    Item* body = possessions ? possessions->full().itemAt(offset) : nullptr;
    // The type of a body is its NPC number, so an offset that now leads to some other item is
    // refused.
    return Item::isLive(body) && body->type() == npc ? body : nullptr;
}

void NPCDataManager::checkBodyOffsets()
{
    MapItemStore* possessions = MapItemStore::possessionsStore();
    // Without the store bodyItem finds nothing, and each record naming a body would be emptied.
    if (!possessions)
        return;
    // The avatar's record is left out. An offset of 1 does not pass, since bodyItem answers null
    // for it.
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
    // Offsets have a meaning only within one store, so an item of another store is not followed.
    if (!store.ownsRecord(from))
        return;
    // Taken from the old address, which must still be readable here. Equal offsets can occur in
    // different stores, which is why the equipment is matched by store as well.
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

std::uint8_t* NPCDataManager::record(int npc)
{
    if (npc < 0 || npc >= npcCount)
        return nullptr;
    // Points into npcTable itself, so writing through it changes the live record.
    return reinterpret_cast<std::uint8_t*>(&npcTable[npc]);
}

void NPCDataManager::storeAvatarPlace()
{
    NPCRecord& avatar = npcTable[0];
    avatar.mapNumber = avatarMap_;
    // The casts cut towards zero: 1204.9 is stored as 1204. The height goes through 32 bits first,
    // because a float too large for 16 bits has no defined direct conversion.
    avatar.positionX = static_cast<std::int32_t>(avatarPosition_[0]);
    avatar.positionY = static_cast<std::int32_t>(avatarPosition_[1]);
    avatar.positionZ = static_cast<std::int16_t>(static_cast<std::int32_t>(avatarPosition_[2]));
}
