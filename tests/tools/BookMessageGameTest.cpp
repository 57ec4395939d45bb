// A message box a book opens shows over the book: the tavern keeper's buying page, asked for a
// bottle the avatar cannot pay for, shows "You don't have that much gold." in front of its page;
// Enter takes the box away and Escape then closes the page.

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "tests/tools/BookGame.h"
#include "tests/tools/ScreenshotPicture.h"

namespace bookmessage {

// The box's place on the 640 x 480 screen: the top root's corner moved by (230, 100), the size of
// its picture.
constexpr int BoxLeft = 230, BoxTop = 100, BoxRight = 414, BoxBottom = 210;

// The share of the box's pixels whose colours differ by more than 30 in sum.
double changedInBox(const Picture& a, const Picture& b)
{
    int changed = 0;
    for (int y = BoxTop; y < BoxBottom; ++y)
        for (int x = BoxLeft; x < BoxRight; ++x) {
            const auto p = a.at(x, y);
            const auto q = b.at(x, y);
            changed += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 30 ? 1 : 0;
        }
    return static_cast<double>(changed) / ((BoxRight - BoxLeft) * (BoxBottom - BoxTop));
}

// A left click at (x, y) of the screen.
std::string leftClickAt(int x, int y)
{
    const std::string at = std::to_string(y << 16 | x);
    return "0 WM_MOUSEMOVE 0 " + at + "\n0 WM_LBUTTONDOWN 1 " + at + "\n0 WM_LBUTTONUP 0 " + at + "\n";
}


TEST(BookMessageGame, TheTavernKeepersRefusalShowsOverHerPageAndEnterTakesItAway)
{
    testsupport::TempDir game;
    std::string log;
    // Dara's talk opens her buying page; the avatar of the tavern file has no gold. The first row's
    // plus mark lies at about (478, 65) of the screen, the page's button at (320, 393).
    ASSERT_TRUE(testsupport::runBookGameFrom(game, "sample-tavern.ini",
                                             "0 use 101\n"
                                             "0 choose 1\n"
                                             "0 choose 1\n"
                                             "0 seen book: open 199 mode 2\n" +
                                                 leftClickAt(478, 65) +
                                                 "0 screenshot\n"
                                                 "0 wait Screenshot q7-0\n" +
                                                 leftClickAt(320, 393) +
                                                 "0 screenshot\n"
                                                 "0 wait Screenshot q7-1\n"
                                                 "0 WM_KEYDOWN 0x0D 0x001C0001\n"
                                                 "0 WM_KEYUP 0x0D 0xC01C0001\n"
                                                 "0 screenshot\n"
                                                 "0 wait Screenshot q7-2\n"
                                                 "0 WM_KEYDOWN 0x1B 0x00010001\n"
                                                 "0 WM_KEYUP 0x1B 0xC0010001\n"
                                                 "0 wait book: closed\n"
                                                 "0 quit\n",
                                             log));
    Picture page, refused, after;
    ASSERT_TRUE(page.read(game.file("q7-0.tga")) && refused.read(game.file("q7-1.tga")) && after.read(game.file("q7-2.tga")))
        << log;
    ASSERT_EQ(page.width, 640);
    EXPECT_GT(changedInBox(page, refused), 0.5) << "the box does not show over the page";
    EXPECT_LT(changedInBox(page, after), 0.02) << "the box stays after Enter";
}

} // namespace bookmessage
