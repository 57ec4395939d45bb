// Tydus of Vezereve through the talk rig: the fee for the Oracle, the staff's two caves and the
// gossip about Batista, for an avatar without the heartstone; the walker over every entry.

#include "talk/dialogues/TydusConversationProcess.h"
#include "tests/talk/DialogueCases.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// Checks one speaker by a table of cases and then by a walker that must find an end to every path.
// The flags in the rows are largely those that his own earlier talks set, so the rows follow one
// another as stages of the same errand.
constexpr int Tydus = TydusConversationProcess::Npc;

class TydusTest : public ::testing::Test {
protected:
    TalkRig rig{{{Tydus, "Tydus"}}};
};

TEST_F(TydusTest, Cases)
{
    // The first row sets 40, for having met, and 39, for the fee being named; later rows start
    // from one of them. Flag 71 adds 32 to the second menu. Entry 100 does the same as entry 0
    // when 39 is set and stays silent without it.
    const DialogueCase cases[] = {
        {"first meeting: the fee and the statue cave", {}, 0, {21, 25, 27, 15, 18},
         {{20, 21, 31}, {25, 39, 24, 31}, {28, 27, 29}, {15, 18}, {18}}, 9, {{40, 1}, {39, 1}, {675, 1}}, 2, true,
         {{Tydus, 2}}},
        {"Batista spoke ill of him", {71}, 0, {20, 32, 34, 17, 31},
         {{20, 21, 31}, {25, 39, 24, 32, 31}, {34, 25, 43, 31}, {25, 17, 31}, {25, 31}}, 8, {{40, 1}}, 0},
        {"Duncan denied", {}, 0, {20, 24, 31}, {{20, 21, 31}, {25, 39, 24, 31}, {25, 39, 31}}, 4, {{40, 1}}, 0},
        {"met before: the fee, then farewell", {40}, 0, {29}, {{28, 27, 29}}, 3, {}, 0},
        {"the fee named: has he the staff?", {39}, 0, {18}, {{15, 18}}, 2, {}, 0},
        {"back from the thieves: the ruby cave", {38}, 0, {12}, {{13, 12}}, 4, {{676, 1}}, 1, true, {{Tydus, 1}}},
        {"the heartstone returned: his thanks", {176}, 0, {}, {}, 1, {}, 0},
        {"started by the world after the fee", {39}, 100, {18}, {{15, 18}}, 2, {}, 0},
        {"started by the world otherwise: nothing", {}, 100, {}, {}, 0, {}, 0, false},
        {"from outside: the staff first", {}, 16, {18}, {{15, 18}}, 2, {}, 0},
        {"from outside: his mockery", {}, 41, {}, {}, 2, {}, 0},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Tydus, c);
}

TEST_F(TydusTest, WalkerEndsEveryPathOfEveryEntry)
{
    const std::vector<std::map<int, int>> flagSets = {
        {}, {{71, 1}}, {{40, 1}}, {{39, 1}}, {{38, 1}}, {{176, 1}}};
    // Entries 5 and 6 have no row in the table and are covered only here.
    walkEveryEntry(rig, Tydus, {0, 16, 41, 100, 5, 6}, flagSets, 2000, 5);
}

} // namespace
