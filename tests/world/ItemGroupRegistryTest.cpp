/*
 * Checks how spawned items age in numbered groups and where a trail's points fall. The fixture
 * puts a registry on top of a map world; its tests create a group, spawn into it by key, then pass
 * elapsed milliseconds to update and read back ages and item counts. Ages move in whole units of
 * 64 ms and the rest carries over, so the sequence of update calls decides the expected numbers.
 */
#include <gtest/gtest.h>

#include "tests/world/MapTableWorld.h"
#include "world/Item.h"
#include "world/ItemGroupRegistry.h"
#include "world/MapItemStore.h"

namespace {

class ItemGroupRegistryTest : public MapTableWorld {
protected:
    static constexpr int Mark = 1400;

    // The ages of the group's live items, newest first.
    std::vector<int> ages(std::int32_t key)
    {
        std::vector<int> out;
        // A handle whose item is gone yields null and is skipped, so the result can be shorter
        // than the group's list.
        for (const ItemHandle& handle : registry->findGroup(key)->items)
            if (Item* item = handle.get())
                out.push_back(store().getProperty(item, ItemGroupRegistry::AgeProperty));
        return out;
    }

    void SetUp() override
    {
        MapTableWorld::SetUp();
        registry = std::make_unique<ItemGroupRegistry>();
    }
    void TearDown() override
    {
        // The groups hold item handles, so the registry goes while the world under it still
        // stands.
        registry.reset();
        MapTableWorld::TearDown();
    }

    std::unique_ptr<ItemGroupRegistry> registry;
    const Vector3 unit{1.0f, 1.0f, 1.0f};
};

TEST_F(ItemGroupRegistryTest, ItemsAgeByGameTimeAndGoWhenTooOld)
{
    const std::int32_t key = registry->createGroup(20, 255, 0);
    EXPECT_EQ(registry->createGroup(20, 255, 0x4000), key + 1);
    registry->spawnAtPose(key, Mark, WorldPoint(3000, 3000, 0), Quaternion::identity, unit, 0);
    registry->spawnAtPose(key, Mark, WorldPoint(3100, 3000, 0), Quaternion::identity, unit, 200);
    ASSERT_EQ(itemsOfType(Mark), 2);
    Item* first = registry->findGroup(key)->items.back().get();
    EXPECT_EQ(first->flags() & 0x1400u, 0x1400u);

    registry->update(1); // the empty group goes at once
    EXPECT_EQ(registry->groups().size(), 1u);

    registry->update(0); // time stopped: nothing ages
    EXPECT_EQ(ages(key), (std::vector<int>{200, 0}));
    // With 100 ms frames the remainder goes 37, 9, 45 (after the 1 ms above) and whole units 1, 2, 1.
    registry->update(100);
    // 1 + 100 = 101 ms is one unit of 64 with 37 left, so both ages grow by the group's 20.
    EXPECT_EQ(ages(key), (std::vector<int>{220, 20}));
    registry->update(100); // start age 200: (255 - 200) / 20 + 1 = 3 units pass 255
    // 37 + 100 = 137 ms is two units with 9 left: 220 goes to 240, then 260, past 255, while 20
    // reaches 60.
    EXPECT_EQ(ages(key), (std::vector<int>{60}));
    EXPECT_EQ(registry->findGroup(key)->timeRemainder, 9);
    EXPECT_EQ(itemsOfType(Mark), 1);
    registry->update(100);
    EXPECT_EQ(ages(key), (std::vector<int>{80}));

    // An item destroyed by something else leaves the group at the next aging step; the group goes.
    store().destroyItem(registry->findGroup(key)->items.front().get(), true);
    // The carried 45 plus 64 is 109 ms, one whole unit, so an aging step does run here.
    registry->update(64);
    EXPECT_EQ(registry->findGroup(key), nullptr);
}

TEST_F(ItemGroupRegistryTest, CopiesOfAnItemStandAtItsPlace)
{
    const std::int32_t key = registry->createGroup(20, 255, 0);
    ASSERT_NE(store().createItem(Mark + 1, 0, 2000, 2500, 0, 0), nullptr);
    ItemHandle source(store().placeItem(2000, 2500, 40, nullptr));
    registry->spawnAtItem(key, source, unit, 5, true);
    registry->spawnCopy(key, source, 7);
    registry->spawnAtItem(key + 9, source, unit, 5, false); // no such group: nothing
    EXPECT_EQ(itemsOfType(Mark + 1), 3);
    EXPECT_EQ(ages(key), (std::vector<int>{7, 5}));
    Item* copy = registry->findGroup(key)->items.front().get();
    EXPECT_EQ(store().worldX(copy), 2000);
    EXPECT_EQ(store().worldY(copy), 2500);
    EXPECT_EQ(copy->z(), 40);
}

} // namespace

namespace {

TEST(ItemGroupTrail, EvenlySpacedStepsFillTheGap)
{
    using Points = std::vector<WorldPoint>;
    // A gap of 100 holds three lengths of 30, giving points 33 apart; the start is left out and
    // the last point stops at 99.
    EXPECT_EQ(ItemGroupRegistry::trailPoints({0, 0, 0}, {100, 0, 0}, 30.0f),
              (Points{{33, 0, 0}, {66, 0, 0}, {99, 0, 0}}));
    EXPECT_EQ(ItemGroupRegistry::trailPoints({10, 10, 5}, {10, 70, 5}, 20.0f),
              (Points{{10, 30, 5}, {10, 50, 5}, {10, 70, 5}}));
    EXPECT_TRUE(ItemGroupRegistry::trailPoints({0, 0, 0}, {100, 0, 0}, 0.5f).empty()); // no element length
    // A gap of exactly one element length gives no points.
    EXPECT_TRUE(ItemGroupRegistry::trailPoints({0, 0, 0}, {100, 0, 0}, 100.0f).empty());
}

} // namespace
