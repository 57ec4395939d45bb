// The lights in the running game: at night, using the dark lamp by the plastered wall lights it and
// the wall beside it grows brighter on screen; using it again darkens it.

#include <gtest/gtest.h>

#include <string>

#include "tests/tools/SampleGame.h"
#include "tests/tools/ScreenshotPicture.h"

namespace {

constexpr int lampMarker = 8145;

// The mean of the red, green and blue of the wall's patch left of the player character.
double wallBrightness(const Picture& p)
{
    double sum = 0.0;
    int n = 0;
    for (int y = 60; y < 190; ++y)
        for (int x = 110; x < 200; ++x) {
            const auto c = p.at(x * p.width / 640, y * p.height / 480);
            sum += c[0] + c[1] + c[2];
            ++n;
        }
    return sum / (3.0 * n);
}

} // namespace

TEST(LightsGame, UsingTheDarkLampLightsTheWallAndUsingItAgainDarkensIt)
{
    testsupport::TempDir game, lockFolder;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGameWithTexts(game, error)) << error;
    testsupport::writeWholeFile(game.file("options.ini"), "[Game]\r\nGame Rasterizer=2\r\nStartTimeOfDay=2200\r\n");
    setenv("Q7_TEST_INSTANCE_DIR", lockFolder.path().c_str(), 1);
    std::string output;
    ASSERT_EQ(testsupport::makeStartSlot(game.path(), 3, 14, lampMarker, output), 0) << output;

    const std::string view = "0 view 7540 11400 0 -15\n0 screenshot\n";
    const std::string script = view + "0 use 574\n0 wait light: 575 lit\n" + view +
                               "0 use 575\n0 wait light: 574 doused\n" + view + "0 quit\n";
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, nullptr, script, log), 0) << log;
    ASSERT_NE(log.find("light: 575 lit"), std::string::npos) << log;

    double brightness[3] = {};
    for (int shot = 0; shot < 3; ++shot) {
        Picture picture;
        ASSERT_TRUE(picture.read(game.file("q7-" + std::to_string(shot) + ".tga"))) << "screenshot " << shot << "\n"
                                                                                  << log;
        brightness[shot] = wallBrightness(picture);
    }
    EXPECT_GT(brightness[1], brightness[0] * 1.5 + 10.0) << "the lit lamp did not brighten the wall";
    EXPECT_LT(brightness[2], brightness[1] * 0.7) << "the doused lamp left the wall bright";
}
