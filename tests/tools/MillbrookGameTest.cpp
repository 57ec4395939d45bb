// Millbrook's talks in the game: Ugh's toll started from the post at his bridge and his counting
// after it, Tristan's attack called by the camp's horn, Hayley taking the Wyvernwine and healing
// (the triggers set the marker flag), and Wilma's account in the brigands' camp written to the diary.

#include <gtest/gtest.h>

#include <string>

#include "core/HashTableFile.h"
#include "tests/support/TempDir.h"
#include "tests/tools/TalkGame.h"

namespace {

using testsupport::loggedInOrder;
using testsupport::runTalkScript;
using testsupport::skipLine;
using testsupport::skipLines;
using testsupport::skipSeenLine;

// From the Millbrook character file (ten gold, by the bridge): the post starts Ugh's talk at his toll
// (entry 100); the top choice pays it, and his trigger 1 sets the marker flag 508 to 2. The staged
// game carries the sample texts, so the key table opens.
TEST(MillbrookGame, UghTakesTheTollFromTheAvatarWithTenGold)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runTalkScript(game,
                              "0 use 6490\n" + skipLines({"Who dares", "Bridge tax"}) + "0 choose 1\n" +
                                  skipLines({"Here is your toll", "Ugh happy"}) + "0 seen flag: 508 0 -> 2\n0 quit\n",
                              log, "sample-millbrook.ini"));
    EXPECT_TRUE(loggedInOrder(log, {"talk: UghConversationProcess state 100", "talk: UghConversationProcess state 4",
                                    "talk: UghConversationProcess state 11", "flag: 508 0 -> 2"}));
    EXPECT_EQ(log.find("UghConversationProcess state 9"), std::string::npos) << "no fight";
    EXPECT_TRUE(HashTableFile().load(game.file("static/text.dat"))) << "the staged game carries its key table";
}

// Asking Ugh how much ten gold is ends in his trigger 3 (marker 4), whose timers bring his counting
// as talks of their own once the toll talk has let the player character go: the first at entry 101.
TEST(MillbrookGame, UghsCountingFollowsTheTollTalk)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runTalkScript(game,
                              "0 use 6490\n" + skipLines({"Who dares", "Bridge tax"}) + "0 choose 2\n" +
                                  skipLine("Ten is") + "0 wait speech: One...\n0 quit\n",
                              log, "sample-millbrook.ini"));
    EXPECT_TRUE(loggedInOrder(log, {"talk: UghConversationProcess state 5", "talk: UghConversationProcess state 10",
                                    "flag: 508 0 -> 4", "talk: UghConversationProcess state 101",
                                    "speech: One..."}));
}

// The horn at the brigands' camp brings Tristan's talk (entry 100), Wilma begging in it; asking who
// he is (the middle choice) ends in the attack: flag 739, his trigger 1 sets the marker to 1, and
// once the talk is over Tristan turns on the player character and swings at it (the map keeps the
// player character from harm).
TEST(MillbrookGame, TristanAnswersWithTheBrigandsAttack)
{
    testsupport::TempDir game;
    std::string log;
    // His fighter's actions 6 (drawing his weapon) and 3 (an attack).
    const std::string attacks = "0 seen creature: SkirmisherCombatant NPC 268 state 0 -> 6\n"
                                "0 seen creature: SkirmisherCombatant NPC 268 state 0 -> 3 | "
                                "creature: SkirmisherCombatant NPC 268 state 1 -> 3 | "
                                "creature: SkirmisherCombatant NPC 268 state 2 -> 3\n";
    ASSERT_TRUE(runTalkScript(game,
                              "0 use 6491\n" + skipLines({"Well, well", "Help me, please", "Quiet, woman"}) +
                                  "0 choose 2\n" + skipLine("We are the men") +
                                  "0 seen flag: 508 0 -> 1\n0 seen combat: NPC 268 targets NPC 0\n" + attacks +
                                  "0 quit\n",
                              log, "sample-millbrook.ini"));
    EXPECT_TRUE(loggedInOrder(log, {"talk: TristanConversationProcess state 100", "talk: TristanConversationProcess state 5",
                                    "flag: 739 0 -> 1", "flag: 508 0 -> 1", "combat: NPC 268 targets NPC 0",
                                    "talk: TristanConversationProcess ended", "NPC 268 state 0 -> 6"}));
}

// Hayley before the shrine's cleansing: her entry reaches the diary; the Wyvernwine the avatar
// carries is offered on top and given, then the healing runs her trigger 1 (marker value 7).
TEST(MillbrookGame, HayleyTakesTheWyvernwineAndHeals)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runTalkScript(
        game,
        "0 give 3130 1\n0 use 246\n" + skipLines({"I am Hayley", "I have no supplies", "There are so many"}) +
            "0 choose 1\n" + skipLines({"Oh, I could not", "Please take it", "Thank you. This will"}) + "0 choose 1\n" +
            "0 wait flag: 508 0 -> 7\n" + skipSeenLine("Is there anything more") + "0 choose 2\n" +
            skipLine("I am sorry") + "0 quit\n",
        log));
    EXPECT_TRUE(loggedInOrder(log, {"talk: HayleyConversationProcess state 4", "talk: HayleyConversationProcess state 10",
                                    "talk: HayleyConversationProcess state 8", "flag: 508 0 -> 7",
                                    "talk: HayleyConversationProcess state 18",
                                    "talk: HayleyConversationProcess state 6"}));
    EXPECT_NE(testsupport::readWholeFile(game.file("savegame/diary.txt")).find("too many sick"), std::string::npos);
}

// Wilma in the camp (from the Millbrook character file) once Tristan is dead and her son saved: she
// tells of the lake, the telescope and the journal, and her entry reaches the diary.
TEST(MillbrookGame, WilmasAccountReachesTheDiary)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runTalkScript(game,
                              "0 flag 174 1\n0 flag 116 1\n0 use 109\n" +
                                  skipLines({"The brigands burned", "They dragged me", "Your son was rescued",
                                             "Oh, thank you", "Why did the", "I heard them", "Their leader",
                                             "Thank you again"}) +
                                  "0 quit\n",
                              log, "sample-millbrook.ini"));
    EXPECT_TRUE(loggedInOrder(log, {"talk: WilmaConversationProcess state 1", "talk: WilmaConversationProcess state 4",
                                    "flag: 688 0 -> 1", "speech: I heard them talk of something hidden in a lake."}));
    EXPECT_EQ(testsupport::occurrences(testsupport::readWholeFile(game.file("savegame/diary.txt")),
                                       "I found Barny's mother"),
              1);
}

} // namespace
