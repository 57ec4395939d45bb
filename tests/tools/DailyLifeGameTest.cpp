// The sample world's smith follows its schedule: started a minute before 8:00, it starts its
// 8:00 activity and then sets out along the road to the forge, seen in two screenshots; with the
// view turned away from the road while it walks, it still reaches the forge.

#include "tests/support/TempDir.h"
#include "tests/tools/SampleGame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

namespace {

constexpr int Smith = 191;

// Runs the script in a copy of the staged game started where a new game does, at 07:59; answers
// q7's exit code (-1 when the copy failed, with the reason in log).
int runDailyLifeGameAtSeven59(const testsupport::TempDir& game, const std::string& script, std::string& log)
{
    if (!testsupport::copyStagedGame(game.path(), log))
        return -1;
    const std::string options = "[Game]\r\n" + testsupport::newGamePlaceAt(game, 759);
    return testsupport::runStagedQ7(game, options.c_str(), script, log);
}

TEST(DailyLifeGame, TheSmithSetsOutForTheForgeAtEight)
{
    testsupport::TempDir game;
    const std::string smith = std::to_string(Smith);
    std::string log;
    const int exitCode = runDailyLifeGameAtSeven59(game,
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

// The view moves to the capital once the smith's first leg has started: the forge's cell drops
// out of the fast area while the smith stands in a held one, and the walk goes on to the forge.
TEST(DailyLifeGame, TheSmithReachesTheForgeWithTheViewTurnedAway)
{
    testsupport::TempDir game;
    const std::string smith = std::to_string(Smith);
    std::string log;
    const int exitCode = runDailyLifeGameAtSeven59(game,
                                                   "0 seen highway: NPC " + smith + " leg 0\n"
                                                   "0 view 13400 8050 0 -20\n"
                                                   "0 seen highway: NPC " + smith + " arrived\n"
                                                   "0 quit\n",
                                                   log);
    ASSERT_EQ(exitCode, 0) << log;
    EXPECT_NE(log.find("highway: NPC " + smith + " arrived"), std::string::npos) << log;
}

} // namespace
