#pragma once
// A paged pool of item records: one reserved address range committed in 16 KB steps and cut into
// 4 KB pages, each page belonging to one 4096-unit store cell of the map. The full pool holds
// 32-byte records and the 16-byte property blocks cut from them; the compact pool holds 24-byte
// records. Every link inside a pool is an offset from its base (page links: offset + 1), so the
// committed bytes are the pool image of the pool files as they stand: little-endian fields, read
// and written through loadU32/storeU32. The base never moves while the pool lives.
//
// Page header (96 bytes): 0 next page link, 4 free record head, 8 free block head, 12 origin x,
// 16 origin y, 20 records in use, 24 blocks in use, 28 reserved, 32 sixteen sub-cell list heads.
//
// Pool image: u32 0, u32 0, u32 committed C, u32 reserved, u32 columns, u32 rows, u32 kind,
// rows x columns u32 cell table, u32 free page head, then the C pool bytes.

#include "core/detail/LittleEndian.h"

#include <cstdint>
#include <span>
#include <vector>

class File;
class Item;
class ItemPageOwner;

class ItemPagePool {
public:
    static constexpr std::uint32_t pageSize = 4096;
    static constexpr std::uint32_t commitStep = 16384;
    static constexpr std::uint32_t headerSize = 96;
    static constexpr std::uint32_t defaultReservation = 12582912;
    static constexpr std::uint32_t blockSize = 16;
    static constexpr std::uint32_t kindCompact = 0;
    static constexpr std::uint32_t kindFull = 1;
    static constexpr std::uint32_t imageHeaderSize = 28;

    ItemPagePool() = default;
    ~ItemPagePool();
    ItemPagePool(const ItemPagePool&) = delete;
    ItemPagePool& operator=(const ItemPagePool&) = delete;

    // Reserves reservedSize bytes (rounded up to 16 KB) without committing; columns and rows are the
    // store cells across and down (powers of two, at least 1). A pool set up before is released
    // first. False when the reservation fails or the dimensions are not powers of two.
    bool init(std::uint32_t reservedSize, std::uint32_t columns, std::uint32_t rows, std::uint32_t kind);
    // Frees the cell table and gives back the whole reservation.
    void release();

    // Null: the pool supplies its own pages (takePage).
    void setOwner(ItemPageOwner* owner) { this->owner = owner; }
    // Whether empty pages leave their cell chain (during play). Answers false when unset.
    static void setPlayingQuery(bool (*query)());
    static bool hasPlayingQuery();

    // The owner's allocPage as the store does it: a page from the free page list, else four pages
    // of a newly committed 16 KB step; offset + 1, or 0 when the reservation is full.
    std::uint32_t takePage(std::int32_t originX, std::int32_t originY);

    // A record slot of cell (cellX, cellY) (masked with columns - 1 and rows - 1) with its link
    // cleared, or null when no page can be had.
    Item* allocRecord(std::int32_t cellX, std::int32_t cellY);
    // A 16-byte property block (full pool only) with its link word (bytes 4..7) cleared, or null.
    std::uint8_t* allocBlock(std::int32_t cellX, std::int32_t cellY);
    // Marks the record freed (type 8191) and returns it to its page.
    void freeRecord(Item* record);
    void freeBlock(std::uint8_t* block);

    // The 4-byte list head of a 1024-unit sub-cell, or null outside the grid or when its store cell
    // has no page.
    std::uint8_t* getSubCellHead(std::int32_t subCellX, std::int32_t subCellY);

    // The image appended to out.
    void appendImage(std::vector<std::uint8_t>& out) const;
    // Replaces the pool with the image. An image that does not fit the reservation or the bytes
    // given, or whose page headers and links are not consistent, is refused: "Error loading %s"
    // with name goes to the log and the pool stays as it was.
    bool readImage(std::span<const std::uint8_t> image, const char* name);
    // Whether readImage would take the image as far as its contents go (false for a pool not set up).
    bool acceptsImage(std::span<const std::uint8_t> image) const { return base && validImage(image); }
    // The same at a file position; the write answers false on a short write.
    bool writeImage(File& file, std::int32_t position) const;
    bool readImage(File& file, std::int32_t position);

    std::uint8_t* getBase() const { return base; }
    std::uint32_t getCommitted() const { return committed; }
    std::uint32_t getReserved() const { return reserved; }
    std::uint32_t getColumns() const { return columns; }
    std::uint32_t getRows() const { return rows; }
    std::uint32_t getKind() const { return kind; }
    std::uint32_t getFreePageHead() const { return freePageHead; }
    // Page link (offset + 1) of the first page of a cell, 0 for none or outside the grid.
    std::uint32_t getCellPage(std::uint32_t cellX, std::uint32_t cellY) const;
    std::uint32_t recordSize() const;
    // The most records any list of this pool can hold (one per 24 committed bytes, plus one): the
    // bound of every walk over its lists, which a damaged image may close into a loop.
    std::uint32_t walkLimit() const { return committed / 24 + 1; }
    std::uint32_t slotsPerPage() const;

    // Offset of an address inside the pool.
    std::uint32_t offsetOf(const void* address) const
    {
        return static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(address) - base);
    }
    // The record whose slot starts at offset, or null when offset is not a slot of a committed page.
    Item* itemAt(std::uint32_t offset) const;
    // The 16-byte block at offset (full pool), or null when it is not inside a slot of a committed
    // page.
    std::uint8_t* blockAt(std::uint32_t offset) const;
    // Whether address lies in the committed bytes.
    bool contains(const void* address) const;

    static std::uint32_t loadU32(const std::uint8_t* p) { return detail::loadU32(p); }
    static void storeU32(std::uint8_t* p, std::uint32_t v) { detail::storeU32(p, v); }

    // Page header fields; page is a page's offset.
    std::uint32_t pageField(std::uint32_t page, std::uint32_t at) const { return loadU32(base + page + at); }
    void setPageField(std::uint32_t page, std::uint32_t at, std::uint32_t v) { storeU32(base + page + at, v); }
    static constexpr std::uint32_t fieldNext = 0;
    static constexpr std::uint32_t fieldFreeRecords = 4;
    static constexpr std::uint32_t fieldFreeBlocks = 8;
    static constexpr std::uint32_t fieldOriginX = 12;
    static constexpr std::uint32_t fieldOriginY = 16;
    static constexpr std::uint32_t fieldRecordsInUse = 20;
    static constexpr std::uint32_t fieldBlocksInUse = 24;
    static constexpr std::uint32_t fieldSubCellHeads = 32;

private:
    std::uint32_t requestPage(std::int32_t cellX, std::int32_t cellY);
    void initPage(std::uint32_t page, std::int32_t originX, std::int32_t originY);
    using TakeFromPage = std::uint8_t* (ItemPagePool::*)(std::uint32_t page);
    // Walks the cell's chain for a page that gives one, else puts a new page in front.
    std::uint8_t* allocInCell(std::int32_t cellX, std::int32_t cellY, TakeFromPage take);
    std::uint8_t* takeRecordSlot(std::uint32_t page);
    std::uint8_t* takeRecord(std::uint32_t page);
    std::uint8_t* takeBlock(std::uint32_t page);
    void rejoinBlocks(std::uint32_t page);
    void releasePage(std::uint32_t page);
    std::uint32_t cellIndex(std::int32_t cellX, std::int32_t cellY) const;
    bool isSlotOffset(std::uint32_t page, std::uint32_t offset) const;
    bool isBlockOffset(std::uint32_t page, std::uint32_t offset) const;
    bool isPageLink(std::uint32_t link, std::uint32_t limit) const;
    bool validImage(std::span<const std::uint8_t> image) const;

    std::uint8_t* base = nullptr;
    std::uint32_t reservation = 0; // bytes actually reserved at base
    std::uint32_t committed = 0;
    std::uint32_t reserved = 0; // the usable size, at most reservation
    std::uint32_t columns = 0;
    std::uint32_t rows = 0;
    std::uint32_t kind = kindCompact;
    std::vector<std::uint32_t> cellTable;
    std::uint32_t freePageHead = 0;
    ItemPageOwner* owner = nullptr;
};
