// The sellers of Rozezidad'o Rid through the talk rig: Herzog's pages and Katie's hire, Phineus's
// three bouts in the ring (price, dexterity, the gear kept and given back, the fist level, flag
// 768), Jonah's half of the purse and Jade's price; the walker over every entry.

#include "npc/NPCRecord.h"
#include "talk/dialogues/HerzogConversationProcess.h"
#include "talk/dialogues/JadeConversationProcess.h"
#include "talk/dialogues/JonahConversationProcess.h"
#include "talk/dialogues/PhineusConversationProcess.h"
#include "tests/talk/DialogueCases.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace ridshopstest {

constexpr int Herzog = HerzogConversationProcess::Npc;
constexpr int Phineus = PhineusConversationProcess::Npc;
constexpr int Jonah = JonahConversationProcess::Npc;
constexpr int Jade = JadeConversationProcess::Npc;
constexpr int Gold = ScriptServices::GoldType;
constexpr int Fist = 0;   // the avatar's weapon levels: fists first
constexpr int Treasure = 5602;

using Triggers = std::vector<std::pair<int, int>>;

// A talk on the rig as it stands (records set by the test are kept): the flags set, the picks
// queued, run to its end.
bool talkAsSet(TalkRig& rig, int npc, int entry, const std::vector<int>& flags, const std::vector<int>& picks)
{
    // Adds to the flags already set and clears none, so callers reset the rig first and then
    // change the records they need.
    for (int flag : flags)
        GlobalFlags::set(flag, 1);
    // Replaces the whole queue, so picks left over from an earlier talk cannot leak into this one.
    rig.pickStates.assign(picks.begin(), picks.end());
    rig.start(talkHandlerOf(npc), npc, entry);
    return rig.runUntilEnded();
}

class RidShopsTest : public ::testing::Test {
protected:
    TalkRig rig{{{Herzog, "Herzog"}, {Phineus, "Phineus"}, {Jonah, "Jonah"}, {Jade, "Jade"}}};
};

TEST_F(RidShopsTest, HerzogCases)
{
    // The first visit sets 420. Flag 451 adds the hire: picking 10 then gives {11, 6, 8} instead
    // of {6, 8}, and 11 sets 452. The row with 452 alone expects no flag to change, so that
    // greeting must come ahead of the first visit's.
    const DialogueCase cases[] = {
        {"first visit: what he sells", {}, 0, {9, 8}, {{10, 9, 6, 8}, {10, 6, 8}}, 3, {{420, 1}}, 0},
        {"the whirlpools: he wants help", {420}, 0, {10, 8}, {{10, 9, 6, 8}, {6, 8}}, 5, {}, 0},
        {"Katie recommended", {420, 451}, 0, {10, 11, 12}, {{10, 9, 6, 8}, {11, 6, 8}, {6, 12}}, 5, {{452, 1}}, 0},
        {"Katie hired: no more talk of help", {452}, 0, {10, 8}, {{10, 9, 6, 8}, {6, 8}}, 4, {}, 0},
        {"a Guild member's price", {420, 338}, 0, {8}, {{10, 9, 6, 8}}, 3, {}, 0},
        {"his wares, then goodbye", {420}, 0, {6, 12}, {{10, 9, 6, 8}, {6, 12}}, 2, {}, 0},
        {"the avatar comes near", {}, 2, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Herzog, c);
}

TEST_F(RidShopsTest, HerzogOffersToBuyOnlyWhatTheAvatarCarries)
{
    // Carried goods for page 425 put state 7 into the menu, which is {10, 9, 6, 8} without them.
    // Selling opens page 425 and buying page 175, and both choices stay on offer afterwards.
    rig.merchantGoods = {425};
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Herzog), Herzog, 0, {420}, {7, 6, 12}));
    EXPECT_EQ(rig.offeredStates(), (std::vector<std::vector<int>>{{10, 9, 6, 7, 8}, {6, 7, 12}, {6, 7, 12}}));
    EXPECT_EQ(rig.sellPages, std::vector<int>{425});
    EXPECT_EQ(rig.buyPages, std::vector<int>{175});
}

TEST_F(RidShopsTest, PhineusCases)
{
    // The trigger expected after a lost bout. Triggers and fights have the same type, so only the
    // position in the row tells them apart: this one directly follows the true.
    const Triggers lost = {{Phineus, 3}};
    // Flag 370 marks the offer as made, 160 to 162 the wins and 768 a running bout. Entries 101 to
    // 103 report wins and 104 a loss; each clears 768 and changes no other flag, so the win flags
    // are not written by these talks. Entry 0 with 768 set has the same outcome as entry 104.
    const DialogueCase cases[] = {
        {"first offer: the problems and the rules", {}, 0, {13, 14, 10}, {{13, 14, 8}, {14, 8}, {9, 10}}, 5,
         {{370, 1}}, 0},
        {"offered before", {370}, 0, {8}, {{9, 8}}, 2, {}, 0},
        {"one win: another?", {160}, 0, {10}, {{9, 10}}, 2, {}, 0},
        {"two wins: a third?", {160, 161}, 0, {10}, {{9, 10}}, 2, {}, 0},
        {"three wins: the belongings back again", {160, 161, 162}, 0, {}, {}, 3, {}, 0},
        {"a talk while a bout runs counts as lost", {768}, 0, {12}, {{9, 12}}, 2, {{768, 0}}, 0, true, lost},
        {"his call to the crowd", {}, 100, {}, {}, 1, {}, 0, false},
        {"the first win reported", {768}, 101, {11}, {{9, 11}}, 3, {{768, 0}}, 0},
        {"the second win reported", {768}, 102, {11}, {{9, 11}}, 2, {{768, 0}}, 0},
        {"the third win reported", {768}, 103, {}, {}, 3, {{768, 0}}, 0},
        {"a loss reported", {768}, 104, {12}, {{9, 12}}, 2, {{768, 0}}, 0, true, lost},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Phineus, c);
}

TEST_F(RidShopsTest, PhineusFromAnEntryWithoutCaseEndsLoggedOnce)
{
    // 105 is one past the last report entry. The talk must still end, with one log line and
    // nothing spoken.
    rig.start(talkHandlerOf(Phineus), Phineus, 105);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_TRUE(rig.lines.empty());
    EXPECT_EQ(rig.logged("talk: PhineusConversationProcess has no case for its state"), 1);
}

// A bout is paid at its price with the dexterity it asks: the gold goes, the gear goes into keeping
// (effect 12), flag 768 is set and the bout starts (trigger 1). Too little gold or dexterity
// changes nothing.
TEST(RidPhineusBouts, PriceAndDexterityGateEachBout)
{
    struct Bout {
        const char* what;
        std::vector<int> wins;
        int dexterity;
        int gold;
        std::vector<int> picks;
        bool paid;
    };
    // Each refused row differs from its paid one in a single value, gold or dexterity, so it shows
    // which of the two stopped the bout. The gold in a paid row is the exact price: 300, 2000 and
    // 5000 for dexterity 1, 2 and 3. Refused rows queue no pick after 9.
    const Bout bouts[] = {
        {"the first bout", {}, 1, 300, {9, 17, 21}, true},
        {"the first bout, one coin short", {}, 1, 299, {9}, false},
        {"the first bout without dexterity", {}, 0, 300, {9}, false},
        {"the second bout", {160}, 2, 2000, {9, 18, 22}, true},
        {"the second bout with dexterity 1", {160}, 1, 2000, {9}, false},
        {"the third bout", {160, 161}, 3, 5000, {9, 19, 23}, true},
        {"the third bout, one coin short", {160, 161}, 3, 4999, {9}, false},
    };
    TalkRig rig{{{Phineus, "Phineus"}}, TalkRig::WithItems};
    for (const Bout& b : bouts) {
        SCOPED_TRACE(b.what);
        rig.reset();
        rig.emptyInventory(0);
        rig.give(0, Gold, b.gold);
        // Set after the reset and followed by talkAsSet, which keeps the record as it stands until
        // the talk reads it.
        npcTable[0].dexterity = b.dexterity;
        std::vector<int> flags = b.wins;
        // Without 370 the first bout would open with {13, 14, 8}, where the queued 9 cannot be
        // picked; with it the menu is {9, 8}.
        flags.push_back(370);
        ASSERT_TRUE(talkAsSet(rig, Phineus, 0, flags, b.picks));
        EXPECT_EQ(rig.quantity(0, Gold), b.paid ? 0 : b.gold);
        EXPECT_EQ(rig.triggerEffects, b.paid ? std::vector<int>{12} : std::vector<int>{});
        EXPECT_EQ(rig.triggers, b.paid ? (Triggers{{Phineus, 1}}) : Triggers{});
        EXPECT_EQ(GlobalFlags::get(768), b.paid ? 1 : 0);
    }
}

// Every settled bout clears flag 768 and gives the gear back (effect 13); a win raises the fist
// level by one, never above 3.
TEST_F(RidShopsTest, PhineusSettlesEachBout)
{
    struct Settle {
        std::vector<int> flags;
        int entry;
        int fistBefore;
        int fistAfter;
        int pick;
    };
    // The three win reports take the fist level from 0 to 1, 1 to 2 and 2 to 3. The fourth row is
    // a plain talk after all three wins, which leaves the level at 3. The last two are losses, one
    // reported and one found by talking during a bout, and both keep it at 1.
    const Settle cases[] = {
        {{768}, 101, 0, 1, 11}, {{768, 160}, 102, 1, 2, 11}, {{768, 160, 161}, 103, 2, 3, 0},
        {{160, 161, 162}, 0, 3, 3, 0}, {{768}, 104, 1, 1, 12}, {{768}, 0, 1, 1, 12},
    };
    for (const Settle& c : cases) {
        SCOPED_TRACE(testing::Message() << "entry " << c.entry << " fist " << c.fistBefore);
        rig.reset();
        npcTable[0].skills[Fist] = c.fistBefore;
        std::vector<int> picks;
        // A pick of 0 stands for no menu: the third win and the talk after it end by themselves.
        if (c.pick)
            picks.push_back(c.pick);
        ASSERT_TRUE(talkAsSet(rig, Phineus, c.entry, c.flags, picks));
        EXPECT_EQ(npcTable[0].skills[Fist], c.fistAfter);
        // Expected in all six rows, also where 768 was not set: talking to him after three wins
        // gives the belongings back again.
        EXPECT_EQ(rig.triggerEffects, std::vector<int>{13});
        EXPECT_EQ(GlobalFlags::get(768), 0);
    }
}

TEST_F(RidShopsTest, JonahAndJadeCases)
{
    // Flag 164 replaces the whole haggle with the menu {13, 14}.
    const DialogueCase jonah[] = {
        {"the pitch, then no time", {}, 0, {5, 9}, {{5, 4, 19}, {8, 9, 19}}, 3, {}, 0},
        {"not today, not interested", {}, 0, {4, 6}, {{5, 4, 19}, {7, 6, 19}}, 4, {}, 0},
        {"half the gold haggled, then refused", {}, 0, {5, 8, 12, 15}, {{5, 4, 19}, {8, 9, 19}, {11, 12, 10}, {11, 15}},
         5, {}, 0},
        {"after the whirlpools: ten instalments", {164}, 0, {14}, {{13, 14}}, 2, {}, 0},
        {"the avatar comes near", {}, 2, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : jonah)
        runDialogueCase(rig, Jonah, c);
    // These rows have to run before area 41 is covered below, since the area decides whether entry
    // 0 does anything and whether entry 101 is a call or a question with a menu.
    const DialogueCase jadeOutside[] = {
        {"talked to outside her place: nothing", {}, 0, {}, {}, 0, {}, 0, false},
        {"passing outside her place: her call", {}, 101, {}, {}, 1, {}, 0, false},
        {"after the paid time", {}, 100, {}, {}, 1, {}, 0},
    };
    for (const DialogueCase& c : jadeOutside)
        runDialogueCase(rig, Jade, c);
    RigAreas areas;
    areas.cover({41});
    const DialogueCase jadeInside[] = {
        {"cold feet", {}, 0, {13, 11}, {{13, 5}, {11, 10}}, 3, {}, 0},
        {"passing her place: she asks", {}, 101, {5}, {{13, 5}}, 1, {}, 0},
        {"game but no gold", {}, 0, {13, 10}, {{13, 5}, {11, 10}}, 3, {}, 0},
    };
    for (const DialogueCase& c : jadeInside)
        runDialogueCase(rig, Jade, c);
}

TEST(RidPurses, JonahTakesHalfAndJadeHerPrice)
{
    TalkRig rig{{{Jonah, "Jonah"}, {Jade, "Jade"}}, TalkRig::WithItems, {Treasure}};
    // Half is rounded down, but at least one coin is taken: 7 loses 3 and keeps 4, 10 loses 5, and
    // a single coin goes entirely. An empty purse loses nothing.
    for (const auto& [gold, left] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{7, 4}, std::pair{10, 5}}) {
        SCOPED_TRACE(testing::Message() << "Jonah with " << gold);
        rig.reset();
        rig.emptyInventory(0);
        // A purse of 0 is left empty instead of being given a stack of no coins.
        if (gold > 0)
            rig.give(0, Gold, gold);
        // Flag 164 gives the short way to the payment: state 13 is in the first menu, with no
        // haggling before it.
        ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Jonah), Jonah, 0, {164}, {13}));
        EXPECT_EQ(rig.quantity(0, Gold), left);
        EXPECT_EQ(rig.quantity(Jonah, Gold), 0) << "nobody receives it";
        // He hands over one treasure for any amount, even a single coin, and nothing to an avatar
        // without gold.
        EXPECT_EQ(rig.held(0, Treasure).size(), gold > 0 ? 1u : 0u);
    }
    RigAreas areas;
    areas.cover({41});
    // The price is 100. One coin less leaves the purse as it was and fires no trigger.
    for (const auto& [gold, paid] : {std::pair{100, true}, std::pair{99, false}}) {
        SCOPED_TRACE(testing::Message() << "Jade with " << gold);
        rig.reset();
        rig.emptyInventory(0);
        rig.give(0, Gold, gold);
        ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Jade), Jade, 0, {}, {13, 10}));
        EXPECT_EQ(rig.quantity(0, Gold), paid ? 0 : gold);
        EXPECT_EQ(rig.triggers, paid ? (Triggers{{Jade, 2}}) : Triggers{});
    }
}

TEST_F(RidShopsTest, WalkerEndsEveryPathOfEveryEntry)
{
    // The wins are built up in order, 160, then 161, then 162, as the bouts follow one another, so
    // Phineus is walked from each stage.
    const std::vector<std::map<int, int>> flagSets = {
        {}, {{420, 1}}, {{451, 1}}, {{452, 1}}, {{370, 1}}, {{160, 1}}, {{160, 1}, {161, 1}},
        {{160, 1}, {161, 1}, {162, 1}}, {{768, 1}}, {{164, 1}}};
    walkEveryEntry(rig, Herzog, {0, 2}, flagSets, 2000, 5);
    // Includes the four report entries 101 to 104; 105 is left out because it has no case.
    walkEveryEntry(rig, Phineus, {0, 100, 101, 102, 103, 104}, flagSets, 2000, 5);
    walkEveryEntry(rig, Jonah, {0, 2}, flagSets, 2000, 6);
    // Jade is walked outside and inside area 41, as each side opens branches the other does not
    // have.
    for (bool atHerPlace : {false, true}) {
        RigAreas areas;
        if (atHerPlace)
            areas.cover({41});
        walkEveryEntry(rig, Jade, {0, 100, 101}, flagSets);
    }
}

} // namespace ridshopstest
