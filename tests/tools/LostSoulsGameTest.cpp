// The lost souls in q7 on the sample world (map 14): Elizabeth takes back her baby and ascends, Calan
// admits the truth after his three arguments and ascends; each ascent is the body's trigger 1, whose script
// sets the marker flag to its own value and conceals the body.

#include "tests/support/TempDir.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/TalkGame.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string playNear(int x, int y, const std::string& script)
{
    testsupport::TempDir game;
    std::string error;
    EXPECT_TRUE(testsupport::copyStagedGameWithTexts(game, error)) << error;
    testsupport::writeStartHere(game, 14, x, y, 2600, 1200);
    std::string log;
    EXPECT_EQ(testsupport::runStagedQ7(game, testsupport::startHereOptions, script, log), 0) << log;
    return log;
}

// Promised to look for her baby (264) and carrying it, the player character is met by her cry; she takes
// the baby (275), points to the Candle's keepers and ascends.
TEST(LostSoulsGame, ElizabethTakesHerBabyAndAscends)
{
    const std::string log = playNear(7250, 5250,
                                     "0 flag 264 1\n0 give 5451\n0 use 117\n" + testsupport::chooseWhenShown({1}) +
                                         "0 wait trigger: 117 concealed\n0 quit\n");
    EXPECT_TRUE(testsupport::loggedInOrder(
        log,
        {"talk: ElizabethConversationProcess state 1", "talk: ElizabethConversationProcess state 2",
         "talk: ElizabethConversationProcess state 19", "flag: 275 0 -> 1",
         "talk: ElizabethConversationProcess state 22", "talk: ElizabethConversationProcess state 25",
         "flag: 510 0 -> 5", "trigger: 117 concealed"}));
}

// Calan hears lying, then the children, then responsibility: the last argument goes straight to his
// admission (278); his goodbye lets him ascend.
TEST(LostSoulsGame, CalanAdmitsAfterHisThreeArgumentsAndAscends)
{
    const std::string log = playNear(7400, 5250,
                                     "0 use 113\n" + testsupport::chooseWhenShown({2, 2, 1, 1, 1, 2, 3}) +
                                         "0 wait trigger: 113 concealed\n0 quit\n");
    EXPECT_TRUE(testsupport::loggedInOrder(
        log,
        {"talk: CalanConversationProcess state 8", "talk: CalanConversationProcess state 12", "flag: 263 0 -> 1",
         "talk: CalanConversationProcess state 11", "flag: 261 0 -> 1", "talk: CalanConversationProcess state 10",
         "talk: CalanConversationProcess state 14", "flag: 278 0 -> 1", "talk: CalanConversationProcess state 18",
         "flag: 510 0 -> 4", "trigger: 113 concealed"}));
    EXPECT_EQ(log.find("flag: 262 0 -> 1"), std::string::npos) << "the third argument says no line of its own";
}

} // namespace
