// What the README promises of a character file, played from the file alone: the fight file starts
// armed and armoured, so `e` hides its armour and weapon slots and brings them back; the hollow file
// starts inside what the full-screen map shows, so `m` opens it.

#include "tests/support/TempDir.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/ScreenshotPicture.h"
#include "tests/tools/TalkGame.h"

#include <gtest/gtest.h>

#include <string>

namespace characterfilepromisegametest {

// The screen's share of a box whose pixels differ between the two pictures by more than 30 in sum.
double changedInBox(const Picture& a, const Picture& b, int left, int top, int right, int bottom)
{
    int changed = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const auto p = a.at(x, y);
            const auto q = b.at(x, y);
            changed += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 30 ? 1 : 0;
        }
    return static_cast<double>(changed) / ((right - left) * (bottom - top));
}

// Started from the fight file, the view held still over the ground: the first `e` hides the armour
// bar (top left) and the weapon bar (top right), the second brings both back.
TEST(CharacterFilePromiseGame, TheFightFilesEquipmentKeyHidesAndShowsItsArmourAndWeaponSlots)
{
    const std::string e = testsupport::keyPress(0x45, 0x12);
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(testsupport::runTalkScript(game,
                                           "0 view 6300 9715 0 -60\n0 screenshot\n0 wait Screenshot q7-0\n" + e +
                                               "0 screenshot\n0 wait Screenshot q7-1\n" + e +
                                               "0 screenshot\n0 wait Screenshot q7-2\n0 quit\n",
                                           log, "sample-fight.ini"));
    Picture shown, hidden, back;
    ASSERT_TRUE(shown.read(game.file("q7-0.tga")));
    ASSERT_TRUE(hidden.read(game.file("q7-1.tga")));
    ASSERT_TRUE(back.read(game.file("q7-2.tga")));
    const struct {
        const char* bar;
        int left, right;
    } bars[] = {{"armour", 0, 240}, {"weapon", 307, 597}};
    for (const auto& bar : bars) {
        SCOPED_TRACE(bar.bar);
        EXPECT_GT(changedInBox(shown, hidden, bar.left, 0, bar.right, 18), 0.3) << "hidden by the first e";
        EXPECT_GT(changedInBox(hidden, back, bar.left, 0, bar.right, 18), 0.3) << "back with the second e";
        EXPECT_LT(changedInBox(shown, back, bar.left, 0, bar.right, 18), 0.05);
    }
}

// Started from the hollow file, `m` opens the full-screen map of map 14 with the player's marker on
// it, and `m` again closes it.
TEST(CharacterFilePromiseGame, TheHollowFilesMapKeyOpensTheFullScreenMap)
{
    const std::string m = testsupport::keyPress(0x4D, 0x32);
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(testsupport::runTalkScript(game,
                                           "0 seen Fast area holds\n" + m + "0 screenshot\n0 wait Screenshot q7-0\n" +
                                               m + "0 screenshot\n0 wait Screenshot q7-1\n0 quit\n",
                                           log, "sample-hollow.ini"));
    EXPECT_TRUE(testsupport::loggedInOrder(log, {"map: open 9", "map: marker 536 at", "map: closed"}));
}

} // namespace characterfilepromisegametest
