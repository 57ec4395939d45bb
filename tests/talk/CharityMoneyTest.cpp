// Kimberly and Killigan through the talk rig: a table of cases per class, the money's paths through
// Killigan's admission and the report of his refusal, the vials, the confrontation, and the walker.

#include "npc/NPCRecord.h"
#include "talk/GlobalFlags.h"
#include "talk/dialogues/KilliganConversationProcess.h"
#include "talk/dialogues/KimberlyConversationProcess.h"
#include "tests/talk/DialogueCases.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Checks two linked conversations, first by tables of cases without items and then with real items
// in the inventories. The tables give the flags at the start, the entry, the picks and the choice
// lists expected along the way, so each row stands for one stage of the story. The item tests
// cover what flags alone cannot show: who holds the money afterwards, how many vials arrive and
// which branch wins when the notes are carried. Flags link the two people, since a promise to
// Kimberly opens a choice with Killigan and his admission changes her next talk.
constexpr int Kimberly = KimberlyConversationProcess::Npc;
constexpr int Killigan = KilliganConversationProcess::Npc;
constexpr int Money = KimberlyConversationProcess::Money;
constexpr int Wine = KimberlyConversationProcess::Wyvernwine;
constexpr int Notes = KilliganConversationProcess::Notes;

class CharityMoneyTest : public ::testing::Test {
protected:
    TalkRig rig{{{Kimberly, "Kimberly"}, {Killigan, "Killigan"}}};
};

TEST_F(CharityMoneyTest, Kimberly)
{
    // Each pick must occur in the choice list at the same position. In the first row 6 comes from
    // {7, 6, 5}, after which it is gone and 23 and 22 appear; picking 22 removes both and leaves
    // {7, 5}. A trailing false marks an unstaged talk.
    const DialogueCase cases[] = {
        {"first meeting: the stolen Wyvern", {}, 0, {6, 22, 7, 10, 19},
         {{7, 6, 5}, {7, 23, 22, 5}, {7, 5}, {10, 9, 5}, {12, 11, 19}}, 9, {{60, 1}, {573, 1}}, 1},
        {"return visit: her reminder", {60}, 0, {18, 17, 14}, {{18, 19}, {17, 16, 15, 14}, {16, 15, 14}}, 7,
         {{574, 1}}, 1},
        {"the Wyvern back: two vials", {59}, 0, {}, {}, 4, {{61, 1}}, 0},
        {"the vials given already", {59, 61}, 0, {}, {}, 2, {}, 0},
        {"the money: promised", {59, 12}, 0, {32, 37, 35}, {{33, 32, 31}, {38, 37, 31}, {36, 35}}, 5,
         {{572, 1}, {7, 1}}, 1},
        {"the money: declined", {59, 12}, 0, {33, 37, 36}, {{33, 32, 31}, {38, 37, 31}, {36, 35}}, 6,
         {{572, 1}, {438, 1}}, 1},
        {"declined before: changed her mind", {59, 12, 438}, 0, {35}, {{36, 35}}, 2, {{7, 1}}, 0},
        {"promised, nothing found", {59, 12, 7}, 0, {}, {}, 3, {}, 0},
        {"Killigan admitted it: the refusal reported", {59, 12, 7, 441}, 0, {}, {}, 3, {{440, 1}}, 0},
        {"reported: asked again", {59, 12, 7, 441, 440}, 0, {}, {}, 3, {}, 0},
        {"returned: the power of love", {59, 12, 7, 439}, 0, {}, {}, 1, {}, 0},
        {"approach: her curse", {}, 2, {}, {}, 1, {}, 0, false},
        {"approach with the Wyvern back: nothing", {59}, 2, {}, {}, 0, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Kimberly, c);
}

TEST_F(CharityMoneyTest, Killigan)
{
    // Flag 76 shows in the second list: after pick 7, state 8 is offered with {403, 76} but has
    // vanished with {403, 3}. Likewise 13 is offered after the restoration only when flag 7, the
    // promise, is set as well.
    const DialogueCase cases[] = {
        {"first meeting: contempt for the poor", {}, 0, {5, 6}, {{7, 5, 6}, {7, 6}}, 9, {{403, 1}}, 0},
        {"after the raid: where the mayor went", {403, 3}, 0, {8, 6}, {{8, 7, 5, 6}, {7, 5, 6}}, 6, {{570, 1}}, 1},
        {"the mayor's view offers his whereabouts only by flag 76", {403, 3}, 0, {7, 6}, {{8, 7, 5, 6}, {5, 6}}, 4,
         {}, 0},
        {"flag 76 without the raid", {403, 76}, 0, {7, 6}, {{7, 5, 6}, {8, 5, 6}}, 4, {}, 0},
        {"restored and promised: the storeroom", {2, 7}, 0, {13, 11}, {{13, 12, 10, 11}, {12, 10, 11}}, 4,
         {{441, 1}, {571, 1}}, 1},
        {"restored, not promised", {2}, 0, {10, 11}, {{10, 11}, {11}}, 2, {}, 0},
        {"the money stolen from him", {2, 23}, 0, {}, {}, 2, {}, 0},
        {"greeting after the restoration: staged", {2}, 100, {}, {}, 1, {}, 0},
        {"greeting before it: unstaged", {}, 100, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Killigan, c);
}

TEST_F(CharityMoneyTest, WalkerEndsEveryPathOfEveryEntry)
{
    // The sets mirror stages from the case tables, so the walker starts where branches differ;
    // {59, 12, 7, 441}, for example, is the point where the refusal is about to be reported. Both
    // people are walked with the same sets.
    const std::vector<std::map<int, int>> flagSets = {
        {}, {{60, 1}}, {{59, 1}}, {{59, 1}, {12, 1}}, {{59, 1}, {12, 1}, {7, 1}, {441, 1}}, {{2, 1}, {7, 1}},
        {{403, 1}, {3, 1}, {76, 1}}, {{2, 1}, {23, 1}}};
    walkEveryEntry(rig, Kimberly, {0, 2}, flagSets, 2000, 6);
    walkEveryEntry(rig, Killigan, {0, 100}, flagSets, 2000, 6);
}

// Separate from the fixture above because these tests need inventories and the three item types
// registered with the rig.
class CharityMoneyItemsTest : public ::testing::Test {
protected:
    TalkRig rig{{{Kimberly, "Kimberly"}, {Killigan, "Killigan"}}, TalkRig::WithItems, {Money, Wine, Notes}};

    // One talk with Kimberly from the flags, the avatar carrying the money or not.
    void talkWithKimberly(const std::vector<int>& flags, bool carriesMoney)
    {
        rig.reset();
        // Both packs are emptied because the checks count the money in each; a piece left from an
        // earlier case would spoil the count. The gift has to follow the emptying.
        rig.emptyInventory(0);
        rig.emptyInventory(Kimberly);
        if (carriesMoney)
            rig.give(0, Money);
        ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Kimberly), Kimberly, 0, flags));
    }
};

// The money goes to Kimberly from states 28 and 29 when carried (flag 439, one karma); Killigan's
// admission alone leads to the report of his refusal (flag 440), after which she asks in state 29.
TEST_F(CharityMoneyItemsTest, KimberlyMoneyPathsThroughAdmissionAndReport)
{
    NPCRecord* avatar = &npcTable[0];
    struct Case {
        const char* what;
        std::vector<int> flags;
        bool carries;
        int state;
        std::map<int, int> changed;
        bool handed;
    };
    // State 34 serves two outcomes, told apart by what is carried: with 441 set and the money in
    // the pack it sets 439, without the money it sets 440. Once 440 is set, state 29 takes over
    // and no second report is made.
    const Case cases[] = {
        {"found before any admission", {59, 12, 7}, true, 34, {{439, 1}}, true},
        {"admitted and carried: handed over", {59, 12, 7, 441}, true, 34, {{439, 1}}, true},
        {"admitted, not carried: the report", {59, 12, 7, 441}, false, 34, {{440, 1}}, false},
        {"reported, then found", {59, 12, 7, 441, 440}, true, 29, {{439, 1}}, true},
        {"reported, not yet", {59, 12, 7, 440}, false, 29, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Resets before the baseline is read, so a point gained in the previous case is not
        // carried into this comparison.
        rig.reset();
        const int mana = avatar->maxMana;
        talkWithKimberly(c.flags, c.carries);
        EXPECT_EQ(rig.logged("talk: KimberlyConversationProcess state " + std::to_string(c.state)), 1);
        EXPECT_EQ(rig.changedFlags(), c.changed);
        // Holds for every case: the money was either handed over or never in the pack.
        EXPECT_EQ(rig.held(0, Money).size(), 0u);
        EXPECT_EQ(rig.held(Kimberly, Money).size(), c.handed ? 1u : 0u);
        EXPECT_EQ(avatar->maxMana, mana + (c.handed ? 1 : 0));
    }
}

// The two vials arrive whether or not the avatar carried Wyvernwine, once.
TEST_F(CharityMoneyItemsTest, KimberlyVialsArriveOnceWithOrWithoutAStack)
{
    // Starting with none and with one vial shows that the gift is added to what is there, giving 2
    // and 3.
    for (int carried : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "carried " << carried);
        rig.reset();
        rig.emptyInventory(0);
        if (carried)
            rig.give(0, Wine, carried);
        ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Kimberly), Kimberly, 0, {59}));
        EXPECT_EQ(rig.quantity(0, Wine), carried + 2);
        // Starts again without a reset, so the flag left by the first visit is still set and stops
        // a second gift.
        rig.start(talkHandlerOf(Kimberly), Kimberly, 0);
        ASSERT_TRUE(rig.runUntilEnded());
        EXPECT_EQ(rig.quantity(0, Wine), carried + 2) << "the second visit gives none";
    }
}

// The notes bring the confrontation before every other branch, even once the money is gone.
TEST_F(CharityMoneyItemsTest, KilliganNotesComeFirst)
{
    // The second set is the one where he would otherwise speak of the theft in two lines. The same
    // seven lines and trigger in both runs show that the notes are tested first.
    for (const std::vector<int>& flags : {std::vector<int>{}, std::vector<int>{2, 23}}) {
        rig.reset();
        rig.emptyInventory(0);
        rig.give(0, Notes);
        ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Killigan), Killigan, 0, flags));
        EXPECT_EQ(rig.lines.size(), 7u);
        EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{Killigan, 1}}));
        EXPECT_TRUE(rig.changedFlags().empty());
    }
}

} // namespace
