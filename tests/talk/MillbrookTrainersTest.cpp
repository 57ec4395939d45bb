// Hayley and Peg Leg Joe of Millbrook through the talk rig: tables of cases and the path walker.
// The fixture's rig gives the avatar no inventory, so its cases are the paths of an avatar without
// gold or Wyvernwine; the training is paid from real gold in a rig with items.

#include "npc/NPCRecord.h"
#include "talk/ScriptServices.h"
#include "talk/dialogues/HayleyConversationProcess.h"
#include "talk/dialogues/PegLegJoeConversationProcess.h"
#include "tests/talk/DialogueCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

constexpr int Hayley = HayleyConversationProcess::Npc;
constexpr int Joe = PegLegJoeConversationProcess::Npc;
constexpr int Staff = 3;   // the avatar's weapon levels: fists, one-handed, two-handed, staff, ranged

class MillbrookTrainersTest : public ::testing::Test {
protected:
    // The mayor is in the rig because he takes part in Joe's talk; JoeGoesOnWithoutTheMayorsRecord
    // covers his absence.
    TalkRig rig{{{Hayley, "Hayley"}, {Joe, "Peg Leg Joe"}, {PegLegJoeConversationProcess::Mayor, "Aidon"}}};
};

TEST_F(MillbrookTrainersTest, Hayley)
{
    // Healing, state 8, leads back to the same list {8, 6}, so the talk needs 6 to end. In the
    // knight's story 16 and 17 each drop out once picked, and picking 16 after 17 brings 17 back.
    // The way through 17 costs one line more, 9 instead of 8, but sets the same flags and writes
    // the same two entries.
    const DialogueCase cases[] = {
        {"first meeting: the sick and the journal", {}, 0, {6}, {{8, 6}}, 4, {{682, 1}}, 1},
        {"healing runs her trigger and asks again", {}, 0, {8, 6}, {{8, 6}, {8, 6}}, 5, {{682, 1}}, 1, true,
         {{Hayley, 1}}},
        {"after the shrine: her shop", {2}, 0, {6}, {{8, 6}}, 6, {}, 0},
        {"the knight's story and both journal entries", {2, 12}, 0, {11, 15, 16, 12},
         {{14, 13, 11, 12}, {15, 14, 13, 12}, {16, 17, 14, 13, 12}, {17, 14, 13, 12}}, 8, {{683, 1}, {684, 1}}, 2},
        {"Dawn, then the fire", {2, 12}, 0, {11, 15, 17, 16, 12},
         {{14, 13, 11, 12}, {15, 14, 13, 12}, {16, 17, 14, 13, 12}, {16, 14, 13, 12}, {17, 14, 13, 12}}, 9,
         {{683, 1}, {684, 1}}, 2},
        {"started by the world before the shrine", {}, 100, {}, {}, 2, {}, 0, false},
        {"started by the world after the shrine", {2}, 100, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Hayley, c);
}

TEST_F(MillbrookTrainersTest, HayleyOpensHerMerchantList)
{
    // Flags 2 and 12 together give the first list {14, 13, 11, 12}, in which the two shop options
    // stand.
    GlobalFlags::set(2, 1);
    GlobalFlags::set(12, 1);
    rig.pickStates = {13, 14, 12};
    rig.start(talkHandlerOf(Hayley), Hayley, 0);
    ASSERT_TRUE(rig.runUntilEnded());
    // States 13 and 14 both open page 199, hence the same page twice. After each, the list returns
    // without the option just used, as the two checks at the end show.
    EXPECT_EQ(rig.buyPages, (std::vector<int>{199, 199}));
    EXPECT_TRUE(rig.sellPages.empty());
    // Guards the indexes 1 and 2 used below: three picks need three lists.
    ASSERT_EQ(rig.offers.size(), 3u);
    EXPECT_EQ(rig.offers[1].states, (std::vector<int>{14, 11, 12}));
    EXPECT_EQ(rig.offers[2].states, (std::vector<int>{13, 11, 12}));
}

TEST_F(MillbrookTrainersTest, PegLegJoe)
{
    // State 17 stands twice in a list because, without the gold, both training options lead to it;
    // with enough gold 18 is offered, see JoeTraining. Flag 114 puts the training in place of the
    // talk about the daughter. Flags 2 and 12 add 21 and 23, the way to the donation.
    const DialogueCase cases[] = {
        {"the goblins hold the daughter", {}, 0, {14, 4}, {{15, 14, 4}, {15, 4}}, 3, {{686, 1}}, 1},
        {"the goblins beaten: training offered, too little gold", {114}, 0, {17},
         {{17, 17}}, 4, {{685, 1}}, 1},
        {"after the shrine: how he is and why he stays", {2}, 0, {5, 6}, {{17, 17, 5, 7}, {6, 7}}, 8, {}, 0},
        {"later: the town, the donation without money", {2, 12, 280}, 0, {17, 21, 25, 28, 23},
         {{17, 17, 21, 23}, {21, 23}, {25, 24, 23}, {29, 28}, {25, 24, 23}}, 8, {}, 0},
        {"the knights on their way to Drakhollow", {2, 12}, 0, {21, 24, 26, 23},
         {{17, 17, 21, 23}, {25, 24, 23}, {26, 25, 23}, {25, 24, 23}}, 8, {{687, 1}}, 1},
        {"started by the world after the training", {}, 100, {}, {}, 2, {}, 0},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Joe, c);
}

TEST_F(MillbrookTrainersTest, JoeOffersNoTrainingOnceTheStaffIsLearnt)
{
    rig.reset();
    // With the staff learnt both options of {17, 17} fall away. Nothing is left to offer, so the
    // talk must end after one line instead of waiting for an answer.
    npcTable[0].skills[Staff] = 1;
    GlobalFlags::set(114, 1);
    rig.start(talkHandlerOf(Joe), Joe, 0);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_TRUE(rig.offers.empty());
    EXPECT_EQ(rig.lines.size(), 1u);

    rig.reset();
    npcTable[0].skills[Staff] = 1;
    GlobalFlags::set(2, 1);
    // The same with flag 2: {17, 17, 5, 7} shrinks to {5, 7}, and place 1 is state 7.
    rig.pickPositions = {1};
    rig.start(talkHandlerOf(Joe), Joe, 0);
    ASSERT_TRUE(rig.runUntilEnded());
    ASSERT_FALSE(rig.offers.empty());
    EXPECT_EQ(rig.offers[0].states, (std::vector<int>{5, 7}));
}

TEST(JoeTraining, CostsTwoHundredAndFiftyGoldForTheFund)
{
    constexpr int Gold = ScriptServices::GoldType;
    constexpr int Learn = 18;
    TalkRig rig{{{Joe, "Peg Leg Joe"}, {PegLegJoeConversationProcess::Mayor, "Aidon"}}, TalkRig::WithItems};
    // The exact price and one coin less.
    for (const int gold : {250, 249}) {
        SCOPED_TRACE(gold);
        const bool enough = gold >= 250;
        rig.reset();
        rig.emptyInventory(0);
        rig.emptyInventory(Joe);
        rig.give(0, Gold, gold);
        rig.give(Joe, Gold, 40);
        npcTable[0].dexterity = 1;
        GlobalFlags::set(114, 1);
        // With 249 coins state 18 is not offered, so this pick has no match, and the talk must
        // still end.
        rig.pickStates = {Learn};
        rig.start(talkHandlerOf(Joe), Joe, 0);
        ASSERT_TRUE(rig.runUntilEnded());
        ASSERT_FALSE(rig.offers.empty());
        const std::vector<int>& states = rig.offers[0].states;
        // Compares two truth values: the lesson must be in the list with 250 coins and missing
        // from it with 249.
        EXPECT_EQ(std::find(states.begin(), states.end(), Learn) != states.end(), enough);
        EXPECT_EQ(npcTable[0].skills[Staff], enough ? 1 : 0);
        EXPECT_EQ(rig.quantity(0, Gold), enough ? 0 : gold);
        // Joe's 40 coins grow by the full price, 40 + 250 = 290, and the avatar's 250 fall to 0.
        // Without the lesson neither purse changes.
        EXPECT_EQ(rig.quantity(Joe, Gold), enough ? 290 : 40);
    }
}

// The mayor is Joe's second participant: without his record Joe's talk goes on without him, and
// releases Joe at its end.
TEST_F(MillbrookTrainersTest, JoeGoesOnWithoutTheMayorsRecord)
{
    expectGoesOnWithout(rig, talkHandlerOf(Joe), Joe, 0, PegLegJoeConversationProcess::Mayor,
                        "PegLegJoeConversationProcess");
    EXPECT_FALSE(rig.offers.empty());
    // A record still held after the talk would mean that the missing participant had kept the end
    // of the talk from releasing Joe.
    EXPECT_FALSE(npcTable[Joe].isScriptHeld());
}

TEST_F(MillbrookTrainersTest, NoMoneyWithoutGoldCostsNoKarma)
{
    GlobalFlags::set(2, 1);
    GlobalFlags::set(12, 1);
    // A loss of karma would show as a lower maxMana, so the value before the talk is kept for
    // comparison.
    const int mana = npcTable[0].maxMana;
    // State 25 asks for the donation with the list {29, 28}. The table above takes 28, this test
    // takes 29.
    rig.pickStates = {21, 25, 29, 23};
    rig.start(talkHandlerOf(Joe), Joe, 0);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(npcTable[0].maxMana, mana);
    EXPECT_EQ(rig.spoken()[rig.spoken().size() - 1], "Another time will do.");
}

TEST_F(MillbrookTrainersTest, WalkerEndsEveryPathOfEveryEntry)
{
    // The sets follow the story: fresh, after the shrine, then with 12 and with 280 added; 114
    // alone is the time after the goblins and before the shrine.
    const std::vector<std::map<int, int>> flagSets = {
        {}, {{2, 1}}, {{2, 1}, {12, 1}}, {{114, 1}}, {{2, 1}, {12, 1}, {280, 1}}};
    // The knight's topics lead back to each other: deep trees, so more runs.
    walkEveryEntry(rig, Hayley, {0, 100}, flagSets, 2000, 5);
    walkEveryEntry(rig, Joe, {0, 100}, flagSets);
}

} // namespace
