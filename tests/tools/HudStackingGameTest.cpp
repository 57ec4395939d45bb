// The heads-up bar looks the same after the player's own save and load and after a flash of the
// backpack icon: its overlapping elements (the mana globe over the compass, the journal button over
// the toolbelt's end) keep their stacking, whichever of them was drawn last.

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "tests/tools/BookGame.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/ScreenshotPicture.h"

namespace hudstacking {

// The bar's rows at its two ends, where its elements overlap: the compass, the mana globe and the
// backpack on the left, the toolbelt's end, the journal button and the spellbook on the right.
constexpr int BarTop = 376;
constexpr int Ends[2][2] = {{0, 100}, {480, 640}};

// The share of the pixels of the bar's ends whose colours differ by more than 30 in sum.
double changedInBarEnds(const Picture& a, const Picture& b)
{
    int changed = 0, all = 0;
    for (const auto& [left, right] : Ends)
        for (int y = BarTop; y < a.height; ++y)
            for (int x = left; x < right; ++x) {
                const auto p = a.at(x, y);
                const auto q = b.at(x, y);
                changed += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 30 ? 1 : 0;
                ++all;
            }
    return static_cast<double>(changed) / all;
}

// At least two whole seconds of heard sound: any flash the actions before started has ended.
const std::string settle = "0 wait sound: heard\n0 wait sound: heard\n0 wait sound: heard\n";

const std::string ctrlS = "0 WM_KEYDOWN 0x11 0x001D0001\n0 WM_KEYDOWN 0x53 0x001F0001\n"
                          "0 WM_KEYUP 0x53 0xC01F0001\n0 WM_KEYUP 0x11 0xC01D0001\n";
const std::string ctrlL = "0 WM_KEYDOWN 0x11 0x001D0001\n0 WM_KEYDOWN 0x4C 0x00260001\n"
                          "0 WM_KEYUP 0x4C 0xC0260001\n0 WM_KEYUP 0x11 0xC01D0001\n";
// The first saved game's load button on the load spread, about (280, 268) of the screen.
const std::string loadButton = "0 WM_MOUSEMOVE 0 0x010C0118\n0 WM_LBUTTONDOWN 1 0x010C0118\n0 WM_LBUTTONUP 0 0x010C0118\n";

TEST(HudStackingGame, TheBarLooksTheSameAfterTheBackpackFlashesAndAfterASaveAndLoad)
{
    testsupport::TempDir game;
    std::string log;
    // The tavern file's bar has every element but the armour, weapon and breath bars.
    ASSERT_TRUE(testsupport::runBookGameFrom(game, "sample-tavern.ini",
                                             "0 screenshot\n"
                                             "0 wait Screenshot q7-0\n" +
                                                 settle +
                                                 "0 screenshot\n"
                                                 "0 wait Screenshot q7-1\n"
                                                 "0 give 833\n" +
                                                 settle +
                                                 "0 screenshot\n"
                                                 "0 wait Screenshot q7-2\n" +
                                                 ctrlS + "0 wait book: section 6 spread 0\n" + testsupport::typedLine("ab") +
                                                 "0 wait book: closed\n" + ctrlL +
                                                 "0 wait book: section 6 spread 2\n" + loadButton +
                                                 "0 wait book: closed\n"
                                                 "0 wait Map 14 loaded\n" +
                                                 settle +
                                                 "0 screenshot\n"
                                                 "0 wait Screenshot q7-3\n"
                                                 "0 quit\n",
                                             log));
    Picture before, flashed, loaded;
    ASSERT_TRUE(before.read(game.file("q7-1.tga")) && flashed.read(game.file("q7-2.tga")) && loaded.read(game.file("q7-3.tga")))
        << log;
    ASSERT_EQ(before.width, 640);
    EXPECT_LT(changedInBarEnds(before, flashed), 0.02) << "the bar changed after the backpack's flash";
    EXPECT_LT(changedInBarEnds(before, loaded), 0.02) << "the bar changed at the load";
}

} // namespace hudstacking
