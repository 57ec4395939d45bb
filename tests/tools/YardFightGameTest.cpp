// The walled yard on the start map: the brigand goes for the armed miller and strikes him, the
// miller's call brings the net mender from behind the yard wall, who walks round its end, and the
// townsfolk's blows land on the brigand; a screenshot before and one after. Once the fight is
// over, the miller's schedule starts his activity again (unless the brigand killed him). The peace bell beside the yard calls
// every fighter off.

#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/SampleGame.h"
#include "tools/SampleTexts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

namespace {

// The yard brigand's NPC number; the miller and the net mender are the townsfolk.
constexpr int Brigand = 34;
const std::string brigand = std::to_string(Brigand);

TEST(YardFightGame, TheTownsfolkWalkRoundTheWallAndFightTheBrigand)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGame(game.path(), error)) << error;
    // The registry names the hard points that blows are struck from.
    SampleTexts texts;
    ASSERT_TRUE(texts.parseFile(SAMPLE_TEXTS_SOURCE, error)) << error;
    std::filesystem::create_directories(game.file("static"));
    ASSERT_TRUE(texts.write(game.path(), error)) << error;
    // The view looks west over the yard's north end, where the brigand meets the miller. The net
    // mender's arrival and the townsfolk's first blow that lands may come in either order.
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, nullptr,
                                       "0 view 5670 10250 80 -15\n"
                                       "0 screenshot\n"
                                       "0 seen path: NPC 288 arrived\n"
                                       "0 seen damage: NPC " + brigand + " by 28\n"
                                       "0 screenshot\n"
                                       "0 quit\n",
                                       log),
              0)
        << log;
    EXPECT_NE(log.find("combat: NPC " + brigand + " targets NPC 287\n"), std::string::npos) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex("damage: NPC 287 by " + brigand + " \\d+\\n"))) << log;
    // The miller is no born foe: struck, he calls the net mender, his ally by tag, to his side.
    EXPECT_NE(log.find("combat: NPC 288 targets NPC " + brigand + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("path: NPC 288 arrived\n"), std::string::npos) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex("damage: NPC " + brigand + " by 28[78] \\d+\\n"))) << log;
    EXPECT_TRUE(std::filesystem::is_regular_file(game.file("q7-0.tga"))) << log;
    EXPECT_TRUE(std::filesystem::is_regular_file(game.file("q7-1.tga"))) << log;
}

TEST(YardFightGame, AfterTheFightTheMillersScheduleGoesOn)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGame(game.path(), error)) << error;
    SampleTexts texts;
    ASSERT_TRUE(texts.parseFile(SAMPLE_TEXTS_SOURCE, error)) << error;
    std::filesystem::create_directories(game.file("static"));
    ASSERT_TRUE(texts.write(game.path(), error)) << error;
    // The miller stands by his schedule, is struck, and stands again once the fight has ended; the
    // fight may also end with his death, which the wait takes as well.
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, nullptr,
                                       "0 seen schedule: NPC 287 activity\n"
                                       "0 seen damage: NPC 287 by " + brigand + "\n"
                                       "0 wait schedule: NPC 287 activity | combat: NPC 287 corpse fades\n"
                                       "0 quit\n",
                                       log),
              0)
        << log;
    const std::size_t struck = log.find("damage: NPC 287 by " + brigand);
    ASSERT_NE(struck, std::string::npos) << log;
    const std::size_t died = log.find("combat: NPC 287 corpse fades\n", struck);
    const std::size_t activity = log.find("schedule: NPC 287 activity 1 at", struck);
    if (died != std::string::npos && activity == std::string::npos)
        GTEST_SKIP() << "the brigand killed the miller: no schedule of his goes on\n" << log;
    EXPECT_NE(activity, std::string::npos) << log;
}

// Rung while the brigand and the miller fight, the bell's trigger withdraws every combatant but the
// player character at once; the miller, out of the fight, takes up his schedule again.
TEST(YardFightGame, ThePeaceBellCallsEveryFighterOff)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGame(game.path(), error)) << error;
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, nullptr,
                                       "0 seen combat: NPC " + brigand + " targets NPC 287\n"
                                       "0 seen damage: NPC 287 by " + brigand + "\n"
                                       "0 use 2113\n"
                                       "0 wait schedule: NPC 287 activity\n"
                                       "0 seen combat: NPC " + brigand + " withdraws\n"
                                       "0 quit\n",
                                       log),
              0)
        << log;
    const std::size_t rung = log.find("combat: NPC " + brigand + " withdraws\n");
    ASSERT_NE(rung, std::string::npos) << log;
    for (const char* fighter : {"287", "288"})
        EXPECT_NE(log.find("combat: NPC " + std::string(fighter) + " withdraws\n"), std::string::npos)
            << fighter << "\n" << log;
    EXPECT_EQ(log.find("combat: NPC 0 withdraws"), std::string::npos) << log;
    EXPECT_NE(log.find("schedule: NPC 287 activity", rung), std::string::npos) << log;
}

} // namespace
