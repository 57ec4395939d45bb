/*
 * Moves the viewpoint over a small map and compares the sound calls recorded by WorldSoundLog with
 * the items that came into or went out of range. The log's lists grow through the whole test, so
 * later checks expect the earlier entries too.
 */
#include <vector>

#include <gtest/gtest.h>

#include "tests/world/FastAreaTestFixture.h"
#include "tests/world/WorldSoundLog.h"
#include "world/Item.h"
#include "world/MapItemStore.h"

namespace {

using namespace fastareatest;

TEST_F(FastAreaTest, SoundLearnsOfItemsEnteringAndDropsTheSoundsOfThoseLeaving)
{
    WorldSoundLog sound;
    place(FirstMap, PlainA, 8704, 8704);
    place(FirstMap, PlainB, 12800, 8704);
    // The chest lies 96 units from A on both axes, yet the entered list below must hold A alone
    // because the chest is dormant.
    place(FirstMap, DormantChest, 8800, 8800, Item::flagDormant);

    lookAt(8704, 8704);
    EXPECT_EQ(sound.enteredTypes, std::vector<int>{PlainA});
    EXPECT_GT(sound.updates, 0) << "a loaded cell updates the sound";
    EXPECT_TRUE(sound.removedTypes.empty());

    // The sound system marked A as sounding: leaving drops its sounds; B, silent, leaves quietly.
    Item* a = find(FirstMap, PlainA, 8, 8);
    ASSERT_NE(a, nullptr);
    a->setFlags(a->flags() | Item::flagSounds);
    // Updates have already been counted, so only a rise from here shows that the release caused
    // one.
    const int updatesBefore = sound.updates;
    lookAt(12800, 8704);
    EXPECT_EQ(sound.removedTypes, std::vector<int>{PlainA});
    EXPECT_EQ(sound.enteredTypes, (std::vector<int>{PlainA, PlainB}));
    EXPECT_GT(sound.updates, updatesBefore) << "a released cell updates the sound";

    // Entering clears the mark: coming back and leaving again drops nothing more.
    lookAt(8704, 8704);
    EXPECT_FALSE(find(FirstMap, PlainA, 8, 8)->flags() & Item::flagSounds);
    // The single A in the list comes from the first departure.
    lookAt(12800, 8704);
    EXPECT_EQ(sound.removedTypes, std::vector<int>{PlainA});
}

TEST_F(FastAreaTest, DestroyingASoundingItemDropsItsSoundsOnce)
{
    WorldSoundLog sound;
    lookAt(8704, 8704);
    Item* mover = place(FirstMap, Mover, 8600, 8600);
    ASSERT_TRUE(mover->flags() & Item::flagShown);
    mover->setFlags(mover->flags() | Item::flagSounds);
    store(FirstMap).destroyItem(mover, true);
    // Comparing the whole list also catches a second removal.
    EXPECT_EQ(sound.removedTypes, std::vector<int>{Mover});
}

} // namespace
