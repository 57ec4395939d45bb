// Trigger scripts and effects acting on the sample world: using the starter post on map 14 sends the travel
// crate along its path eggs, fades the glass lamp out until it is concealed, spawns a copy of it
// from its egg later and lights the post. The script waits for the game's log, never for time.

#include "npc/NPCDataManager.h"
#include "talk/GlobalFlags.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/ScreenshotPicture.h"
#include "usecode/TriggerEffects.h"
#include "world/Item.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Pixels of the rectangle whose colour sum is below 150 (the lamp's dark pole).
int darkPixels(const Picture& picture, int x0, int x1, int y0, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const auto c = picture.at(x, y);
            n += c[0] + c[1] + c[2] < 150 ? 1 : 0;
        }
    return n;
}

// The mean colour sum over the rectangle.
double brightness(const Picture& picture, int x0, int x1, int y0, int y1)
{
    double total = 0.0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const auto c = picture.at(x, y);
            total += c[0] + c[1] + c[2];
        }
    return total / ((x1 - x0) * (y1 - y0));
}

// The share of pixels whose colours differ by more than 30 in sum.
double changedShare(const Picture& a, const Picture& b)
{
    int changed = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const auto p = a.at(x, y);
            const auto q = b.at(x, y);
            changed += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 30 ? 1 : 0;
        }
    return static_cast<double>(changed) / (a.width * a.height);
}

TEST(TriggerWorldGame, TheStarterPostMovesTheCrateConcealsAndSpawnsTheLampAndLightsItself)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGame(game.path(), error)) << error;
    // Seen from the north: the yard's locked door stands between the post and a view from the south.
    const std::string script = "0 view 5900 10300 180 -15\n"
                               "0 screenshot\n"
                               "0 screenshot\n"
                               "0 use 6420\n"
                               "0 wait flag: 501 0 -> 1\n"
                               "0 wait flag: 502 0 -> 1\n"
                               "0 screenshot\n"
                               "0 wait trigger: 6422 concealed\n"
                               "0 screenshot\n"
                               "0 wait trigger: 6422 spawned\n"
                               "0 quit\n";
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, nullptr, script, log), 0) << log;
    EXPECT_NE(log.find("flag: 501 0 -> 1"), std::string::npos) << log;
    EXPECT_NE(log.find("trigger: 6422 spawned"), std::string::npos) << log;

    Picture before, still, moving, concealed;
    ASSERT_TRUE(before.read(game.file("q7-0.tga"))) << log;
    ASSERT_TRUE(still.read(game.file("q7-1.tga"))) << log;
    ASSERT_TRUE(moving.read(game.file("q7-2.tga"))) << log;
    ASSERT_TRUE(concealed.read(game.file("q7-3.tga"))) << log;
    ASSERT_EQ(before.width, 640);
    ASSERT_EQ(before.height, 480);
    // Nothing moves the scene before the post is used.
    EXPECT_LT(changedShare(before, still), 0.05);
    // The light of effect 5 brightens the post's board at the screen's top centre.
    EXPECT_GT(brightness(moving, 280, 360, 100, 150), brightness(before, 280, 360, 100, 150) + 60.0);
    // The lamp's pole, right of the post, is gone once it is concealed.
    const int pole = darkPixels(before, 470, 520, 110, 240);
    EXPECT_GT(pole, 1000);
    EXPECT_LT(darkPixels(concealed, 470, 520, 110, 240), pole / 4);
}

} // namespace

namespace {

using TriggerEffectsGame = SampleGame;

int carried(Item* avatar)
{
    int n = 0;
    for (Item* content = avatar ? avatar->getFirstContent() : nullptr; content; content = content->getNextSibling())
        ++n;
    return n;
}

// The belongings effects on the player character: without the companion (not in the sample world)
// effect 12 leaves everything, and effect 14 takes everything away.
TEST_F(TriggerEffectsGame, BelongingsStayWithoutTheCompanionAndEffectFourteenTakesThem)
{
    useScript("0 give 2060 3\n"
              "0 give 2063\n"
              "0 flag 708 1\n");
    int before = -1, afterTaking = -1, afterClearing = -1;
    std::uint8_t taken = 0;
    testsupport::runGameFrames([&](int) {
        if (GlobalFlags::get(708) == 0)
            return true;
        Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
        before = carried(avatar);
        runTriggerEffect(12, nullptr);
        afterTaking = carried(avatar);
        taken = GlobalFlags::get(378);
        runTriggerEffect(14, nullptr);
        afterClearing = carried(avatar);
        return false;
    }, 6000);
    EXPECT_GE(before, 2);
    EXPECT_EQ(afterTaking, before);
    EXPECT_EQ(taken, 0) << "nothing was taken";
    EXPECT_EQ(afterClearing, 0);
}

} // namespace
