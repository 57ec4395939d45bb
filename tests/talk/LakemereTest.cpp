// The First Citizen of Lakemere, his guards and the townsfolk through the talk rig: Raxos's plan, his
// fight and his repentance with one cell key at most; the guards' bribe paid to the guard talked to;
// Irene's trade by the plan and the cleansing; Algar's answers at 20 gold each; Dayla's doll.

#include "talk/dialogues/AlgarConversationProcess.h"
#include "talk/dialogues/DaylaConversationProcess.h"
#include "talk/dialogues/GenericRerovGuardConversationProcess.h"
#include "talk/dialogues/IreneConversationProcess.h"
#include "talk/dialogues/RaxosConversationProcess.h"
#include "tests/talk/DialogueCases.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace lakemeretest {

// The NPC numbers, the cell key and the house area are read from the process classes, so the cases
// follow a change made there; the gold type and the guards' bodies are written out here.
constexpr int Raxos = RaxosConversationProcess::Npc;
constexpr int Guard = GenericRerovGuardConversationProcess::Npc;
constexpr int Irene = IreneConversationProcess::Npc;
constexpr int Algar = AlgarConversationProcess::Npc;
constexpr int Dayla = DaylaConversationProcess::Npc;
constexpr int Gold = 908;
constexpr int CellKey = RaxosConversationProcess::CellKey;
constexpr int House = GenericRerovGuardConversationProcess::HouseArea;
// Three guards of the house, each a body of the guards' kind.
constexpr int GuardA = 50;
// GuardB is the body the bribe test talks to. GuardA and GuardC lie on either side of it by
// number, so a payee picked as the lowest or the highest body of the type would show up in their
// gold.
constexpr int GuardB = 56;
constexpr int GuardC = 202;
// A talking object of the guards' kind that is no NPC body.
constexpr int GuardPost = 600;

// Googletest builds a new fixture for each test, so neither the rig nor the covered areas carry
// over from one test to the next. This rig is made without items: no body holds gold, and choices
// that need payment take their "not enough" path.
class LakemereTest : public ::testing::Test {
protected:
    TalkRig rig{{{Raxos, "Raxos"}, {Guard, "Guard", -1, 1000, 1000, true}, {Irene, "Irene"}, {Algar, "Algar"},
                 {Dayla, "Dayla"}}};
    RigAreas areas;
};

// A case reads from left to right: its name, the flags set beforehand, the entry, the states
// picked, the states offered at each choice, the number of lines spoken, the flags that change and
// the number of journal entries. The triggers and fights stand at the end.
TEST_F(LakemereTest, RaxosExplainsHisPlanFightsWhenDefiedAndRepentsAfterTheCleansing)
{
    // The first number is the body that attacks and the second its target, 0 being the avatar.
    const std::vector<std::pair<int, int>> fight = {{Raxos, 0}};
    const std::vector<std::pair<int, int>> trigger = {{Raxos, 1}};
    // Flags steer the opening. With 463 set the first menu ends in 20 instead of 4; with 745 set
    // he says nothing and the trigger and the fight come at once; with 236 set entry 0 opens on
    // 23, 22 and 21. Flag 83, the prisoner free, costs one line where he would hand over the key:
    // five become four in the apology, and four become three at entry 9.
    const DialogueCase cases[] = {
        {"the plan", {}, 0, {5, 11, 14}, {{6, 5, 4}, {12, 11, 4}, {12, 13, 14}}, 6, {{463, 1}, {455, 1}}, 1},
        {"defied: he fights", {}, 0, {5, 12, 15}, {{6, 5, 4}, {12, 11, 4}, {11, 15, 4}}, 4, {{463, 1}, {745, 1}},
         0, true, trigger, fight},
        {"the little dictator", {}, 0, {5, 11, 13, 25}, {{6, 5, 4}, {12, 11, 4}, {12, 13, 14}, {12, 25, 24}}, 9,
         {{463, 1}, {455, 1}, {745, 1}}, 1, true, trigger, fight},
        {"the people's rights", {463}, 0, {6, 7, 4}, {{6, 5, 20}, {7, 5, 4}, {6, 5, 4}}, 4, {}, 0},
        {"returned, then leave", {463}, 0, {20}, {{6, 5, 20}}, 2, {}, 0},
        {"after his turn: straight to the fight", {745}, 0, {}, {}, 0, {}, 0, false, trigger, fight},
        {"the shrine cleansed: apology, key and farewell", {236}, 0, {23, 21}, {{23, 22, 21}, {22, 21}}, 5, {}, 0},
        {"the shrine cleansed, the prisoner free", {236, 83}, 0, {23, 21}, {{23, 22, 21}, {22, 21}}, 4, {}, 0},
        {"the shrine cleansed: no question of sanctifying", {236}, 5, {4}, {{12, 4}}, 2, {}, 0},
        {"a guest", {}, 100, {}, {}, 1, {}, 0, false},
        {"questioned", {}, 10, {}, {}, 1, {{745, 1}}, 0, true, trigger, fight},
        {"true sacrifice explained", {}, 9, {}, {}, 4, {}, 0},
        {"true sacrifice, the prisoner free", {83}, 9, {}, {}, 3, {}, 0},
    };
    // The cases share one rig, yet each starts from its own flags alone: "the plan" leaves 463
    // set, and the next case still gets the opening menu that ends in 4.
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Raxos, c);
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Raxos), Raxos, 100, {}));
    // An assertion that stops the test, because lines[0] below would read past the end if nothing
    // had been spoken.
    ASSERT_EQ(rig.lines.size(), 1u);
    EXPECT_FALSE(rig.lines[0].positional) << "the greeting's speech flag is 0";
}

TEST_F(LakemereTest, TheGuardAsksABribeInsideTheHouseAndIsOnDutyOutside)
{
    const std::vector<std::pair<int, int>> fight = {{Guard, 0}};
    areas.cover({House});
    // A refusal (380) changes the offer: the next talk opens on 13, 5 and 12, and the choice to
    // pay, 11, is missing because there is no gold here. Picking 7 without the gold counts neither
    // as payment nor as refusal, so no flag changes. At entry 2, flag 467 silences the guard, but
    // 236 outweighs it: with both set he speaks one line and attacks.
    const DialogueCase inside[] = {
        {"the insult", {}, 0, {5}, {{4, 19, 5}}, 2, {{735, 1}}, 0, true, {}, fight},
        {"the bribe refused", {}, 0, {4, 8}, {{4, 19, 5}, {5, 7, 8}}, 4, {{380, 1}}, 1},
        {"ten gold without the gold", {}, 0, {4, 7}, {{4, 19, 5}, {5, 7, 8}}, 4, {}, 0},
        {"refused before: fifteen, and not the gold", {380}, 0, {13}, {{13, 5, 12}}, 3, {{614, 1}}, 1},
        {"refused before: still no", {380, 614}, 0, {12}, {{13, 5, 12}}, 3, {}, 0},
        {"paid before", {467}, 0, {}, {}, 1, {}, 0},
        {"paid before, the shrine cleansed", {467, 236}, 0, {}, {}, 1, {}, 0},
        {"hostile", {735}, 0, {}, {}, 0, {}, 0, false, {}, fight},
        {"after the cleansing: his name", {236}, 0, {23}, {{23, 22, 21, 20}}, 2, {{467, 1}}, 0},
        {"after the cleansing: insult, friend, never mind", {236}, 0, {21, 22, 20},
         {{23, 22, 21, 20}, {23, 22, 20}, {23, 21, 20}}, 3, {}, 0},
        {"near, not let in: halt", {}, 2, {}, {}, 1, {}, 0, false},
        {"near, let in: silence", {467}, 2, {}, {}, 0, {}, 0, false},
        {"near after the cleansing: he still attacks", {236, 467}, 2, {}, {}, 1, {{735, 1}}, 0, false, {}, fight},
        {"near, the First Citizen dead", {87}, 2, {}, {}, 1, {{735, 1}}, 0, false, {}, fight},
        {"no going through", {}, 100, {}, {}, 1, {}, 0},
    };
    for (const DialogueCase& c : inside)
        runDialogueCase(rig, Guard, c);

    // Covering an empty list replaces the house set above, so the same guard now stands outside
    // it.
    areas.cover({});
    // The same flags give other results here. Flag 735 at entry 0 means a fight without a word
    // inside the house, but one line and no fight outside. The dead First Citizen (87) still makes
    // the guard attack at entry 2, unless 236 is set too, which brings back the harmless line.
    const DialogueCase outside[] = {
        {"on duty", {735}, 0, {}, {}, 1, {}, 0, false},
        {"near: the weather", {}, 2, {}, {}, 1, {}, 0, false},
        {"near, the First Citizen dead", {87}, 2, {}, {}, 1, {{735, 1}}, 0, false, {}, fight},
        {"near, the First Citizen dead and the shrine cleansed: the weather", {87, 236}, 2, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : outside)
        runDialogueCase(rig, Guard, c);
}

// Three guards of the house, each standing for the guards' kind: the one talked to speaks and turns
// on the avatar; the others say nothing and stay calm.
TEST(LakemereGuardsTest, TheGuardTalkedToIsTheSpeakerAndTheEnemy)
{
    // The three bodies name Guard as their kind, so one handler serves them all and the body
    // passed to talkFrom is what tells them apart.
    TalkRig rig{{{Guard, "Guard", -1, 1000, 1000, true},
                 {360, "Guard", Guard, 1000, 1000, true},
                 {361, "Guard", Guard, 1000, 1000, true},
                 {362, "Guard", Guard, 1000, 1000, true}}};
    RigAreas areas;
    areas.cover({House});
    for (int guard : {360, 361, 362}) {
        SCOPED_TRACE(guard);
        ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Guard), guard, 0, {}, {5}));
        // The count comes first, since the loop over the speakers would pass on an empty list.
        ASSERT_EQ(rig.lines.size(), 2u);
        for (const TalkRig::Line& line : rig.lines)
            EXPECT_EQ(line.speaker, guard) << line.text;
        // The whole list is compared, so a fight started by another guard fails the test. It also
        // relies on talkFrom beginning with an empty record, or the second guard's list would
        // still hold the first one's fight.
        EXPECT_EQ(rig.fights, (std::vector<std::pair<int, int>>{{guard, 0}}));
    }
}

TEST_F(LakemereTest, IreneTradesPraisesRaxosAndRegretsAfterTheCleansing)
{
    // No goods are set for these cases, so at entry 0 the menus lack the selling choices 18 and
    // 20, while entry 4 offers 18 regardless. A question goes away once it is asked, but trading
    // stays: after the cleansing, picking 11 turns 19, 11, 8 into 19, 8, and picking 19 leaves 19,
    // 8 as it was.
    const DialogueCase cases[] = {
        {"not interested", {}, 0, {8}, {{17, 6, 8}}, 2, {}, 0},
        {"the guild's mark", {338}, 0, {8}, {{17, 6, 8}}, 3, {}, 0},
        {"the plan known", {455}, 0, {15, 8}, {{17, 15, 6, 8}, {17, 6, 8}}, 4, {}, 0},
        {"the town, then Raxos", {}, 0, {6, 13, 5}, {{17, 6, 8}, {17, 13, 12, 5}, {17, 12, 5}}, 7, {{615, 1}}, 1},
        {"the riots with the plan known", {455}, 0, {6, 12, 14, 5},
         {{17, 15, 6, 8}, {17, 15, 12, 5}, {17, 14, 15, 5}, {17, 15, 5}}, 8, {}, 0},
        {"after the cleansing: her regret, then her list", {236}, 0, {11, 19, 8}, {{19, 11, 8}, {19, 8}, {19, 8}},
         5, {}, 0},
        {"from outside: selling always offered", {}, 4, {18, 8}, {{17, 18, 5}, {17, 6, 8}}, 6, {}, 0},
        {"her wares in passing", {}, 23, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Irene, c);

    // The page names are from Irene's side and the rig's lists from the avatar's: what she sells
    // opens a buying page, and what she buys opens a selling page.
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Irene), Irene, 0, {236}, {19, 8}));
    EXPECT_EQ(rig.buyPages, std::vector<int>{IreneConversationProcess::SellsAfter});
    // One talk opens both pages, 18 for selling and then 17 for buying. The lists must hold just
    // these, without the page from the talk before.
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Irene), Irene, 4, {}, {18, 17, 8}));
    EXPECT_EQ(rig.sellPages, std::vector<int>{IreneConversationProcess::BuysBefore});
    EXPECT_EQ(rig.buyPages, std::vector<int>{IreneConversationProcess::SellsBefore});

    // With goods on her buying page the choice to sell joins the entry 0 menu in second place: 17,
    // 6, 8 becomes 17, 18, 6, 8. After the cleansing the page is another one, and 20 takes the
    // place of 18.
    rig.merchantGoods = {IreneConversationProcess::BuysBefore};
    runDialogueCase(rig, Irene, {"goods to sell", {}, 0, {8}, {{17, 18, 6, 8}}, 2, {}, 0});
    rig.merchantGoods = {IreneConversationProcess::BuysAfter};
    runDialogueCase(rig, Irene, {"goods to sell after", {236}, 0, {8}, {{19, 20, 11, 8}}, 2, {}, 0});
    rig.merchantGoods.clear();
}

TEST_F(LakemereTest, AlgarAnswersNothingWithoutTheGold)
{
    // Asking about the price (19) and agreeing to pay (23) both end after five lines without the
    // gold, but agreeing also sets 611 and writes a journal entry. With 454 set he offers no menu
    // at all when the gold is lacking.
    const DialogueCase cases[] = {
        {"after the cleansing", {236}, 0, {}, {}, 1, {}, 0},
        {"hello in passing", {}, 26, {}, {}, 1, {}, 0, false},
        {"for a price? no gold", {}, 0, {19}, {{19, 23}}, 5, {}, 0},
        {"I'll pay: no gold", {}, 0, {23}, {{19, 23}}, 5, {{611, 1}}, 1},
        {"refused before, no gold", {454}, 0, {}, {}, 3, {}, 0},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Algar, c);
}

TEST_F(LakemereTest, DaylaAsksForHerDoll)
{
    // Pick 16 is what sets 400, in the first talk as well as in a later one that starts with 234.
    // With both flags set the menu shrinks from 19, 16, 9, 15, 8 to 16, 15, 8.
    const DialogueCase cases[] = {
        {"the bad night and her doll", {}, 0, {10, 12, 16}, {{11, 10, 9, 8}, {18, 12, 9, 8}, {19, 16, 9, 15, 8}},
         8, {{234, 1}, {612, 1}, {400, 1}}, 1},
        {"the see-through people", {}, 0, {9, 17, 8}, {{11, 10, 9, 8}, {20, 10, 17, 8}, {11, 10, 9, 8}}, 8,
         {{613, 1}}, 1},
        {"still looking", {234, 400}, 0, {15}, {{16, 15, 8}}, 2, {}, 0},
        {"asked before, nothing promised", {234}, 0, {19, 16}, {{19, 16, 9, 15, 8}, {16, 9, 15, 8}}, 3,
         {{400, 1}}, 0},
        {"near: hello", {}, 2, {}, {}, 1, {}, 0, false},
        {"near after asking: hi", {234}, 2, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Dayla, c);
}

TEST_F(LakemereTest, WalkerEndsEveryPathOfEveryEntry)
{
    // The house stays covered for the whole walk, so the guard is walked with his inside answers;
    // the outside ones are held by the table in his own test.
    areas.cover({House});
    // Apart from the empty set, each set holds a single flag. Combinations, such as 236 with 83,
    // are covered by the case tables instead.
    const std::vector<std::map<int, int>> flagSets = {
        {}, {{236, 1}}, {{455, 1}}, {{463, 1}}, {{380, 1}}, {{467, 1}}, {{234, 1}}, {{458, 1}}, {{87, 1}}};
    // Entry 5 from Raxos's table is not listed, as it is also a state that his opening menu
    // offers.
    walkEveryEntry(rig, Raxos, {0, 9, 10, 100}, flagSets, 3000, 5);
    walkEveryEntry(rig, Guard, {0, 2, 100}, flagSets, 2000, 5);
    walkEveryEntry(rig, Irene, {0, 4, 23}, flagSets, 3000, 5);
    walkEveryEntry(rig, Algar, {0, 26}, flagSets, 2000, 5);
    walkEveryEntry(rig, Dayla, {0, 2}, flagSets, 3000, 5);
}

// With items: gold, keys and the doll. The guards here are plain bodies of the guards' type: the
// payee is found by the type of the item talked to.
class LakemereItemsTest : public ::testing::Test {
protected:
    // The last list names the item types that bodies can take into their inventories. A new type
    // used in these tests has to be added there, or the body refuses it.
    TalkRig rig{{{Raxos, "Raxos"},
                 {Guard, "Guard"},
                 {GuardA, "Guard", Guard},
                 {GuardB, "Guard", Guard},
                 {GuardC, "Guard", Guard},
                 {GuardPost, "Guard", Guard},
                 {Algar, "Algar"},
                 {Dayla, "Dayla"}},
                TalkRig::WithItems,
                {CellKey, DaylaConversationProcess::Doll}};
    RigAreas areas;

    void SetUp() override
    {
        rig.emptyInventory(0);
        // Each guard starts with five gold, so a payment shows as an addition and a payment to the
        // wrong guard shows as well. GuardPost is left out because it has no body to hold any.
        for (int guard : {Guard, GuardA, GuardB, GuardC})
            ASSERT_NE(rig.give(guard, Gold, 5), nullptr) << guard;
        // With one coin of his own, Algar's total shows that fees are added to what he has.
        rig.give(Algar, Gold, 1);
    }

    // The kind chooses the handler and the body is the one talked to. A failed assertion here
    // returns from this helper only, so the checks after the call still run.
    void talk(int kind, int body, int entry, const std::vector<int>& flags, const std::vector<int>& picks)
    {
        ASSERT_TRUE(rig.talkFrom(talkHandlerOf(kind), body, entry, flags, picks));
    }

    // This empties the avatar's whole pack, not just his gold, so keys or a doll must be given
    // after it. An amount of zero leaves him without a pile.
    void setGold(int gold)
    {
        rig.emptyInventory(0);
        if (gold > 0)
            rig.give(0, Gold, gold);
    }
};

TEST_F(LakemereItemsTest, TheGuardTalkedToTakesTheBribe)
{
    areas.cover({House});
    struct Case {
        const char* what;
        std::vector<int> flags;
        int gold;
        std::vector<int> picks;
        int paid;
    };
    // Each price is tried at its edge. Ten gold pays by picks 4 and 7, and the guard goes from 5
    // to 15; nine gold with the same picks moves nothing. After a refusal fifteen gold opens
    // choice 11, and fourteen does not.
    const Case cases[] = {
        {"ten gold", {}, 10, {4, 7}, 10},
        {"nine gold: nothing moves", {}, 9, {4, 7}, 0},
        {"fifteen gold after refusing", {380}, 15, {11}, 15},
        {"fourteen gold after refusing: not offered", {380}, 14, {13}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setGold(c.gold);
        talk(Guard, GuardB, 0, c.flags, c.picks);
        EXPECT_EQ(rig.quantity(GuardB, Gold), 5 + c.paid);
        EXPECT_EQ(rig.quantity(GuardA, Gold), 5);
        EXPECT_EQ(rig.quantity(GuardC, Gold), 5);
        EXPECT_EQ(rig.quantity(Guard, Gold), 5);
        EXPECT_EQ(rig.quantity(0, Gold), c.gold - c.paid);
        // Flag 467 is set by the payment and not by the attempt. The second case also shows that
        // each talk starts from its own flags, since the first one left 467 at 1.
        EXPECT_EQ(GlobalFlags::get(467), c.paid ? 1 : 0);
        // Give the paid guard his five back for the next case.
        rig.emptyInventory(GuardB);
        rig.give(GuardB, Gold, 5);
    }
}

TEST_F(LakemereItemsTest, AnItemThatIsNoBodyKeepsTheGuardsRecordLoggedOnce)
{
    areas.cover({House});
    setGold(10);
    // The talked-to item has no body to pay, so the ten gold goes to the record of the guards'
    // kind, which held five.
    talk(Guard, GuardPost, 0, {}, {4, 7});
    EXPECT_EQ(rig.quantity(Guard, Gold), 15) << "the kind's record is paid";
    EXPECT_EQ(rig.quantity(0, Gold), 0);
    EXPECT_EQ(rig.logged("talk: GenericRerovGuardConversationProcess talked-to item is no NPC body"), 1);
}

TEST_F(LakemereItemsTest, RaxosGivesOneCellKeyAtMost)
{
    struct Case {
        const char* what;
        std::vector<int> flags;
        int entry;
        std::vector<int> picks;
        int talks;
        std::vector<int> keys;
    };
    // Each talk begins from the listed flags, so in the first case the key already held, and no
    // flag, must stop the second gift. The second case goes back and forth between 23 and 22
    // within one talk.
    const Case cases[] = {
        {"true sacrifice twice", {}, 9, {}, 2, {RaxosConversationProcess::CellKeyTag}},
        {"apologies round and round", {236}, 0, {23, 22, 23, 22, 23, 21}, 1, {RaxosConversationProcess::CellKeyTag}},
        {"the prisoner free", {236, 83}, 0, {23, 21}, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig.emptyInventory(0);
        for (int i = 0; i < c.talks; ++i)
            talk(Raxos, Raxos, c.entry, c.flags, c.picks);
        // tagsNear finds keys in the pack as well as on the ground beside the avatar, so a surplus
        // key cannot go unseen by falling at his feet.
        EXPECT_EQ(rig.tagsNear(0, CellKey), c.keys);
    }
    // A cell key with another tag is no prisoner's key.
    rig.emptyInventory(0);
    // The avatar holds a key with tag 3 beforehand, and Raxos still gives his own. The search for
    // an earlier gift must therefore compare the tag and not just the type.
    rig.give(0, CellKey, 0, 3);
    talk(Raxos, Raxos, 9, {}, {});
    EXPECT_EQ(rig.tagsNear(0, CellKey), (std::vector<int>{RaxosConversationProcess::CellKeyTag, 3}));
}

TEST_F(LakemereItemsTest, AlgarChargesTwentyGoldATopicUntilAllSevenAreTold)
{
    setGold(7 * AlgarConversationProcess::Fee);
    // The picks line up with the offers by index: pick 0 agrees to pay, pick 1 opens the Lakemere
    // topics shown in offers[2], and picks 2, 4, 6 and 8 use them up. Pick 9 turns to the other
    // menu, whose topics go at picks 10, 12 and 14. Flag 458 is what adds topic 9 there.
    talk(Algar, Algar, 0, {458}, {23, 25, 7, 25, 6, 25, 5, 25, 4, 24, 10, 24, 9, 24, 8});
    for (int flag = AlgarConversationProcess::FirstTopic; flag <= AlgarConversationProcess::LastTopic; ++flag)
        EXPECT_EQ(GlobalFlags::get(flag), 1) << flag;
    EXPECT_EQ(rig.quantity(0, Gold), 0);
    EXPECT_EQ(rig.quantity(Algar, Gold), 1 + 7 * AlgarConversationProcess::Fee);
    const std::vector<std::vector<int>> offers = rig.offeredStates();
    // Fifteen picks make fifteen offers: after the last topic Algar ends the talk himself, without
    // another menu. The count also guards the indexes read below.
    ASSERT_EQ(offers.size(), 15u);
    EXPECT_EQ(offers[2], (std::vector<int>{7, 6, 5, 4, 24, 11})) << "every Lakemere topic";
    EXPECT_EQ(offers[8], (std::vector<int>{4, 24, 11})) << "the last Lakemere topic";
    EXPECT_EQ(offers[9], (std::vector<int>{25, 24, 11})) << "both menus from the topic menu";
    EXPECT_EQ(offers[10], (std::vector<int>{10, 9, 8, 25, 11})) << "the way back while its own topics remain";
    EXPECT_EQ(offers[14], (std::vector<int>{8, 25, 11}));
    EXPECT_EQ(rig.spoken().back(), "I know nothing more. I have no use for you.");
    EXPECT_EQ(rig.journal.size(), 6u) << "the fee and five answers are noted";

    // The Duskstone mines only once the avatar knows where the ball is.
    setGold(AlgarConversationProcess::Fee);
    talk(Algar, Algar, 0, {}, {23, 24, 11});
    ASSERT_EQ(rig.offeredStates().size(), 3u);
    EXPECT_EQ(rig.offeredStates()[2], (std::vector<int>{10, 8, 25, 11}));
}

TEST_F(LakemereItemsTest, AlgarWithExactlyTwentyAnswersOnceThenTurnsHimDown)
{
    setGold(AlgarConversationProcess::Fee);
    // The one fee is spent once topic 4 is told. The fourth offer is the topic menu again, and
    // picking 25 from it now ends the talk.
    talk(Algar, Algar, 0, {}, {23, 25, 4, 25});
    EXPECT_EQ(GlobalFlags::get(242), 1);
    EXPECT_EQ(rig.quantity(0, Gold), 0);
    EXPECT_EQ(rig.offeredStates().size(), 4u) << "the topic menu opens once more";
    EXPECT_EQ(rig.spoken().back(), "Then no more questions.");

    // One coin below the fee is the other side of the edge: the talk stops after the first menu
    // and the 19 gold stays with the avatar.
    setGold(AlgarConversationProcess::Fee - 1);
    talk(Algar, Algar, 0, {}, {19});
    EXPECT_EQ(rig.offeredStates().size(), 1u) << "nothing offered below the fee";
    EXPECT_EQ(rig.quantity(0, Gold), AlgarConversationProcess::Fee - 1);
}

TEST_F(LakemereItemsTest, DaylaTakesHerDollAndRunsToHerMother)
{
    // SetUp does not touch Dayla's inventory, so it is emptied here to make the count of one below
    // mean the doll she was just given.
    rig.emptyInventory(Dayla);
    setGold(0);
    ASSERT_NE(rig.give(0, DaylaConversationProcess::Doll), nullptr);
    // No picks are needed: with 234 set and the doll in the pack she takes it without offering a
    // choice.
    talk(Dayla, Dayla, 0, {234}, {});
    EXPECT_TRUE(rig.held(0, DaylaConversationProcess::Doll).empty());
    EXPECT_EQ(rig.held(Dayla, DaylaConversationProcess::Doll).size(), 1u);
    EXPECT_EQ(GlobalFlags::get(418), 1);
    EXPECT_EQ(rig.lines.size(), 5u);
}

} // namespace lakemeretest
