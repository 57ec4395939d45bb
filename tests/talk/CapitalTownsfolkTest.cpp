// Leon's shop and lesson, Hans's lighthouse quest and reward, Jastral, Jarlath with Elva and Jared
// through the talk rig; the walker over every entry.

#include "npc/NPCRecord.h"
#include "talk/dialogues/HansConversationProcess.h"
#include "talk/dialogues/JaredConversationProcess.h"
#include "talk/dialogues/JarlathConversationProcess.h"
#include "talk/dialogues/JastralConversationProcess.h"
#include "talk/dialogues/LeonConversationProcess.h"
#include "tests/talk/DialogueCases.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

namespace capitaltownsfolktest {

// Checks the townsfolk's talks on a rig with items, where the result can depend on the area
// covered, the goods carried, the avatar's levels and gold, and the flags. Rows that need only
// flags go through runDialogueCase; Leon's lesson uses the fixture's talk helper, which lets a
// test change records between the reset and the start. Covered areas stay in force for the rest of
// a test, so cases for other places come before the cover call. Shop pages and speakers are read
// after a talk from the rig's record of it.
constexpr int Avatar = 0;
constexpr int Gold = ScriptServices::GoldType;
constexpr int Ranged = 4;   // the avatar's weapon levels: fists, one-handed, two-handed, staff, ranged
constexpr int Leon = LeonConversationProcess::Npc;
constexpr int Hans = HansConversationProcess::Npc;
constexpr int Jastral = JastralConversationProcess::Npc;
constexpr int Jarlath = JarlathConversationProcess::Npc;
constexpr int Elva = JarlathConversationProcess::Elva;
constexpr int Jared = JaredConversationProcess::Npc;

class CapitalTownsfolkTest : public ::testing::Test {
protected:
    TalkRig rig{{{Leon, "Leon"}, {Hans, "Hans"}, {Jastral, "Jastral"}, {Jarlath, "Jarlath"}, {Elva, "Elva"},
                 {Jared, "Jared"}},
                TalkRig::WithItems};
    // GoogleTest builds a new fixture for each test, so an area covered in one test does not reach
    // the next.
    RigAreas areas;

    // A talk from a reset, with the record changes made after it.
    void talk(int npc, int entry, const std::function<void()>& setup, std::vector<int> picks)
    {
        rig.reset();
        // Running setup before the start lets the handler's first state already see the gold, the
        // levels and the flags it may branch on.
        setup();
        rig.pickStates.assign(picks.begin(), picks.end());
        rig.start(talkHandlerOf(npc), npc, entry);
        // ASSERT_TRUE needs a function that returns void, so talk reports a failure through
        // GoogleTest and not through a result.
        ASSERT_TRUE(rig.runUntilEnded());
    }
};

TEST_F(CapitalTownsfolkTest, LeonGreetsByPlace)
{
    // These four rows run with no area covered and have to stay above the first cover call. Entry
    // 100 is silent here but greets inside the shop.
    runDialogueCase(rig, Leon, {"in the street: hello, the boyer, back to the shop", {}, 0, {}, {}, 3, {{68, 1}}, 0});
    runDialogueCase(rig, Leon, {"in the street, met: an invitation", {68}, 0, {}, {}, 3, {}, 0});
    runDialogueCase(rig, Leon, {"passing", {}, 2, {}, {}, 1, {}, 0, false});
    runDialogueCase(rig, Leon, {"started by the world outside his shop: nothing", {}, 100, {}, {}, 0, {}, 0, false});
    areas.cover({LeonConversationProcess::SpeechSquare});
    runDialogueCase(rig, Leon, {"at the speech", {}, 0, {}, {}, 3, {{68, 1}}, 0});
    areas.cover({LeonConversationProcess::ShopArea});
    // Flag 68 means Leon has met the avatar, and flag 67 that the shop greeting has been given.
    // Declining the lesson removes it for the rest of the talk: 7 leads to {9, 8}, and 8 returns
    // to {4, 5} without the 7.
    const DialogueCase shop[] = {
        {"shop, first time: wares, then goodbye", {}, 0, {4, 5}, {{7, 4, 5}, {7, 4, 5}}, 5, {{68, 1}}, 0},
        {"shop, met: no introduction", {68}, 0, {5}, {{7, 4, 5}}, 3, {}, 0},
        {"shop greeting once", {}, 100, {}, {}, 1, {{67, 1}}, 0, false},
        {"shorter greeting after", {67}, 100, {}, {}, 1, {}, 0, false},
        {"the lesson declined", {68}, 0, {7, 8, 5}, {{7, 4, 5}, {9, 8}, {4, 5}}, 5, {}, 0},
        {"the range scene over", {}, 101, {}, {}, 1, {}, 0},
    };
    for (const DialogueCase& c : shop)
        runDialogueCase(rig, Leon, c);
    // The first shop row opened the wares, yet the list is empty, so it holds the pages of the
    // latest case only. A page check therefore belongs straight after the case it is about.
    EXPECT_EQ(rig.buyPages, (std::vector<int>{})) << "the last case opened none";
    // Goods that Leon buys add option 6 to the shop's offer, between 4 and 5. One talk then visits
    // both pages, 6 for selling and 4 for buying, and each must be recorded once.
    rig.merchantGoods = {LeonConversationProcess::SellList};
    runDialogueCase(rig, Leon, {"goods for him: the sell option", {68}, 0, {6, 4, 5},
                                {{7, 4, 6, 5}, {7, 4, 6, 5}, {7, 4, 6, 5}}, 5, {}, 0});
    EXPECT_EQ(rig.sellPages, (std::vector<int>{LeonConversationProcess::SellList}));
    EXPECT_EQ(rig.buyPages, (std::vector<int>{LeonConversationProcess::BuyList}));
}

TEST_F(CapitalTownsfolkTest, LeonsLessonGates)
{
    areas.cover({LeonConversationProcess::ShopArea});
    struct Gate {
        const char* name;
        int dexterity;
        int ranged;
        int gold;
        bool leonHasGold;
        std::vector<int> picks;
        std::vector<int> states;   // the offers' first option, in order
        bool taught;
    };
    // Each refused row misses a single condition of the first: 299 gold instead of 300, dexterity
    // 0 instead of 1, or ranged level 1 instead of 0. A trained avatar is offered 13 where the
    // others see 7.
    const Gate gates[] = {
        {"paid and taught", 1, 0, 300, true, {7, 9}, {7, 9}, true},
        {"paid, Leon has no gold stack: the gold is lost", 1, 0, 500, false, {7, 9}, {7, 9}, true},
        {"one coin short", 1, 0, 299, true, {7, 9}, {7, 9}, false},
        {"too clumsy", 0, 0, 300, true, {7, 9, 5}, {7, 9, 4}, false},
        {"already trained: the referral", 1, 1, 300, true, {13, 5}, {13, 4}, false},
    };
    for (const Gate& g : gates) {
        SCOPED_TRACE(g.name);
        talk(Leon, 0, [&] {
            // Both packs are emptied first because the gold is compared exactly below.
            rig.emptyInventory(Avatar);
            rig.emptyInventory(Leon);
            rig.give(Avatar, Gold, g.gold);
            if (g.leonHasGold)
                rig.give(Leon, Gold, 10);
            npcTable[Avatar].dexterity = g.dexterity;
            npcTable[Avatar].skills[Ranged] = g.ranged;
            GlobalFlags::set(68, 1);
        }, g.picks);
        // Only the first option of each offer is compared. In the clumsy row the third offer
        // begins with 4 although 5 is picked from it, so the expected states are 7, 9, 4.
        std::vector<int> firsts;
        for (const TalkRig::Offer& offer : rig.offers)
            firsts.push_back(offer.states.front());
        EXPECT_EQ(firsts, g.states);
        EXPECT_EQ(npcTable[Avatar].skills[Ranged], g.ranged + (g.taught ? 1 : 0));
        // The lesson costs 300: 300 falls to 0 and 500 to 200, while a refusal leaves the purse as
        // it was.
        EXPECT_EQ(rig.quantity(Avatar, Gold), g.taught ? g.gold - 300 : g.gold);
        // Payment is added to a stack Leon already has, 10 + 300 = 310. Without a stack he ends
        // with 0 even when the lesson was paid for.
        EXPECT_EQ(rig.quantity(Leon, Gold), g.leonHasGold ? (g.taught ? 310 : 10) : 0);
        const std::vector<std::pair<int, int>> rangeScene = {{Leon, 1}};
        // Comparing the match with taught covers both cases: the range scene must be the only
        // trigger after a lesson, and a refusal must not fire it.
        EXPECT_EQ(rig.triggers == rangeScene, g.taught);
    }
    // The level rose between the offer and the check: state 11 refers him on.
    talk(Leon, 11, [&] { npcTable[Avatar].skills[Ranged] = 1; }, {5});
    EXPECT_EQ(rig.offeredStates(), (std::vector<std::vector<int>>{{4, 5}}));
}

TEST_F(CapitalTownsfolkTest, HansPaysTheRewardOnce)
{
    // Flags 55, 56 and 57 stand for the three lenses. Two of them still give the searching talk;
    // the third brings the reward and sets 58, which leaves only thanks afterwards.
    const DialogueCase cases[] = {
        {"the request, the gems, taken on", {}, 0, {6, 7}, {{6, 7, 8}, {6, 7, 8}}, 9, {{530, 1}, {531, 1}, {53, 1}}, 2},
        {"too busy", {}, 0, {8}, {{6, 7, 8}}, 7, {{530, 1}}, 1},
        {"taken on: search on, the quest again", {53, 530}, 0, {4, 7}, {{6, 4, 7}, {6, 4, 7}}, 7, {}, 0},
        {"two lenses placed: still searching", {53, 55, 56}, 0, {7}, {{6, 4, 7}}, 2, {}, 0},
        {"all three: the reward", {53, 55, 56, 57}, 0, {}, {}, 2, {{58, 1}}, 0},
        {"paid: only thanks", {53, 55, 56, 57, 58}, 0, {}, {}, 1, {}, 0},
        {"calls him over", {}, 2, {}, {}, 1, {}, 0, false},
        {"lighthouses done: no call", {54}, 2, {}, {}, 0, {}, 0, false},
    };
    for (const DialogueCase& c : cases) {
        // A reward left from an earlier row would spoil the exact count below.
        rig.emptyInventory(Avatar);
        runDialogueCase(rig, Hans, c);
        // The expected gold follows from the row: the reward is due only where 58 changes. In the
        // "paid" row 58 is set beforehand and does not change, so 0 is expected.
        EXPECT_EQ(rig.quantity(Avatar, Gold), c.changedFlags.count(58) ? HansConversationProcess::Reward : 0) << c.name;
    }
}

TEST_F(CapitalTownsfolkTest, JastralBeforeAndAfterTheCleansing)
{
    // Flag 2 switches Jastral from insults to shame. Then picking 23 keeps 23 on offer, while 8
    // and 4 lead to {23, 7}, 4 by way of {6, 24}.
    const DialogueCase cases[] = {
        {"the insult, the miller, compassion", {}, 0, {13, 16, 20}, {{13, 11, 12}, {16, 15, 17}, {20, 21}}, 13, {}, 0,
         true, {{Jastral, 1}}},
        {"where the miller is", {}, 0, {11, 15, 29}, {{13, 11, 12}, {16, 15, 17}, {29, 17}}, 11, {}, 0, true,
         {{Jastral, 1}}},
        {"leave him be", {}, 0, {12}, {{13, 11, 12}}, 2, {}, 0},
        {"passing in the street", {}, 2, {}, {}, 1, {}, 0, false},
        {"ashamed: buying", {2}, 0, {23, 7}, {{8, 4, 23, 7}, {23, 7}}, 2, {}, 0},
        {"ashamed: soft hearts", {2}, 0, {8, 7}, {{8, 4, 23, 7}, {23, 7}}, 5, {}, 0},
        {"ashamed: why", {2}, 0, {4, 6, 7}, {{8, 4, 23, 7}, {6, 24}, {23, 7}}, 5, {}, 0},
        {"after the cleansing: no grumbling", {2}, 2, {}, {}, 0, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Jastral, c);
    // The bakery changes his talk only before the cleansing: one line at entry 0 and three at
    // entry 2. The ashamed row is repeated to show the same offers there, and it comes last so
    // that buyPages holds its page.
    areas.cover({JastralConversationProcess::Bakery});
    runDialogueCase(rig, Jastral, {"at the bakery: no bread", {}, 0, {}, {}, 1, {}, 0});
    runDialogueCase(rig, Jastral, {"grumbling at the bakery", {}, 2, {}, {}, 3, {}, 0, false});
    runDialogueCase(rig, Jastral, {"ashamed: buying", {2}, 0, {23, 7}, {{8, 4, 23, 7}, {23, 7}}, 2, {}, 0});
    EXPECT_EQ(rig.buyPages, (std::vector<int>{JastralConversationProcess::BuyList}));
}

TEST_F(CapitalTownsfolkTest, JarlathsOverheardScenesPlayOnceEach)
{
    // Flag 30 marks the quarrel as played and flag 31 the remorse, which needs flag 2. In the row
    // from entry 7 each offer leaves out just the topic last spoken of: 7 is missing at first,
    // then 11, then 10, then 8, while 9 stays as the way out.
    const DialogueCase cases[] = {
        {"the quarrel", {}, 2, {}, {}, 10, {{30, 1}}, 0, false},
        {"the quarrel again: nothing", {30}, 2, {}, {}, 0, {}, 0, false},
        {"the remorse", {2, 30}, 2, {}, {}, 6, {{31, 1}}, 0, false},
        {"the remorse again: nothing", {2, 31}, 2, {}, {}, 0, {}, 0, false},
        {"talked to before: one bark", {}, 0, {}, {}, 1, {}, 0},
        {"talked to after: an apology", {2}, 0, {}, {}, 1, {}, 0},
        {"started at the ruler", {}, 7, {11, 10, 8, 9},
         {{11, 10, 8, 9}, {10, 8, 7, 9}, {11, 8, 7, 9}, {11, 10, 7, 9}}, 8, {}, 0},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Jarlath, c);
    // The table counts lines but not who speaks them, and rig.lines now belongs to the last row.
    // Playing the quarrel again gives its ten lines to check in order, seven by Jarlath and three
    // by Elva.
    runDialogueCase(rig, Jarlath, cases[0]);
    std::vector<int> speakers;
    for (const TalkRig::Line& line : rig.lines)
        speakers.push_back(line.speaker);
    EXPECT_EQ(speakers, (std::vector<int>{Jarlath, Jarlath, Elva, Jarlath, Elva, Jarlath, Jarlath, Elva, Jarlath,
                                          Jarlath}));
}

TEST_F(CapitalTownsfolkTest, JaredBeforeAndAfterTheCleansing)
{
    // Before flag 2 the offers lead deeper, as from 5 to {10, 9, 8}. Afterwards a single offer
    // {14, 15} remains, and either pick ends the talk.
    const DialogueCase cases[] = {
        {"what's wrong, how it befell him, a promise", {}, 0, {5, 10, 12}, {{7, 5, 6}, {10, 9, 8}, {12, 11, 8}}, 5, {},
         0},
        {"his mother", {}, 0, {7, 9}, {{7, 5, 6}, {9, 10, 8}}, 3, {}, 0},
        {"pest", {}, 0, {6}, {{7, 5, 6}}, 1, {}, 0},
        {"crying", {}, 2, {}, {}, 1, {}, 0, false},
        {"after: his dinner in clear weather", {2}, 0, {14}, {{14, 15}}, 5, {}, 0},
        {"after: farewell", {2}, 0, {15}, {{14, 15}}, 2, {}, 0},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Jared, c);
}

TEST_F(CapitalTownsfolkTest, WalkerEndsEveryPathOfEveryEntry)
{
    // The shop area and the goods bring Leon's buying, selling and lesson options within the
    // walker's reach; without them it would meet only his talk in the street.
    areas.cover({LeonConversationProcess::ShopArea});
    rig.merchantGoods = {LeonConversationProcess::SellList};
    const std::vector<std::map<int, int>> flagSets = {
        {}, {{2, 1}}, {{67, 1}, {68, 1}}, {{53, 1}}, {{55, 1}, {56, 1}, {57, 1}}, {{54, 1}, {58, 1}, {55, 1}, {56, 1}, {57, 1}},
        {{30, 1}, {31, 1}}, {{2, 1}, {30, 1}}};
    // Leon and Jarlath are walked with short flag lists of their own, holding the flags their
    // tables use. Jarlath's entries 7, 8, 10 and 11 are his topics, each used as a starting point.
    walkEveryEntry(rig, Leon, {0, 2, 100, 101}, {{}, {{67, 1}, {68, 1}}}, 2000, 4);
    walkEveryEntry(rig, Hans, {0, 2}, flagSets);
    walkEveryEntry(rig, Jastral, {0, 2}, flagSets);
    walkEveryEntry(rig, Jarlath, {0, 2, 7, 8, 10, 11}, {{}, {{2, 1}}, {{30, 1}, {31, 1}}}, 2000, 4);
    walkEveryEntry(rig, Jared, {0, 2}, flagSets);
}

} // namespace capitaltownsfolktest
