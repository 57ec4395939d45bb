// Darevuz through the talk rig: Lambert at the gate with Eris, the knights, the demons, Meranthon
// and Liselle, Old Jak's pages and training, and Sir Robin; tables of entries, flags and replies.

#include "npc/NPCRecord.h"
#include "talk/ScriptServices.h"
#include "talk/regions/DemonTriumvirateConversationProcess.h"
#include "talk/regions/GenericDemonTriumvirateConversationProcess.h"
#include "talk/regions/LiselleConversationProcess.h"
#include "talk/regions/MeranthonConversationProcess.h"
#include "talk/regions/OldJakConversationProcess.h"
#include "talk/regions/SgtLambertConversationProcess.h"
#include "talk/regions/SirArtosConversationProcess.h"
#include "talk/regions/SirErisConversationProcess.h"
#include "talk/regions/SirReynaldConversationProcess.h"
#include "talk/regions/SirReynaldGhostConversationProcess.h"
#include "talk/regions/SirRobinConversationProcess.h"
#include "tests/talk/DialogueCases.h"
#include "world/Item.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace darevuztest {

// The numbers come from the conversation classes, so the tables below use the same characters by
// which the handlers are looked up.
constexpr int Lambert = SgtLambertConversationProcess::Npc;
constexpr int Eris = SirErisConversationProcess::Npc;
constexpr int Artos = SirArtosConversationProcess::Npc;
constexpr int Reynald = SirReynaldConversationProcess::Npc;
constexpr int Ghost = SirReynaldGhostConversationProcess::Npc;
constexpr int Demon = DemonTriumvirateConversationProcess::Npc;
constexpr int GenericDemon = GenericDemonTriumvirateConversationProcess::Npc;
constexpr int Meranthon = MeranthonConversationProcess::Npc;
constexpr int Liselle = LiselleConversationProcess::Npc;
constexpr int Jak = OldJakConversationProcess::Npc;
constexpr int Robin = SirRobinConversationProcess::Npc;
constexpr int Gold = ScriptServices::GoldType;
constexpr int OneHanded = 1;   // the avatar's weapon levels: fists, one-handed, two-handed, staff, ranged

// One cast serves all the tests, because a talk can reach beyond the character addressed:
// Lambert's entry 102 runs a trigger of Ghost, and handing over the dragon head runs one of Eris.
// Ghost and Reynald share a display name, so only the number tells them apart.
const std::vector<TalkRig::Character> darevuz = {
    {Lambert, "Sgt. Lambert"}, {Eris, "Sir Eris"}, {Artos, "Sir Artos"}, {Reynald, "Sir Reynald"},
    {Ghost, "Sir Reynald"},    {Demon, "Demon"},   {GenericDemon, "Demon"}, {Meranthon, "Meranthon"},
    {Liselle, "Liselle"},      {Jak, "Old Jak"},   {Robin, "Sir Robin"}};

// Each test gets a new rig, but the flags and npcTable are global and outlive it. That is why the
// tests reset the rig before a run instead of counting on the new fixture.
class DarevuzTest : public ::testing::Test {
protected:
    TalkRig rig{darevuz};
};

TEST_F(DarevuzTest, LambertAtTheGate)
{
    // Picks and offers are read in step: in the first row 15 is chosen from {15, 16}, then 20 from
    // {28, 20}. The flags follow the order of the story, so a row presets what earlier talks would
    // have set. In these rows the journal count equals the number of changed flags between 705 and
    // 710; the row without the head changes 707 and 706 and so expects two entries. The ghost's
    // scene is one line shorter when Artos has pledged (flag 107), 8 against 9, and its trigger
    // belongs to Ghost although the talk was started with Lambert.
    const DialogueCase cases[] = {
        {"first meeting: Eris doubts, the quest taken", {}, 0, {15, 20}, {{15, 16}, {28, 20}}, 7,
         {{705, 1}, {106, 1}}, 1, true, {{Lambert, 1}}},
        {"after a refusal, before the quest: the offer again", {110}, 0, {17}, {{15, 17}}, 2, {}, 0},
        {"without the head: where to find a dragon, the other way in", {106}, 0, {28, 18},
         {{28, 20}, {19, 18, 20}}, 5, {{707, 1}, {706, 1}}, 2},
        {"asked after his brother without the shield", {106, 101}, 0, {}, {}, 2, {{100, 1}}, 0},
        {"the shield given, before the betrayal", {106, 105}, 0, {}, {}, 1, {}, 0},
        {"after the betrayal, before the Tome", {106, 105, 104}, 0, {}, {}, 1, {}, 0},
        {"the Tome read: asked to fight", {106, 105, 104, 103}, 0, {}, {}, 5, {}, 0, true, {{Lambert, 0}}},
        {"he will fight", {106, 105, 104, 103, 98}, 0, {}, {}, 1, {}, 0},
        {"the demons slain", {106, 105, 104, 103, 93}, 0, {}, {}, 1, {}, 0},
        {"the shrine restored, the Commander's fate unknown", {106, 105, 104, 103, 93, 123}, 0, {}, {}, 7, {}, 0},
        {"the shrine restored, the Commander's fate known", {106, 105, 104, 103, 93, 123, 99}, 0, {}, {}, 8, {},
         0},
        {"hailed from trigger data, then the refusal", {}, 100, {16}, {{15, 16}}, 8, {{705, 1}, {110, 1}}, 1, true,
         {{Lambert, 1}}},
        {"the brother's question from trigger data", {}, 101, {}, {}, 4, {{708, 1}}, 1},
        {"the ghost's scene with Artos pledged", {107}, 102, {}, {}, 8, {{710, 1}, {98, 1}}, 1, true,
         {{Ghost, 1}}},
        {"the ghost's scene: one more man needed", {}, 102, {}, {}, 9, {{710, 1}, {98, 1}}, 1, true, {{Ghost, 1}}},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Lambert, c);
}

TEST_F(DarevuzTest, LambertGoesOnWithoutErissRecord)
{
    // Flag 106 puts Lambert past the taking of the quest. The helper runs the talk twice, with and
    // without Eris, and compares the lines of the other speakers, so her own lines may vanish but
    // nobody else's may change.
    expectGoesOnWithout(rig, talkHandlerOf(Lambert), Lambert, 0, Eris, "SgtLambertConversationProcess", {106});
}

TEST_F(DarevuzTest, KnightsAndReynald)
{
    // The three meetings are flags 109, 108 and 96, set by the first talks with Eris, Artos and
    // Meranthon. With the gate open (179) and all three set, Eris has nothing left to say; with
    // 179 alone he still speaks and records his own meeting.
    const DialogueCase eris[] = {
        {"first meeting", {}, 0, {12, 6}, {{7, 13, 12}, {17, 14, 6}}, 2, {{109, 1}}, 0},
        {"the gate open, not all met", {179}, 0, {13, 6}, {{7, 13, 12}, {7, 8, 12, 6}}, 4, {{109, 1}}, 0},
        {"the gate open, all three met", {179, 109, 108, 96}, 0, {}, {}, 0, {}, 0, false},
        {"the approach at the open gate", {179}, 2, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : eris)
        runDialogueCase(rig, Eris, c);

    // Artos and Lambert each look at the other's pledge. Flag 98 comes from Lambert's side and 107
    // from Artos himself, so provoking Artos after Lambert has pledged takes 9 lines instead of
    // 10, and with both flags set a single unstaged line remains. Once flag 93 is set, the talk
    // sets 376 and writes a journal entry, until 123 replaces it with a short talk.
    const DialogueCase artos[] = {
        {"first meeting", {}, 0, {11, 7}, {{11, 10, 7}, {10, 9, 7}}, 4, {{108, 1}}, 0},
        {"the betrayal done, the Tome unread", {108, 104}, 0, {}, {}, 2, {}, 0},
        {"provoked into fighting, a third still needed", {108, 104, 103}, 0, {}, {}, 10, {{107, 1}, {711, 1}}, 1},
        {"provoked into fighting, Lambert pledged", {108, 104, 103, 98}, 0, {}, {}, 9, {{107, 1}, {711, 1}}, 1},
        {"both pledged", {107, 98}, 0, {}, {}, 1, {}, 0, false},
        {"the demons slain: the mantra", {93}, 0, {}, {}, 8, {{376, 1}}, 1},
        {"after the shrine", {93, 123}, 0, {}, {}, 2, {}, 0},
    };
    for (const DialogueCase& c : artos)
        runDialogueCase(rig, Artos, c);

    // Reynald speaks through entry 2 and not through entry 0, so the second row guards against
    // lines leaking into an ordinary talk.
    const DialogueCase reynald[] = {
        {"the dying knight", {}, 2, {}, {}, 2, {{478, 1}, {712, 1}}, 1, true, {{Reynald, 1}}},
        {"his own talk ends at once", {}, 0, {}, {}, 0, {}, 0, false},
    };
    for (const DialogueCase& c : reynald)
        runDialogueCase(rig, Reynald, c);
}

// The scene lines stay silent until the avatar has met Eris, Artos and Meranthon; the demon fights
// when talked to; the generic demon speaks only on 4 and 100, the ghost never in its own talk.
TEST_F(DarevuzTest, TheDemonsScenesWaitForTheThreeMeetings)
{
    // These flags are preset by hand, so the scenes can be tested without playing the three first
    // meetings.
    const std::vector<int> met = {109, 108, 96};
    const std::vector<std::pair<int, int>> fight = {{Demon, 0}};
    // Each row before the meetings leaves out a different one: 100 lacks flag 96, 101 lacks 109
    // and 102 lacks 108. A check that looked at two of the flags only would therefore fail one of
    // the rows. Flag 104, set by entry 102, is the one Lambert's and Artos's tables preset for the
    // time after the betrayal. In a fight pair the attacker comes first, and 0 is the avatar.
    // Entry 103 adds a taunt of five lines before the same fight and the same flag 738 as a plain
    // talk.
    const DialogueCase demon[] = {
        {"100 before the meetings", {109, 108}, 100, {}, {}, 0, {}, 0, false},
        {"101 before the meetings", {108, 96}, 101, {}, {}, 0, {}, 0, false},
        {"102 before the meetings", {109, 96}, 102, {}, {}, 0, {}, 0, false},
        {"100 after them", met, 100, {}, {}, 1, {}, 0, false, {{Demon, 1}}},
        {"101 after them", met, 101, {}, {}, 1, {}, 0, false, {{Demon, 3}}},
        {"102 after them: the sigil is theirs", met, 102, {}, {}, 2, {{104, 1}}, 0, false},
        {"talked to: the fight at once", {}, 0, {}, {}, 0, {{738, 1}}, 0, false, {}, fight},
        {"103 before the fight: the taunt, then the fight", {}, 103, {}, {}, 5, {{738, 1}}, 0, false, {}, fight},
        {"103 after the shrine and the demons", {123, 93}, 103, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : demon)
        runDialogueCase(rig, Demon, c);

    // Eris has scene lines of his own under 100 and 101, held back by the same three flags. Here
    // 100 is tried with one meeting and 101 with two, and neither is enough.
    const DialogueCase erisScene[] = {
        {"100 before the meetings", {109}, 100, {}, {}, 0, {}, 0, false},
        {"101 before the meetings", {109, 108}, 101, {}, {}, 0, {}, 0, false},
        {"100 after them", met, 100, {}, {}, 1, {}, 0, false},
        {"101 after them", met, 101, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : erisScene)
        runDialogueCase(rig, Eris, c);

    // Entry 102 belongs in the list although the ghost has a scene under that number: the scene is
    // played by Lambert's talk, and the ghost's own process must stay silent there.
    for (int entry : {0, 1, 2, 3, 4, 5, 100, 101, 102}) {
        SCOPED_TRACE(entry);
        ASSERT_TRUE(rig.talkFrom(talkHandlerOf(GenericDemon), GenericDemon, entry, {}));
        // The two comparisons bind tighter than the conditional, so entries 4 and 100 expect one
        // line and the rest none.
        EXPECT_EQ(rig.lines.size(), entry == 4 || entry == 100 ? 1u : 0u);
        ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Ghost), Ghost, entry, {}));
        EXPECT_TRUE(rig.lines.empty());
    }
    // The scene lines are non-positional, the taunt positional; all unstaged.
    const struct {
        int npc, entry;
        std::size_t lines;
        bool positional;
    } voices[] = {{Demon, 100, 1, false}, {Demon, 101, 1, false}, {Demon, 102, 2, false}, {Demon, 5, 5, true},
                  {Eris, 100, 1, false}, {Eris, 101, 1, false}};
    for (const auto& v : voices) {
        SCOPED_TRACE(testing::Message() << v.npc << " entry " << v.entry);
        // The meeting flags are needed here, since without them the scene entries would speak no
        // lines to examine.
        ASSERT_TRUE(rig.talkFrom(talkHandlerOf(v.npc), v.npc, v.entry, met));
        // The count is asserted first; with no lines the loop below would pass without checking
        // anything.
        ASSERT_EQ(rig.lines.size(), v.lines);
        for (const TalkRig::Line& line : rig.lines) {
            EXPECT_EQ(line.displayMode, 1) << line.text;
            EXPECT_EQ(line.positional, v.positional) << line.text;
        }
    }
}

TEST_F(DarevuzTest, MeranthonAndLiselle)
{
    // Flag 96 alone marks the meeting, and the next flag decides what Meranthon asks: 147 brings
    // back the offer {11, 10}, while 97 leads to the plea {13, 14}. Accepting the plea sets 111
    // and refusing it sets 94. After the healing (95) the first thanks sets 511, and a later talk
    // with 511 preset changes nothing though it still speaks two lines. The death scene is the one
    // row here with a journal entry and no changed flag.
    const DialogueCase meranthon[] = {
        {"first meeting: the Tome", {}, 0, {12, 8, 11}, {{9, 12, 7}, {9, 8, 7}, {11, 10}}, 10,
         {{96, 1}, {704, 1}, {97, 1}}, 2},
        {"the Tome refused earlier: asked again", {96, 147}, 0, {10}, {{11, 10}}, 2, {}, 0},
        {"the healing plea, refused", {96, 97}, 0, {14}, {{13, 14}}, 7, {{94, 1}}, 0},
        {"the healing plea, accepted", {96, 97}, 0, {13}, {{13, 14}}, 6, {{111, 1}}, 0},
        {"healed: thanks and karma once", {96, 97, 95}, 0, {}, {}, 2, {{511, 1}}, 0},
        {"healed: thanks again, no karma", {96, 97, 95, 511}, 0, {}, {}, 2, {}, 0},
        {"the healing scene", {}, 100, {}, {}, 3, {{95, 1}}, 0, true, {{Meranthon, 2}}},
        {"the death scene", {}, 105, {}, {}, 3, {}, 1, false, {{Meranthon, 1}}},
    };
    for (const DialogueCase& c : meranthon)
        runDialogueCase(rig, Meranthon, c);

    // Reply 10 is offered only while flag 393 is clear. In the first row it is picked, 393 is set
    // and the next offer shrinks from {10, 9, 8, 5} to {9, 8, 5}; in the second row 393 is preset,
    // so that shorter offer comes at once. Reply 5 stays in each offer as the way out.
    const DialogueCase liselle[] = {
        {"first meeting: the Avatar, then her name", {}, 0, {6, 10, 5}, {{7, 6, 5}, {10, 9, 8, 5}, {9, 8, 5}}, 5,
         {{432, 1}, {393, 1}}, 0},
        {"her name known: no name choice", {393}, 0, {6, 9, 5}, {{7, 6, 5}, {9, 8, 5}, {8, 5}}, 5, {{432, 1}}, 0},
        {"met, not yet healed", {432}, 0, {}, {}, 1, {}, 0},
        {"healed, the demons slain", {95, 93}, 0, {}, {}, 2, {}, 0},
        {"healed, the shrine restored", {95, 93, 123}, 0, {}, {}, 0, {}, 0, false},
    };
    for (const DialogueCase& c : liselle)
        runDialogueCase(rig, Liselle, c);
}

TEST_F(DarevuzTest, MeranthonsKarmaIsGivenOnce)
{
    rig.reset();
    // Read after the reset, so the comparison at the end starts from the value the talks start
    // from. Karma shows as a change in maximum mana.
    const int mana = npcTable[0].maxMana;
    // There is no reset between the runs: flag 511, set by the first one, has to survive into the
    // second, which then must not add another point. With a reset inside the loop the test would
    // see two first thanks.
    for (int run = 0; run < 2; ++run) {
        GlobalFlags::set(96, 1);
        GlobalFlags::set(97, 1);
        GlobalFlags::set(95, 1);
        rig.start(talkHandlerOf(Meranthon), Meranthon, 0);
        ASSERT_TRUE(rig.runUntilEnded());
    }
    EXPECT_EQ(npcTable[0].maxMana, mana + 1);
}

TEST_F(DarevuzTest, SirRobin)
{
    // The first two rows share their opening picks 5 and 7 and part at the third offer: with the
    // quest (106) it holds reply 12, without it reply 13 in the same place. Only the branch behind
    // 12 writes flag 713 and a journal entry.
    const DialogueCase cases[] = {
        {"Drakhollow with the quest: did he go in with Drake", {106}, 0, {5, 7, 12, 20, 23},
         {{6, 5, 4}, {6, 7, 4}, {16, 12, 4}, {21, 20, 22}, {25, 24, 23}}, 10, {{713, 1}}, 1},
        {"without it: what is he doing here", {}, 0, {5, 7, 13, 4}, {{6, 5, 4}, {6, 7, 4}, {16, 13, 4},
         {19, 18, 4}}, 5, {}, 0},
        {"after the shrine", {123}, 0, {}, {}, 4, {}, 0},
        {"the passer-by", {}, 2, {}, {}, 1, {}, 0, false},
    };
    for (const DialogueCase& c : cases)
        runDialogueCase(rig, Robin, c);
}

TEST_F(DarevuzTest, OldJaksChoicesFollowLevelAndGoods)
{
    // The field shown is compared with the first offer of the talk alone, in order, so a moved
    // reply fails as well as a missing one.
    struct Case {
        const char* what;
        int oneHanded;
        std::set<int> goods;
        std::vector<int> shown;
    };
    // Reply 13, the training, needs level 1 exactly: it is missing at 0 and again at 2. Reply 6
    // needs goods of list 348, and carrying 223 does not bring it up. Replies 4 and 7 are there in
    // each row.
    const Case cases[] = {
        {"level 0, no goods", 0, {}, {4, 7}},
        {"level 1: training", 1, {}, {13, 4, 7}},
        {"level 1 with goods of his list", 1, {348}, {13, 4, 6, 7}},
        {"goods of another list", 2, {223}, {4, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig.reset();
        npcTable[0].skills[OneHanded] = c.oneHanded;
        rig.merchantGoods = c.goods;
        rig.start(talkHandlerOf(Jak), Jak, 0);
        ASSERT_TRUE(rig.runUntilEnded());
        // Guards the index below, which would be out of range if the talk made no offer.
        ASSERT_FALSE(rig.offers.empty());
        EXPECT_EQ(rig.offers[0].states, c.shown);
    }
    rig.reset();
    rig.merchantGoods = {348};
    // Picks both trading replies in one talk, then leaves by 7. The page numbers prove that buying
    // and selling use different lists, and that the sell page is the same 348 whose goods bring up
    // reply 6.
    rig.pickStates = {4, 6, 7};
    rig.start(talkHandlerOf(Jak), Jak, 0);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(rig.buyPages, std::vector<int>{223});
    EXPECT_EQ(rig.sellPages, std::vector<int>{348});
}

// Gold is taken only with dexterity 2 or more: 2000, or 1500 once the demons are slain; the level
// rises by one and his trigger runs. A refusal, or too little gold, costs nothing.
TEST(OldJakTraining, TakesGoldOnlyFromADexterousAvatar)
{
    TalkRig rig{darevuz, TalkRig::WithItems};
    struct Case {
        const char* what;
        int dexterity;
        int gold;
        bool demonsSlain;
        std::vector<int> picks;
        int goldAfter;
        int levelAfter;
    };
    // The paying rows work out as 2500 - 2000 = 500 and 1600 - 1500 = 100; 1600 would not have
    // covered the full price, so the second row also proves the lower one. Dexterity 1 and gold
    // 1999 each lie one below their limit. The row with dexterity 1 makes the same picks as the
    // first and still must lose nothing.
    const Case cases[] = {
        {"trained at full price", 2, 2500, false, {13, 10}, 500, 2},
        {"trained at the thanks price", 3, 1600, true, {13, 12}, 100, 2},
        {"not dexterous enough", 1, 2500, false, {13, 10}, 2500, 1},
        {"refused", 2, 2500, false, {13, 9, 7}, 2500, 1},
        {"too little gold", 2, 1999, false, {13, 9, 7}, 1999, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig.reset();
        // What the avatar carries is not cleared by a reset, so gold left by the row before would
        // add to this row's sum.
        rig.emptyInventory(0);
        rig.give(0, Gold, c.gold);
        npcTable[0].dexterity = c.dexterity;
        // Training is offered at level 1 only, so each row must begin there.
        npcTable[0].skills[OneHanded] = 1;
        if (c.demonsSlain)
            GlobalFlags::set(93, 1);
        rig.pickStates.assign(c.picks.begin(), c.picks.end());
        rig.start(talkHandlerOf(Jak), Jak, 0);
        ASSERT_TRUE(rig.runUntilEnded());
        EXPECT_EQ(rig.quantity(0, Gold), c.goldAfter);
        EXPECT_EQ(npcTable[0].skills[OneHanded], c.levelAfter);
        // Level 2 can be reached only through a paid lesson, so it marks the rows in which his
        // trigger must have run.
        const bool trained = c.levelAfter == 2;
        EXPECT_EQ(rig.triggers.size(), trained ? 1u : 0u);
    }
}

// The head and the shield are found and taken by type with any tag; the shield Lambert receives has
// tag 0, the karma rises by one and the journal entry is written once.
TEST(LambertItems, HeadAndShieldAreTakenByAnyTag)
{
    TalkRig rig{darevuz, TalkRig::WithItems};
    NPCRecord* avatar = &npcTable[0];
    rig.reset();
    rig.emptyInventory(0);
    // Tag 7 is there to differ from 0, so a search for untagged items alone would miss the head.
    rig.give(0, SgtLambertConversationProcess::DragonHead, 0, 7);
    ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Lambert), Lambert, 0, {106}));
    EXPECT_FALSE(ScriptServices::hasItem(avatar, SgtLambertConversationProcess::DragonHead, 0));
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{101, 1}}));
    // The order matters in this comparison: Eris's trigger runs before Lambert's.
    EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{Eris, 3}, {Lambert, 3}}));
    EXPECT_EQ(rig.logged("talk: SgtLambertConversationProcess state 8"), 1);
    EXPECT_EQ(rig.logged("talk: SgtLambertConversationProcess state 14"), 1);

    // Without Eris's record the talk goes on without her: the head is taken all the same.
    rig.reset();
    rig.emptyInventory(0);
    rig.give(0, SgtLambertConversationProcess::DragonHead, 0, 7);
    // Eris is marked absent between the reset and the start, which is why this run is built step
    // by step instead of through talkFrom.
    rig.markAbsent(Eris);
    GlobalFlags::set(106, 1);
    rig.start(talkHandlerOf(Lambert), Lambert, 0);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_FALSE(rig.lines.empty());
    EXPECT_FALSE(ScriptServices::hasItem(avatar, SgtLambertConversationProcess::DragonHead, 0));
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{101, 1}}));

    // The first run gives the shield for the first time; the second presets flag 709, as if the
    // journal already had the entry. The shield is taken and karma given in both, so 709 holds
    // back the journal alone.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        rig.reset();
        rig.emptyInventory(0);
        rig.emptyInventory(Lambert);
        rig.give(0, SgtLambertConversationProcess::Shield, 0, 3);
        // Taken anew in each run, because each run raises it by one.
        const int mana = avatar->maxMana;
        const std::vector<int> flags = run == 0 ? std::vector<int>{106, 101} : std::vector<int>{106, 101, 709};
        ASSERT_TRUE(rig.talkFrom(talkHandlerOf(Lambert), Lambert, 0, flags));
        EXPECT_FALSE(ScriptServices::hasItem(avatar, SgtLambertConversationProcess::Shield, 0));
        // The vector holds run + 1 zeros: {0} after the first run and {0, 0} after the second. The
        // first shield is still found near Lambert although his inventory was emptied, so the
        // count grows.
        EXPECT_EQ(rig.tagsNear(Lambert, SgtLambertConversationProcess::Shield), std::vector<int>(run + 1, 0));
        EXPECT_EQ(avatar->maxMana, mana + 1);
        EXPECT_EQ(rig.journal.size(), run == 0 ? 1u : 0u) << "journal once";
    }
}

TEST_F(DarevuzTest, WalkerEndsEveryPathOfEveryEntry)
{
    // A list with one empty flag set, not an empty list; with no sets the walker's inner loop
    // would never run and the test would pass unchecked.
    const std::vector<std::map<int, int>> none = {{}};
    // Four entries under five flag sets make twenty walks. The sets follow the stages of Lambert's
    // talk, since a stage not preset here would leave its branches unwalked.
    walkEveryEntry(rig, Lambert, {0, 100, 101, 102},
                   {{}, {{110, 1}}, {{106, 1}}, {{106, 1}, {101, 1}}, {{106, 1}, {105, 1}, {104, 1}, {103, 1}}});
    // The limits are given here in place of the defaults of 200 runs and depth 6. A walk cut short
    // by its limits fails the test, so new replies may call for higher numbers.
    walkEveryEntry(rig, Eris, {0, 2, 100, 101}, {{}, {{179, 1}}, {{179, 1}, {109, 1}, {108, 1}, {96, 1}}}, 1000, 5);
    walkEveryEntry(rig, Artos, {0, 4, 5, 12}, {{}, {{108, 1}, {104, 1}}, {{93, 1}}}, 1000, 5);
    walkEveryEntry(rig, Reynald, {0, 2, 4, 5}, none);
    walkEveryEntry(rig, Ghost, {0, 2, 100, 102}, none);
    walkEveryEntry(rig, Demon, {0, 4, 5, 6, 100, 101, 102, 103}, {{}, {{109, 1}, {108, 1}, {96, 1}}, {{738, 1}}});
    walkEveryEntry(rig, GenericDemon, {0, 4, 100}, none);
    walkEveryEntry(rig, Meranthon, {0, 100, 101, 102, 103, 104, 105},
                   {{}, {{96, 1}, {147, 1}}, {{96, 1}, {97, 1}}, {{96, 1}, {97, 1}, {95, 1}}}, 1000, 5);
    walkEveryEntry(rig, Liselle, {0}, {{}, {{393, 1}}, {{95, 1}, {93, 1}}});
    walkEveryEntry(rig, Jak, {0, 100}, {{}, {{93, 1}}, {{123, 1}}});
    walkEveryEntry(rig, Robin, {0, 2}, {{}, {{106, 1}}, {{123, 1}}}, 2000, 5);
}

} // namespace darevuztest
