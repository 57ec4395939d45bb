/*
 * Reads and edits an item's properties by following its block chain from the record's properties
 * offset. Lookups and edits share one bounded walk that passes each block with its predecessor, so
 * that a removal can patch the link leading to it. New blocks go in at the head, which leaves the
 * existing chain untouched apart from the item's offset. The link of a short block may sit in any
 * of its slots, so it is searched for by id.
 */
#include "world/ItemProperty.h"

#include "world/Item.h"
#include "world/ItemPagePool.h"

#include <cstring>

const std::array<std::uint8_t, 70> ItemProperty::copiedIds = {
    4,  5,  6,   16,  17,  19,  61,  62,  63,  64,  60,  59,  7,   20,  80,  81,  32, 33,  34,  35,  65,  21,  96,  66,
    67, 68, 255, 69,  112, 8,   9,   70,  71,  72,  73,  74,  75,  76,  77,  78,  97, 98,  79,  114, 115, 128, 129, 130,
    131, 10, 82, 83,  84,  85,  144, 145, 146, 147, 148, 86,  87,  88,  116, 89,  117, 90, 118, 119, 160, 0};

namespace {

using Pool = ItemPagePool;

// The link id is left out because it marks a slot, not a kind of block; a block starting with 255
// ends the walk.
bool isWide(std::uint8_t kindByte) { return kindByte >= ItemProperty::firstWideId && kindByte != ItemProperty::linkId; }
// A count of 0 is accepted as well; such a block has no link slot, so the chain ends there.
bool isShort(std::uint8_t kindByte) { return kindByte <= 3; }

std::uint32_t shortValue(const std::uint8_t* block, int slot) { return Pool::loadU32(block + 4 + 4 * slot); }

// Offset of the block after block, 0 for none.
std::uint32_t nextOffset(const std::uint8_t* block)
{
    // The low byte is the id and the upper 24 bits are the offset: 0x000120C8 is id 200 with the
    // next block at 0x120.
    if (isWide(block[0]))
        return Pool::loadU32(block) >> 8;
    for (int i = 0; i < block[0]; ++i)
        if (block[1 + i] == ItemProperty::linkId)
            return shortValue(block, i);
    return 0;
}

// Walks the chain; visit(block, previous) answers true to stop. Ends at an offset that is not a
// block of the pool, a block of neither kind, or after as many steps as the pool has blocks.
template <typename Visit>
void walk(const Pool& pool, const Item* item, Visit visit)
{
    std::uint8_t* previous = nullptr;
    // A chain without repeats cannot be longer than this, so the limit only cuts off one that
    // loops back on itself.
    std::uint32_t steps = pool.getCommitted() / Pool::blockSize;
    for (std::uint32_t offset = item->propertiesOffset(); offset && steps--;) {
        std::uint8_t* block = pool.blockAt(offset);
        if (!block || !(isWide(block[0]) || isShort(block[0])))
            return;
        if (visit(block, previous))
            return;
        previous = block;
        offset = nextOffset(block);
    }
}

// The gate for every public read and write: a null item, a compact record or a record outside this
// pool counts as having no properties.
bool hasProperties(const Pool& pool, const Item* item)
{
    return item && !item->isCompact() && pool.getKind() == Pool::kindFull && pool.contains(item);
}

std::uint8_t* allocBlockFor(Pool& pool, const Item* item)
{
    // Rounds the record's offset down to the start of its page, which needs pageSize to be a power
    // of two. The page's origin divided by 4096 is the cell, so an origin of 8192 gives cell 2.
    const std::uint32_t page = pool.offsetOf(item) & ~(Pool::pageSize - 1);
    const auto cellX = static_cast<std::int32_t>(pool.pageField(page, Pool::fieldOriginX) / 4096);
    const auto cellY = static_cast<std::int32_t>(pool.pageField(page, Pool::fieldOriginY) / 4096);
    std::uint8_t* block = pool.allocBlock(cellX, cellY);
    // A reused block can still hold old slots and a free list link, so it is cleared before use.
    if (block)
        std::memset(block, 0, Pool::blockSize);
    return block;
}

} // namespace

std::int32_t ItemProperty::defaultValue(int id)
{
    switch (id & 0xFF) {
    case 7:
        return 20;
    case 17:
        return 1;
    case 66:
    case 73:
    case 74:
    case 75:
        return 100;
    case 70:
    case 71:
        return -1;
    case 82:
        return 1000;
    default:
        return 0;
    }
}

std::int32_t ItemProperty::get(const ItemPagePool& fullPool, const Item* item, int id)
{
    id &= 0xFF;
    std::int32_t value = defaultValue(id);
    // Id 0 is what set leaves in an emptied slot, so it is not looked up as a property.
    if (!hasProperties(fullPool, item) || id >= firstWideId || id == 0)
        return value;
    walk(fullPool, item, [&](std::uint8_t* block, std::uint8_t*) {
        if (isWide(block[0]))
            return false;
        for (int i = 0; i < block[0]; ++i) {
            if (block[1 + i] == id) {
                value = static_cast<std::int32_t>(shortValue(block, i));
                return true;
            }
        }
        return false;
    });
    return value;
}

std::uint8_t* ItemProperty::getWide(const ItemPagePool& fullPool, const Item* item, int id)
{
    id &= 0xFF;
    std::uint8_t* found = nullptr;
    if (!hasProperties(fullPool, item) || id < firstWideId || id == linkId)
        return nullptr;
    walk(fullPool, item, [&](std::uint8_t* block, std::uint8_t*) {
        // Comparing the first byte is enough: a wide id is at least 192, while a short block has a
        // count of at most 3 there.
        if (block[0] == id)
            found = block + 4;
        return found != nullptr;
    });
    return found;
}

// Looks for the id first, remembering the last short block passed. Depending on the result it
// removes the slot, overwrites its value, fills a free slot in that last short block, or puts a
// new block at the head.
void ItemProperty::set(ItemPagePool& fullPool, Item* item, int id, std::int32_t value)
{
    id &= 0xFF;
    if (!hasProperties(fullPool, item) || id == 0 || id >= firstWideId)
        return;
    std::uint8_t* match = nullptr;
    std::uint8_t* matchPrevious = nullptr;
    int matchSlot = 0;
    std::uint8_t* lastShort = nullptr;
    walk(fullPool, item, [&](std::uint8_t* block, std::uint8_t* previous) {
        if (isWide(block[0]))
            return false;
        lastShort = block;
        for (int i = 0; i < block[0]; ++i) {
            if (block[1 + i] == id) {
                match = block;
                matchPrevious = previous;
                matchSlot = i;
                return true;
            }
        }
        return false;
    });
    if (value == defaultValue(id)) {
        if (!match)
            return;
        const int used = match[0];
        // A block left with nothing but its link would hold no property, so it is freed whole;
        // freeBlock hands its link on to the predecessor.
        const bool onlyWithLink = used == 2 && (match[1] == linkId || match[2] == linkId);
        if (used == 1 || onlyWithLink) {
            freeBlock(fullPool, match, matchPrevious, item);
            return;
        }
        // The last used slot moves into the gap to keep the slots packed. Removing 17 from ids 17,
        // 66, 255 leaves 255, 66 with a count of 2, so the link can end up in front.
        const int last = used - 1;
        if (matchSlot != last) {
            match[1 + matchSlot] = match[1 + last];
            Pool::storeU32(match + 4 + 4 * matchSlot, shortValue(match, last));
        }
        match[1 + last] = 0;
        match[0] = static_cast<std::uint8_t>(last);
        return;
    }
    if (match) {
        Pool::storeU32(match + 4 + 4 * matchSlot, static_cast<std::uint32_t>(value));
        return;
    }
    if (lastShort && lastShort[0] < 3) {
        const int n = lastShort[0];
        lastShort[1 + n] = static_cast<std::uint8_t>(id);
        Pool::storeU32(lastShort + 4 + 4 * n, static_cast<std::uint32_t>(value));
        lastShort[0] = static_cast<std::uint8_t>(n + 1);
        return;
    }
    std::uint8_t* block = allocBlockFor(fullPool, item);
    if (!block)
        return;
    const std::uint32_t oldHead = item->propertiesOffset();
    block[0] = 1;
    block[1] = static_cast<std::uint8_t>(id);
    Pool::storeU32(block + 4, static_cast<std::uint32_t>(value));
    // The link takes a slot only when there is a chain to continue. The first block can thus hold
    // three properties, while one put in front of it has room for two.
    if (oldHead) {
        block[0] = 2;
        block[2] = linkId;
        Pool::storeU32(block + 8, oldHead);
    }
    item->setPropertiesOffset(fullPool.offsetOf(block));
}

void ItemProperty::setWide(ItemPagePool& fullPool, Item* item, int id, const std::uint8_t* value)
{
    id &= 0xFF;
    if (!hasProperties(fullPool, item) || id < firstWideId || id == linkId)
        return;
    std::uint8_t* match = nullptr;
    std::uint8_t* matchPrevious = nullptr;
    walk(fullPool, item, [&](std::uint8_t* block, std::uint8_t* previous) {
        if (block[0] != id)
            return false;
        match = block;
        matchPrevious = previous;
        return true;
    });
    if (!value) {
        if (match)
            freeBlock(fullPool, match, matchPrevious, item);
        return;
    }
    if (match) {
        // memmove allows value to point into this same block, as a pointer from getWide does.
        std::memmove(match + 4, value, wideValueSize);
        return;
    }
    std::uint8_t* block = allocBlockFor(fullPool, item);
    if (!block)
        return;
    // The old head's offset goes into the upper 24 bits and must fit there; with no chain it is 0,
    // which ends the walk.
    Pool::storeU32(block, static_cast<std::uint32_t>(id) | item->propertiesOffset() << 8);
    std::memcpy(block + 4, value, wideValueSize);
    item->setPropertiesOffset(fullPool.offsetOf(block));
}

void ItemProperty::freeBlock(ItemPagePool& fullPool, std::uint8_t* block, std::uint8_t* previous, Item* item)
{
    if (!block)
        return;
    // Read before the block is freed, because freeing overwrites part of its contents.
    const std::uint32_t link = nextOffset(block);
    if (!previous) {
        item->setPropertiesOffset(link);
    } else if (isWide(previous[0])) {
        Pool::storeU32(previous, (Pool::loadU32(previous) & 0xFF) | link << 8);
    } else {
        // The slot stays in use even when link is 0, since a link value of 0 ends the chain.
        for (int i = 0; i < previous[0]; ++i)
            if (previous[1 + i] == linkId)
                Pool::storeU32(previous + 4 + 4 * i, link);
    }
    fullPool.freeBlock(block);
}

void ItemProperty::freeAll(ItemPagePool& fullPool, Item* item)
{
    if (!hasProperties(fullPool, item))
        return;
    // The shared walk reads a block's link after visiting it, which would be too late once the
    // block is freed, so this loop steps on first. If it stops at a bad block, the item's offset
    // is still cleared.
    std::uint32_t steps = fullPool.getCommitted() / Pool::blockSize;
    for (std::uint32_t offset = item->propertiesOffset(); offset && steps--;) {
        std::uint8_t* block = fullPool.blockAt(offset);
        if (!block || !(isWide(block[0]) || isShort(block[0])))
            break;
        offset = nextOffset(block); // before the free list link overwrites bytes 4..7
        fullPool.freeBlock(block);
    }
    item->setPropertiesOffset(0);
}

int ItemProperty::countBlocks(const ItemPagePool& fullPool, const Item* item)
{
    int count = 0;
    if (hasProperties(fullPool, item))
        walk(fullPool, item, [&](std::uint8_t*, std::uint8_t*) {
            ++count;
            return false;
        });
    return count;
}
