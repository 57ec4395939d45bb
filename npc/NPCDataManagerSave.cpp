/*
 * Writes the NPC part of a saved game to SaveStream and restores it. saveBlock and loadBlock go
 * through the same order: version, record table, type rows, live item offsets, reserved words,
 * inventory templates, four closing words. Items are saved as offsets into a store's full records
 * and looked up again on load, so the item stores must already hold their records when loadBlock
 * runs. The record table comes first because the map number in a record picks the store in which
 * its live item is sought.
 */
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

namespace {

void writeTypeRow(int type)
{
    // Zeroed because bytes 0 to 3 are not filled below, and because a type that does not exist
    // still writes a whole row, which keeps the rows after it in place.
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
    // The byte offsets mirror writeTypeRow; a change to one must be made in the other, or old and
    // new fields get mixed.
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

// The store that holds the NPC's live item (the map it is on).
MapItemStore* storeOfNpcMap(int npc)
{
    // Reads npcTable, so on load the table has to be restored before this is called. A map that is
    // absent or not loaded gives null.
    GameMap* map = gameMapTable ? gameMapTable->findMap(npcTable[npc].mapNumber) : nullptr;
    return map && map->loaded ? map->itemStore() : nullptr;
}

} // namespace

bool NPCDataManager::saveTable()
{
    return SaveStream::write(npcTable, recordSize, npcCount) == std::size_t(npcCount);
}

bool NPCDataManager::loadTable()
{
    // Read into a scratch table, so that a short read or a refused record returns before npcTable
    // is touched.
    std::vector<NPCRecord> table(npcCount);
    if (SaveStream::read(table.data(), recordSize, npcCount) != std::size_t(npcCount))
        return false;
    // A record placed where no map can hold it, or a player character on no terrain, refuses the
    // table, which is kept as it was.
    for (int npc = 0; npc < npcCount; ++npc) {
        const NPCRecord& record = table[static_cast<std::size_t>(npc)];
        std::string fault = placeFault(npc, record);
        // Record 0 is the player character; its extra check runs only when the general one passed,
        // so the first fault found is the one logged.
        if (fault.empty() && npc == 0)
            fault = avatarPlaceFault(record);
        if (!fault.empty()) {
            logMessage("NPC table: %s", fault.c_str());
            return false;
        }
    }
    std::copy(table.begin(), table.end(), npcTable);
    forgetShownModels(0, npcCount);
    // The restored maxima hold the mana boosts of the effects that ran when the game was saved.
    for (int npc = 0; npc < npcCount; ++npc)
        npcTable[npc].resumeEquipEffects();
    const NPCRecord& avatar = npcTable[0];
    // The manager keeps its own copy of the avatar's map and position, which must follow the
    // restored record 0.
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
        // The offset means something only for a full record in the store of the NPC's own map.
        // Without a live item or a loaded map, or with a compact item or one from another store, 0
        // is written, which loadBlock takes as no live item.
        const std::uint32_t offset =
            store && store->ownsRecord(live) && !live->isCompact() ? store->full().offsetOf(live) : 0;
        // The write stands before ok in the expression: after a failure the other way round would
        // skip the remaining words.
        ok = SaveStream::writeU32(offset) && ok;
    }
    for (std::uint32_t word : reservedWords_)
        ok = SaveStream::writeU32(word) && ok;
    MapItemStore* possessions = MapItemStore::possessionsStore();
    for (std::uint32_t entry : templates_) {
        std::uint32_t word = entry;
        // Entries 0 and 1 are plain values and are saved as they are; anything larger is an item
        // handle, which becomes the item's offset in the possessions store. A handle 57 whose item
        // lies at offset 4096 writes 4096, and one whose item is gone writes 0.
        if (entry > 1) {
            Item* item = ItemHandleTable::getItem(entry);
            word = possessions && Item::isLive(item) && possessions->ownsRecord(item) ? possessions->full().offsetOf(item)
                                                                                      : 0;
        }
        ok = SaveStream::writeU32(word) && ok;
    }
    // loadBlock requires these four words to be present but ignores their values.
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
    // Everything left in the block is read before type rows, live items or templates are changed,
    // so a block cut short leaves those three alone.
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
        // Cleared first, so an NPC whose offset is 0 or gets dropped below does not keep the live
        // item it had before the load.
        setLiveItem(npc, nullptr);
        if (offset == 0)
            continue;
        MapItemStore* store = storeOfNpcMap(npc);
        Item* item = store ? store->full().itemAt(offset) : nullptr;
        // An offset that finds no live item costs only that NPC its link; the load goes on.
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
        // Words 0 and 1 are restored unchanged. A larger word is an offset, so the entry starts at
        // 0 and stays 0 unless the item is found: 4096 becomes a handle to the item there, never
        // the number 4096 itself.
        templates_[npc] = word > 1 ? 0 : word;
        if (word <= 1)
            continue;
        Item* item = possessions ? possessions->full().itemAt(word) : nullptr;
        if (Item::isLive(item))
            templates_[npc] = ItemHandleTable::acquireInStore(item, possessions);
        else
            logMessage("NPC data block: inventory template offset %u of NPC %zu names no item; dropped", word, npc);
    }
    // Runs after the type rows are applied, since it relies on the restored baseType. Only slots
    // whose bodyItemOffset is 1 and whose base type is below storedNpcCount have their row copied
    // again from that type.
    for (int copy = firstCopySlot; copy < npcCount; ++copy) {
        const NPCRecord& record = npcTable[copy];
        const Type* row = Type::get(copy);
        if (record.bodyItemOffset == 1 && row && row->baseType < storedNpcCount)
            copyTypeRow(copy, row->baseType);
    }
    return true;
}
