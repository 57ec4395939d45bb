/*
 * Counts references to items in a vector of rows, whose free rows form a list linked through the
 * count field. Acquiring shares the row the item's store names for it or takes one from the head
 * of the list, and the last release puts it back there. Saving turns item pointers into store
 * positions; loading resolves them and sets the live rows' counts to 0. Restored handles must
 * therefore take their references again before finishLoad, which frees rows whose item nobody
 * claimed. The store lookup has to be set before loading, or no position can be resolved.
 */
#include "world/ItemHandleTable.h"

#include "core/CrashBox.h"
#include "core/SaveStream.h"
#include "core/detail/LittleEndian.h"
#include "world/Item.h"
#include "world/ItemHandleStore.h"
#include "world/NpcRecords.h"

#include <cstdlib>
#include <new>
#include <unordered_map>

std::vector<ItemHandleRow> ItemHandleTable::rows;
std::uint32_t ItemHandleTable::freeHead = 0;
bool ItemHandleTable::loading = false;

namespace {

ItemHandleTable::StoreLookup storeLookup;
ItemHandleStore* currentStore = nullptr;

// Item types below this are NPC bodies.
constexpr int npcBodyTypeCount = 512;

using detail::appendU32;
using detail::loadU32;

} // namespace

void ItemHandleTable::setStoreLookup(StoreLookup lookup) { storeLookup = std::move(lookup); }

bool ItemHandleTable::hasStoreLookup() { return storeLookup != nullptr; }

void ItemHandleTable::setCurrentStore(ItemHandleStore* store) { currentStore = store; }
ItemHandleStore* ItemHandleTable::getCurrentStore() { return currentStore; }

ItemHandleStore* ItemHandleTable::storeOf(int mapNumber, bool load)
{
    // A negative map number, such as the -1 of a free row, never reaches the lookup.
    return storeLookup && mapNumber >= 0 ? storeLookup(mapNumber, load) : nullptr;
}

bool ItemHandleTable::exists() { return !rows.empty(); }

void ItemHandleTable::init()
{
    if (exists())
        return;
    rows.assign(initialRows, ItemHandleRow{});
    // Each row links to the one after it: row 1 holds 2, and row 2047 holds 0 to end the list.
    for (std::uint32_t i = 0; i < initialRows; ++i)
        rows[i].refCount = i + 1 < initialRows ? static_cast<std::int32_t>(i + 1) : 0;
    rows[0].refCount = 0; // row 0 stays off the free list
    freeHead = 1;
    loading = false;
}

void ItemHandleTable::destroy()
{
    for (ItemHandleRow& row : rows) {
        // The items outlive the table, so their stored row numbers are cleared while the rows can
        // still name them. Stores the lookup does not give are passed over.
        if (row.item && row.mapNumber != -1)
            if (ItemHandleStore* store = storeOf(row.mapNumber, false))
                store->setHandleRow(row.item, 0);
    }
    rows.clear();
    rows.shrink_to_fit();
    freeHead = 0;
    loading = false;
}

std::uint32_t ItemHandleTable::acquire(Item* item)
{
    if (!item)
        return 0;
    ItemHandleStore* store = currentStore;
    if (item->isContained() && item->containerInNpcPossessions())
        store = storeOf(0, false);
    else if (!store && item->type() < npcBodyTypeCount && NpcRecords::bodyItemOffset(item->type()) != 0)
        // Between maps an NPC's body is found in the store of its record's map, when that is loaded.
        store = storeOf(NpcRecords::mapNumber(item->type()), false);
    return acquireInStore(item, store);
}

void ItemHandleTable::grow()
{
    const auto oldCount = static_cast<std::uint32_t>(rows.size());
    // Comparing against the limit less the growth avoids overflow in the sum. A table of 2048 rows
    // grows to 2304.
    bool grown = oldCount <= rowLimit - growthRows;
    if (grown) {
        try {
            rows.resize(oldCount + growthRows);
        } catch (const std::bad_alloc&) {
            grown = false;
        }
    }
    if (!grown) {
        const char* text = "Too many nearby items -- unrecoverable error, exiting!";
        if (fatalErrorBox)
            fatalErrorBox(text);
        else
            logMessage("%s", text);
        // acquireInStore uses the new free row without a further check, so a failed growth must
        // not return.
        std::exit(-1);
    }
    for (std::uint32_t i = oldCount; i < oldCount + growthRows; ++i)
        rows[i] = {i + 1 < oldCount + growthRows ? static_cast<std::int32_t>(i + 1) : 0, -1, nullptr};
    // Replacing the head loses no rows, because grow is called only when the list is empty or its
    // head lies outside the table.
    freeHead = oldCount;
}

std::uint32_t ItemHandleTable::acquireInStore(Item* item, ItemHandleStore* store)
{
    if (!item || !store)
        return 0;
    init();
    std::uint32_t r = store->getHandleRow(item);
    // The stored row number may be out of date, so it counts only if that row points back at this
    // item. Otherwise the whole table is searched for the item before a new row is taken. A stored
    // 0 skips the search, which is why each acquisition of a compact record gets its own row.
    if (r != 0 && (r >= rows.size() || rows[r].item != item)) {
        r = 0;
        for (std::uint32_t i = 1; i < rows.size(); ++i) {
            if (rows[i].item == item) {
                r = i;
                break;
            }
        }
    }
    if (r != 0) {
        ++rows[r].refCount;
        return r;
    }
    if (freeHead == 0 || freeHead >= rows.size())
        grow();
    r = freeHead;
    // The link to the next free row sits in the count, so it must be read before the row is
    // overwritten. A link outside the table ends the list, and the next acquisition without a free
    // row grows it.
    const std::int32_t next = rows[r].refCount;
    freeHead = next > 0 && static_cast<std::uint32_t>(next) < rows.size() ? static_cast<std::uint32_t>(next) : 0;
    rows[r] = {1, store->getMapNumber(), item};
    store->setHandleRow(item, r);
    return r;
}

void ItemHandleTable::release(std::uint32_t r)
{
    if (r == 0 || r >= rows.size())
        return;
    ItemHandleRow& row = rows[r];
    if (row.refCount <= 0 || row.mapNumber == -1)
        return;
    // During loading a row that drops to 0 stays in place, since handles restored later may still
    // name it; finishLoad does the freeing.
    if (--row.refCount != 0 || loading)
        return;
    // The item's row number is cleared before the row is reset, because the row supplies both the
    // item and its map. Otherwise the item would go on naming a row that may be given to another.
    if (row.item)
        if (ItemHandleStore* store = storeOf(row.mapNumber, false))
            store->setHandleRow(row.item, 0);
    row = {static_cast<std::int32_t>(freeHead), -1, nullptr};
    freeHead = r;
}

std::uint32_t ItemHandleTable::addRef(std::uint32_t r)
{
    if (r < rows.size())
        ++rows[r].refCount;
    return r;
}

void ItemHandleTable::relocate(std::uint32_t r, Item* item, ItemHandleStore* store)
{
    if (r == 0 || r >= rows.size() || rows[r].mapNumber == -1)
        return;
    // A null item leaves the row live, so existing handles read null and the row is freed only by
    // their last release.
    rows[r].item = item;
    if (store)
        rows[r].mapNumber = store->getMapNumber();
}

void ItemHandleTable::save(std::vector<std::uint8_t>& out)
{
    appendU32(out, version);
    appendU32(out, static_cast<std::uint32_t>(rows.size()));
    appendU32(out, freeHead);
    for (const ItemHandleRow& row : rows) {
        // Position 0 is also written when the row's store is not loaded, so such a row comes back
        // without its item.
        std::int32_t position = 0;
        if (row.item && row.mapNumber != -1)
            if (ItemHandleStore* store = storeOf(row.mapNumber, false))
                position = store->getItemPosition(row.item);
        appendU32(out, static_cast<std::uint32_t>(row.refCount));
        appendU32(out, static_cast<std::uint32_t>(row.mapNumber));
        appendU32(out, static_cast<std::uint32_t>(position));
    }
}

bool ItemHandleTable::save(std::FILE* file)
{
    std::vector<std::uint8_t> bytes;
    save(bytes);
    return SaveStream::write(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

bool ItemHandleTable::load(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < recordHeaderSize || loadU32(bytes.data()) != version)
        return false;
    const std::uint32_t count = loadU32(bytes.data() + 4);
    // Dividing the bytes left avoids overflow in count times row size: 36 bytes leave 24 after the
    // header, room for 2 rows, so a count of 3 is refused.
    if (count == 0 || (bytes.size() - recordHeaderSize) / rowRecordSize < count)
        return false;
    // Set only after the checks, so a refused record leaves the table and the flag untouched.
    loading = true;
    std::vector<ItemHandleRow> loaded(count);
    std::vector<std::int32_t> positions(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* p = bytes.data() + recordHeaderSize + std::size_t(i) * rowRecordSize;
        loaded[i].refCount = static_cast<std::int32_t>(loadU32(p));
        loaded[i].mapNumber = static_cast<std::int32_t>(loadU32(p + 4));
        positions[i] = static_cast<std::int32_t>(loadU32(p + 8));
    }
    rows = std::move(loaded);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (positions[i] == 0 || i == 0 || rows[i].mapNumber < 0)
            continue;
        // The map is loaded if needed, since a position means something only against its store's
        // pools.
        if (ItemHandleStore* store = storeOf(rows[i].mapNumber, true)) {
            // A saved position must name a live record of the store.
            Item* item = store->getItemAtPosition(positions[i]);
            rows[i].item = Item::isLive(item) ? item : nullptr;
        }
    }
    // A full record has one row, the one its property 4 names (else the first that points at it):
    // a row pointing at another row's record holds nothing. Compact records may have several.
    std::unordered_map<const Item*, std::uint32_t> owners;
    for (std::uint32_t i = 1; i < count; ++i) {
        Item* item = rows[i].item;
        if (!item || item->isCompact())
            continue;
        // The first row to name a record owns it until a later row proves the better claim. If
        // rows 5 and 9 name one record and its property says 9, row 5 is emptied and 9 becomes the
        // owner; otherwise 9 is emptied.
        const auto [owner, first] = owners.try_emplace(item, i);
        if (first)
            continue;
        const ItemHandleStore* store = storeOf(rows[i].mapNumber, false);
        if (store && store->getHandleRow(item) == i) {
            rows[owner->second].item = nullptr;
            owner->second = i;
        } else {
            rows[i].item = nullptr;
        }
    }
    // Saved counts are dropped because each restored handle adds its own reference through addRef;
    // keeping them would count those handles twice.
    for (ItemHandleRow& row : rows)
        if (row.mapNumber != -1)
            row.refCount = 0;
    freeHead = 0;
    // The free list is rebuilt instead of trusting the saved links. Going down from the last row
    // to row 1 leaves the lowest free row at the head and keeps row 0 off the list.
    for (std::uint32_t r = count; r-- > 1;) {
        if (rows[r].mapNumber < 0) {
            rows[r] = {static_cast<std::int32_t>(freeHead), -1, nullptr};
            freeHead = r;
        }
    }
    return true;
}

bool ItemHandleTable::load(std::FILE* file)
{
    std::uint8_t header[recordHeaderSize];
    if (SaveStream::read(header, 1, sizeof header, file) != sizeof header || loadU32(header) != version)
        return false;
    // The file calls below need a real pointer, so a null file is replaced by the current save
    // stream.
    if (!file)
        file = SaveStream::current;
    const std::uint32_t count = loadU32(header + 4);
    // Bounded by what the file still holds, so a hostile count allocates nothing it cannot fill.
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return false;
    const long end = std::ftell(file);
    // The position must be put back after measuring, as the rows are read from there. The product
    // is taken in 64 bits so that a large count cannot wrap.
    if (end < here || std::fseek(file, here, SEEK_SET) != 0 ||
        std::uint64_t(end - here) < std::uint64_t(count) * rowRecordSize)
        return false;
    // The header goes back in front of the rows because the other load checks and parses a whole
    // record.
    std::vector<std::uint8_t> bytes(header, header + sizeof header);
    bytes.resize(sizeof header + std::size_t(count) * rowRecordSize);
    if (SaveStream::read(bytes.data() + sizeof header, 1, bytes.size() - sizeof header, file) != bytes.size() - sizeof header)
        return false;
    return load(bytes);
}

void ItemHandleTable::finishLoad()
{
    // From here on a last release frees its row again.
    loading = false;
    for (std::uint32_t r = 1; r < rows.size(); ++r) {
        ItemHandleRow& row = rows[r];
        if (row.mapNumber == -1 || !row.item || row.refCount != 0)
            continue;
        // An unclaimed item forgets its row before the row joins the free list, as in release.
        if (ItemHandleStore* store = storeOf(row.mapNumber, false))
            store->setHandleRow(row.item, 0);
        row = {static_cast<std::int32_t>(freeHead), -1, nullptr};
        freeHead = r;
    }
}
