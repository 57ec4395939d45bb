// The townsfolk of Millbrook through the talk rig: a table of cases per class (flags before, entry,
// picks; lines, options, flags and journal after) and the path walker over every entry state.

#include "talk/dialogues/AshlingConversationProcess.h"
#include "talk/dialogues/BellaConversationProcess.h"
#include "tests/talk/DialogueCases.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

constexpr int Bella = BellaConversationProcess::Npc;
constexpr int Ashling = AshlingConversationProcess::Npc;

class MillbrookTownsfolkTest : public ::testing::Test {
protected:
    TalkRig rig{{{Bella, "Bella"}, {Ashling, "Ashling"}}};
};

TEST_F(MillbrookTownsfolkTest, Bella)
{
    // A list leaves out the question just asked and brings the other one back: after 7 it is {6,
    // 10}, after 6 it is {7, 10}. So 7 can be asked again, and the second time must add no journal
    // entry. Flag 112 turns the talk into thanks and silences the approach at entry 2.
    const DialogueCase cases[] = {
        {"the valve question sets the pipe quest and writes the journal once", {2}, 0, {7, 6}, {{7, 6, 10}, {6, 10}},
         5, {{19, 1}, {681, 1}}, 1},
        {"asked twice in one talk", {}, 0, {7, 6, 7, 10}, {{7, 6, 10}, {6, 10}, {7, 10}, {6, 10}}, 6,
         {{19, 1}, {681, 1}}, 1},
        {"the mayor before the shrine: the swamp", {}, 0, {6, 10}, {{7, 6, 10}, {7, 10}}, 2, {}, 0},
        {"the pipe fixed: her thanks", {112}, 0, {}, {}, 1, {}, 0},
        {"approach remark", {}, 2, {}, {}, 1, {}, 0, false},
        {"approach once the pipe is fixed: silent", {112}, 2, {}, {}, 0, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Bella, c);
}

TEST_F(MillbrookTownsfolkTest, BellaValveQuestionIsStateSevenAndTheApproachRemarkIsUnstaged)
{
    // Picks by place in the list instead of by state: place 0 of {7, 6, 10} is 7, and place 1 of
    // the next list, {6, 10}, is 10, which ends the talk.
    rig.pickPositions = {0, 1};
    rig.start(talkHandlerOf(Bella), Bella, 0);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(rig.logged("talk: BellaConversationProcess state 7"), 1) << "the first option shown";
    // Stops the test here if nothing was offered, since offers[0] must exist for the next check.
    ASSERT_FALSE(rig.offers.empty());
    EXPECT_EQ(rig.offers[0].texts.front(), "Can the valve not be fixed?");
    EXPECT_EQ(rig.lines.front().text, "The windmill gives us no fresh water any more. Its valve is broken.")
        << "the line is said before the list";
}

TEST_F(MillbrookTownsfolkTest, Ashling)
{
    // Flag 2 exchanges the whole first list, {4, 6, 5} for {10, 12, 11}. Before it, the first
    // question decides the second list: 4 leads to {7, 8, 9}, while 6 puts 15 in front of these
    // three.
    const DialogueCase cases[] = {
        {"who are you, then the story", {}, 0, {4, 7}, {{4, 6, 5}, {7, 8, 9}}, 6, {}, 0},
        {"what happened, then his name", {}, 0, {6, 15, 8}, {{4, 6, 5}, {15, 7, 8, 9}, {7, 8, 9}}, 8, {}, 0},
        {"sent away", {}, 0, {5}, {{4, 6, 5}}, 1, {}, 0},
        {"after the shrine: milling again", {2}, 0, {10}, {{10, 12, 11}}, 2, {}, 0},
        {"after the shrine: charity", {2}, 0, {12}, {{10, 12, 11}}, 3, {}, 0},
        {"started by the world: his lament", {}, 100, {}, {}, 1, {}, 0, false},
        {"no approach case", {}, 2, {}, {}, 0, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Ashling, c);
}

TEST_F(MillbrookTownsfolkTest, WalkerEndsEveryPathOfEveryEntry)
{
    const std::vector<std::map<int, int>> flagSets = {{}, {{2, 1}}, {{112, 1}}};
    walkEveryEntry(rig, Bella, {0, 2}, flagSets);
    // Entry 2 is left out for Ashling, who has no approach case; his entry 100 takes its place.
    walkEveryEntry(rig, Ashling, {0, 100}, flagSets);
}

} // namespace
