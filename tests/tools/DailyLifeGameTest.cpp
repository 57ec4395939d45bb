// The sample world's smith follows its schedule: started a minute before 8:00, it starts its
// 8:00 activity and then sets out along the road to the forge, seen in two screenshots.

#include "tests/support/TempDir.h"
#include "tests/tools/SampleGame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

namespace {

constexpr int Smith = 191;

TEST(DailyLifeGame, TheSmithSetsOutForTheForgeAtEight)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGame(game.path(), error)) << error;
    const std::string smith = std::to_string(Smith);
    std::string log;
    const std::string options = "[Game]\r\n" + testsupport::newGamePlaceAt(game, 759);
    const int exitCode = testsupport::runStagedQ7(game, options.c_str(),
                                                  "0 screenshot\n"
                                                  "0 seen schedule: NPC " + smith + " activity\n"
                                                  "0 seen highway: NPC " + smith + " leg\n"
                                                  "3000 screenshot\n"
                                                  "3000 quit\n",
                                                  log);
    ASSERT_EQ(exitCode, 0) << log;

    std::smatch match;
    ASSERT_TRUE(std::regex_search(log, match, std::regex("schedule: NPC " + smith + " activity \\d+ at (\\d{4})\\n")))
        << log;
    EXPECT_GE(std::stoi(match[1]), 800) << log;
    const auto scheduled = static_cast<std::size_t>(match.position(0));
    const std::size_t leg = log.find("highway: NPC " + smith + " leg ");
    ASSERT_NE(leg, std::string::npos) << log;
    EXPECT_GT(leg, scheduled) << log;

    // Before and after: the smith has walked off, so the two pictures differ.
    ASSERT_TRUE(std::filesystem::is_regular_file(game.file("q7-0.tga"))) << log;
    ASSERT_TRUE(std::filesystem::is_regular_file(game.file("q7-1.tga"))) << log;
    EXPECT_NE(testsupport::readWholeFile(game.file("q7-0.tga")), testsupport::readWholeFile(game.file("q7-1.tga")));
}

} // namespace
