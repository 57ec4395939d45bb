// The deep pond's water in the running game: the common water texture (bitmap 49) steps through its
// frames as the camera's water clock runs.

#include "platform/win/Profile.h"
#include "tests/support/TempDir.h"
#include "tests/tools/SampleGame.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace watergametest {

// On the pond's island (map 9), the water all around in view: the log tells each new frame of the
// common water texture, and two come one after the other.
TEST(WaterGame, TheCommonWaterTextureMovesOnToItsNextFrames)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGame(game.path(), error)) << error;
    std::string start = testsupport::readWholeFile(game.file("sample-pond.ini"));
    start = win::setProfileValue(start, "Init", "X", "4096");
    start = win::setProfileValue(start, "Init", "Y", "3900");
    start = win::setProfileValue(start, "Init", "Z", "2600");
    testsupport::writeWholeFile(game.file("island.ini"), start);
    const std::string options = win::setProfileValue("[Game]\r\nGame Rasterizer=2\r\n", "Game", "Start", "island.ini");
    const std::string script = "0 wait water: bitmap 49 frame\n"
                               "0 wait water: bitmap 49 frame\n"
                               "0 quit\n";
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, options.c_str(), script, log), 0) << log;
    const std::regex frameLine("water: bitmap 49 frame (\\d+)\\n");
    std::set<int> frames;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), frameLine); it != std::sregex_iterator(); ++it)
        frames.insert(std::stoi((*it)[1]));
    EXPECT_GE(frames.size(), 2u) << log;
}

} // namespace watergametest
