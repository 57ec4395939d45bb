#pragma once
// The one table of counted item handle rows. A row follows its item when the item's store moves
// the record, reads null once the item is destroyed, and is reused when its last reference goes.
// A full record remembers its row in property 4, so every handle to it shares one row; a compact
// record gets a new row per acquisition. Row 0 is the null handle's and is never handed out.
//
// Saved record, little-endian: u32 version 1, u32 rowCount, u32 freeHead, then rowCount rows of
// i32 refCount (or next free row), i32 mapNumber (-1 free), i32 item position (0 none).

#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <vector>

class Item;
class ItemHandleStore;

struct ItemHandleRow {
    std::int32_t refCount = 0; // live: references; free: next free row (0 ends the list)
    std::int32_t mapNumber = -1; // -1: free
    Item* item = nullptr;
};

class ItemHandleTable {
public:
    static constexpr std::uint32_t initialRows = 2048;
    static constexpr std::uint32_t growthRows = 256;
    static constexpr std::uint32_t version = 1;
    static constexpr std::uint32_t recordHeaderSize = 12;
    static constexpr std::uint32_t rowRecordSize = 12;

    // The store holding map number's items, or null; when load is set, the map is loaded first if
    // it is not. Set by the map table; without it no store is known.
    using StoreLookup = std::function<ItemHandleStore*(int mapNumber, bool load)>;
    static void setStoreLookup(StoreLookup lookup);
    static bool hasStoreLookup();
    // The store bound to the fast area, or null.
    static void setCurrentStore(ItemHandleStore* store);
    static ItemHandleStore* getCurrentStore();

    // Creates the table when none exists: 2048 free rows, freeHead 1.
    static void init();
    // Clears every live item's property 4 and discards the table.
    static void destroy();
    static bool exists();

    // A row holding one new reference for the item, 0 for null: in the NPC possessions store
    // (map 0) when the item is contained in it, else in the current store (0 when there is none).
    static std::uint32_t acquire(Item* item);
    static std::uint32_t acquireInStore(Item* item, ItemHandleStore* store);
    // Drops one reference; nothing for row 0, a free row or a count already 0.
    static void release(std::uint32_t row);
    // Adds one reference to any row in the table; answers row.
    static std::uint32_t addRef(std::uint32_t row);
    // Points a live row at a record (or no record) in store.
    static void relocate(std::uint32_t row, Item* item, ItemHandleStore* store);

    // Inline reads of the handle path.
    static Item* getItem(std::uint32_t row) { return row < rows.size() ? rows[row].item : nullptr; }
    static const ItemHandleRow* getRow(std::uint32_t row) { return row < rows.size() ? &rows[row] : nullptr; }
    static bool isLive(std::uint32_t row) { return row < rows.size() && rows[row].mapNumber != -1; }
    static std::uint32_t getRowCount() { return static_cast<std::uint32_t>(rows.size()); }
    static std::uint32_t getFreeHead() { return freeHead; }
    static bool isLoading() { return loading; }

    // The saved record appended to out.
    static void save(std::vector<std::uint8_t>& out);
    static bool save(std::FILE* file);
    // Reads a saved record and resolves its positions; false (table unchanged) for another
    // version, a short record or a row count that is 0 or does not fit the bytes. A position that
    // names no live record, or a full record another row holds, leaves its row without an item.
    // Sets loading until finishLoad.
    static bool load(std::span<const std::uint8_t> bytes);
    // Reads exactly one record from the file's current position.
    static bool load(std::FILE* file);
    // Clears loading and frees every row that holds an item but no reference.
    static void finishLoad();

    // The store of a map through the lookup; null without one.
    static ItemHandleStore* storeOf(int mapNumber, bool load);

    // Shows the text of an unrecoverable failure to the player before the program exits; installed
    // by the game. Without it the text goes to the log.
    static inline void (*fatalErrorBox)(const char* text) = nullptr;
    // A free row links the next by its signed 32-bit count, so the table never holds more rows than this.
    static inline std::uint32_t rowLimit = 0x7fffffff;

private:
    static void grow();

    static std::vector<ItemHandleRow> rows;
    static std::uint32_t freeHead;
    static bool loading;
};
