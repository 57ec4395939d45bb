/*
 * Tests the page pool that stores item records and the files that carry its image. A pool divides
 * the world into a grid of cells, each with a chain of 4096-byte pages; records and half-size
 * blocks come from a page's free lists, and memory is committed in steps of 16384 bytes inside a
 * fixed reservation. Page links are stored as offset + 1, so 0 means no page. The file tests write
 * pools out, read them back byte for byte, and patch single fields to show that a bad image is
 * refused and leaves the target pool as it was.
 */
#include "world/ItemPagePool.h"

#include "core/CrashBox.h"
#include "world/Item.h"
#include "world/ItemPoolFiles.h"
#include "world/ItemProperty.h"

#include "tests/support/PoolFileWriter.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace itempagepooltest {

bool playingNow = false;
// The pool takes a plain function pointer, so the answer comes from a variable that a test can
// switch midway.
bool isPlaying() { return playingNow; }

// The playing query is shared by all pools and not held by one, so it must be cleared after each
// test.
class ItemPagePoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        playingNow = false;
        ItemPagePool::setPlayingQuery(&isPlaying);
        ASSERT_TRUE(full.init(ItemPagePool::defaultReservation, 4, 4, ItemPagePool::kindFull));
        ASSERT_TRUE(compact.init(ItemPagePool::defaultReservation, 4, 4, ItemPagePool::kindCompact));
    }
    void TearDown() override { ItemPagePool::setPlayingQuery(nullptr); }

    // Clears the low 12 bits, which gives the start of the 4096-byte page that holds p.
    static std::uint32_t pageOf(const ItemPagePool& pool, const void* p) { return pool.offsetOf(p) & ~4095u; }

    ItemPagePool full;
    ItemPagePool compact;
};

// Captures the log texts while it lives.
class LogCapture {
public:
    LogCapture() { previous = setLogSink([this](const char* text) { texts.emplace_back(text); }); }
    // The sink captures this object's address, so the previous one must be back before the object
    // dies.
    ~LogCapture() { setLogSink(previous); }
    std::vector<std::string> texts;

private:
    LogSink previous;
};

TEST_F(ItemPagePoolTest, FirstRecordCommitsOneStepAndSparePagesServeTheNextCell)
{
    std::uint8_t* base = full.getBase();
    Item* a = full.allocRecord(1, 2);
    ASSERT_NE(a, nullptr);
    // One step is four pages: the first goes to the cell and the other three wait on the free page
    // list.
    EXPECT_EQ(full.getCommitted(), 16384u);
    EXPECT_EQ(full.getCellPage(1, 2), 1u);
    EXPECT_EQ(full.getFreePageHead(), 4096u + 1);
    EXPECT_EQ(full.pageField(0, ItemPagePool::fieldOriginX), 4096u);
    EXPECT_EQ(full.pageField(0, ItemPagePool::fieldOriginY), 8192u);
    // Records start at byte 96 of a page, after 32 bytes of header and 16 sub-cell heads of 4
    // bytes each.
    EXPECT_EQ(full.offsetOf(a), 96u);

    // Cell coordinates wrap with the grid; the next cell takes a waiting page and re-originates it.
    Item* b = full.allocRecord(3 + 4, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(pageOf(full, b), 4096u);
    EXPECT_EQ(full.pageField(4096, ItemPagePool::fieldOriginX), 3u * 4096);
    EXPECT_EQ(full.getCommitted(), 16384u);

    // Committing more never moves the base.
    for (int i = 0; i < 2000; ++i)
        ASSERT_NE(full.allocRecord(i % 4, (i / 4) % 4), nullptr);
    EXPECT_GT(full.getCommitted(), 16384u);
    // Callers hold raw pointers and offsets into the pool, and both stay valid only because growth
    // happens in place.
    EXPECT_EQ(full.getBase(), base);
    EXPECT_EQ(full.offsetOf(a), 96u);
}

TEST_F(ItemPagePoolTest, AFullPageGetsASuccessorInFrontCarryingTheSubCellHeads)
{
    std::vector<Item*> records;
    // 125 records of 32 bytes fill a page exactly: 96 + 125 * 32 = 4096.
    for (int i = 0; i < 125; ++i)
        records.push_back(full.allocRecord(0, 0));
    EXPECT_EQ(full.getCellPage(0, 0), 1u);
    std::uint8_t* head = full.getSubCellHead(1, 2);
    ASSERT_NE(head, nullptr);
    // The value must turn up in the new page too: lookups read only the front page's heads, so
    // without the copy the sub-cell's items would be lost.
    ItemPagePool::storeU32(head, full.offsetOf(records[3]));

    Item* extra = full.allocRecord(0, 0);
    ASSERT_NE(extra, nullptr);
    const std::uint32_t second = full.getCellPage(0, 0);
    EXPECT_EQ(second, 4096u + 1);
    EXPECT_EQ(full.pageField(4096, ItemPagePool::fieldNext), 1u);
    // Sub-cell (1, 2) has index 2 * 4 + 1 = 9, so its head lies 32 + 36 = 68 bytes into the page.
    EXPECT_EQ(full.getSubCellHead(1, 2), full.getBase() + 4096 + 32 + (2 * 4 + 1) * 4);
    EXPECT_EQ(ItemPagePool::loadU32(full.getSubCellHead(1, 2)), full.offsetOf(records[3]));

    EXPECT_EQ(full.getSubCellHead(16, 0), nullptr); // outside the grid
    // Sub-cell lookups do not wrap as allocRecord does; a coordinate off the grid gives null.
    EXPECT_EQ(full.getSubCellHead(-1, 0), nullptr);
    EXPECT_EQ(full.getSubCellHead(4, 0), nullptr);  // cell without a page
}

TEST_F(ItemPagePoolTest, BlocksSplitASlotAndRejoinIntoARecord)
{
    std::vector<Item*> records;
    // Leaves exactly one free slot, so the blocks have to come from it.
    for (int i = 0; i < 124; ++i)
        records.push_back(full.allocRecord(0, 0));
    std::uint8_t* first = full.allocBlock(0, 0);
    std::uint8_t* second = full.allocBlock(0, 0);
    ASSERT_NE(first, nullptr);
    // A block is half of a 32-byte slot, so the second one is the other half of the slot already
    // split.
    EXPECT_EQ(second, first + 16);
    EXPECT_EQ(full.pageField(0, ItemPagePool::fieldBlocksInUse), 2u);
    EXPECT_EQ(full.pageField(0, ItemPagePool::fieldRecordsInUse), 124u);
    EXPECT_EQ(full.pageField(0, ItemPagePool::fieldFreeRecords), 0u);

    // Once both halves are free they form a whole slot again. If they did not, the page would be
    // full for records and the next one would need a second page.
    full.freeBlock(second);
    full.freeBlock(first);
    Item* joined = full.allocRecord(0, 0);
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(joined), first);
    EXPECT_EQ(full.getCellPage(0, 0), 1u); // no new page was needed
}

TEST_F(ItemPagePoolTest, EmptyPagesLeaveTheirCellOnlyDuringPlay)
{
    Item* a = full.allocRecord(2, 2);
    full.freeRecord(a);
    EXPECT_EQ(a->type(), Item::freedType);
    // Outside play an empty page stays with its cell, ready for the next record there.
    EXPECT_EQ(full.getCellPage(2, 2), 1u);

    playingNow = true;
    Item* b = full.allocRecord(2, 2);
    std::uint8_t* block = full.allocBlock(2, 2);
    full.freeRecord(b);
    // A page is given up only when it has neither records nor blocks in use, so the last free of
    // either kind releases it.
    EXPECT_EQ(full.getCellPage(2, 2), 1u); // the block still uses the page
    full.freeBlock(block);
    EXPECT_EQ(full.getCellPage(2, 2), 0u);
    EXPECT_EQ(full.getFreePageHead(), 1u);
}

TEST_F(ItemPagePoolTest, AFullReservationFailsRequests)
{
    ItemPagePool small;
    ASSERT_TRUE(small.init(16384, 1, 1, ItemPagePool::kindCompact));
    int made = 0;
    while (small.allocRecord(0, 0))
        ++made;
    // A compact record takes 24 bytes, so a page holds (4096 - 96) / 24 = 166 of them, and the
    // reservation has room for four pages.
    EXPECT_EQ(made, 4 * 166);
    EXPECT_EQ(small.getCommitted(), 16384u);
}

TEST(ItemPoolFilesTest, RoundTripOverEveryRecordKind)
{
    testsupport::PoolFileWriter pools;
    std::vector<Item*> records;
    for (int i = 0; i < 300; ++i) {
        records.push_back(pools.addFull(static_cast<std::uint16_t>(600 + i), (i * 997) % 16384, (i * 331) % 16384,
                                        static_cast<std::int16_t>(i)));
        pools.addCompact(static_cast<std::uint16_t>(i), (i * 577) % 16384, (i * 113) % 16384, 3);
    }
    ItemPagePool& full = pools.fullPool();
    // Links two records in both directions, so the image contains container and content offsets as
    // well as plain items.
    records[0]->setFlags(records[0]->flags() | Item::flagContained);
    records[0]->setContainer(full.offsetOf(records[1]), false);
    ItemProperty::set(full, records[1], ItemProperty::firstContent, static_cast<std::int32_t>(full.offsetOf(records[0])));
    const std::uint8_t wide[12] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2};
    ItemProperty::setWide(full, records[2], 210, wide);
    for (int id = 10; id < 20; ++id)
        ItemProperty::set(full, records[3], id, id);
    // A freed record puts an entry in the middle of the page's free list, which has to survive the
    // trip too.
    full.freeRecord(records[4]);
    // 96 + 24 is the offset of the second compact slot. The head is a signed number, and the sign
    // has to come back unchanged.
    pools.setUnplacedHead(-static_cast<std::int32_t>(96 + 24));

    testsupport::TempDir dir;
    ASSERT_TRUE(pools.write(dir.path(), 7));
    ItemPagePool compactBack;
    ItemPagePool fullBack;
    // Both pools start with the wrong kind and a 1 by 1 grid on purpose: reading must replace
    // these with the values in the image, as the checks on kind and columns show.
    ASSERT_TRUE(compactBack.init(ItemPagePool::defaultReservation, 1, 1, ItemPagePool::kindFull));
    ASSERT_TRUE(fullBack.init(ItemPagePool::defaultReservation, 1, 1, ItemPagePool::kindCompact));
    std::int32_t head = 0;
    ASSERT_TRUE(ItemPoolFiles::readFixed(dir.file("fixed.7").c_str(), compactBack));
    ASSERT_TRUE(ItemPoolFiles::readNonfixed(dir.file("nonfixed.7").c_str(), head, fullBack));
    EXPECT_EQ(head, -120);

    std::vector<std::uint8_t> a, b;
    pools.compactPool().appendImage(a);
    compactBack.appendImage(b);
    EXPECT_EQ(a, b);
    a.clear();
    b.clear();
    full.appendImage(a);
    fullBack.appendImage(b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(fullBack.getKind(), ItemPagePool::kindFull);
    EXPECT_EQ(fullBack.getColumns(), 4u);

    // An offset from the original pool works in the copy because the image keeps the layout.
    Item* back = fullBack.itemAt(full.offsetOf(records[3]));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(ItemProperty::get(fullBack, back, 15), 15);
    const std::uint8_t* wideBack = ItemProperty::getWide(fullBack, fullBack.itemAt(full.offsetOf(records[2])), 210);
    ASSERT_NE(wideBack, nullptr);
    EXPECT_EQ(wideBack[0], 9);
}

TEST(ItemPoolFilesTest, ReadingASmallerImageDecommitsTheExcess)
{
    testsupport::PoolFileWriter big;
    for (int i = 0; i < 2000; ++i)
        big.addCompact(1, (i * 97) % 16384, (i * 31) % 16384, 0);
    testsupport::PoolFileWriter small;
    small.addCompact(1, 0, 0, 0);
    ItemPagePool pool;
    ASSERT_TRUE(pool.init(ItemPagePool::defaultReservation, 4, 4, ItemPagePool::kindCompact));
    std::uint8_t* base = pool.getBase();
    ASSERT_TRUE(pool.readImage(big.fixedBytes(), "fixed.1"));
    EXPECT_EQ(pool.getCommitted(), big.compactPool().getCommitted());
    // The second image is smaller than what is committed, so the pool has to shrink to one step
    // without moving its base.
    ASSERT_TRUE(pool.readImage(small.fixedBytes(), "fixed.1"));
    EXPECT_EQ(pool.getCommitted(), 16384u);
    EXPECT_EQ(pool.getBase(), base);
}

TEST(ItemPoolFilesTest, DamagedImagesAreRefusedWithTheTrace)
{
    testsupport::PoolFileWriter pools;
    pools.addFull(700, 100, 100, 0);
    const std::vector<std::uint8_t> good = pools.nonfixedBytes();
    const std::size_t image = 4; // the full image follows the unplaced head
    // The image header is 28 bytes. After it come 16 cell pages of 4 bytes and the free page head,
    // which puts the first page at byte 4 + 28 + 64 + 4 = 100.
    const std::size_t cells = image + 28;
    const std::size_t pages = cells + 16 * 4 + 4;

    struct Case {
        const char* name;
        std::size_t at;      // byte to patch; SIZE_MAX: cut the file to `value` bytes
        std::uint32_t value;
    };
    // Each case breaks one rule of an otherwise good image. Committed 32768 is a whole number of
    // steps but more than the file holds, while 4096 is no whole step. Cell page 16384 + 1 means
    // offset 16384, the first byte past the committed memory, and 97 means offset 96, which is no
    // page start.
    const std::vector<Case> cases = {
        {"cut inside the header", SIZE_MAX, 20},
        {"cut inside the pool bytes", SIZE_MAX, static_cast<std::uint32_t>(good.size() - 100)},
        {"committed beyond the file", image + 8, 32768},
        {"committed not a step", image + 8, 4096},
        {"reserved beyond the reservation", image + 12, 0x7FFF0000},
        {"columns not a power of two", image + 16, 3},
        {"huge grid", image + 16, 0x40000000},
        {"kind", image + 24, 2},
        {"cell page outside", cells, 16384 + 1},
        {"cell page unaligned", cells, 97},
        {"free page head outside", cells + 16 * 4, 65536 + 1},
        {"page link outside", pages + 0, 0x100001},
        {"free record head outside its page", pages + 4, 4096 + 96},
        {"free record head unaligned", pages + 4, 97},
        {"free block head outside its page", pages + 8, 8192},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        if (c.at == SIZE_MAX)
            bytes.resize(c.value);
        else
            ItemPagePool::storeU32(bytes.data() + c.at, c.value);
        ItemPagePool pool;
        // The target differs from the image, with a 2 by 2 grid, a record in cell (1, 1) and a
        // head of 55, so a partial load would show in the checks below.
        ASSERT_TRUE(pool.init(ItemPagePool::defaultReservation, 2, 2, ItemPagePool::kindFull));
        pool.allocRecord(1, 1);
        std::int32_t head = 55;
        LogCapture log;
        EXPECT_FALSE(ItemPoolFiles::readNonfixed(bytes, "nonfixed.3", head, pool)) << c.name;
        // Asserted and not just expected, because the next line reads the first text.
        ASSERT_EQ(log.texts.size(), 1u) << c.name;
        EXPECT_EQ(log.texts[0], "Error loading nonfixed.3");
        EXPECT_EQ(head, 55) << c.name;
        EXPECT_EQ(pool.getColumns(), 2u) << c.name; // the pool is untouched
        EXPECT_EQ(pool.getCellPage(1, 1), 1u) << c.name;
    }

    // The same through the files.
    testsupport::TempDir dir;
    std::vector<std::uint8_t> cut = good;
    // A single missing byte at the end is enough for a refusal.
    cut.resize(cut.size() - 1);
    testsupport::writeWholeFile(dir.file("nonfixed.3"), std::string(cut.begin(), cut.end()));
    ItemPagePool pool;
    ASSERT_TRUE(pool.init(ItemPagePool::defaultReservation, 2, 2, ItemPagePool::kindFull));
    std::int32_t head = 0;
    LogCapture log;
    EXPECT_FALSE(ItemPoolFiles::readNonfixed(dir.file("nonfixed.3").c_str(), head, pool));
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_EQ(log.texts[0], "Error loading " + dir.file("nonfixed.3"));
    EXPECT_FALSE(ItemPoolFiles::readFixed(dir.file("fixed.3").c_str(), pool)); // missing
}

} // namespace itempagepooltest
