#pragma once
// Numbered item properties: 32-bit values under 8-bit ids (taken modulo 256) kept in a chain of
// 16-byte blocks in the full pool, reached from a full record's properties offset. An absent
// property reads as its id's default; writing the default removes it. Compact records read every
// property as its default and ignore writes.
//
// Short block (ids 1..191): byte 0 = used slots n (1..3), bytes 1..3 = slot ids, bytes 4..15 =
// three u32 values; a slot with id 255 links to the next block (its value = the block's offset,
// 0 = none). Wide block (ids 192..254): u32 id | next offset << 8, then a 12-byte value.
// An item's blocks come from pages of the store cell of its record.

#include <array>
#include <cstdint>

class Item;
class ItemPagePool;

class ItemProperty {
public:
    static constexpr int handleRow = 4;
    static constexpr int firstContent = 5;
    static constexpr int sound = 6;
    static constexpr int quantity = 17;
    static constexpr int scale = 66;
    static constexpr int tint = 78;
    static constexpr int firstWideId = 192;
    static constexpr int linkId = 255;
    static constexpr int wideValueSize = 12;

    // Ids that a record copy carries over, in this order (4, 5 and 255 are skipped by the copy).
    static const std::array<std::uint8_t, 70> copiedIds;

    // The value an absent property reads as.
    static std::int32_t defaultValue(int id);

    // A short property of item, whose full records lie in fullPool. A wide id reads its default (0);
    // use getWide.
    static std::int32_t get(const ItemPagePool& fullPool, const Item* item, int id);
    // The 12 bytes of a wide property, or null when absent.
    static std::uint8_t* getWide(const ItemPagePool& fullPool, const Item* item, int id);
    // Writes a short property; the default removes it. Dropped when no block can be had.
    static void set(ItemPagePool& fullPool, Item* item, int id, std::int32_t value);
    // Copies 12 bytes into a wide property; null removes it.
    static void setWide(ItemPagePool& fullPool, Item* item, int id, const std::uint8_t* value);
    // Frees the whole chain and clears the properties offset.
    static void freeAll(ItemPagePool& fullPool, Item* item);
    // Unlinks block (previous: the block before it in the chain, null when it is the first) and
    // returns it to its page.
    static void freeBlock(ItemPagePool& fullPool, std::uint8_t* block, std::uint8_t* previous, Item* item);
    // Number of blocks in the item's chain.
    static int countBlocks(const ItemPagePool& fullPool, const Item* item);
};
