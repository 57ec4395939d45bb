// The jail's one-time rewards in the game on the sample world, each post used twice as a player
// would: the third wall lever of Thadious's trap starts his thanks (a karma point and his piece of
// the Kiran Stone) only until he has been saved, and the opened cell's door starts Nico's thanks
// (the Return ritual and its Orb of the Moons) only once he is free and until he has taught the
// ritual. A talk with the post's talker after the second use shows the use was taken.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/TalkGame.h"
#include "tools/SampleWorld.h"

namespace {

using testsupport::skipLine;
using testsupport::skipLines;

// Runs the staged game with the script, the player character starting on the ground of map 14 at
// (x, y); the log, or a failure when the game did not end well. These talks' lines are shown
// unvoiced (the sample texts have no entries for them), so their texts are not checked.
::testing::AssertionResult runFrom(testsupport::TempDir& game, int x, int y, const std::string& script,
                                   std::string& log)
{
    SampleWorld world;
    std::string error;
    if (!world.parseFile(SAMPLE_WORLD_SOURCE, error) || !testsupport::copyStagedGame(game.path(), error))
        return ::testing::AssertionFailure() << error;
    std::filesystem::create_directories(game.file("savegame"));
    testsupport::writeStartHere(game, 14, x, y, world.findMap(14)->heightAt(x / 128.0, y / 128.0) + 2, 1200);
    if (testsupport::runStagedQ7(game, testsupport::startHereOptions, script, log) != 0)
        return ::testing::AssertionFailure() << log;
    if (log.find("Q7_SCRIPT") != std::string::npos)
        return ::testing::AssertionFailure() << "the script was refused:\n" << log;
    return ::testing::AssertionSuccess();
}

// Knowing of the Kiran Stone (flag 180), the player pulls the third lever: Thadious thanks him
// (state 7, karma), is asked about the stone (choose 1) and hands over his piece (state 9). The
// lever pulled again says nothing more; Thadious, talked to, rests silently (state 1).
TEST(JailRewardsGame, TheThirdLeverRescuesThadiousOnce)
{
    testsupport::TempDir game;
    const std::string script = "0 flag 180 1\n0 use 6661\n0 wait talk: ThadiousConversationProcess state 7\n" +
                               skipLine("You saved my life") + "0 choose 1\n" +
                               skipLines({"The wizard Kiran", "I found one", "I will rest here"}) +
                               "0 wait talk: ThadiousConversationProcess ended\n0 use 6661\n0 use 265\n"
                               "0 wait talk: ThadiousConversationProcess state 1\n0 quit\n";
    std::string log;
    ASSERT_TRUE(runFrom(game, 15600, 10250, script, log));
    EXPECT_TRUE(testsupport::loggedInOrder(
        log, {"talk: ThadiousConversationProcess state 102", "flag: 181 0 -> 1",
              "talk: ThadiousConversationProcess state 9", "talk: item 5008 1 tag 46 NPC 0",
              "talk: ThadiousConversationProcess state 1"}));
    EXPECT_EQ(testsupport::occurrences(log, "talk: ThadiousConversationProcess state 102"), 1) << log;
    EXPECT_EQ(testsupport::occurrences(log, "talk: ThadiousConversationProcess state 7"), 1) << log;
    EXPECT_EQ(testsupport::occurrences(log, "talk: item 5008 1 tag 46 NPC 0"), 1) << log;
}

// The opened cell's door used while Nico is still held says nothing (Nico begs when talked to).
// Once he is free (flag 83), the door brings his thanks: the First Citizen is no worry (choose 1),
// the ritual (choose 1) gives the orb, and the avatar names himself (choose 2). The door used again
// says nothing more; Nico, talked to, must get back to his shop.
TEST(JailRewardsGame, TheOpenedCellsDoorGivesTheOrbOnceAndOnlyToNicosRescuer)
{
    testsupport::TempDir game;
    const std::string script =
        "0 flag 87 1\n0 use 6665\n0 use 259\n0 wait talk: NicodemusConversationProcess state 1\n" +
        skipLine("Please, help me!") + "0 wait talk: NicodemusConversationProcess ended\n0 flag 83 1\n0 use 6665\n" +
        "0 wait talk: NicodemusConversationProcess state 101\n" + skipLine("Thank you for freeing me") +
        "0 choose 1\n" +
        skipLines({"What do you mean?", "I had to kill him", "Then it was justice", "In gratitude, let me"}) +
        "0 choose 1\n" +
        skipLines({"The Return ritual calls", "In a circle of stones", "Then speak the mantra",
                   "Only restored shrines", "The orb returns", "But tell me, stranger"}) +
        "0 choose 2\n" + skipLines({"The Avatar! I am overwhelmed", "You saved my life", "My reagents are yours"}) +
        "0 wait talk: NicodemusConversationProcess ended\n0 use 6665\n0 use 259\n"
        "0 wait talk: NicodemusConversationProcess state 1\n0 quit\n";
    std::string log;
    ASSERT_TRUE(runFrom(game, 14900, 11500, script, log));
    EXPECT_TRUE(testsupport::loggedInOrder(
        log, {"talk: NicodemusConversationProcess state 1", "flag: 83 0 -> 1",
              "talk: NicodemusConversationProcess state 101", "talk: NicodemusConversationProcess state 28",
              "talk: item 5525 1 tag 0 NPC 0", "flag: 326 0 -> 1", "talk: NicodemusConversationProcess state 1"}));
    EXPECT_EQ(testsupport::occurrences(log, "talk: NicodemusConversationProcess state 101"), 1) << log;
    EXPECT_EQ(testsupport::occurrences(log, "talk: item 5525 1 tag 0 NPC 0"), 1) << log;
}

} // namespace
