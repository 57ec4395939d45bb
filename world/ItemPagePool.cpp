/*
 * Hands out fixed-size item records, and in full pools also half-slot blocks, from pages inside
 * one reserved address range that is committed step by step. A cell table leads from a grid cell
 * to its chain of pages; allocation walks that chain and asks the owner, or takePage, for another
 * page when none has room. Freed slots go back on lists kept in their own page. Links are offsets
 * from base rather than pointers, so the whole pool can be saved and reloaded at another address.
 * init has to succeed before anything is allocated or loaded.
 */
#include "world/ItemPagePool.h"

#include "core/CrashBox.h"
#include "core/File.h"
#include "platform/win/VirtualMemory.h"
#include "world/Item.h"
#include "world/ItemPageOwner.h"

#include <algorithm>
#include <cstring>

namespace {

// Shared by all pools. While it is null the game counts as not playing, and releasePage then
// leaves emptied pages in their cells.
bool (*playingQuery)() = nullptr;

bool isPowerOfTwo(std::uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

bool playing() { return playingQuery && playingQuery(); }

} // namespace

void ItemPagePool::setPlayingQuery(bool (*query)()) { playingQuery = query; }

bool ItemPagePool::hasPlayingQuery() { return playingQuery != nullptr; }

ItemPagePool::~ItemPagePool() { release(); }

// Any earlier reservation is dropped first, so a pool can be set up again, and a failed call
// leaves it empty. Only address space is taken here; memory is committed later by takePage or
// readImage.
bool ItemPagePool::init(std::uint32_t reservedSize, std::uint32_t columnCount, std::uint32_t rowCount,
                        std::uint32_t poolKind)
{
    release();
    // cellIndex and requestPage wrap coordinates with columns - 1 and rows - 1 as masks, which
    // works only for powers of two.
    if (!isPowerOfTwo(columnCount) || !isPowerOfTwo(rowCount) || poolKind > kindFull || reservedSize == 0 ||
        reservedSize > 0x40000000u)
        return false;
    const std::uint32_t size = (reservedSize + commitStep - 1) / commitStep * commitStep;
    base = static_cast<std::uint8_t*>(win::reserveMemory(size));
    if (!base)
        return false;
    // reservation is the size actually held and is what release gives back. reserved is the growth
    // limit, which a loaded image may set lower.
    reservation = size;
    reserved = size;
    columns = columnCount;
    rows = rowCount;
    kind = poolKind;
    cellTable.assign(std::size_t(columns) * rows, 0);
    committed = 0;
    freePageHead = 0;
    return true;
}

void ItemPagePool::release()
{
    if (base) {
        if (committed)
            win::decommitMemory(base, committed);
        win::releaseMemory(base, reservation);
    }
    base = nullptr;
    reservation = committed = reserved = columns = rows = 0;
    cellTable.clear();
    cellTable.shrink_to_fit();
    freePageHead = 0;
}

std::uint32_t ItemPagePool::recordSize() const { return kind == kindFull ? Item::fullSize : Item::compactSize; }

// Bytes left over after the last whole slot of a page stay unused.
std::uint32_t ItemPagePool::slotsPerPage() const { return (pageSize - headerSize) / recordSize(); }

// Coordinates wrap round the table, negative ones too: with 64 columns, -1 becomes 63 and 65
// becomes 1.
std::uint32_t ItemPagePool::cellIndex(std::int32_t cellX, std::int32_t cellY) const
{
    const std::uint32_t cx = static_cast<std::uint32_t>(cellX) & (columns - 1);
    const std::uint32_t cy = static_cast<std::uint32_t>(cellY) & (rows - 1);
    return cy * columns + cx;
}

// Unlike cellIndex this does not wrap; a cell outside the table has no page.
std::uint32_t ItemPagePool::getCellPage(std::uint32_t cellX, std::uint32_t cellY) const
{
    if (cellX >= columns || cellY >= rows)
        return 0;
    return cellTable[std::size_t(cellY) * columns + cellX];
}

// Only the committed part counts, since the rest of the reservation has no memory behind it.
bool ItemPagePool::contains(const void* address) const
{
    const auto* p = static_cast<const std::uint8_t*>(address);
    return base && p >= base && p < base + committed;
}

bool ItemPagePool::isSlotOffset(std::uint32_t page, std::uint32_t offset) const
{
    if (offset < page + headerSize || offset >= page + pageSize)
        return false;
    const std::uint32_t within = offset - page - headerSize;
    // The second test rejects the tail of the page, where an offset could fall on a slot boundary
    // without a whole slot fitting.
    return within % recordSize() == 0 && within / recordSize() < slotsPerPage();
}

bool ItemPagePool::isBlockOffset(std::uint32_t page, std::uint32_t offset) const
{
    if (kind != kindFull || offset < page + headerSize || offset >= page + pageSize)
        return false;
    return (offset - page - headerSize) % blockSize == 0;
}

// A link is a page offset plus 1, so that 0 can mean none while the page at offset 0 stays
// reachable as link 1.
bool ItemPagePool::isPageLink(std::uint32_t link, std::uint32_t limit) const
{
    return link == 0 || ((link - 1) % pageSize == 0 && link - 1 < limit);
}

// Null for offsets outside the committed part or not on a slot boundary. It does not tell whether
// the slot is in use.
Item* ItemPagePool::itemAt(std::uint32_t offset) const
{
    if (!base || offset >= committed)
        return nullptr;
    const std::uint32_t page = offset & ~(pageSize - 1);
    return isSlotOffset(page, offset) ? Item::at(base + offset) : nullptr;
}

std::uint8_t* ItemPagePool::blockAt(std::uint32_t offset) const
{
    if (!base || offset >= committed)
        return nullptr;
    const std::uint32_t page = offset & ~(pageSize - 1);
    return isBlockOffset(page, offset) ? base + offset : nullptr;
}

// Threads all slots into one free list in address order, the last holding 0, and clears the counts
// and sub-cell heads. fieldNext is left alone; the callers set it.
void ItemPagePool::initPage(std::uint32_t page, std::int32_t originX, std::int32_t originY)
{
    const std::uint32_t size = recordSize();
    const std::uint32_t slots = slotsPerPage();
    setPageField(page, fieldFreeRecords, page + headerSize);
    for (std::uint32_t i = 0; i < slots; ++i) {
        const std::uint32_t slot = page + headerSize + i * size;
        storeU32(base + slot, i + 1 < slots ? slot + size : 0);
    }
    setPageField(page, fieldFreeBlocks, 0);
    setPageField(page, fieldOriginX, static_cast<std::uint32_t>(originX));
    setPageField(page, fieldOriginY, static_cast<std::uint32_t>(originY));
    setPageField(page, fieldRecordsInUse, 0);
    setPageField(page, fieldBlocksInUse, 0);
    setPageField(page, 28, 0);
    std::memset(base + page + fieldSubCellHeads, 0, 64);
}

std::uint32_t ItemPagePool::takePage(std::int32_t originX, std::int32_t originY)
{
    if (!base)
        return 0;
    if (freePageHead == 0) {
        // The sum is made in 64 bits so that it cannot wrap near the top of the range.
        if (std::uint64_t(committed) + commitStep > reserved || !win::commitMemory(base + committed, commitStep))
            return 0;
        // A whole step is committed at once and its pages are chained as free. committed grows
        // only after they are set up, because the page offsets are worked out from its old value.
        freePageHead = committed + 1;
        for (std::uint32_t i = 0; i < commitStep / pageSize; ++i) {
            const std::uint32_t page = committed + i * pageSize;
            initPage(page, originX, originY);
            setPageField(page, fieldNext, i + 1 < commitStep / pageSize ? page + pageSize + 1 : 0);
        }
        committed += commitStep;
    }
    const std::uint32_t page = freePageHead - 1;
    // The next free page is read before this page is set up for its cell and its link cleared. A
    // page that was released earlier still holds old contents, hence the second initPage.
    freePageHead = pageField(page, fieldNext);
    initPage(page, originX, originY);
    setPageField(page, fieldNext, 0);
    return page + 1;
}

std::uint32_t ItemPagePool::requestPage(std::int32_t cellX, std::int32_t cellY)
{
    // The origin stored in a page is that of the wrapped cell, and releasePage divides it by 4096
    // to find the table entry again. With 64 columns, cell -1 becomes 63 and its origin 258048.
    const std::int32_t originX = static_cast<std::int32_t>(static_cast<std::uint32_t>(cellX) & (columns - 1)) * 4096;
    const std::int32_t originY = static_cast<std::int32_t>(static_cast<std::uint32_t>(cellY) & (rows - 1)) * 4096;
    const std::uint32_t link = owner ? owner->allocPage(originX, originY, *this) : takePage(originX, originY);
    // An owner's answer is checked like a link from a file, so a bad one counts as no page.
    if (link == 0 || !isPageLink(link, committed))
        return 0;
    setPageField(link - 1, fieldNext, 0);
    return link;
}

std::uint8_t* ItemPagePool::takeRecordSlot(std::uint32_t page)
{
    const std::uint32_t slot = pageField(page, fieldFreeRecords);
    if (slot == 0 || !isSlotOffset(page, slot))
        return nullptr;
    const std::uint32_t next = loadU32(base + slot);
    // Each link is checked as it becomes the new head; one that points off a slot of this page
    // ends the list instead of being followed.
    setPageField(page, fieldFreeRecords, isSlotOffset(page, next) ? next : 0);
    storeU32(base + slot, 0);
    return base + slot;
}

// Shared by record and block allocation, which differ only in the take function applied to a page.
// It returns null when no page can be had.
std::uint8_t* ItemPagePool::allocInCell(std::int32_t cellX, std::int32_t cellY, TakeFromPage take)
{
    const std::uint32_t cell = cellIndex(cellX, cellY);
    if (cellTable[cell] == 0) {
        const std::uint32_t link = requestPage(cellX, cellY);
        if (link == 0)
            return nullptr;
        cellTable[cell] = link;
    }
    // The walk is limited to the number of committed pages, so a chain that loops still ends.
    std::uint32_t steps = committed / pageSize;
    for (std::uint32_t link = cellTable[cell]; link && isPageLink(link, committed) && steps--;) {
        if (std::uint8_t* taken = (this->*take)(link - 1))
            return taken;
        link = pageField(link - 1, fieldNext);
    }
    // No page of the cell has room: a new first page inherits the cell's sub-cell heads.
    const std::uint32_t link = requestPage(cellX, cellY);
    if (link == 0)
        return nullptr;
    const std::uint32_t page = link - 1;
    // getSubCellHead looks only at a cell's first page, so the heads must be copied before the new
    // page takes that position, or the cell's item lists would be lost.
    std::memcpy(base + page + fieldSubCellHeads, base + cellTable[cell] - 1 + fieldSubCellHeads, 64);
    setPageField(page, fieldNext, cellTable[cell]);
    cellTable[cell] = link;
    return (this->*take)(page);
}

std::uint8_t* ItemPagePool::takeRecord(std::uint32_t page)
{
    // Free halves are joined only when the page has run out of whole slots, which spares freeBlock
    // the search for partners.
    if (pageField(page, fieldFreeRecords) == 0 && pageField(page, fieldFreeBlocks) != 0)
        rejoinBlocks(page);
    std::uint8_t* slot = takeRecordSlot(page);
    if (slot)
        setPageField(page, fieldRecordsInUse, pageField(page, fieldRecordsInUse) + 1);
    return slot;
}

// Prefers a free half-slot and splits a whole slot only when there is none. A split slot counts in
// fieldBlocksInUse, not in fieldRecordsInUse.
std::uint8_t* ItemPagePool::takeBlock(std::uint32_t page)
{
    const std::uint32_t block = pageField(page, fieldFreeBlocks);
    std::uint8_t* result = nullptr;
    if (block != 0 && isBlockOffset(page, block)) {
        // Free blocks keep their link in the second word, while free records keep it in the first.
        const std::uint32_t next = loadU32(base + block + 4);
        setPageField(page, fieldFreeBlocks, isBlockOffset(page, next) ? next : 0);
        result = base + block;
    } else if (std::uint8_t* slot = takeRecordSlot(page)) {
        // Split the slot: its second half becomes the page's only free block.
        const std::uint32_t second = offsetOf(slot) + blockSize;
        storeU32(base + second + 4, 0);
        setPageField(page, fieldFreeBlocks, second);
        result = slot;
    } else {
        return nullptr;
    }
    storeU32(result + 4, 0);
    setPageField(page, fieldBlocksInUse, pageField(page, fieldBlocksInUse) + 1);
    return result;
}

Item* ItemPagePool::allocRecord(std::int32_t cellX, std::int32_t cellY)
{
    if (!base)
        return nullptr;
    std::uint8_t* slot = allocInCell(cellX, cellY, &ItemPagePool::takeRecord);
    return slot ? Item::at(slot) : nullptr;
}

std::uint8_t* ItemPagePool::allocBlock(std::int32_t cellX, std::int32_t cellY)
{
    if (!base || kind != kindFull)
        return nullptr;
    return allocInCell(cellX, cellY, &ItemPagePool::takeBlock);
}

// Gathers the free blocks, turns each pair that forms one slot back into a free record, and
// relinks the rest. The in-use counts stay as they are, since only free space changes its form.
void ItemPagePool::rejoinBlocks(std::uint32_t page)
{
    std::uint32_t blocks[pageSize / blockSize];
    std::size_t count = 0;
    for (std::uint32_t b = pageField(page, fieldFreeBlocks); b && isBlockOffset(page, b) && count < std::size(blocks);
         b = loadU32(base + b + 4))
        blocks[count++] = b;
    bool joined[pageSize / blockSize] = {};
    for (std::size_t i = 0; i < count; ++i) {
        if (joined[i])
            continue;
        for (std::size_t j = i + 1; j < count; ++j) {
            // The two halves of a slot differ only in the blockSize bit, so flipping it gives the
            // partner; the lower of the two is the start of the slot.
            if (!joined[j] && blocks[j] == (blocks[i] ^ blockSize)) {
                joined[i] = joined[j] = true;
                const std::uint32_t slot = std::min(blocks[i], blocks[j]);
                storeU32(base + slot, pageField(page, fieldFreeRecords));
                setPageField(page, fieldFreeRecords, slot);
                break;
            }
        }
    }
    std::uint32_t head = 0;
    // Running backwards while pushing on the front keeps the remaining blocks in their former
    // order.
    for (std::size_t i = count; i-- > 0;) {
        if (joined[i])
            continue;
        storeU32(base + blocks[i] + 4, head);
        head = blocks[i];
    }
    setPageField(page, fieldFreeBlocks, head);
}

// Null, foreign addresses and offsets that are not slots are ignored. The type is set to freedType
// as part of freeing.
void ItemPagePool::freeRecord(Item* record)
{
    if (!record || !contains(record))
        return;
    const std::uint32_t offset = offsetOf(record);
    const std::uint32_t page = offset & ~(pageSize - 1);
    if (!isSlotOffset(page, offset))
        return;
    record->setType(Item::freedType);
    storeU32(base + offset, pageField(page, fieldFreeRecords));
    setPageField(page, fieldFreeRecords, offset);
    const std::uint32_t inUse = pageField(page, fieldRecordsInUse);
    setPageField(page, fieldRecordsInUse, inUse ? inUse - 1 : 0);
    // inUse is the count before this free, so 1 means the last record has gone. The page may leave
    // its cell only if no blocks are in use either.
    if (inUse <= 1 && pageField(page, fieldBlocksInUse) == 0)
        releasePage(page);
}

void ItemPagePool::freeBlock(std::uint8_t* block)
{
    if (!block || !contains(block))
        return;
    const std::uint32_t offset = offsetOf(block);
    const std::uint32_t page = offset & ~(pageSize - 1);
    if (!isBlockOffset(page, offset))
        return;
    storeU32(block + 4, pageField(page, fieldFreeBlocks));
    setPageField(page, fieldFreeBlocks, offset);
    const std::uint32_t inUse = pageField(page, fieldBlocksInUse);
    setPageField(page, fieldBlocksInUse, inUse ? inUse - 1 : 0);
    if (inUse <= 1 && pageField(page, fieldRecordsInUse) == 0)
        releasePage(page);
}

// Unlinks an empty page from its cell and puts it on the pool's free page list, where takePage can
// give it to any cell. Nothing is decommitted.
void ItemPagePool::releasePage(std::uint32_t page)
{
    if (!playing())
        return;
    const std::uint32_t cellX = pageField(page, fieldOriginX) / 4096;
    const std::uint32_t cellY = pageField(page, fieldOriginY) / 4096;
    if (cellX >= columns || cellY >= rows)
        return;
    std::uint32_t& first = cellTable[std::size_t(cellY) * columns + cellX];
    if (first == page + 1) {
        const std::uint32_t next = pageField(page, fieldNext);
        if (next && isPageLink(next, committed)) {
            // The sub-cell heads live in the first page, so they move to the next one before it
            // becomes first.
            std::memcpy(base + next - 1 + fieldSubCellHeads, base + page + fieldSubCellHeads, 64);
            first = next;
        } else {
            first = 0;
        }
    } else {
        std::uint32_t steps = committed / pageSize;
        std::uint32_t link = first;
        // Stops at the page whose link names this one, so that the chain can be closed around it.
        while (link && isPageLink(link, committed) && steps-- && pageField(link - 1, fieldNext) != page + 1)
            link = pageField(link - 1, fieldNext);
        if (!link || !isPageLink(link, committed) || pageField(link - 1, fieldNext) != page + 1)
            return; // not in its cell's chain: leave it alone
        setPageField(link - 1, fieldNext, pageField(page, fieldNext));
    }
    setPageField(page, fieldNext, freePageHead);
    freePageHead = page + 1;
}

std::uint8_t* ItemPagePool::getSubCellHead(std::int32_t subCellX, std::int32_t subCellY)
{
    // A cell is 4 by 4 sub-cells, and negative input turns into a huge cell number that
    // getCellPage refuses. Sub-cell (5, 2) lies in cell (1, 0) with index 2 * 4 + 1 = 9, so its
    // head is 36 bytes into the table.
    const std::uint32_t cellX = static_cast<std::uint32_t>(subCellX) / 4;
    const std::uint32_t cellY = static_cast<std::uint32_t>(subCellY) / 4;
    const std::uint32_t link = getCellPage(cellX, cellY);
    if (link == 0 || !isPageLink(link, committed))
        return nullptr;
    const std::uint32_t index = (static_cast<std::uint32_t>(subCellY) & 3) * 4 + (static_cast<std::uint32_t>(subCellX) & 3);
    return base + link - 1 + fieldSubCellHeads + index * 4;
}

// Writes seven header words, the cell table, the free page head and the committed pages.
// validImage and readImage use the same offsets, so the three must change together.
void ItemPagePool::appendImage(std::vector<std::uint8_t>& out) const
{
    auto put = [&out](std::uint32_t v) {
        std::uint8_t b[4];
        storeU32(b, v);
        out.insert(out.end(), b, b + 4);
    };
    out.reserve(out.size() + imageHeaderSize + 4 * cellTable.size() + 4 + committed);
    put(0);
    put(0);
    put(committed);
    put(reserved);
    put(columns);
    put(rows);
    put(kind);
    for (std::uint32_t link : cellTable)
        put(link);
    put(freePageHead);
    if (committed)
        out.insert(out.end(), base, base + committed);
}

// Checks everything before readImage touches the pool, so a rejected image leaves the present
// contents in place. The sizes must fit the reservation this pool already holds.
bool ItemPagePool::validImage(std::span<const std::uint8_t> image) const
{
    if (image.size() < imageHeaderSize)
        return false;
    const std::uint8_t* p = image.data();
    const std::uint32_t size = loadU32(p + 8);
    const std::uint32_t fileReserved = loadU32(p + 12);
    const std::uint32_t cols = loadU32(p + 16);
    const std::uint32_t rws = loadU32(p + 20);
    const std::uint32_t fileKind = loadU32(p + 24);
    if (fileKind > kindFull || !isPowerOfTwo(cols) || !isPowerOfTwo(rws) || fileReserved > reservation ||
        size % commitStep != 0 || size > fileReserved)
        return false;
    const std::uint64_t cells = std::uint64_t(cols) * rws;
    // Sizes are summed in 64 bits, and the cap on cells bounds the table that readImage will
    // allocate.
    const std::uint64_t needed = imageHeaderSize + 4 * cells + 4 + size;
    if (cells > (1u << 24) || image.size() < needed)
        return false;
    for (std::uint64_t i = 0; i <= cells; ++i) // the cell table and the free page head
        if (!isPageLink(loadU32(p + imageHeaderSize + 4 * i), size))
            return false;
    // Page headers: links and list heads must stay inside the image and their own pages.
    const std::uint8_t* bytes = p + imageHeaderSize + 4 * cells + 4;
    const std::uint32_t slotSize = fileKind == kindFull ? Item::fullSize : Item::compactSize;
    const std::uint32_t slots = (pageSize - headerSize) / slotSize;
    for (std::uint32_t page = 0; page < size; page += pageSize) {
        const std::uint8_t* h = bytes + page;
        const std::uint32_t records = loadU32(h + fieldFreeRecords);
        const std::uint32_t blocks = loadU32(h + fieldFreeBlocks);
        if (!isPageLink(loadU32(h + fieldNext), size))
            return false;
        // The same slot rule as isSlotOffset, but with the image's own kind, because the pool's
        // kind may still be a different one.
        if (records && (records < page + headerSize || (records - page - headerSize) % slotSize != 0 ||
                        (records - page - headerSize) / slotSize >= slots))
            return false;
        if (blocks && (fileKind != kindFull || blocks < page + headerSize || blocks >= page + pageSize ||
                       (blocks - page - headerSize) % blockSize != 0))
            return false;
        // A slot splits into two blocks at most, hence the limit of twice the slots.
        if (loadU32(h + fieldRecordsInUse) > slots || loadU32(h + fieldBlocksInUse) > 2 * slots)
            return false;
    }
    return true;
}

bool ItemPagePool::readImage(std::span<const std::uint8_t> image, const char* name)
{
    if (!base || !validImage(image)) {
        logMessage("Error loading %s", name ? name : "");
        return false;
    }
    const std::uint8_t* p = image.data();
    const std::uint32_t size = loadU32(p + 8);
    // committed and size are both multiples of commitStep, so stepping down and then up ends
    // exactly on size. Surplus pages are given back before missing ones are added.
    std::uint32_t newCommitted = committed;
    while (newCommitted > size)
        newCommitted -= commitStep;
    if (newCommitted < committed && !win::decommitMemory(base + newCommitted, committed - newCommitted)) {
        logMessage("Error loading %s", name ? name : "");
        return false;
    }
    committed = newCommitted;
    while (committed < size) {
        if (!win::commitMemory(base + committed, commitStep)) {
            logMessage("Error loading %s", name ? name : "");
            return false;
        }
        committed += commitStep;
    }
    // The image's own limits replace those given to init, while reservation stays, as release
    // still needs the real size.
    reserved = loadU32(p + 12);
    columns = loadU32(p + 16);
    rows = loadU32(p + 20);
    kind = loadU32(p + 24);
    cellTable.assign(std::size_t(columns) * rows, 0);
    for (std::size_t i = 0; i < cellTable.size(); ++i)
        cellTable[i] = loadU32(p + imageHeaderSize + 4 * i);
    freePageHead = loadU32(p + imageHeaderSize + 4 * cellTable.size());
    if (size)
        std::memcpy(base, p + imageHeaderSize + 4 * cellTable.size() + 4, size);
    return true;
}

bool ItemPagePool::writeImage(File& file, std::int32_t position) const
{
    std::vector<std::uint8_t> image;
    appendImage(image);
    return file.write(image.data(), static_cast<std::uint32_t>(image.size()), position) == image.size();
}

bool ItemPagePool::readImage(File& file, std::int32_t position)
{
    const std::uint32_t fileSize = file.size();
    // A negative position means reading from where the file now stands.
    const std::uint32_t start = position < 0 ? file.tell() : static_cast<std::uint32_t>(position);
    std::vector<std::uint8_t> image;
    if (fileSize != 0xFFFFFFFF && start <= fileSize) {
        image.resize(fileSize - start);
        // Shrinks the buffer to the bytes really read, so a short read reaches validImage as a
        // short image. If the size is unknown or the start lies past the end, the image stays
        // empty and is refused and logged there.
        image.resize(file.read(image.data(), static_cast<std::uint32_t>(image.size()), static_cast<std::int32_t>(start)));
    }
    return readImage(image, file.getName());
}
