// The regional people and shrines in the game on the sample world: the three virtue shrines west of
// the start answered with a wrong and then the right mantra, Peg Leg Joe's training and his talk
// coming back through his trigger, and the story posts starting their talks. Every line these runs
// walk has its text entry.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/tools/TalkGame.h"

namespace {

using testsupport::loggedInOrder;
using testsupport::runTalkScript;
using testsupport::skipLine;
using testsupport::skipLines;

struct ShrineCase {
    int object;   // the shrine's object, based on its record
    const char* talk;
    const char* virtue;
    const char* mantra;
    std::vector<const char*> failure;
    int aidState;
    std::vector<const char*> aid;
};

// Each shrine asks for its mantra: wrong words get its failure lines and end the talk; asked again,
// its mantra (not yet cleansed) calls for aid. The compassion shrine's instruction reaches the diary.
TEST(RegionalGame, TheThreeShrinesAnswerTheirMantras)
{
    const ShrineCase shrines[] = {
        {6467, "ShrineHonestyConversationProcess", "honesty", "ren", {"Thou hast failed."}, 11,
         {"Vezereve was once", "Return to me with", "Only then shall", "Where the Writ", "Go now"}},
        {6468, "ShrineSacrificeConversationProcess", "sacrifice", "dov",
         {"That is not the mantra", "Only when thou art purged"}, 4,
         {"The people of Rerov", "This befell Rerov", "The Usurper twisted", "Find the sigil"}},
        {6469, "ShrineCompassionConversationProcess", "compassion", "ia", {"Thou hast failed. Thou lackest"}, 11,
         {"Only one who is", "Thou art come", "Each dungeon", "Join the glyph", "The sigil of compassion",
          "Place both", "These two keys"}},
    };
    for (const ShrineCase& shrine : shrines) {
        SCOPED_TRACE(shrine.talk);
        testsupport::TempDir game;
        testsupport::writeStartHere(game, 14, 2600, 12450, 2100, 1200);
        const std::string use = "0 use " + std::to_string(shrine.object) + "\n";
        const std::string prompt = std::string("0 wait text entry: Speak the mantra of ") + shrine.virtue + ".\n";
        const std::string talk = std::string("talk: ") + shrine.talk + " state ";
        // The shrine is used again once the failed talk has ended: while a talk still holds the
        // player character, another one ends at its first step.
        const std::string ended = std::string("0 wait talk: ") + shrine.talk + " ended\n";
        std::string log;
        ASSERT_TRUE(runTalkScript(game,
                                  use + prompt + testsupport::typedLine("xyz") + skipLines(shrine.failure) + ended +
                                      use + prompt + testsupport::typedLine(shrine.mantra) +
                                      skipLines(shrine.aid) + "0 quit\n",
                                  log, "start-here.ini"));
        EXPECT_TRUE(loggedInOrder(log, {(talk + "20").c_str(), (talk + "18").c_str(), (talk + "20").c_str(),
                                        (talk + "17").c_str(), (talk + std::to_string(shrine.aidState)).c_str()}));
        const bool instructs = shrine.object == 6469;
        EXPECT_EQ(testsupport::occurrences(testsupport::readWholeFile(game.file("savegame/diary.txt")),
                                           "The shrine of compassion told me to bring the glyph"),
                  instructs ? 1 : 0);
    }
}

// From the Millbrook character file (dexterity 1, no staff training) with the mayor's daughter saved
// and 250 gold more: Joe offers his training on top, takes the gold and trains; his trigger 1 sets
// the marker flag 508 to 6 and its timer brings his talk back at entry 100.
TEST(RegionalGame, PegLegJoeComesBackAfterHisTraining)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runTalkScript(game,
                              "0 flag 114 1\n0 give 908 250\n0 use 84\n" +
                                  skipLines({"You dealt with", "I could teach", "It costs 250"}) + "0 choose 1\n" +
                                  skipLines({"That is 250 gold", "Plant the staff", "You learn quickly",
                                             "Thank you for the training"}) +
                                  "0 quit\n",
                              log, "sample-millbrook.ini"));
    EXPECT_TRUE(loggedInOrder(log, {"talk: PegLegJoeConversationProcess state 16",
                                    "talk: PegLegJoeConversationProcess state 18",
                                    "talk: PegLegJoeConversationProcess state 19",
                                    "talk: PegLegJoeConversationProcess state 30", "flag: 508 0 -> 6",
                                    "talk: PegLegJoeConversationProcess state 100"}));
    EXPECT_EQ(testsupport::occurrences(testsupport::readWholeFile(game.file("savegame/diary.txt")),
                                       "Peg Leg Joe of Millbrook can train me"),
              1);
}

// A story post's tag picks whose talk its trigger starts at which entry: the last post of each
// place's row, used by the player character standing just beyond it.
TEST(RegionalGame, StoryPostsStartTheirTalks)
{
    struct Post {
        int tag, x, y;
        const char* started;
    };
    const Post posts[] = {
        {124, 4020, 10300, "talk: HayleyConversationProcess state 100"},
        {136, 2000, 10000, "talk: TydusConversationProcess state 100"},
        {147, 1740, 11000, "talk: DuncanConversationProcess state 101"},
        {156, 1900, 11800, "talk: ByronConversationProcess state 100"},
        {167, 2000, 11640, "talk: EnilesConversationProcess state 105"},
        {173, 1280, 11640, "talk: DuncanConversationProcess state 36"},
    };
    for (const Post& post : posts) {
        SCOPED_TRACE(post.tag);
        testsupport::TempDir game;
        testsupport::writeStartHere(game, 14, post.x + 60, post.y, 2100, 1200);
        std::string log;
        ASSERT_TRUE(runTalkScript(game, std::string("0 use 6492\n0 wait ") + post.started + "\n0 quit\n", log,
                                  "start-here.ini"));
    }
}

} // namespace
