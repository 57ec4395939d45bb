#include "tests/world/FastAreaTestFixture.h"
#include "world/ItemHandle.h"
#include "world/ItemHandleTable.h"
#include "world/fastarea/FastAreaEntry.h"

#include <vector>

#include "scene/Element.h"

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

namespace fastareatest {
namespace {

std::vector<WorldPoint> tried;
WorldPoint fitsOnlyAt{-1, -1, 0};

bool recordingOverlapTest(Item* item, bool)
{
    FastAreaEntry* entry = currentItemStore->getFastAreaEntry(item);
    const Vector3& at = entry->element->getPosition();
    tried.push_back(WorldPoint(at));
    return WorldPoint(at) == fitsOnlyAt;
}

class ItemPlacementTest : public ItemMotionTest {
protected:
    void SetUp() override
    {
        ItemMotionTest::SetUp();
        Item::setOverlapTest(recordingOverlapTest);
        tried.clear();
        fitsOnlyAt = WorldPoint(-1, -1, 0);
    }

    void TearDown() override
    {
        Item::setOverlapTest(nullptr);
        ItemMotionTest::TearDown();
    }

    // A shown solid item with a 20 x 20 x 40 element.
    ItemHandle solidItem(std::int32_t x, std::int32_t y)
    {
        Item* item = place(FirstMap, PlainA, x, y, Item::flagSolid);
        lookAt(5000.0f, 5000.0f, true);
        FastAreaEntry* entry = store(FirstMap).getFastAreaEntry(item);
        EXPECT_NE(entry, nullptr);
        if (entry && !entry->element) {
            entry->element = new Element;
            entry->element->minimum = Vector3(-10.0f, -10.0f, 0.0f);
            entry->element->maximum = Vector3(10.0f, 10.0f, 40.0f);
        }
        return ItemHandle(item);
    }
};

TEST_F(ItemPlacementTest, ASolidItemThatDoesNotFitStaysWhereItWas)
{
    ItemHandle handle = solidItem(5000, 5000);
    EXPECT_FALSE(handle.moveTo({5100, 5000, 0}, true));
    EXPECT_EQ(store(FirstMap).worldX(handle.get()), 5000);
    EXPECT_TRUE(handle.moveTo({5100, 5000, 0}, false));
    EXPECT_EQ(store(FirstMap).worldX(handle.get()), 5100);
    // A cell that is not loaded never fits; an item that is not solid always does.
    fitsOnlyAt = WorldPoint(15000, 15000, 0);
    EXPECT_FALSE(handle.moveTo({15000, 15000, 0}, true));
    handle.get()->setFlags(handle.get()->flags() & ~Item::flagSolid);
    EXPECT_TRUE(handle.moveTo({5200, 5000, 0}, true));
}

TEST_F(ItemPlacementTest, TheNearestFreeSpotIsSearchedRingByRingAndTheSearchEnds)
{
    ItemHandle handle = solidItem(5000, 5000);
    // step 20 (the box's mean width), heights 0, 30, 60, 90.
    fitsOnlyAt = WorldPoint(5000 + 40, 5000, 30);
    ASSERT_TRUE(handle.placeNearestFree({5000, 5000, 0}));
    EXPECT_EQ(tried.front(), WorldPoint(5000, 5000, 0));
    EXPECT_EQ(tried[1], WorldPoint(4980, 4980, 0));
    EXPECT_EQ(tried[9], WorldPoint(4980, 4980, 30));
    EXPECT_EQ(tried.size(), 1u + 8 * 4 + 8 + 8);
    EXPECT_EQ(store(FirstMap).worldX(handle.get()), 5040);

    // Nowhere fits: the search stops once its rings have left the loaded cells.
    tried.clear();
    fitsOnlyAt = WorldPoint(-1, -1, 0);
    EXPECT_FALSE(handle.placeNearestFree({5000, 5000, 0}));
    EXPECT_FALSE(tried.empty());

    tried.clear();
    EXPECT_FALSE(handle.placeAlongLine({5000, 5000, 0}, {5100, 5000, 0}, 3));
    EXPECT_EQ(tried, (std::vector<WorldPoint>{{5000, 5000, 0}, {5008, 5000, 0}, {5016, 5000, 0}, {5024, 5000, 0}}));
}

} // namespace
} // namespace fastareatest

namespace fastareatest {
namespace {

TEST_F(ItemPlacementTest, CollisionMovesContainersAndRemoval)
{
    ItemHandle handle = solidItem(5000, 5000);
    const Quaternion turned = Quaternion::fromAxisLetter('z', 1.0f);
    // A refused move leaves the pose as it was.
    EXPECT_FALSE(handle.moveWithCollision(Vector3(5100, 5000, 0), turned, true));
    EXPECT_EQ(handle.get()->getWorldPosition(), WorldPoint(5000, 5000, 0));
    EXPECT_EQ(handle.get()->getOrientation(), Quaternion::identity);
    fitsOnlyAt = WorldPoint(5100, 5000, 0);
    EXPECT_TRUE(handle.moveWithCollision(Vector3(5100, 5000, 0), turned, true));
    EXPECT_EQ(handle.get()->getWorldPosition(), WorldPoint(5100, 5000, 0));
    EXPECT_NEAR(handle.get()->getOrientation().getRotationZ(), 1.0f, 1e-3f);
    handle.setOrientationQuat(Quaternion::identity);
    EXPECT_EQ(store(FirstMap).getFastAreaEntry(handle.get())->element->getOrientation(), Quaternion::identity);

    // Into a chest, leaving the fast area, and out again at a position.
    ItemHandle chest(place(FirstMap, PlainB, 5200, 5000));
    EXPECT_TRUE(handle.putInto(chest, false));
    EXPECT_TRUE(handle.get()->isContained());
    EXPECT_FALSE(handle.get()->flags() & Item::flagShown);
    EXPECT_EQ(handle.get()->getWorldPosition(), WorldPoint(5200, 5000, 0));
    EXPECT_TRUE(handle.takeOutTo(WorldPoint(5300, 5000, 0)));
    EXPECT_FALSE(handle.get()->isContained());
    EXPECT_EQ(handle.get()->getWorldPosition(), WorldPoint(5300, 5000, 0));
    EXPECT_TRUE(handle.get()->flags() & Item::flagShown);
    // A gone container takes nothing.
    chest.destroy();
    EXPECT_FALSE(handle.putInto(chest, false));

    // Marked removed: out of the fast area, dormant and dying, filed where it was.
    events.clear();
    EXPECT_TRUE(handle.markRemoved());
    EXPECT_EQ(count(PlainA, 5, 0), 1);
    EXPECT_EQ(handle.get()->flags() & (Item::flagShown | Item::flagsDormantAndDying), Item::flagsDormantAndDying);
    EXPECT_EQ(handle.get()->getWorldPosition(), WorldPoint(5300, 5000, 0));
    EXPECT_EQ(store(FirstMap).getFastAreaEntry(handle.get()), nullptr);
}

// A hidden item's element is drawn translucent (its property 32 gives how much), not left out.
TEST_F(ItemPlacementTest, HidingAShownItemMakesItsElementTranslucent)
{
    ItemHandle handle = solidItem(5000, 5000);
    Item* item = handle.get();
    const Element* element = store(FirstMap).getFastAreaEntry(item)->element;
    item->setFlagWord(item->flags() | Item::flagHidden);
    EXPECT_TRUE(element->flags & Element::FlagGhost);
    EXPECT_FALSE(element->flags & Element::FlagHidden);
    item->maskFlags(~Item::flagHidden);
    EXPECT_FALSE(element->flags & Element::FlagGhost);
    EXPECT_FALSE(item->flags() & Item::flagHidden);

    // The element-flag operations: bits set and masked on the shown element, and the hidden bit
    // of the record carried over on request.
    item->setElementFlags(Element::FlagHidden | Element::FlagSelected);
    item->maskElementFlags(~Element::FlagSelected);
    EXPECT_EQ(element->flags & (Element::FlagHidden | Element::FlagSelected), Element::FlagHidden);
    item->setFlags(item->flags() | Item::flagHidden);
    EXPECT_FALSE(element->flags & Element::FlagGhost);
    item->applyHiddenFlag();
    EXPECT_TRUE(element->flags & Element::FlagGhost);
}

} // namespace
} // namespace fastareatest
