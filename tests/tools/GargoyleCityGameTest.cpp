// The gargoyle city's talks in the game: started from the Thornwick character file, the avatar
// talks to the city's people a short way south-west; the triggers their talks fire set marker
// flag 488 to their own values, and the items they hand over show in the log.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TempDir.h"
#include "tests/tools/TalkGame.h"

namespace {

using testsupport::chooseWhenShown;
using testsupport::loggedInOrder;
using testsupport::skipLine;

constexpr const char* Start = "sample-thornwick.ini";

} // namespace

// With the dome fallen (flag 189) Valkadesh asks the avatar to speak well of his people, and his
// trigger 3 runs its script (marker flag 488 = 7).
TEST(GargoyleCityGame, ValkadeshAfterTheDomeFallsFiresHisTrigger)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(testsupport::runTalkScript(game,
                                           "0 flag 189 1\n0 use 5\n" + skipLine("Thou didst not choose") +
                                               skipLine("Represent us well") +
                                               "0 wait talk: ValkadeshConversationProcess ended\n"
                                               "0 seen flag: 488 0 -> 7\n0 quit\n",
                                           log, Start));
    EXPECT_TRUE(loggedInOrder(log, {"talk: ValkadeshConversationProcess state 1",
                                    "talk: ValkadeshConversationProcess state 4",
                                    "talk: ValkadeshConversationProcess state 10", "flag: 488 0 -> 7"}));
}

// Before the dome falls Thaddol wants his statue turned on: "What dost thou need?" is the third
// option shown and "I will activate it." the first; he hands over the sculpture's cube (tag 24)
// and gives up his own in the same step.
TEST(GargoyleCityGame, ThaddolHandsOverTheSculpturesCube)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(testsupport::runTalkScript(game,
                                           "0 use 10\n" + skipLine("Why art thou late") +
                                               skipLine("I need help with") + skipLine("Thou art human") +
                                               "0 choose 3\n" + skipLine("Turn on the statue") +
                                               skipLine("I am too busy") + "0 choose 1\n" +
                                               skipLine("Take the power cube") + skipLine("Place it in") +
                                               chooseWhenShown({2}) +
                                               "0 wait talk: ThaddolConversationProcess ended\n0 quit\n",
                                           log, Start));
    EXPECT_TRUE(loggedInOrder(log, {"talk: ThaddolConversationProcess state 5",
                                    "talk: ThaddolConversationProcess state 8",
                                    "talk: ThaddolConversationProcess state 17", "talk: item 5498 1 tag 24 NPC 0",
                                    "talk: item 5498 -1 tag 0 NPC 10", "flag: 430 0 -> 1",
                                    "talk: ThaddolConversationProcess state 6"}));
}

// Asked for the bone armour (flag 447) and carrying the three reagents and the three ritual bones
// (tags 8, 9 and 10), the avatar hears Yastar's ritual instructions: he takes one of each reagent
// as his payment, leaves the bones, and his trigger 1 runs its script (marker flag 488 = 11).
TEST(GargoyleCityGame, YastarTakesTheReagentsAndFiresHisTrigger)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(testsupport::runTalkScript(
        game,
        "0 flag 447 1\n0 give 2195\n0 give 2197\n0 give 2198\n0 give 2653 tag 8\n0 give 2653 tag 9\n"
        "0 give 2653 tag 10\n0 use 128\n" +
            skipLine("Take the bones along") + skipLine("Place them on the circle") + skipLine("And thou?") +
            skipLine("I will watch from safety") + skipLine("The reagents are my payment") +
            skipLine("Very well") + skipLine("Farewell, then") +
            "0 wait talk: YastarConversationProcess ended\n0 seen flag: 488 0 -> 11\n0 quit\n",
        log, Start));
    EXPECT_TRUE(loggedInOrder(log, {"talk: YastarConversationProcess state 1", "talk: YastarConversationProcess state 10",
                                    "flag: 448 0 -> 1", "talk: item 2197 -1 tag 0 NPC 0",
                                    "talk: item 2198 -1 tag 0 NPC 0", "talk: item 2195 -1 tag 0 NPC 0",
                                    "talk: YastarConversationProcess state 13", "flag: 488 0 -> 11"}));
    EXPECT_EQ(log.find("talk: item 2653"), std::string::npos) << "the bones stay with the avatar";
}
