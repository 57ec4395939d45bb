// The sky in q7 on the sample world: at noon on map 14 a view pitched up shows the day dome's
// gradient, and the storm key (Ctrl+F9) darkens it.

#include "tests/support/TempDir.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/ScreenshotPicture.h"
#include "tools/SampleTexts.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// Copies the staged game into game with the sample key map; false with the reason.
bool stageWithKeys(const testsupport::TempDir& game, std::string& error)
{
    SampleTexts texts;
    if (!testsupport::copyStagedGame(game.path(), error) || !texts.parseFile(SAMPLE_TEXTS_SOURCE, error))
        return false;
    std::filesystem::create_directories(game.file("static"));
    return texts.write(game.path(), error);
}

int brightness(const std::array<int, 3>& c)
{
    return (c[0] + c[1] + c[2]) / 3;
}

// The mean brightness of the upper half of the picture (the sky of a view pitched up).
double upperBrightness(const Picture& p)
{
    double sum = 0.0;
    for (int y = 0; y < p.height / 2; ++y)
        for (int x = 0; x < p.width; ++x)
            sum += brightness(p.at(x, y));
    return sum / (p.width * (p.height / 2));
}

TEST(SkyGame, AtNoonTheSkyShowsTheDomesGradientAndTheStormDarkensIt)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(stageWithKeys(game, error)) << error;
    std::string log;
    // Ctrl+F9 is the storm key of the sample key map.
    ASSERT_EQ(testsupport::runStagedQ7(game, "[Game]\r\nGame Rasterizer=2\r\nStartTimeOfDay=1200\r\n",
                                       "0 wait weather: state Clear\n"
                                       "0 view 6400 9450 0 40\n"
                                       "0 screenshot\n"
                                       "0 WM_KEYDOWN 0x11 0x001D0001\n"
                                       "0 WM_KEYDOWN 0x78 0x00430001\n"
                                       "0 WM_KEYUP 0x78 0xC0430001\n"
                                       "0 WM_KEYUP 0x11 0xC01D0001\n"
                                       "0 wait weather: state Storming\n"
                                       "0 wait weather: state Storming\n"
                                       "0 screenshot\n"
                                       "0 quit\n",
                                       log),
              0)
        << log;
    Picture clear, storm;
    ASSERT_TRUE(clear.read(game.file("q7-0.tga"))) << log;
    ASSERT_TRUE(storm.read(game.file("q7-1.tga"))) << log;

    // The day dome's blue fills the sky of a view pitched up, darker overhead and paler towards
    // the horizon: its bands' mean red rises from the top rows to the middle of the screen.
    int skyPixels = 0;
    double topRed = 0.0, middleRed = 0.0;
    int topCount = 0, middleCount = 0;
    for (int y = 0; y < clear.height / 2; ++y)
        for (int x = 0; x < clear.width; ++x) {
            const std::array<int, 3> c = clear.at(x, y);
            if (c[2] < c[0] + 30 || c[2] < c[1])
                continue;
            ++skyPixels;
            if (y < 20) {
                topRed += c[0];
                ++topCount;
            } else if (y >= clear.height / 2 - 40) {
                middleRed += c[0];
                ++middleCount;
            }
        }
    EXPECT_GT(skyPixels, clear.width * clear.height / 4) << "the upper half is not the day dome's blue\n" << log;
    ASSERT_GT(topCount, 0) << log;
    ASSERT_GT(middleCount, 0) << log;
    EXPECT_GT(middleRed / middleCount, topRed / topCount + 8.0) << "no gradient down the sky\n" << log;

    EXPECT_LT(upperBrightness(storm), upperBrightness(clear) - 5.0) << "the storm does not darken the view";
}

} // namespace
