/*
 * Exercises the global table that gives item handles their row numbers, from acquiring and
 * releasing rows to growth, relocation and save and load. A small store over two item pools stands
 * in for the map stores, and the fixture registers maps 0 and 3 with map 3 as the current one. A
 * handle names a row, the row names a map and a position, and the store turns that position back
 * into a record. A full record also keeps its row number in property 4, so the tests check both
 * directions of that link. Because the table is static, it is rebuilt around each test.
 */
#include "world/ItemHandleTable.h"

#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/ItemHandleStore.h"
#include "world/ItemPagePool.h"
#include "world/ItemProperty.h"
#include "world/NpcRecords.h"

#include "tests/support/PoolFileWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace itemhandletabletest {

// A map's two pools answering the table as the map item store does.
class PoolStore : public ItemHandleStore, public testsupport::PoolFileWriter {
public:
    explicit PoolStore(int map) : map(map) {}
    int getMapNumber() const override { return map; }
    std::uint32_t getHandleRow(const Item* item) const override
    {
        // The pool accessor is not const, hence the cast; property 4 is where a full record keeps
        // its row number, 0 meaning none.
        return static_cast<std::uint32_t>(ItemProperty::get(const_cast<PoolStore*>(this)->fullPool(), item, 4));
    }
    void setHandleRow(Item* item, std::uint32_t row) override
    {
        ItemProperty::set(fullPool(), item, 4, static_cast<std::int32_t>(row));
    }
    std::int32_t getItemPosition(const Item* item) const override
    {
        auto& self = *const_cast<PoolStore*>(this);
        // The sign tells the pools apart: a compact record at offset 96 has position -96, a full
        // one at the same offset has 96. getItemAtPosition relies on the same convention.
        if (item->isCompact())
            return -static_cast<std::int32_t>(self.compactPool().offsetOf(item));
        return static_cast<std::int32_t>(self.fullPool().offsetOf(item));
    }
    Item* getItemAtPosition(std::int32_t position) const override
    {
        auto& self = *const_cast<PoolStore*>(this);
        // Negating in 64 bits keeps the lowest 32-bit value from overflowing, which a damaged save
        // could contain.
        if (position < 0)
            return self.compactPool().itemAt(static_cast<std::uint32_t>(-static_cast<std::int64_t>(position)));
        return self.fullPool().itemAt(static_cast<std::uint32_t>(position));
    }

private:
    int map;
};

class ItemHandleTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table is static, so rows left by an earlier test would shift the row numbers
        // expected here.
        ItemHandleTable::destroy();
        stores[0] = std::make_unique<PoolStore>(0);
        stores[3] = std::make_unique<PoolStore>(3);
        // Maps other than 0 and 3 give null, which is how a test asks for a map that is not
        // loaded.
        ItemHandleTable::setStoreLookup([this](int map, bool) -> ItemHandleStore* {
            auto found = stores.find(map);
            return found == stores.end() ? nullptr : found->second.get();
        });
        ItemHandleTable::setCurrentStore(stores[3].get());
        ItemHandleTable::init();
    }
    void TearDown() override
    {
        ItemHandleTable::destroy();
        ItemHandleTable::setCurrentStore(nullptr);
        // The lookup captures this fixture, so it must not outlive it.
        ItemHandleTable::setStoreLookup(nullptr);
    }

    PoolStore& store() { return *stores[3]; }
    std::map<int, std::unique_ptr<PoolStore>> stores;
};

TEST_F(ItemHandleTableTest, FullRecordsShareARowAndCompactRecordsGetOneEach)
{
    Item* full = store().addFull(700, 10, 10, 0);
    Item* compact = store().addCompact(700, 10, 10, 0);
    {
        ItemHandle a(full);
        ItemHandle b(full);
        EXPECT_EQ(a.getIndex(), 1u);
        EXPECT_EQ(b.getIndex(), 1u);
        // The second handle found row 1 through the record's property 4 and added a reference
        // instead of taking a new row.
        EXPECT_EQ(ItemHandleTable::getRow(1)->refCount, 2);
        EXPECT_EQ(ItemProperty::get(store().fullPool(), full, 4), 1);
        EXPECT_EQ(a.get(), full);
        EXPECT_TRUE(a.isOnCurrentMap());
        EXPECT_EQ(a.getStore(), &store());

        ItemHandle c(compact);
        ItemHandle d(compact);
        EXPECT_NE(c.getIndex(), d.getIndex());
        EXPECT_EQ(d.get(), compact);
    }
    // The handles die in reverse order: d and c free their own rows, b lowers row 1 to one
    // reference, and a frees it. Freeing the row also clears the record's property 4, or a later
    // handle would trust a dead row number.
    EXPECT_EQ(ItemProperty::get(store().fullPool(), full, 4), 0);
    EXPECT_FALSE(ItemHandleTable::isLive(1));
    EXPECT_EQ(ItemHandleTable::getFreeHead(), 1u); // the last released row of full
}

TEST_F(ItemHandleTableTest, GrowthAndReuse)
{
    Item* compact = store().addCompact(700, 10, 10, 0);
    // Operations in order: acquire (expect row), release (row), or check the table size.
    enum Op { Acquire, Release, RowCount, FreeHead };
    // The free rows form a stack: the row released last is the next one handed out. Releasing 2
    // and then 1 therefore makes the next two acquires give 1 and 2.
    struct Step {
        Op op;
        // The row for Acquire and Release, otherwise the number to compare with; an Acquire with 0
        // leaves the row unchecked.
        std::uint32_t value;
        int repeat = 1;
    };
    // Row 0 is never handed out, so 2048 rows hold 2047 handles: rows 1 and 2 plus the 2045
    // repeated acquires use them up and the free head becomes 0. The next acquire adds 256 rows,
    // making 2304, and returns 2048, the first new one.
    const std::vector<Step> steps = {
        {RowCount, 2048},  {FreeHead, 1},      {Acquire, 1},       {Acquire, 2},   {Release, 1},
        {FreeHead, 1},     {Acquire, 1},       {Release, 2},       {Release, 1},   {FreeHead, 1},
        {Acquire, 1},      {Acquire, 2},       {Acquire, 0, 2045}, {RowCount, 2048}, {FreeHead, 0},
        {Acquire, 2048},   {RowCount, 2304},   {Acquire, 2049},    {Release, 7},   {Acquire, 7},
        {Release, 2049},   {Release, 2048},    {FreeHead, 2048},   {Acquire, 2048}, {Acquire, 2049},
        {Release, 0},      {RowCount, 2304},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        for (int k = 0; k < s.repeat; ++k) {
            switch (s.op) {
            case Acquire: {
                // A compact record gets a new row on each acquire, so one item is enough to fill
                // the table.
                const std::uint32_t row = ItemHandleTable::acquire(compact);
                if (s.value) {
                    EXPECT_EQ(row, s.value) << "step " << i;
                }
                break;
            }
            case Release:
                ItemHandleTable::release(s.value);
                break;
            case RowCount:
                EXPECT_EQ(ItemHandleTable::getRowCount(), s.value) << "step " << i;
                break;
            case FreeHead:
                EXPECT_EQ(ItemHandleTable::getFreeHead(), s.value) << "step " << i;
                break;
            }
        }
    }
    // Releasing a free row or row 0 does nothing.
    ItemHandleTable::release(2100);
    ItemHandleTable::release(0);
    // Rows 2048 and 2049 were taken again at the end of the steps, which leaves 2050 on top of the
    // free rows.
    EXPECT_EQ(ItemHandleTable::getFreeHead(), 2050u);
}

TEST_F(ItemHandleTableTest, ATableThatCannotGrowShowsItsErrorBoxAndEndsTheGame)
{
    Item* compact = store().addCompact(700, 10, 10, 0);
    // Runs in the child process of the death test, so the replaced error box and the lowered limit
    // do not reach other tests.
    const auto fillPastTheLimit = [&] {
        ItemHandleTable::fatalErrorBox = [](const char* text) { std::fprintf(stderr, "box: %s\n", text); };
        ItemHandleTable::rowLimit = ItemHandleTable::initialRows;
        // One acquire more than there are usable rows, since row 0 is not given out; the last one
        // needs the growth that the limit forbids.
        for (std::uint32_t i = 1; i <= ItemHandleTable::initialRows; ++i)
            ItemHandleTable::acquire(compact);
        // Reached if the table did not end the process; code 0 then fails the expected 255.
        std::exit(0);
    };
    EXPECT_EXIT(fillPastTheLimit(), ::testing::ExitedWithCode(255),
                "box: Too many nearby items -- unrecoverable error, exiting!");
}

TEST_F(ItemHandleTableTest, HandlesFollowARelocatedRecordAndReadNullAfterDestruction)
{
    ItemPagePool& pool = store().fullPool();
    Item* item = store().addFull(800, 100, 100, 5);
    ItemProperty::set(pool, item, 17, 12);
    ItemHandle handle(item);
    ItemHandle copy = handle;

    // The store moves the record to a page of another cell: copy bytes and properties, free the old.
    Item* moved = pool.allocRecord(2, 3);
    std::memcpy(moved->bytes(), item->bytes(), Item::fullSize);
    // The copied bytes include the old record's properties offset. Clearing it gives the new
    // record a list of its own, so freeing the old properties cannot take the new ones along.
    moved->setPropertiesOffset(0);
    ItemProperty::set(pool, moved, 17, ItemProperty::get(pool, item, 17));
    // The row number must travel too, or a new handle on the moved record would not find its row
    // through the property.
    ItemProperty::set(pool, moved, 4, ItemProperty::get(pool, item, 4));
    ItemProperty::freeAll(pool, item);
    pool.freeRecord(item);
    // One call serves both handles, because they share the row and hold no pointer to the record.
    ItemHandleTable::relocate(handle.getIndex(), moved, &store());

    EXPECT_EQ(handle.get(), moved);
    EXPECT_EQ(copy.get(), moved);
    EXPECT_EQ(ItemProperty::get(pool, handle.get(), 17), 12);
    ItemHandle again(moved);
    EXPECT_EQ(again.getIndex(), handle.getIndex());

    // Moved into the NPC possessions store.
    ItemHandleTable::relocate(handle.getIndex(), moved, stores[0].get());
    // Only the row's store changed; the record still lies in the pool of map 3, so the row is set
    // back before a handle is read again.
    EXPECT_FALSE(handle.isOnCurrentMap());
    ItemHandleTable::relocate(handle.getIndex(), moved, &store());

    const std::uint32_t row = handle.getIndex();
    ItemHandleTable::relocate(row, nullptr, &store());
    // A destroyed item empties the row but does not free it: the handles still refer to it and
    // must read null, not whatever item would reuse the number.
    EXPECT_EQ(handle.get(), nullptr);
    EXPECT_EQ(again.get(), nullptr);
    handle.release();
    copy.release();
    again.release();
    // The row had three references, one per handle, and the third release frees it.
    EXPECT_FALSE(ItemHandleTable::isLive(row));
    EXPECT_EQ(ItemHandleTable::getFreeHead(), row);
}

TEST_F(ItemHandleTableTest, AStaleRowPropertyIsCorrectedByTheScan)
{
    Item* item = store().addFull(800, 100, 100, 5);
    ItemHandle first(store().addFull(801, 100, 100, 5));
    // Gives the item the row number of another item. The table has to compare the row's record
    // with the item before sharing the row.
    ItemProperty::set(store().fullPool(), item, 4, static_cast<std::int32_t>(first.getIndex()));
    ItemHandle handle(item);
    EXPECT_NE(handle.getIndex(), first.getIndex());
    EXPECT_EQ(ItemProperty::get(store().fullPool(), item, 4), static_cast<std::int32_t>(handle.getIndex()));
    // A number beyond the 2048 rows must not be used as an index; the scan finds the row that
    // handle already holds and shares it.
    ItemProperty::set(store().fullPool(), item, 4, 99999);
    ItemHandle second(item);
    EXPECT_EQ(second.getIndex(), handle.getIndex());
}

TEST_F(ItemHandleTableTest, ContainedItemsOfTheNpcStoreUseThatStore)
{
    Item* carried = stores[0]->addFull(900, 0, 0, 0, Item::flagContained);
    carried->setContainer(96, true);
    ItemHandle handle(carried);
    // The current store is map 3, so a row filed under the current map would show 3 here.
    EXPECT_EQ(ItemHandleTable::getRow(handle.getIndex())->mapNumber, 0);
    EXPECT_EQ(ItemProperty::get(stores[0]->fullPool(), carried, 4), static_cast<std::int32_t>(handle.getIndex()));
}

// With no current store, an NPC body whose record names a stored body is found in the store of the
// record's map, when that map is loaded.
TEST_F(ItemHandleTableTest, BetweenMapsAnNpcBodyUsesTheStoreOfItsRecordsMap)
{
    // Static so that the lambda below can reach it without a capture.
    static std::vector<std::uint8_t> records;
    records.assign(std::size_t(NpcRecords::recordSize) * NpcRecords::count, 0);
    NpcRecords::setSources([](int n) { return records.data() + std::size_t(n) * NpcRecords::recordSize; }, nullptr);
    constexpr int npc = 40;
    Item* body = store().addFull(npc, 10, 10, 0);
    ItemHandleTable::setCurrentStore(nullptr);
    struct Case {
        std::uint32_t bodyOffset;
        std::int32_t map;
        std::int32_t rowMap; // -1: no handle
    };
    // A handle needs both a stored body and a loaded map: offset 96 with map 3 gives a row for map
    // 3, offset 0 names no body, and map 5 has no store.
    for (const Case& c : {Case{96, 3, 3}, Case{0, 3, -1}, Case{96, 5, -1}}) {
        NpcRecords::setBodyItemOffset(npc, c.bodyOffset);
        std::memcpy(records.data() + std::size_t(npc) * NpcRecords::recordSize + 88, &c.map, 4); // the map number field
        // Confirms that the bytes written above are the ones the record reads as its map number.
        ASSERT_EQ(NpcRecords::mapNumber(npc), c.map);
        ItemHandle handle(body);
        const ItemHandleRow* row = handle.getIndex() ? ItemHandleTable::getRow(handle.getIndex()) : nullptr;
        EXPECT_EQ(row ? row->mapNumber : -1, c.rowMap) << "body " << c.bodyOffset << ", map " << c.map;
    }
    // Later tests must not read the NPC records set up here.
    NpcRecords::setSources(nullptr, nullptr);
}

TEST_F(ItemHandleTableTest, SaveAndLoadKeepRowNumbers)
{
    Item* compact = store().addCompact(700, 10, 10, 0);
    Item* kept = store().addFull(701, 10, 10, 0);
    Item* dropped = store().addFull(702, 10, 10, 0);
    ItemHandle c(compact);
    ItemHandle k(kept);
    ItemHandle d(dropped);
    ItemHandle freed(store().addFull(703, 10, 10, 0));
    const std::uint32_t freedRow = freed.getIndex();
    // Released before the save, so the saved table has this row as free.
    freed.release();

    std::vector<std::uint8_t> saved;
    ItemHandleTable::save(saved);
    // A header of 12 bytes, then 12 bytes for each of the 2048 rows, free ones included.
    ASSERT_EQ(saved.size(), 12u + 2048 * 12);
    // A handle is saved as its bare row number, which is why loading must keep the numbering.
    const std::uint32_t cRow = c.save(), kRow = k.save(), dRow = d.save();

    // The game load: every handle owner lets its rows go; the table is read back.
    ASSERT_TRUE(ItemHandleTable::load(saved));
    EXPECT_TRUE(ItemHandleTable::isLoading());
    // These handles belong to the state before the load. If their releases counted, they would
    // free rows that the loaded handles are about to claim.
    c.release(); // releases during the load keep the row
    k.release();
    d.release();
    EXPECT_TRUE(ItemHandleTable::isLive(cRow));
    ItemHandle cLoaded, kLoaded, freedLoaded;
    // Loading a handle claims its row; this has to happen between load and finishLoad, which frees
    // the rows nobody claimed.
    cLoaded.load(cRow);
    kLoaded.load(kRow);
    freedLoaded.load(freedRow);
    ItemHandleTable::finishLoad();

    EXPECT_EQ(cLoaded.getIndex(), cRow);
    EXPECT_EQ(cLoaded.get(), compact);
    EXPECT_EQ(kLoaded.get(), kept);
    // The saved number names a row that was free, so the handle comes back null instead of
    // reviving it.
    EXPECT_TRUE(freedLoaded.isNull());
    EXPECT_FALSE(ItemHandleTable::isLive(dRow)); // no loaded handle took it
    // Dropping an unclaimed row also clears the link in its record.
    EXPECT_EQ(ItemProperty::get(store().fullPool(), dropped, 4), 0);
    EXPECT_EQ(ItemProperty::get(store().fullPool(), kept, 4), static_cast<std::int32_t>(kRow));

    // Through a FILE*.
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(ItemHandleTable::save(file));
    // Saving leaves the file position at the end; loading reads from the current one.
    std::rewind(file);
    ASSERT_TRUE(ItemHandleTable::load(file));
    ItemHandleTable::finishLoad();
    std::fclose(file);
}

TEST_F(ItemHandleTableTest, DamagedRecordsAreRefusedAndLeaveTheTable)
{
    ItemHandle h(store().addFull(701, 10, 10, 0));
    std::vector<std::uint8_t> saved;
    ItemHandleTable::save(saved);
    // Each case keeps the first cut bytes of a good save and overwrites the 32-bit value at offset
    // at.
    struct Case {
        const char* name;
        std::size_t cut;
        std::size_t at;
        std::uint32_t value;
    };
    // The version is at offset 0 and the row count at 4. A count of 2049 needs 24600 bytes where
    // 24588 are present. With 0xFFFFFFFF, 12 + 12 * count wraps to 0 in 32 bits, so a size check
    // in that width would let it pass. The cut cases write the valid version 1, leaving the length
    // as the only damage.
    const std::vector<Case> cases = {
        {"version", saved.size(), 0, 2},
        {"short header", 8, 0, 1},
        {"row count beyond the bytes", saved.size(), 4, 2049},
        {"huge row count", saved.size(), 4, 0xFFFFFFFF},
        {"no rows", saved.size(), 4, 0},
        {"cut rows", saved.size() - 1, 0, 1},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(c.cut));
        ItemPagePool::storeU32(bytes.data() + c.at, c.value);
        // A refused load must leave the running table as it was: same size, not loading, and h
        // still finding its item.
        EXPECT_FALSE(ItemHandleTable::load(bytes)) << c.name;
        EXPECT_FALSE(ItemHandleTable::isLoading()) << c.name;
        EXPECT_EQ(ItemHandleTable::getRowCount(), 2048u) << c.name;
        EXPECT_EQ(h.get()->type(), 701) << c.name;
    }
    // Positions that name no record, or a freed one, resolve to no item.
    Item* gone = store().addFull(702, 10, 10, 0);
    ItemHandle g(gone);
    ItemHandleTable::save(saved);
    gone->setType(Item::freedType);
    // The position is the last field of a row, 8 bytes in; for row 1 that is 12 + 12 + 8 = 32. The
    // positive value points far past the full pool.
    ItemPagePool::storeU32(saved.data() + 12 + 12 * h.getIndex() + 8, 0x7FFFFFF0);
    // A position that names no record is not damage to the format, so the load itself succeeds.
    ASSERT_TRUE(ItemHandleTable::load(saved));
    ItemHandleTable::finishLoad();
    EXPECT_EQ(ItemHandleTable::getItem(h.getIndex()), nullptr);
    EXPECT_EQ(ItemHandleTable::getItem(g.getIndex()), nullptr);
}

TEST_F(ItemHandleTableTest, ARowPointingAtAnotherRowsFullRecordHoldsNothing)
{
    Item* a = store().addFull(701, 10, 10, 0);
    Item* b = store().addFull(702, 10, 10, 0);
    Item* compact = store().addCompact(703, 10, 10, 0);
    ItemHandle ha(a), hb(b), c1(compact), c2(compact);
    const std::uint32_t rowA = ha.getIndex(), rowB = hb.getIndex();
    std::vector<std::uint8_t> saved;
    ItemHandleTable::save(saved);
    // Address of a row's position within the saved bytes, past the header and the rows before it.
    auto position = [](std::vector<std::uint8_t>& bytes, std::uint32_t row) { return bytes.data() + 12 + 12 * row + 8; };
    // Either row may be the one pointing at the other's record: the row the record names keeps it.
    const struct {
        const char* name;
        std::uint32_t intruder;
        std::uint32_t owner;
        Item* record;
    } cases[] = {{"a later row", rowB, rowA, a}, {"an earlier row", rowA, rowB, b}};
    // Both orders are tried because a rule that kept the first row met, or the last, would pass
    // one of them.
    for (const auto& c : cases) {
        std::vector<std::uint8_t> bytes = saved;
        // Now both rows point at the owner's record, whose property 4 still names the owner.
        std::memcpy(position(bytes, c.intruder), position(bytes, c.owner), 4);
        ASSERT_TRUE(ItemHandleTable::load(bytes)) << c.name;
        ItemHandle owner, intruder, compact1, compact2;
        owner.load(c.owner);
        intruder.load(c.intruder);
        compact1.load(c1.getIndex());
        compact2.load(c2.getIndex());
        ItemHandleTable::finishLoad();
        EXPECT_EQ(owner.get(), c.record) << c.name;
        EXPECT_EQ(intruder.get(), nullptr) << c.name;
        // Two rows on one compact record are normal, since each handle to it has its own row, so
        // the duplicate rule must leave them alone.
        EXPECT_EQ(compact1.get(), compact) << c.name;
        EXPECT_EQ(compact2.get(), compact) << c.name;
        // The next save carries the record once.
        std::vector<std::uint8_t> again;
        ItemHandleTable::save(again);
        // Position 0 means no item. Had the intruder kept the position, the duplicate would return
        // with the next load.
        EXPECT_EQ(ItemPagePool::loadU32(position(again, c.intruder)), 0u) << c.name;
    }
}

} // namespace itemhandletabletest
