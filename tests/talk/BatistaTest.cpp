// Batista of Vezereve through the talk rig: her first meeting, the gossip about Tydus, the offer of
// the writ for Seline's shield (an avatar without the shield) and the walker over every entry.

#include "talk/dialogues/BatistaConversationProcess.h"
#include "tests/talk/DialogueCases.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

constexpr int Batista = BatistaConversationProcess::Npc;

class BatistaTest : public ::testing::Test {
protected:
    TalkRig rig{{{Batista, "Batista"}}};
};

TEST_F(BatistaTest, Cases)
{
    // Both shield rows expect trigger 2 on Batista, whether the offer is then accepted or refused.
    const std::vector<std::pair<int, int>> offer = {{Batista, 2}};
    // The two shield rows share their first three picks and all four offers; the last pick
    // decides. State 30 sets flag 47, the quest taken, and 31 sets 408, the refusal; both set 660
    // and add one journal entry. The row that starts with 408 shows the way back: state 32 sets 47
    // after all, and with 47 set she only reminds the avatar.
    const DialogueCase cases[] = {
        {"first meeting: her name, then goodbye by name", {}, 0, {11, 10, 7},
         {{11, 10, 9}, {13, 12, 10}, {26, 25, 27, 7}}, 4, {{46, 1}, {70, 1}}, 0},
        {"first meeting: plain goodbye", {}, 0, {9}, {{11, 10, 9}}, 2, {{46, 1}}, 0},
        {"the sigil for the shield, accepted", {46, 70}, 0, {10, 25, 28, 30},
         {{10, 9}, {26, 25, 27, 7}, {28, 27, 26, 7}, {30, 31, 27, 26, 7}}, 7, {{47, 1}, {660, 1}}, 1, true, offer},
        {"the sigil for the shield, refused", {46, 70}, 0, {10, 25, 28, 31},
         {{10, 9}, {26, 25, 27, 7}, {28, 27, 26, 7}, {30, 31, 27, 26, 7}}, 6, {{408, 1}, {660, 1}}, 1, true,
         offer},
        {"refused before: changes her mind", {46, 408}, 0, {32}, {{33, 32}}, 2, {{47, 1}}, 0},
        {"the quest taken, no shield: the reminder", {46, 47}, 0, {}, {}, 1, {}, 0},
        {"the writ given, the shrine not restored: busy", {46, 47, 381}, 0, {}, {}, 1, {}, 0},
        {"the shrine restored: her apology", {46, 47, 381, 49}, 0, {}, {}, 2, {}, 0},
        {"the Rozavud: ask Tydus", {46, 70}, 0, {10, 26, 7}, {{10, 9}, {26, 25, 27, 7}, {25, 27, 7}}, 4, {}, 0},
        {"a greeting in passing", {}, 100, {}, {}, 1, {}, 0, false},
        {"from outside: her trigger", {}, 8, {}, {}, 0, {}, 0, false, {{Batista, 1}}},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Batista, c);
}

TEST_F(BatistaTest, TydusGossipSetsTheLinkFlag)
{
    // These flags are set by hand before the start and are not expected among the changed flags
    // below; only 70 and 71 may appear there.
    GlobalFlags::set(46, 1);
    GlobalFlags::set(72, 1);
    rig.pickStates = {11, 12, 14, 15, 16, 19, 7};
    rig.start(talkHandlerOf(Batista), Batista, 0);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{70, 1}, {71, 1}}));
    EXPECT_EQ(rig.offers.back().states, (std::vector<int>{21, 10, 7})) << "the farewell names her now";
}

TEST_F(BatistaTest, WalkerEndsEveryPathOfEveryEntry)
{
    // Entries 35, 40, 41 and 48 and flag 217 have no row in the table above, so in these tests
    // only the walker reaches them. It checks that their paths end, not what is said on them.
    const std::vector<std::map<int, int>> flagSets = {
        {}, {{46, 1}}, {{46, 1}, {70, 1}, {72, 1}}, {{46, 1}, {408, 1}}, {{46, 1}, {47, 1}, {381, 1}, {49, 1}},
        {{46, 1}, {217, 1}}};
    walkEveryEntry(rig, Batista, {0, 8, 35, 40, 41, 48, 100}, flagSets, 2000, 5);
}

} // namespace
