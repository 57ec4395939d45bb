// Creature treasure: rows by family with seeded draws, gold piles by amount, the hidden mark, the
// avatar's gold room, and dropped items laid down flat or on their side.
#include "TriggerFixture.h"

#include "core/Random.h"
#include "scene/Element.h"
#include "usecode/SpecialTreasureProcess.h"
#include "usecode/Treasure.h"
#include "core/ProcessTable.h"
#include "world/Item.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using TreasureTest = TriggerFixture;

TEST_F(TreasureTest, GoldPileTypesFollowTheAmount)
{
    // Pairs of amount and type at both edges of each range: 2 and 5 give 1280, 6 and 20 give 1281.
    // The types do not rise with the amount, since 1519 comes between 1281 and 1282.
    const int cases[][2] = {{0, 1279}, {1, 1279}, {2, 1280}, {5, 1280}, {6, 1281}, {20, 1281},
                            {21, 1519}, {50, 1519}, {51, 1282}, {750, 1282}};
    for (const auto& c : cases)
        EXPECT_EQ(goldPileType(c[0]), c[1]) << c[0];
}

TEST_F(TreasureTest, RowsDropByChanceWithTheirAmountsAndNoGoldWithoutRoom)
{
    // Over many seeded drops of family 326: always one gold pile of 500 to 750, and each gem with
    // about its chance.
    seedRandom15(1234);
    std::map<int, int> gems;
    constexpr int drops = 200;
    for (int n = 0; n < drops; ++n) {
        // An amount of 500 or more always makes a pile of type 1282, so counting that type is
        // enough to show that each call dropped exactly one.
        const std::size_t before = world.ofType(1282).size();
        const int count = generateTreasure(326, Vector3(0, 0, 0));
        ASSERT_EQ(world.ofType(1282).size(), before + 1);
        // The newest pile is the last in the list, and property 17 holds its amount.
        const std::int32_t amount = world.getProperty(world.ofType(1282).back(), 17);
        EXPECT_GE(amount, 500);
        EXPECT_LE(amount, 750);
        EXPECT_GE(count, 1);
    }
    // Type and chance in per cent. With 200 drops and a tolerance of 0.1, type 879 may appear
    // about 160 to 200 times and type 875 about 80 to 120 times.
    const int chances[][2] = {{879, 90}, {876, 80}, {877, 70}, {874, 60}, {875, 50}, {878, 40}};
    for (const auto& c : chances) {
        const double share = static_cast<double>(world.ofType(c[0]).size()) / drops;
        EXPECT_NEAR(share, c[1] / 100.0, 0.1) << c[0];
    }

    // At 9999 gold no pile drops, but the gems still roll.
    world.goldRoom = 0;
    const std::size_t piles = world.ofType(1282).size();
    int count = 0;
    // The gems roll independently of the gold, so over 20 calls some must still be counted
    // although the number of piles stands still.
    for (int n = 0; n < 20; ++n)
        count += generateTreasure(326, Vector3(0, 0, 0));
    EXPECT_EQ(world.ofType(1282).size(), piles);
    EXPECT_GT(count, 0);

    // Unknown families drop nothing.
    EXPECT_EQ(generateTreasure(1, Vector3()), 0);
}

TEST_F(TreasureTest, HiddenGoldCountedItemsAndManyItemsOfARow)
{
    seedRandom15(99);
    for (int n = 0; n < 30; ++n)
        generateTreasure(300, Vector3(500, 500, 0));
    int hidden = 0;
    // The amount decides the pile's type, so all the types above the smallest are searched.
    for (int type : {1280, 1281, 1519, 1282})
        for (Item* pile : world.ofType(type)) {
            EXPECT_EQ(world.getProperty(pile, 32), 256);
            EXPECT_NE(pile->flags() & 0x1000, 0u);
            ++hidden;
        }
    // 30 calls at 80% give about 24 piles; the bound of 15 leaves room for the draws.
    EXPECT_GT(hidden, 15) << "gold 80%";
    for (Item* gem : world.ofType(5345))
        EXPECT_EQ(gem->flags() & 0x1000, 0u);

    // Family 50: type 5652 drops as one item holding its amount.
    for (int n = 0; n < 10; ++n)
        generateTreasure(50, Vector3());
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(world.ofType(5652).empty());
    for (Item* bundle : world.ofType(5652)) {
        EXPECT_GE(world.getProperty(bundle, 17), 10);
        EXPECT_LE(world.getProperty(bundle, 17), 20);
    }
    // Family 220: 879 drops as one to three separate items.
    const std::size_t before = world.ofType(879).size();
    int total = 0;
    for (int n = 0; n < 20; ++n)
        total += generateTreasure(220, Vector3());
    // At one item a call, 20 calls could add no more than 20, so a larger number shows that some
    // call dropped several.
    EXPECT_GT(world.ofType(879).size() - before, 20u);
    // The returned count covers the whole row, so it may exceed the number of 879 items but not
    // fall short of it.
    EXPECT_GE(total, static_cast<int>(world.ofType(879).size() - before));
}

TEST_F(TreasureTest, DroppedItemsLieBesideThePointOnTheirSideWhenTall)
{
    // The pole is 300 high and 10 wide, the plate 4 high and 80 wide, so just the pole counts as
    // tall. Half the plate's y extent is 40, still under the least lift of 50, so both end at 20 +
    // 50 = 70.
    Element tall;
    tall.minimum = Vector3(-5, -5, 0);
    tall.maximum = Vector3(5, 5, 300);
    Element flat;
    flat.minimum = Vector3(-40, -40, 0);
    flat.maximum = Vector3(40, 40, 4);
    Item* pole = world.add(otherType, {0, 0, 0});
    Item* plate = world.add(otherType, {0, 0, 0});
    world.elements[pole] = &tall;
    world.elements[plate] = &flat;
    seedRandom15(7);
    placeDroppedItem(pole, Vector3(100, 100, 20));
    placeDroppedItem(plate, Vector3(100, 100, 20));
    EXPECT_EQ(world.position(pole), WorldPoint(100, 100, 70)) << "lift: half the y extent (5), at least 50";
    EXPECT_EQ(world.position(plate), WorldPoint(100, 100, 70));
    // On its side: the model's up axis lies flat.
    const Vector3 poleUp = Vector3::unitZ.rotated(world.orientation(pole));
    const Vector3 plateUp = Vector3::unitZ.rotated(world.orientation(plate));
    EXPECT_NEAR(poleUp.z, 0.0f, 1e-4f);
    EXPECT_NEAR(plateUp.z, 1.0f, 1e-4f);
    EXPECT_NE(pole->flags() & Item::flagSolid, 0u);
}

// State behind the treasure hooks. It is static because the hook lambdas capture nothing. The two
// distances play the part of the view's own settings, read through one hook and changed through
// another.
struct Presentation {
    static inline bool ready = false;
    static inline std::vector<std::string> calls;
    static inline float far = 5000.0f;
    static inline float middle = 3500.0f;
};

TEST_F(TreasureTest, SpecialTreasureRisesBeforeTheIdleAvatarAndPutsAllBack)
{
    Presentation::ready = false;
    Presentation::calls.clear();
    SpecialTreasureHooks& hooks = SpecialTreasureHooks::get();
    const SpecialTreasureHooks saved = hooks;
    hooks = SpecialTreasureHooks();
    // The process asks this again on later passes, so changing the value is enough to let the
    // waiting show begin.
    hooks.avatarReady = [] { return Presentation::ready; };
    hooks.beginShowing = [] { Presentation::calls.push_back("begin"); };
    hooks.endShowing = [] { Presentation::calls.push_back("end"); };
    hooks.displayPoint = [] { return Vector3(100, 200, 84); };
    hooks.clipDistances = [](float* far, float* middle) {
        *far = Presentation::far;
        *middle = Presentation::middle;
    };
    hooks.setClipDistances = [](float far, float middle) {
        Presentation::far = far;
        Presentation::middle = middle;
    };
    hooks.startCamera = [] { Presentation::calls.push_back("camera"); };
    hooks.endCamera = [] { Presentation::calls.push_back("camera back"); };

    Item* ring = world.add(otherType, {0, 0, 0});
    const ItemHandle keep(ring);
    auto* show = new SpecialTreasureProcess(ring);
    world.step = 1000;
    runProcesses();
    EXPECT_EQ(show->getStage(), 0) << "the avatar is busy";
    Presentation::ready = true;
    runProcesses();
    runProcesses();
    ASSERT_EQ(show->getStage(), 2);
    Item* copy = show->getDisplay();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->type(), otherType);
    // The show draws both distances in for its duration; the old 5000 and 3500 have to be back
    // when it ends.
    EXPECT_EQ(Presentation::far, 1500.0f);
    EXPECT_EQ(Presentation::middle, 1000.0f);
    runProcesses();
    runProcesses();
    // The display point's z is 84, and two passes of one second at 3 units each bring it to 90.
    EXPECT_EQ(world.position(copy), WorldPoint(100, 200, 90)) << "3 units a second";

    // Saved while rising and loaded, it finishes alike.
    const std::vector<std::uint8_t> bytes = testsupport::savedProcess(*show);
    const ItemHandle keepCopy(copy);
    show->terminate();
    // Clears the ended process away, so the count below sees the loaded one alone.
    runProcesses();
    auto* loaded = restored<SpecialTreasureProcess>(bytes);
    ASSERT_NE(loaded, nullptr);
    // At most 12 passes, so a show that never finishes fails at the count instead of looping on.
    for (int n = 0; n < 12 && countProcesses(-1); ++n)
        runProcesses();
    EXPECT_EQ(countProcesses(-1), 0);
    EXPECT_TRUE(world.state(copy).destroyed);
    EXPECT_EQ(Presentation::far, 5000.0f);
    EXPECT_EQ(Presentation::middle, 3500.0f);
    // One list covers both processes: the loaded show does not begin or start the camera a second
    // time, and the ending calls come once.
    EXPECT_EQ(Presentation::calls, (std::vector<std::string>{"begin", "camera", "end", "camera back"}));
    hooks = saved;
}

} // namespace
