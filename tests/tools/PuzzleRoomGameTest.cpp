// The puzzle room on map 14: from the start by the lever, using it raises the portcullis in view.

#include "tests/tools/SampleGame.h"
#include "tests/tools/ScreenshotPicture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

constexpr int startMarker = 4600;

} // namespace

// Frame lengths the lever must swing under: the machine's own, and frames of 4 ms, shorter than
// the 5 ms in which its handle turns a degree.
class PuzzleRoomLever : public ::testing::TestWithParam<const char*> {};

// The view faces the portcullis from the south; two shots of it closed, then the lever is used and,
// once the room's timer reports six seconds later (story flag 504), a shot of it raised.
TEST_P(PuzzleRoomLever, UsingTheLeverRaisesThePortcullisInView)
{
    testsupport::LongFrames frames(GetParam());
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGameWithTexts(game, error)) << error;
    std::string output;
    // In the steady afternoon light: at dawn the light changes between the two shots.
    ASSERT_EQ(testsupport::makeStartSlotAt(game, 1500, 3, 14, startMarker, output), 0) << output;
    const std::string script = "0 view 6100 12600 0 -10\n"
                               "0 screenshot\n"
                               "0 wait Screenshot q7-0\n"
                               "1000 screenshot\n"
                               "1000 wait Screenshot q7-1\n"
                               "1000 use 1022\n"
                               "1000 wait flag: 504 0 -> 1\n"
                               "1000 screenshot\n"
                               "1000 wait Screenshot q7-2\n"
                               "1000 quit\n";
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, nullptr, script, log), 0) << log;
    Picture before, still, raised;
    ASSERT_TRUE(before.read(game.file("q7-0.tga"))) << log;
    ASSERT_TRUE(still.read(game.file("q7-1.tga"))) << log;
    ASSERT_TRUE(raised.read(game.file("q7-2.tga"))) << log;
    const double unchanged = changedShare(before, still);
    const double opened = changedShare(still, raised);
    EXPECT_LT(unchanged, 0.02);
    EXPECT_GT(opened, 0.01);
    EXPECT_GT(opened, 5.0 * unchanged + 0.005) << "the portcullis did not rise in view";
}

INSTANTIATE_TEST_SUITE_P(Frames, PuzzleRoomLever, ::testing::Values(nullptr, "4"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return info.param ? "FramesOf" + std::string(info.param) + "ms" : std::string("OwnFrames");
                         });

// From the marker south of the plate, "w" walks the player character onto it: the plate's contact
// fires its trigger, which opens the sliding portcullis of its tag and sets story flag 505.
TEST(PuzzleRoomGame, WalkingOntoThePlateFiresItsTrigger)
{
    constexpr int plateMarker = 4612;
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGameWithTexts(game, error)) << error;
    std::string output;
    ASSERT_EQ(testsupport::makeStartSlot(game.path(), 3, 14, plateMarker, output), 0) << output;
    const std::string script = "0 WM_KEYDOWN 0x57 0x00110001\n"
                               "0 wait flag: 505 0 -> 1\n"
                               "0 WM_KEYUP 0x57 0xC0110001\n"
                               "0 quit\n";
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, nullptr, script, log), 0) << log;
    EXPECT_NE(log.find("flag: 505 0 -> 1"), std::string::npos) << log;
}
