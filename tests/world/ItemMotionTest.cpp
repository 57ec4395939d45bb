#include "tests/world/FastAreaTestFixture.h"
#include "world/ItemHandle.h"
#include "world/ItemHandleTable.h"
#include "world/fastarea/FastAreaEntry.h"

namespace fastareatest {
namespace {

class ItemMotionTest : public FastAreaTest {
protected:
    void SetUp() override
    {
        FastAreaTest::SetUp();
        ItemHandleTable::setCurrentStore(&store(FirstMap));
    }

    void TearDown() override
    {
        ItemHandleTable::setCurrentStore(nullptr);
        FastAreaTest::TearDown();
    }
};

TEST_F(ItemMotionTest, AMoveReFilesTheRecordAndCarriesItsEntry)
{
    Item* item = place(FirstMap, PlainA, 4090, 4500);
    lookAt(4500.0f, 4500.0f, true);
    ASSERT_TRUE(item->flags() & Item::flagShown);
    ItemHandle handle(item);

    // Within one sub-cell only the offsets change.
    Item* moved = store(FirstMap).moveItem(item, {4080, 4510, 7}, nullptr);
    EXPECT_EQ(moved, item);
    EXPECT_EQ(store(FirstMap).worldX(moved), 4080);
    EXPECT_EQ(moved->z(), 7);
    EXPECT_TRUE(moved->flags() & Item::flagShown);

    // Across a store cell edge the record is copied to the next page; the handle follows.
    moved = store(FirstMap).moveItem(moved, {4100, 4510, 0}, nullptr);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(handle.get(), moved);
    EXPECT_EQ(store(FirstMap).worldX(moved), 4100);
    EXPECT_EQ(find(FirstMap, PlainA, 4, 4), moved);
    EXPECT_EQ(find(FirstMap, PlainA, 3, 4), nullptr);
    EXPECT_NE(store(FirstMap).getFastAreaEntry(moved), nullptr);

    // Into a cell that is not loaded: it leaves the fast area with event 5, 0.
    events.clear();
    moved = store(FirstMap).moveItem(moved, {15000, 15000, 0}, nullptr);
    ASSERT_NE(moved, nullptr);
    EXPECT_FALSE(moved->flags() & Item::flagShown);
    EXPECT_EQ(count(PlainA, 5, 0), 1);
    EXPECT_EQ(store(FirstMap).getFastAreaEntry(moved), nullptr);
}

} // namespace
} // namespace fastareatest
