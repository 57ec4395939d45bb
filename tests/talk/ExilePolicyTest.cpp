// Meribeth, Nimrond, Renald, Roprick and Robison of the capital through the talk rig: a table of cases
// per class, the potion and the alms with real items, Robison's fight, and the walker.

#include "npc/NPCRecord.h"
#include "talk/GlobalFlags.h"
#include "talk/ScriptServices.h"
#include "talk/dialogues/MeribethConversationProcess.h"
#include "talk/dialogues/NimrondConversationProcess.h"
#include "talk/dialogues/RenaldConversationProcess.h"
#include "talk/dialogues/RobisonConversationProcess.h"
#include "talk/dialogues/RoprickConversationProcess.h"
#include "tests/talk/DialogueCases.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace exilepolicytest {

constexpr int Meribeth = MeribethConversationProcess::Npc;
constexpr int Nimrond = NimrondConversationProcess::Npc;
constexpr int Renald = RenaldConversationProcess::Npc;
constexpr int Roprick = RoprickConversationProcess::Npc;
constexpr int Robison = RobisonConversationProcess::Npc;
// The items come from the classes' own constants, so the tests follow if a type number changes
// there.
constexpr int Potion = MeribethConversationProcess::PotionType;
constexpr int Gold = ScriptServices::GoldType;

class ExilePolicyTest : public ::testing::Test {
protected:
    TalkRig rig{{{Meribeth, "Meribeth"}, {Nimrond, "Nimrond"}, {Renald, "Renald"}, {Roprick, "Roprick"},
                 {Robison, "Robison"}}};
};

TEST_F(ExilePolicyTest, Meribeth)
{
    // Flag 2 is the restoration, 3 the capture, 114 the rescue and 462 the potion already given. A
    // menu after an answer can swap a topic for its follow-up: 15 gives way to 16, or to 17 when
    // 64 is set. In the later talk just the topic answered last is hidden, so 5 is back in {5, 10}
    // once 7 has been picked.
    const DialogueCase cases[] = {
        {"first meeting: her name and the tapestry", {}, 0, {15, 16, 9}, {{15, 6, 4, 9}, {16, 6, 4, 9}, {6, 4, 9}}, 8,
         {{401, 1}, {414, 1}}, 0},
        {"tapestry seen: the famous variant", {64}, 0, {15, 17, 9}, {{15, 6, 4, 9}, {17, 6, 4, 9}, {6, 4, 9}}, 7,
         {{401, 1}, {414, 1}}, 0},
        {"the sigil known: her father knows", {63, 414}, 0, {12, 9}, {{6, 4, 12, 9}, {6, 4, 9}}, 4,
         {{401, 1}, {575, 1}}, 1},
        {"held by the goblins: her cry", {3}, 0, {}, {}, 2, {{401, 1}}, 0, false},
        {"rescued: she stays in Millbrook", {3, 114}, 0, {}, {}, 6, {{401, 1}}, 0},
        {"restored: the later talk", {2}, 0, {5, 7, 10}, {{5, 7, 10}, {7, 10}, {5, 10}}, 9, {{401, 1}}, 0},
        {"restored, potion given: no asking", {2, 462}, 0, {7, 10}, {{5, 7, 10}, {5, 10}}, 5, {{401, 1}}, 0},
        {"the raid", {}, 100, {}, {}, 5, {}, 0, false},
        {"the rescue", {3}, 101, {}, {}, 2, {{114, 1}}, 0},
        {"approach: a cough", {}, 2, {}, {}, 1, {}, 0, false},
        {"approach after the restoration: nothing", {2}, 2, {}, {}, 0, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Meribeth, c);
}

TEST_F(ExilePolicyTest, Nimrond)
{
    // Flag 19 puts the valve (8) in front, and it stays there after being picked twice. Flag 20
    // removes it even with 19 still set, which leaves the ordinary {6, 5, 7}. The first row goes
    // 6, 14, 15 and returns to the opening menu, so the topic can be asked again.
    const DialogueCase cases[] = {
        {"Killigan and the mayor", {}, 0, {6, 14, 15, 7}, {{6, 5, 7}, {14, 5, 7}, {15, 7}, {6, 5, 7}}, 9,
         {{588, 1}}, 1},
        {"the valve stays offered while the pipe is broken", {19}, 0, {8, 8, 7},
         {{8, 6, 5, 7}, {8, 6, 5, 7}, {8, 6, 5, 7}}, 5, {{589, 1}, {115, 1}}, 1},
        {"the pipe fixed: no valve", {19, 20}, 0, {5, 7}, {{6, 5, 7}, {6, 7}}, 3, {}, 0},
        {"restored: medicine", {2}, 0, {10}, {{11, 10, 12}}, 4, {}, 0},
        {"restored, busy", {2}, 0, {12}, {{11, 10, 12}}, 2, {}, 0},
        {"approach", {}, 2, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Nimrond, c);
}

TEST_F(ExilePolicyTest, RenaldRoprickRobison)
{
    // The first plea in passing sets 33, and 33 silences the next one until flag 2 brings a new
    // line. Entry 99 ignores 33 and speaks each time.
    const DialogueCase renald[] = {
        {"no gold before the restoration: despair", {}, 0, {}, {}, 3, {}, 0},
        {"no gold after it", {2}, 0, {}, {}, 2, {}, 0},
        {"first passing plea", {}, 2, {}, {}, 1, {{33, 1}}, 0, false},
        {"second passing: nothing", {33}, 2, {}, {}, 0, {}, 0, false},
        {"passing after the restoration", {2, 33}, 2, {}, {}, 1, {}, 0, false},
        {"begging reaches the avatar every time", {33}, 99, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : renald)
        runDialogueCase(rig, Renald, c);
    const DialogueCase roprick[] = {
        {"move along", {}, 0, {}, {}, 3, {}, 0},
        {"easier job", {2}, 0, {}, {}, 2, {}, 0},
        {"passing: threat", {}, 2, {}, {}, 2, {}, 0, false},
        {"passing: good day", {2}, 2, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : roprick)
        runDialogueCase(rig, Roprick, c);
    // Entry 100 fights only when 175 is set, and it then sets 732 after the warning. From then on,
    // talking to him (entry 0) skips the words and starts the fight directly.
    const DialogueCase robison[] = {
        {"get out of my home", {}, 0, {}, {}, 2, {}, 0},
        {"fighting already: the fight again", {732}, 0, {}, {}, 0, {}, 0, false, {}, {{Robison, 0}}},
        {"the secret entrance open: warning, then the fight", {175}, 100, {}, {}, 1, {{732, 1}}, 0, false, {},
         {{Robison, 0}}},
        {"started by the world otherwise: go away", {}, 100, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : robison)
        runDialogueCase(rig, Robison, c);
}

TEST_F(ExilePolicyTest, DeadRobisonSaysNothing)
{
    rig.reset();
    npcTable[Robison].flags |= NPCRecord::flagDead;
    // The setup is the one that gives the warning and the fight in the table above, so his death
    // alone explains the silence, the missing fight and the clear 732.
    GlobalFlags::set(175, 1);
    rig.start(talkHandlerOf(Robison), Robison, 100);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_TRUE(rig.lines.empty());
    EXPECT_TRUE(rig.fights.empty());
    EXPECT_EQ(GlobalFlags::get(732), 0);
}

TEST_F(ExilePolicyTest, WalkerEndsEveryPathOfEveryEntry)
{
    // One list serves all five characters. A flag that a character does not react to merely
    // repeats a walk, while sharing the list keeps combinations from being forgotten for one of
    // them.
    const std::vector<std::map<int, int>> flagSets = {
        {}, {{2, 1}}, {{3, 1}}, {{114, 1}}, {{63, 1}, {64, 1}}, {{19, 1}}, {{33, 1}}, {{175, 1}}, {{732, 1}}};
    walkEveryEntry(rig, Meribeth, {0, 2, 100, 101}, flagSets, 2000, 5);
    walkEveryEntry(rig, Nimrond, {0, 2}, flagSets, 2000, 5);
    walkEveryEntry(rig, Renald, {0, 2, 99}, flagSets);
    walkEveryEntry(rig, Roprick, {0, 2}, flagSets);
    walkEveryEntry(rig, Robison, {0, 100}, flagSets);
}

// A separate fixture, because the gifts need a rig with real items. It holds just the two
// characters who take something from the avatar.
class ExilePolicyItemsTest : public ::testing::Test {
protected:
    TalkRig rig{{{Meribeth, "Meribeth"}, {Renald, "Renald"}}, TalkRig::WithItems, {Potion}};
};

// The potion is offered on top while he carries one and has given none; the gift takes one potion
// and raises the maximum mana by one, and is never offered again.
TEST_F(ExilePolicyItemsTest, MeribethTakesOnePotionOnce)
{
    NPCRecord* avatar = &npcTable[0];
    rig.reset();
    rig.emptyInventory(0);
    // Two potions, so that one is left after the gift. A missing offer in the second talk then
    // comes from the gift already made and not from an empty bag.
    rig.give(0, Potion, 2);
    // Read before the talk, since the check is on the increase and not on a fixed amount of mana.
    const int mana = avatar->maxMana;
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Meribeth), Meribeth, 0, {2}, {18, 10}));
    EXPECT_EQ(rig.offeredStates(), (std::vector<std::vector<int>>{{18, 5, 7, 10}, {5, 7, 10}}));
    EXPECT_EQ(rig.quantity(0, Potion), 1);
    EXPECT_EQ(avatar->maxMana, mana + 1);
    GlobalFlags::set(2, 1);
    // The second talk starts without a reset, so what the first one recorded still applies. Menus
    // of both talks may be in the record, which is why the last one is compared.
    rig.pickStates = {10};
    rig.start(talkHandlerOf(Meribeth), Meribeth, 0);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(rig.offers.back().states, (std::vector<int>{5, 7, 10})) << "no second gift";
}

// Exactly ten gold buys the gift and leaves none (the coins go to nobody); only the first gift
// raises the maximum mana.
TEST_F(ExilePolicyItemsTest, RenaldTakesTenGoldAndRewardsOnce)
{
    NPCRecord* avatar = &npcTable[0];
    struct Case {
        const char* what;
        std::vector<int> flags;
        int gold;
        int state;
        int goldAfter;
        int manaGain;
    };
    // Ten gold is the exact price: 10 leaves 0 and, as the first gift, adds one mana in state 4.
    // In the second row 25 leaves 15 in state 5, and with 758 already set the mana stays as it
    // was.
    const Case cases[] = {
        {"before the restoration, first gift", {}, 10, 4, 0, 1},
        {"after it, already rewarded", {2, 758}, 25, 5, 15, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig.reset();
        rig.emptyInventory(0);
        // Renald starts with nothing, so a quantity of 0 afterwards proves that the ten coins were
        // removed and not handed to him.
        rig.emptyInventory(Renald);
        rig.give(0, Gold, c.gold);
        const int mana = avatar->maxMana;
        ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Renald), Renald, 0, c.flags, {6}));
        EXPECT_EQ(rig.logged("talk: RenaldConversationProcess state " + std::to_string(c.state)), 1);
        EXPECT_EQ(rig.quantity(0, Gold), c.goldAfter);
        EXPECT_EQ(rig.quantity(Renald, Gold), 0);
        EXPECT_EQ(avatar->maxMana, mana + c.manaGain);
        // Holds for both rows: the first gift sets the flag, and the later one leaves it set.
        EXPECT_EQ(GlobalFlags::get(758), 1);
    }
}

} // namespace exilepolicytest
