// Levitate in q7 on the sample world's map 14: the player character casts it where it stands, the
// disc made under its feet carries it up, and by the spell's end the camera that follows it looks
// from well above where it looked before, straight over the same spot. With frames of 10 ms, 16 ms
// and a quarter of a second the lift goes up just the same.

#include "tests/support/TempDir.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/ScreenshotPicture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

namespace {

// Frame lengths the lift must hold under: the machine's own, short ones whose rise is less than a
// unit a frame, and a quarter of a second.
class LevitateGame : public ::testing::TestWithParam<const char*> {};

TEST_P(LevitateGame, TheCasterRisesOnTheDiscUnderItsFeet)
{
    testsupport::LongFrames frames(GetParam());
    testsupport::TempDir game;
    std::string error, log;
    ASSERT_TRUE(testsupport::copyStagedGameWithTexts(game, error)) << error;
    ASSERT_EQ(testsupport::runStagedQ7(game, "[Game]\r\nGame Rasterizer=2\r\nStartTimeOfDay=1200\r\n",
                                       "0 screenshot\n"
                                       "0 wait Screenshot q7-0\n"
                                       "0 cast 22 1\n"
                                       "0 wait spell 22 ended\n"
                                       "0 screenshot\n"
                                       "0 wait Screenshot q7-1\n"
                                       "0 quit\n",
                                       log),
              0)
        << log;
    ASSERT_NE(log.find("cast spell 22 by 0: started"), std::string::npos) << log;
    std::array<float, 3> before{}, after{};
    ASSERT_TRUE(screenshotEye(log, 0, before) && screenshotEye(log, 1, after)) << log;
    // The lift rises 32 units a second while the spell's effect lasts, ten seconds or more.
    EXPECT_GT(after[2] - before[2], 200.0f) << log;
    EXPECT_LT(std::hypot(after[0] - before[0], after[1] - before[1]), 5.0f) << log;
}

INSTANTIATE_TEST_SUITE_P(Frames, LevitateGame, ::testing::Values(nullptr, "10", "16", "250"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return info.param ? "FramesOf" + std::string(info.param) + "ms" : std::string("OwnFrames");
                         });

} // namespace
