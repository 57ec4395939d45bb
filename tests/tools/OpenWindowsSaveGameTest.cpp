// The windows open over the world come back with the game they were saved in: with the backpack
// window and a bag's window open, the player's own save and load shows both again where they stood.

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "tests/tools/BookGame.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/ScreenshotPicture.h"

namespace openwindowssave {

struct Area {
    int left, top, right, bottom;
};

// The share of the area's pixels whose colours differ by more than 30 in sum.
double changedIn(const Picture& a, const Picture& b, const Area& area)
{
    int changed = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const auto p = a.at(x, y);
            const auto q = b.at(x, y);
            changed += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 30 ? 1 : 0;
        }
    return static_cast<double>(changed) / ((area.right - area.left) * (area.bottom - area.top));
}

const std::string ctrlS = "0 WM_KEYDOWN 0x11 0x001D0001\n0 WM_KEYDOWN 0x53 0x001F0001\n"
                          "0 WM_KEYUP 0x53 0xC01F0001\n0 WM_KEYUP 0x11 0xC01D0001\n";
const std::string ctrlL = "0 WM_KEYDOWN 0x11 0x001D0001\n0 WM_KEYDOWN 0x4C 0x00260001\n"
                          "0 WM_KEYUP 0x4C 0xC0260001\n0 WM_KEYUP 0x11 0xC01D0001\n";
// The first saved game's load button on the load spread, about (280, 268) of the screen.
const std::string loadButton = "0 WM_MOUSEMOVE 0 0x010C0118\n0 WM_LBUTTONDOWN 1 0x010C0118\n0 WM_LBUTTONUP 0 0x010C0118\n";

TEST(OpenWindowsSaveGame, TheBackpackAndBagWindowsOpenAtTheSaveComeBackWithTheLoad)
{
    testsupport::TempDir game;
    std::string log;
    // The hollow file's backpack window (the backpack key, i) and the bag lying near its start.
    ASSERT_TRUE(testsupport::runBookGameFrom(game, "sample-hollow.ini",
                                             testsupport::keyPress(0x49, 0x17) +
                                                 "0 wait container: open 0 key 1\n"
                                                 "0 use 2342\n"
                                                 "0 wait container: open 2342 key 0\n"
                                                 "0 screenshot\n"
                                                 "0 wait Screenshot q7-0\n" +
                                                 ctrlS + "0 wait book: section 6 spread 0\n" + testsupport::typedLine("ab") +
                                                 "0 wait book: closed\n" + ctrlL +
                                                 "0 wait book: section 6 spread 2\n" + loadButton +
                                                 "0 wait book: closed\n"
                                                 "0 wait Map 14 loaded\n"
                                                 "0 screenshot\n"
                                                 "0 wait Screenshot q7-1\n"
                                                 "0 quit\n",
                                             log));
    const std::size_t loaded = log.find("Map 14 loaded", log.find("Screenshot q7-0"));
    ASSERT_NE(loaded, std::string::npos) << log;
    const std::string after = log.substr(loaded);
    EXPECT_NE(after.find("container: open 0 key 1 at -25 5"), std::string::npos) << "the backpack window\n" << log;
    EXPECT_NE(after.find("container: open 2342 key 0 at 300 5"), std::string::npos) << "the bag's window\n" << log;

    Picture saved, reloaded;
    ASSERT_TRUE(saved.read(game.file("q7-0.tga")) && reloaded.read(game.file("q7-1.tga"))) << log;
    ASSERT_EQ(saved.width, 640);
    // The plates of the two windows (the backpack's from the screen's edge).
    EXPECT_LT(changedIn(saved, reloaded, {3, 5, 315, 275}), 0.05) << "the backpack window";
    EXPECT_LT(changedIn(saved, reloaded, {300, 5, 520, 205}), 0.05) << "the bag's window";
}

} // namespace openwindowssave
