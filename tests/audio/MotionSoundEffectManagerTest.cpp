/*
 * Registers motion sounds on one item and checks how the manager counts, reuses, removes and plays
 * them. The manager plays through the global soundWorld, which the fixture points at a recorder,
 * and the tests compare the text it wrote. The item is a block of zeroed bytes behind a real
 * handle table, so SetUp builds the table and the handle before a sound is registered.
 */
#include "audio/MotionSoundEffectManager.h"
#include "audio/SoundWorld.h"
#include "tests/support/EmptySoundWorld.h"
#include "world/Item.h"
#include "world/ItemHandleStore.h"
#include "world/ItemHandleTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Keeps only the last request, as category, template and sound type joined by slashes. A null
// template reads as a dash, and busy sets the answer to whether the item already sounds.
class RecordingWorld : public EmptySoundWorld {
public:
    bool playItemCategory(const ItemHandle&, const char* category, const char* templateName, int soundType,
                          bool loop) override
    {
        played = std::string(category) + "/" + (templateName ? templateName : "-") + "/" + std::to_string(soundType)
                 + (loop ? "/loop" : "");
        return true;
    }
    bool itemSoundPlaying(const ItemHandle&) override { return busy; }

    std::string played;
    bool busy = false;
};

// One item's worth of store for the handle table.
class OneItemStore : public ItemHandleStore {
public:
    int getMapNumber() const override { return 3; }
    std::uint32_t getHandleRow(const Item*) const override { return row; }
    void setHandleRow(Item*, std::uint32_t r) override { row = r; }
    std::int32_t getItemPosition(const Item*) const override { return 0; }
    Item* getItemAtPosition(std::int32_t) const override { return nullptr; }
    std::uint32_t row = 0;
};

class MotionSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ItemHandleTable::destroy();
        ItemHandleTable::init();
        std::memset(itemBytes, 0, sizeof itemBytes);
        const std::uint32_t row = ItemHandleTable::acquireInStore(Item::at(itemBytes), &store);
        // The handle takes the row before the acquired reference is given back, so the row has a
        // holder throughout.
        item.load(row);
        ItemHandleTable::release(row);
        soundWorld = &world;
    }
    void TearDown() override
    {
        item.release();
        soundWorld = nullptr;
        ItemHandleTable::destroy();
    }

    OneItemStore store;
    alignas(8) std::uint8_t itemBytes[64];
    ItemHandle item;
    RecordingWorld world;
    MotionSoundEffectManager manager;
};

TEST_F(MotionSoundTest, RegistrationsAreCountedAndRemovedByOwner)
{
    EXPECT_EQ(manager.addTemplateSound(40, 7, item, "Reserved 0", "Activity Sounds", 0, 3), 0);
    // The second identical registration shares the entry and raises its use count to 2, so it
    // takes two removals to drop it.
    EXPECT_EQ(manager.addTemplateSound(40, 7, item, "Reserved 0", "Activity Sounds", 0, 3), 2);
    manager.addCategorySound(40, 9, item, "Swing", -1, 0, 4);
    manager.remove(40, 7);
    ASSERT_NE(manager.find(40, 3), nullptr);
    EXPECT_EQ(manager.find(40, 3)->useCount, 1);
    manager.remove(40, 7);
    EXPECT_EQ(manager.find(40, 3), nullptr);
    EXPECT_EQ(manager.freeCount(), 1);
    manager.addCategorySound(41, 1, item, "Step", 2, 0, 1);
    EXPECT_EQ(manager.freeCount(), 0);  // the freed entry is taken again
    manager.addCategorySound(40, 1, item, "Step", 2, 0, 5);
    manager.addCategorySound(40, 1, item, "Step", 2, 0, 5);
    // Owner -1 removes the entries of 40 whatever their owner and use count, which leaves only the
    // one under 41.
    manager.remove(40, -1);
    EXPECT_EQ(manager.activeCount(), 1);
    manager.clear();
    EXPECT_EQ(manager.activeCount() + manager.freeCount(), 0);
}

TEST_F(MotionSoundTest, PlaysOnItsItemUnlessTheItemAlreadySounds)
{
    manager.addTemplateSound(40, 7, item, "Reserved 1", "Activity Sounds", MotionSoundEntry::FlagLoop, 3);
    manager.addCategorySound(40, 7, item, "Swing", 12, MotionSoundEntry::FlagOverlap, 4);
    manager.play(40, 0, 3);
    EXPECT_EQ(world.played, "Reserved 1/Activity Sounds/-1/loop");
    world.played.clear();
    world.busy = true;
    manager.play(40, 0, 3);
    EXPECT_EQ(world.played, "");
    // The overlap flag lets this entry play while the item is busy, unlike the looping one before
    // it.
    manager.play(40, 0, 4);
    EXPECT_EQ(world.played, "Swing/-/12");
    world.played.clear();
    manager.play(40, 0, 99);
    manager.play(41, 0, 3);
    EXPECT_EQ(world.played, "");
}

} // namespace
