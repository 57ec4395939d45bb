// Nico in Lakemere's cell and in his shop, Ooli's challenge, fight and mercy, Orson on the road and
// Olwyn's pages through the talk rig; the walker over every entry.

#include "npc/NPCRecord.h"
#include "talk/dialogues/NicodemusConversationProcess.h"
#include "talk/dialogues/OlwynConversationProcess.h"
#include "talk/dialogues/OoliConversationProcess.h"
#include "talk/dialogues/OrsonConversationProcess.h"
#include "tests/talk/DialogueCases.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace scornholdandlakemeretest {

constexpr int Avatar = 0;
constexpr int Nico = NicodemusConversationProcess::Npc;
constexpr int Ooli = OoliConversationProcess::Npc;
constexpr int Orson = OrsonConversationProcess::Npc;
constexpr int Olwyn = OlwynConversationProcess::Npc;
constexpr int Key = NicodemusConversationProcess::CellKey;
constexpr int Orb = NicodemusConversationProcess::Orb;

class ScornholdAndLakemereTest : public ::testing::Test {
protected:
    // The rig keeps items from one case to the next, so the order of the cases matters in the
    // tests below wherever something is given.
    TalkRig rig{{{Nico, "Nico"}, {Ooli, "Ooli"}, {Orson, "Orson"}, {Olwyn, "Olwyn"}}, TalkRig::WithItems, {Orb}};
    RigAreas areas;
};

TEST_F(ScornholdAndLakemereTest, NicoInHisCellWithAndWithoutTheKey)
{
    // These cases have to run before the key is given, since it stays with the avatar afterwards.
    // Flag 585 guards one of the two entries about the sacrifice: the first time 84 and 585 change
    // and the count is 2, and with 585 already set it is 1.
    const DialogueCase withoutKey[] = {
        {"talked to in the cell", {}, 0, {}, {}, 1, {}, 0},
        {"first visit: the key, then goodbye", {}, 100, {15, 16}, {{15, 13, 12}, {19, 18, 17, 16}}, 3, {{84, 1}}, 1},
        {"his name, the quest, goodbye", {}, 100, {13, 12, 16}, {{15, 13, 12}, {15, 12, 16}, {15, 16}}, 4, {{86, 1}}, 0},
        {"the sacrifice: guarded entry once", {}, 100, {15, 18, 16}, {{15, 13, 12}, {19, 18, 17, 16}, {29, 20, 17, 16}},
         4, {{84, 1}, {585, 1}}, 2},
        {"again: only the unguarded entry", {585}, 100, {15, 18, 16},
         {{15, 13, 12}, {19, 18, 17, 16}, {29, 20, 17, 16}}, 4, {{84, 1}}, 1},
        {"asked for the key before: find it", {84}, 100, {}, {}, 1, {}, 0},
    };
    for (const DialogueCase& c : withoutKey)
        runDialogueCase(rig, Nico, c);
    ASSERT_NE(rig.give(Avatar, Key), nullptr);
    const DialogueCase withKey[] = {
        {"the key, never asked: his friend's return", {}, 100, {}, {}, 2, {}, 0, false},
        {"the key, asked before", {84}, 100, {}, {}, 2, {}, 0, false},
    };
    for (const DialogueCase& c : withKey)
        runDialogueCase(rig, Nico, c);
    // The records hold the last case run, the one that starts with 84, so this is its opening
    // line.
    EXPECT_EQ(rig.spoken().front(), "Have you come to free me?");
}

TEST_F(ScornholdAndLakemereTest, FreedNicoTeachesTheRitualOnce)
{
    runDialogueCase(rig, Nico, {"freed: the ritual, then the Avatar's name", {87}, 101, {24, 28, 26},
                                {{24, 11}, {28, 11}, {27, 26}}, 14, {{326, 1}, {586, 1}}, 1});
    // Each ritual talk leaves one orb, and orbs pile up across cases while the flags start afresh.
    // The list therefore has one entry here and two after the second talk, and the third talk,
    // which starts with 326, must add none.
    EXPECT_EQ(rig.tagsNear(Avatar, Orb), (std::vector<int>{0}));
    EXPECT_TRUE(getNpcRecord(Avatar)->knowsSpell(NicodemusConversationProcess::ReturnSpell));
    runDialogueCase(rig, Nico, {"free, away from his shop: the ritual", {83}, 0, {28, 27}, {{28, 11}, {27, 26}}, 10,
                                {{326, 1}, {586, 1}, {587, 1}}, 2});
    runDialogueCase(rig, Nico, {"taught, away from his shop: he passes by", {83, 326}, 0, {}, {}, 1, {}, 0, false});
    EXPECT_EQ(rig.tagsNear(Avatar, Orb), (std::vector<int>{0, 0})) << "only the two ritual talks gave an orb";
}

TEST_F(ScornholdAndLakemereTest, NicoTradesInHisShop)
{
    // The trade depends on the place: with the same flags, 83 and 326, he passes by elsewhere and
    // offers a list of wares here.
    areas.cover({NicodemusConversationProcess::Shop});
    // State 7, selling, is offered while the avatar has goods for this sell list. After the goods
    // are cleared below, the lists hold 4, 5, 6 and 11 but no 7.
    rig.merchantGoods = {NicodemusConversationProcess::SellList};
    runDialogueCase(rig, Nico, {"shop before the ritual: greeting, buying and selling", {83, 338}, 0, {5, 6, 7, 11},
                                {{4, 5, 11}, {6, 7, 4, 11}, {6, 7, 11}, {6, 7, 11}}, 6, {}, 0});
    EXPECT_EQ(rig.buyPages, (std::vector<int>{NicodemusConversationProcess::BuyList}));
    EXPECT_EQ(rig.sellPages, (std::vector<int>{NicodemusConversationProcess::SellList}));
    rig.merchantGoods.clear();
    runDialogueCase(rig, Nico, {"shop after the ritual, nothing to sell", {83, 326}, 0, {4, 6, 11},
                                {{4, 5, 11}, {6, 5, 11}, {6, 11}}, 4, {}, 0});
}

TEST_F(ScornholdAndLakemereTest, OoliChallengesFightsAndBegsForMercy)
{
    const std::vector<std::pair<int, int>> fight = {{Ooli, Avatar}};
    rig.reset();
    // The mark goes in between the reset and the start, which is why this talk is played by hand
    // and not as a case. The talk has to clear it, make Ooli ready and then open the fight.
    getNpcRecord(Ooli)->stateFlags |= NPCStateFlag::Passive;
    rig.pickStates = {10};
    rig.start(talkHandlerOf(Ooli), Ooli, 2);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(rig.offeredStates(), (std::vector<std::vector<int>>{{8, 9, 10}}));
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{520, 1}, {518, 1}}));
    EXPECT_FALSE(rig.lines.front().positional) << "his unstaged challenge";
    EXPECT_EQ(rig.combatReady, (std::vector<int>{Ooli})) << "ready for combat, then the enemy";
    EXPECT_EQ(getNpcRecord(Ooli)->stateFlags & NPCStateFlag::Passive, 0u);
    EXPECT_EQ(rig.fights, fight);
    // Flag 520 records the challenge and 518 the fight. With 518 set, entry 0 resumes the fight
    // without a word. At entry 101 the first pick, 4, 5 or 6, only changes the lines: 11 spares
    // him with flag 17 and trigger 1, and 12 brings the fight back.
    const DialogueCase cases[] = {
        {"who he is, how he knows", {}, 0, {8, 9}, {{8, 9, 10}, {9, 10}}, 5, {{518, 1}, {88, 1}}, 0, true, {}, fight},
        {"challenged before: no second challenge", {520}, 2, {10}, {{8, 9, 10}}, 2, {{518, 1}}, 0, true, {}, fight},
        {"fight begun: it starts again", {518}, 0, {}, {}, 0, {}, 0, false, {}, fight},
        {"stronger than he thought", {518}, 102, {}, {}, 1, {}, 0, true, {}, fight},
        {"he swears", {518}, 103, {}, {}, 1, {}, 0, true, {}, fight},
        {"the plea, the proof, mercy", {518}, 101, {4, 11}, {{6, 5, 4}, {12, 11}}, 6, {{17, 1}}, 1, true,
         {{Ooli, 1}}},
        {"the plea, why he fought, no mercy", {518, 88}, 101, {5, 12}, {{6, 5, 4}, {12, 11}}, 3, {}, 1, true, {},
         fight},
        {"liar: the proof all the same", {518}, 101, {6, 11}, {{6, 5, 4}, {12, 11}}, 6, {{17, 1}}, 1, true,
         {{Ooli, 1}}},
        {"spared: take the glyph", {17, 518}, 0, {}, {}, 1, {}, 0, false},
        {"singing before the challenge", {}, 104, {}, {}, 1, {}, 0, false},
        {"no song after it", {520}, 104, {}, {}, 0, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Ooli, c);
    EXPECT_TRUE(rig.combatReady.empty()) << "without the mark there is nothing to make ready";
}

TEST_F(ScornholdAndLakemereTest, DeadOoliSaysNothing)
{
    for (int entry : {0, 2, 101, 102, 103}) {
        rig.reset();
        // The record is marked again on each round, after the reset, so that every entry really
        // starts with a dead Ooli.
        getNpcRecord(Ooli)->flags |= NPCRecord::flagDead;
        rig.start(talkHandlerOf(Ooli), Ooli, entry);
        ASSERT_TRUE(rig.runUntilEnded());
        EXPECT_TRUE(rig.lines.empty()) << entry;
        EXPECT_TRUE(rig.fights.empty()) << entry;
        EXPECT_TRUE(rig.changedFlags().empty()) << entry;
    }
    // The record is reached through a lookup and not owned by this test, so the mark is taken off
    // again at the end.
    getNpcRecord(Ooli)->flags &= ~NPCRecord::flagDead;
}

TEST_F(ScornholdAndLakemereTest, OrsonOnTheRoadAndTheImpostor)
{
    // Flag 2 alone gives the talk of the moons, 12 beside it the impostor's talk, and 11 on top of
    // both his being caught. The first farewell sets 52, so the row that starts with it expects no
    // changed flag.
    const DialogueCase cases[] = {
        {"bound for Scornhold: the way, then advice on farewell", {}, 0, {5, 6}, {{8, 5, 6}, {8, 6}}, 4,
         {{590, 1}, {52, 1}}, 1},
        {"suggestions", {52}, 0, {8, 7, 6}, {{8, 5, 6}, {7, 5, 6}, {5, 6}}, 5, {}, 0},
        {"the shrine cleansed: the moons", {2}, 0, {}, {}, 4, {}, 0},
        {"the impostor phase: ruins", {2, 12}, 0, {15, 13, 14, 6}, {{14, 15, 6}, {13, 14, 6}, {14, 6}, {13, 6}}, 11,
         {{591, 1}, {52, 1}}, 1},
        {"the impostor caught", {2, 11, 12}, 0, {}, {}, 2, {}, 0},
        {"approach", {}, 2, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Orson, c);
    // A find result of 0 means the log's first entry begins with this text; found further in or
    // not at all, the check fails.
    EXPECT_EQ(rig.log.front().find("talk: Orson ConversationProcess"), 0u) << rig.log.front();
    // The find is given last because it changes his talk: entry 0 without flags offered {8, 5, 6}
    // in the first row and now ends after one line.
    ASSERT_NE(rig.give(Avatar, OrsonConversationProcess::ScornholdFind), nullptr);
    runDialogueCase(rig, Orson, {"back from Scornhold", {}, 0, {}, {}, 1, {}, 0});
}

TEST_F(ScornholdAndLakemereTest, OlwynSwitchesHerListsWithFlag12)
{
    struct Pages {
        std::vector<int> flags;
        int buy;
        int sell;
    };
    // Without flag 12 she buys by list 190 and sells from page 188, with it by 191 and from 189.
    for (const Pages& p : {Pages{{}, 188, 190}, Pages{{12}, 189, 191}}) {
        rig.merchantGoods = {p.sell};
        runDialogueCase(rig, Olwyn, {"wares, sell, nothing", p.flags, 0, {4, 6, 7},
                                     {{4, 6, 5, 7}, {4, 6, 7}, {4, 6, 7}}, 6, {}, 0});
        EXPECT_EQ(rig.buyPages, (std::vector<int>{p.buy}));
        EXPECT_EQ(rig.sellPages, (std::vector<int>{p.sell}));
        // The goods now belong to the list that is not in use, 191 in the first round and 190 in
        // the second, so state 6 must vanish from her offers although the avatar has something to
        // sell.
        rig.merchantGoods = {p.sell == 190 ? 191 : 190};
        runDialogueCase(rig, Olwyn, {"goods only for the other list", p.flags, 0, {5, 7}, {{4, 5, 7}, {4, 7}}, 6, {}, 0});
    }
    rig.merchantGoods.clear();
    runDialogueCase(rig, Olwyn, {"after the voyage: only goodbye", {750}, 0, {7}, {{4, 5, 7}}, 2, {}, 0});
    runDialogueCase(rig, Olwyn, {"passing", {}, 100, {}, {}, 1, {}, 0, false});
}

TEST_F(ScornholdAndLakemereTest, WalkerEndsEveryPathOfEveryEntry)
{
    areas.cover({NicodemusConversationProcess::Shop});
    // Goods for both 190 and 191 keep Olwyn's selling within reach of the walker whether flag 12
    // is set or not, and the covered shop does the same for Nico's trade.
    rig.merchantGoods = {190, 191, 195};
    const std::vector<std::map<int, int>> flagSets = {
        {}, {{83, 1}}, {{83, 1}, {326, 1}}, {{84, 1}, {86, 1}, {87, 1}}, {{518, 1}}, {{520, 1}, {88, 1}},
        {{17, 1}}, {{2, 1}}, {{2, 1}, {12, 1}}, {{2, 1}, {11, 1}, {12, 1}}, {{750, 1}}};
    walkEveryEntry(rig, Nico, {0, 100, 101}, flagSets, 600);
    walkEveryEntry(rig, Ooli, {0, 2, 101, 102, 103, 104}, flagSets);
    walkEveryEntry(rig, Orson, {0, 2}, flagSets);
    walkEveryEntry(rig, Olwyn, {0, 100}, flagSets);
}

} // namespace scornholdandlakemeretest
