// The capital's household and compassion people in the sample world: they stand in the east of map
// 14 on dry ground, Aleena in the museum (area 7); Keller's and Zizu's lessons close through the timer
// beside each with their entry 100; the items and the note's text their talks use are there. In the
// game, Keller's sword lesson from the castle character file takes the 300 gold and closes at entry
// 100 through that timer, Hennington hands over the note the ruler left, written to the diary, and
// Killigan, shown his notes, runs the trigger that marks his unmasking.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/SampleWorldContent.h"
#include "tests/tools/TalkGame.h"
#include "tools/SampleNpcs.h"
#include "tools/SampleTexts.h"
#include "tools/SampleWorld.h"

namespace {

using testsupport::loggedInOrder;
using testsupport::runTalkScript;
using testsupport::skipLine;
using testsupport::skipSeenLine;

constexpr int Museum = 7;
constexpr int Keller = 257;
constexpr int Zizu = 55;
constexpr int Aleena = 22;
constexpr int TimerType = 1094;
constexpr int StartTalkCommand = 48;

const std::set<int> people = {83, 261, 150, 223, 138, 171, 135, 115, 133, 257, 94, 55, 200, 88, 216, 22, 91, 3, 13};

using CastleContent = SampleWorldContent;

TEST_F(CastleContent, PeopleStandInTheEastOnDryGroundAndAleenaInTheMuseum)
{
    const auto museum = std::find_if(world.areas.begin(), world.areas.end(),
                                     [](const SampleWorld::Area& a) { return a.number == Museum; });
    ASSERT_NE(museum, world.areas.end());
    EXPECT_EQ(museum->map, 14);
    const auto inMuseum = [&](int x, int y) {
        return std::any_of(museum->boxes.begin(), museum->boxes.end(), [&](const SampleWorld::AreaBox& box) {
            return x >= box.x0 && x <= box.x1 && y >= box.y0 && y <= box.y1;
        });
    };
    std::set<int> found;
    for (const SampleNpcs::Npc& npc : world.npcs) {
        if (!people.count(npc.number))
            continue;
        found.insert(npc.number);
        EXPECT_EQ(npc.map, 14) << npc.name;
        EXPECT_TRUE(npc.x >= 14300 && npc.x <= 16000 && npc.y >= 5000 && npc.y <= 9000) << npc.name;
        EXPECT_GT(npc.z, map->waterHeight) << npc.name << " stands in the water";
        EXPECT_EQ(inMuseum(npc.x, npc.y), npc.number == Aleena) << npc.name;
        EXPECT_NE(world.findType(npc.number), nullptr) << npc.name << "'s body type";
    }
    EXPECT_EQ(found, people);
}

// Trigger 1 of Keller and of Zizu starts the timer tagged for it beside him, whose script starts his
// talk at entry 100.
TEST_F(CastleContent, LessonsCloseThroughTheTimerBesideEachTeacher)
{
    std::map<int, const SampleNpcs::Npc*> records;
    for (const SampleNpcs::Npc& npc : world.npcs)
        records[npc.number] = &npc;
    for (int teacher : {Keller, Zizu}) {
        SCOPED_TRACE(teacher);
        ASSERT_TRUE(records.count(teacher));
        const SampleWorld::TriggerScript* lesson = script(records.at(teacher)->triggers[1]);
        ASSERT_NE(lesson, nullptr);
        ASSERT_EQ(lesson->commands.size(), 2u);
        const int tag = lesson->commands[0][3];
        EXPECT_EQ(lesson->commands[1][2], TimerType);
        const auto timer = std::find_if(map->items.begin(), map->items.end(), [&](const SampleWorld::PlacedItem& i) {
            return i.type == TimerType && i.tag == tag;
        });
        ASSERT_NE(timer, map->items.end());
        EXPECT_LT(std::abs(timer->x - records.at(teacher)->x) + std::abs(timer->y - records.at(teacher)->y), 200);
        const SampleWorld::TriggerScript* close = script(timer->triggers[0]);
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->commands, (std::vector<std::array<int, 4>>{{StartTalkCommand, 0, teacher, 100}}));
    }
}

TEST_F(CastleContent, TheItemsAndTheNotesTextAreThere)
{
    for (int type : {743, 906, 3128, 3130, 5469, 5597, 5689})
        EXPECT_NE(world.findType(type), nullptr) << type;
    SampleTexts texts;
    std::string error;
    ASSERT_TRUE(texts.parseFile(SAMPLE_TEXTS_SOURCE, error)) << error;
    const auto note = std::find_if(texts.books.begin(), texts.books.end(),
                                   [](const SampleTexts::BookText& b) { return b.number == 160; });
    ASSERT_NE(note, texts.books.end());
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(SAMPLE_TEXTS_SOURCE).parent_path() / note->file));
}

// Keller offers the lesson once the shrine is restored; the top choice pays 300 gold, his trigger
// starts the timer, and the timer brings his closing words at entry 100.
TEST(CastleGame, KellersLessonTakesTheGoldAndClosesAtEntry100)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runTalkScript(game,
                              "0 flag 2 1\n0 use 257\n" + skipLine("Well done repairing") +
                                  skipLine("I could give you a sword lesson") + "0 choose 1\n" +
                                  skipLine("Then let us begin") +
                                  "0 wait talk: KellerConversationProcess state 100\n" + skipSeenLine("You are a natural") +
                                  "0 quit\n",
                              log, "sample-castle.ini"));
    EXPECT_TRUE(loggedInOrder(log, {"talk: KellerConversationProcess state 6", "talk: KellerConversationProcess state 18",
                                    "talk: item 908 -300", "talk: KellerConversationProcess state 23",
                                    "talk: KellerConversationProcess state 100"}));
}

// With the shrines of compassion, valor and honor cleansed Hennington tells of the note the ruler read
// and gives it: flag 314 is set and the diary holds his account.
TEST(CastleGame, HenningtonHandsOverTheNoteTheRulerLeft)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runTalkScript(game,
                              "0 flag 2 1\n0 flag 123 1\n0 flag 117 1\n0 use 133\n" + skipLine("Thank goodness you came") +
                                  skipLine("I tried to stop him") + skipLine("Lord Harrowmere should not") +
                                  "0 wait talk: HenningtonConversationProcess ended\n0 quit\n",
                              log, "sample-castle.ini"));
    EXPECT_TRUE(loggedInOrder(log, {"talk: HenningtonConversationProcess state 4", "flag: 314 0 -> 1"}));
    EXPECT_EQ(log.find("could not make the ruler's note"), std::string::npos);
    EXPECT_NE(testsupport::readWholeFile(game.file("savegame/diary.txt")).find("read a note left for me"),
              std::string::npos);
}

// Carrying Killigan's notes, the avatar confronts him: after the seven lines his trigger 1 runs its
// script, which marks story flag 508 with 115.
TEST(CastleGame, KilligansNotesUnmaskHimAndHisTriggerRuns)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runTalkScript(game,
                              "0 give 5597\n0 use 216\n" + skipLine("How long have you been spying") +
                                  skipLine("Spying? Nonsense!") + skipLine("These notes were") +
                                  skipLine("I have never seen") + skipLine("Do not lie") +
                                  skipLine("Please, do not turn me in") + skipLine("The Usurper plans") +
                                  "0 seen flag: 508 0 -> 115\n0 quit\n",
                              log, "sample-castle.ini"));
    EXPECT_TRUE(loggedInOrder(log, {"talk: KilliganConversationProcess state 1",
                                    "talk: KilliganConversationProcess state 14", "flag: 508 0 -> 115"}));
}

} // namespace
