// Thornwick's townsfolk and trades through the talk rig: the generic pair's remarks, Teresa, and the
// bowyer's training tests of dexterity, ranged level and gold, his shop page and his approach greeting.

#include "npc/NPCRecord.h"
#include "talk/GlobalFlags.h"
#include "talk/ScriptServices.h"
#include "core/Random.h"
#include "talk/regions/ElainaConversationProcess.h"
#include "talk/regions/HarrisonConversationProcess.h"
#include "talk/regions/JamesConversationProcess.h"
#include "talk/regions/LucConversationProcess.h"
#include "talk/regions/LucyConversationProcess.h"
#include "talk/regions/SvenConversationProcess.h"
#include "talk/regions/TeresaConversationProcess.h"
#include "talk/regions/ThornwickGenericConversationProcess.h"
#include "talk/regions/VuvedorConversationProcess.h"
#include "tests/support/TalkRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace thornwicktradestest {

// Drives the conversation handlers of the Thornwick table through a TalkRig and compares what the
// rig recorded, such as spoken lines, menus offered, flags changed, trade pages, triggers and
// fights. A talk is set up with flags and a queue of states to pick, then run until it ends,
// either step by step or through talkFrom. Flags do not carry over from one talk to the next, so a
// test passes in by hand what an earlier talk would have set. Path walkers then start handlers
// from several entries and flag sets and require that no path is left unended.
constexpr int Vuvedor = VuvedorConversationProcess::Npc;
constexpr int ThornwickTable = 8;
constexpr int RangedSkill = 4;

class ThornwickTradesTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the rig and its records start afresh
    // there; within one test the same rig serves several talks in turn.
    TalkRig rig{{{Vuvedor, "Vuvedor"}}};
    UsecodeHandler vuvedor = talkTableHandler(ThornwickTable, Vuvedor);

    // A talk with the avatar's dexterity and ranged level set.
    void train(int dexterity, int ranged, const std::vector<int>& picks)
    {
        // The reset comes first, so that nothing left from the previous talk stands beside the
        // values set below.
        rig.reset();
        GlobalFlags::set(195, 1);
        GlobalFlags::set(249, 1);
        npcTable[0].dexterity = dexterity;
        npcTable[0].skills[RangedSkill] = ranged;
        // Picks are state numbers, not positions in the menu, and are used in order, one for each
        // menu. With {22, 13, 4} the first menu {22, 9, 4} yields 22 and the second {13, 12}
        // yields 13.
        rig.pickStates.assign(picks.begin(), picks.end());
        rig.start(vuvedor, Vuvedor, 1);
        // ASSERT_TRUE needs a function that returns void, which is why this helper gives its
        // caller no result and leaves it to read the rig.
        ASSERT_TRUE(rig.runUntilEnded());
    }
};

struct TrainingCase {
    const char* what;
    int dexterity;
    int ranged;
    const char* last;   // the last line
    // True when the talk must get as far as state 17, which the test finds by the rig's log rather
    // than by a spoken line.
    bool priced;
};

TEST_F(ThornwickTradesTest, TrainingTestsDexterityRangedLevelAndGold)
{
    // The rows separate the tests from one another. Dexterity 1 and ranged level 0 both bring the
    // advice to practise, each with the other value high enough not to be in doubt; dexterity 2
    // with level 2 is turned away as good already; 2 with level 1 passes both tests and fails only
    // at the price.
    const std::vector<TrainingCase> cases = {
        {"clumsy", 1, 1, "Practise first, then come back.", false},
        {"never shot", 3, 0, "Practise first, then come back.", false},
        {"already good", 2, 2, "I have nothing to teach so good an archer.", false},
        {"ready without the gold", 2, 1, "Then I cannot train thee.", true},
    };
    for (const TrainingCase& c : cases) {
        // The same three picks serve every row. The 4 leaves the menu {9, 4} where the talk
        // returns to one; the row without the gold ends after two menus and never comes to it.
        train(c.dexterity, c.ranged, {22, 13, 4});
        EXPECT_EQ(rig.offers[0].states, (std::vector<int>{22, 9, 4})) << c.what;
        EXPECT_EQ(rig.offers[1].states, (std::vector<int>{13, 12})) << c.what;
        ASSERT_FALSE(rig.lines.empty()) << c.what;
        const std::vector<std::string> lines = rig.spoken();
        // The line is looked for anywhere in the talk, so its place among the others is not
        // checked.
        const bool lastSeen = std::find(lines.begin(), lines.end(), c.last) != lines.end();
        EXPECT_TRUE(lastSeen) << c.what;
        EXPECT_EQ(rig.logged("talk: VuvedorConversationProcess state 17"), c.priced ? 1 : 0) << c.what;
        EXPECT_EQ(npcTable[0].skills[RangedSkill], c.ranged) << c.what << ": no training";
        EXPECT_TRUE(rig.triggers.empty()) << c.what;
    }
    // This reads the rig after the loop, so it speaks of the last row only, the one that reached
    // the price. A new row added at the end of the table would change what is tested here.
    EXPECT_EQ(rig.offers.size(), 2u) << "without the gold the talk ends";

    // Dexterity 2 with level 2 is refused training, but the talk goes back to a menu from which 22
    // has gone. Picking 9 there opens his shop page, so a refusal does not cost the player the
    // shop.
    train(2, 2, {22, 13, 9});
    EXPECT_EQ(rig.offers.back().states, (std::vector<int>{9, 4}));
    EXPECT_EQ(rig.buyPages, (std::vector<int>{180}));
}

// With real gold: 1999 is refused and 2000 taken, the avatar trained and the bowyer out back; the
// fee joins his own gold, and vanishes when he holds none (it is added only to a pile he has).
TEST(VuvedorFee, TwoThousandGoldTrainAndTheFeeJoinsHisGold)
{
    constexpr int Gold = ScriptServices::GoldType;
    struct Case {
        int paid;
        int his;
        bool trained;
        int hisAfter;
    };
    // Built WithItems because the test hands out gold and counts it afterwards; the test stands
    // outside the fixture so that it can have a rig of its own kind.
    TalkRig rig{{{Vuvedor, "Vuvedor"}}, TalkRig::WithItems};
    for (const Case& c : {Case{1999, 5, false, 5}, Case{2000, 5, true, 2005}, Case{2000, 0, true, 0}}) {
        SCOPED_TRACE(testing::Message() << c.paid << " paid, he holds " << c.his);
        rig.reset();
        // Both inventories are emptied in every round, so the amounts read at the end come only
        // from the gold given here.
        rig.emptyInventory(0);
        rig.emptyInventory(Vuvedor);
        rig.give(0, Gold, c.paid);
        // The row with 0 must leave him without any pile at all, since that is the case in which
        // the fee is not added.
        if (c.his > 0)
            rig.give(Vuvedor, Gold, c.his);
        GlobalFlags::set(195, 1);
        GlobalFlags::set(249, 1);
        npcTable[0].dexterity = 2;
        npcTable[0].skills[RangedSkill] = 1;
        rig.pickStates = {22, 13};
        rig.start(talkTableHandler(ThornwickTable, Vuvedor), Vuvedor, 1);
        ASSERT_TRUE(rig.runUntilEnded());
        // Dexterity 2 and level 1 pass the tests of skill in every round, so the gold alone
        // decides whether the level goes from 1 to 2.
        EXPECT_EQ(npcTable[0].skills[RangedSkill], c.trained ? 2 : 1);
        EXPECT_EQ(rig.quantity(0, Gold), c.trained ? 0 : c.paid);
        EXPECT_EQ(rig.quantity(Vuvedor, Gold), c.hisAfter);
        // State 26 is reached only with the fee paid. The test below starts in that state directly
        // and checks its trigger and its line, so here it is enough to count them.
        EXPECT_EQ(rig.logged("talk: VuvedorConversationProcess state 26"), c.trained ? 1 : 0);
        EXPECT_EQ(rig.triggers.size(), c.trained ? 1u : 0u);
    }
}

TEST_F(ThornwickTradesTest, AfterTheTrainingHeGoesOutBackAndPraises)
{
    // Starting at state 26 skips the menus and the payment, so the praise and the trigger are
    // tested without any gold or flag.
    ASSERT_TRUE(rig.talkFrom(vuvedor, Vuvedor, 26, {}));
    EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{Vuvedor, 1}}));
    EXPECT_EQ(rig.spoken(), (std::vector<std::string>{"Fine shooting!"}));
}

TEST_F(ThornwickTradesTest, ApproachGreetingStopsOnceSpoken)
{
    ASSERT_TRUE(rig.talkFrom(vuvedor, Vuvedor, 2, {}));
    EXPECT_EQ(rig.lines.size(), 1u);
    // Entry 1 is the talk itself and entry 2 the approach. Leaving at once with 4 is enough to set
    // 754, the flag that silences the approach in the next step.
    ASSERT_TRUE(rig.talkFrom(vuvedor, Vuvedor, 1, {}, {4}));
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{754, 1}}));
    ASSERT_TRUE(rig.talkFrom(vuvedor, Vuvedor, 2, {754}));
    EXPECT_TRUE(rig.lines.empty());
}

TEST_F(ThornwickTradesTest, WalkerEndsEveryPath)
{
    // The flag sets lead the handler into its different openings; {195, 249} is the one under
    // which the training tests above run.
    const std::vector<std::map<int, int>> flagSets = {{}, {{208, 1}}, {{195, 1}}, {{195, 1}, {249, 1}}};
    for (const auto& flags : flagSets) {
        // Entry 100 is started by no other test of these people, so the walkers alone cover it.
        for (int entry : {1, 2, 100}) {
            const PathWalk walk = walkPaths(rig, vuvedor, Vuvedor, entry, flags, 150, 5);
            EXPECT_TRUE(walk.unended.empty()) << "entry " << entry;
        }
    }
}

struct RemarkCase {
    int npc;
    UsecodeHandler handler;
    // References to the handler class's own remark tables, so a change of wording there needs no
    // change here.
    const ThornwickGenericConversationProcess::Remarks& before;
    const ThornwickGenericConversationProcess::Remarks& after;
};

TEST(ThornwickTownsfolkTest, GenericPairRemarksByTheShrineAndTheDrawAndIgnoresTheApproach)
{
    using Male = ThornwickGenericMaleConversationProcess;
    using Female = ThornwickGenericFemaleConversationProcess;
    // Teresa stands on the rig for the last part of the test, which has nothing to do with the
    // generic pair.
    TalkRig rig{{{Male::Npc, "Townsman"}, {Female::Npc, "Townswoman"}, {TeresaConversationProcess::Npc, "Teresa"}}};
    const std::vector<RemarkCase> cases = {
        {Male::Npc, talkTableHandler(ThornwickTable, Male::Npc), Male::BeforeShrine, Male::AfterShrine},
        {Female::Npc, talkTableHandler(ThornwickTable, Female::Npc), Female::BeforeShrine, Female::AfterShrine},
    };
    for (const RemarkCase& c : cases) {
        for (bool cleansed : {false, true}) {
            std::set<std::string> heard;
            // The particular seeds do not matter as long as they give both outcomes of the draw
            // under each setting of the shrine; the check on heard fails if a changed list does
            // not.
            for (std::uint32_t seed : {7u, 99u, 555u, 1234u, 2024u, 4242u, 8080u, 31337u, 40000u, 48879u, 65535u}) {
                rig.reset();
                if (cleansed)
                    GlobalFlags::set(249, 1);
                // The draw is worked out ahead of the talk. After seeding, the same two calls are
                // made in the order in which the talk makes them, and the seed is then set again
                // so that the talk gets the same numbers. One more draw in the talk before its
                // remark would make the expected line wrong.
                seedRandom(seed);
                randomBelow(10);   // the talk's own draw as it is made: its random camera
                const int draw = randomBelow(2);
                seedRandom(seed);
                rig.start(c.handler, c.npc, 1);
                ASSERT_TRUE(rig.runUntilEnded());
                const auto& remarks = cleansed ? c.after : c.before;
                ASSERT_EQ(rig.lines.size(), 1u);
                // The order is reversed: a draw of 1 takes the first remark and a draw of 0 the
                // second.
                EXPECT_EQ(rig.lines[0].text, remarks[draw == 1 ? 0 : 1]) << c.npc << " seed " << seed;
                EXPECT_EQ(rig.lines[0].displayMode, 5) << "staged";
                heard.insert(rig.lines[0].text);
            }
            EXPECT_EQ(heard.size(), 2u) << "both draws were seen";
        }
        ASSERT_TRUE(rig.talkFrom(c.handler, c.npc, 2, {}));
        EXPECT_TRUE(rig.lines.empty()) << "the approach ends at once";
    }

    const UsecodeHandler teresa = talkTableHandler(ThornwickTable, TeresaConversationProcess::Npc);
    ASSERT_TRUE(rig.talkFrom(teresa, TeresaConversationProcess::Npc, 1, {}));
    EXPECT_EQ(rig.spoken(), (std::vector<std::string>{"It is a nice day for a hanging."})) << "clear weather";
    ASSERT_TRUE(rig.talkFrom(teresa, TeresaConversationProcess::Npc, 1, {249}));
    EXPECT_EQ(rig.spoken(), (std::vector<std::string>{"Greetings, Avatar!"}));
}

// Luc, Sven and Harrison share one rig. The helper finds a handler in the Thornwick table by NPC
// number, so a test names only the person, the entry, the flags set beforehand and the states to
// pick.
class ThornwickTownTalkTest : public ::testing::Test {
protected:
    static constexpr int Luc = LucConversationProcess::Npc;
    static constexpr int Sven = SvenConversationProcess::Npc;
    static constexpr int Harrison = HarrisonConversationProcess::Npc;
    TalkRig rig{{{Luc, "Luc"}, {Sven, "Sven"}, {Harrison, "Harrison"}}};

    void talk(int npc, int entry, const std::vector<int>& flags, const std::vector<int>& picks = {})
    {
        ASSERT_TRUE(rig.talkFrom(talkTableHandler(ThornwickTable, npc), npc, entry, flags, picks));
    }
};

TEST_F(ThornwickTownTalkTest, HarrisonsHostileAnswerMakesLaterTalksFights)
{
    // Answering with 4 and then 18 starts the fight and sets both 410 and 736, which the later
    // talks are given in different combinations.
    talk(Harrison, 1, {}, {4, 18});
    EXPECT_EQ(rig.offeredStates(), (std::vector<std::vector<int>>{{5, 4, 17}, {8, 18, 7}}));
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{410, 1}, {736, 1}}));
    EXPECT_EQ(rig.fights, (std::vector<std::pair<int, int>>{{Harrison, 0}}));
    // Flags 195 and 249 alone would bring his apology, as the last talk of this test shows. With
    // the two hostile flags beside them he fights without a word, so the quarrel outranks the
    // restored shrine.
    talk(Harrison, 1, {410, 736, 195, 249});
    EXPECT_TRUE(rig.lines.empty());
    EXPECT_EQ(rig.logged("talk: HarrisonConversationProcess state 18"), 1) << "straight to the fight";
    talk(Harrison, 1, {410});
    EXPECT_EQ(rig.lines.size(), 1u) << "off my land";
    talk(Harrison, 1, {195, 249});
    EXPECT_EQ(rig.lines.size(), 3u) << "his apology";
}

TEST_F(ThornwickTownTalkTest, SvenAsksAboutDrinksByTheFormAndLucTellsOfTheTrialOnce)
{
    talk(Sven, 1, {}, {4});
    EXPECT_EQ(rig.offeredStates(), (std::vector<std::vector<int>>{{7, 6, 4}}));
    // Flag 206 is the one Lucy's talk sets when the form is signed; it puts 5 in the place of 6 in
    // Sven's menu.
    talk(Sven, 1, {206}, {4});
    EXPECT_EQ(rig.offeredStates(), (std::vector<std::vector<int>>{{7, 5, 4}}));
    talk(Sven, 1, {}, {6, 7, 4});
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{207, 1}}));
    EXPECT_EQ(rig.offeredStates().back(), (std::vector<int>{8, 4})) << "once told of the form";

    talk(Luc, 1, {}, {5});
    EXPECT_EQ(rig.journal.size(), 1u);
    // Flag 721 stands for a trial already told of: the same pick then writes nothing in the
    // journal.
    talk(Luc, 1, {721}, {5});
    EXPECT_TRUE(rig.journal.empty());
    talk(Luc, 1, {195, 249});
    EXPECT_EQ(rig.lines.size(), 3u);
    // Speaker 0 is the avatar, who answers between two lines of Luc's talk.
    EXPECT_EQ(rig.lines[1].speaker, 0);
}

TEST_F(ThornwickTownTalkTest, WalkerEndsEveryPath)
{
    // Every person is walked with every set, also with flags that matter to only one of them:
    // three people, five sets and three entries make 45 walks.
    const std::vector<std::map<int, int>> flagSets = {{}, {{195, 1}}, {{195, 1}, {249, 1}}, {{206, 1}}, {{410, 1}}};
    for (int npc : {Luc, Sven, Harrison}) {
        for (const auto& flags : flagSets) {
            for (int entry : {1, 2, 100}) {
                const PathWalk walk = walkPaths(rig, talkTableHandler(ThornwickTable, npc), npc, entry, flags, 150, 5);
                EXPECT_TRUE(walk.unended.empty()) << "NPC " << npc << " entry " << entry;
            }
        }
    }
}

class ThornwickShopsTest : public ::testing::Test {
protected:
    static constexpr int Lucy = LucyConversationProcess::Npc;
    static constexpr int James = JamesConversationProcess::Npc;
    TalkRig rig{{{Lucy, "Lucy"}, {James, "James"}}};

    void talk(int npc, int entry, const std::vector<int>& flags, const std::vector<int>& picks = {})
    {
        ASSERT_TRUE(rig.talkFrom(talkTableHandler(ThornwickTable, npc), npc, entry, flags, picks));
    }
};

TEST_F(ThornwickShopsTest, LucyServesOnlyWithTheFormUntilTheShrineIsRestored)
{
    // With 205 alone, picking 13 leads through an extra menu {11, 10}; choosing 11 there sets 206,
    // and only then does the drinks page open.
    talk(Lucy, 1, {205}, {13, 11, 7});
    EXPECT_EQ(rig.offeredStates(), (std::vector<std::vector<int>>{{8, 13, 7}, {11, 10}, {12, 7}}));
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{206, 1}}));
    EXPECT_EQ(rig.buyPages, (std::vector<int>{178})) << "the page the hook could not open; the talk still goes on";

    talk(Lucy, 1, {205, 206}, {13, 7});
    EXPECT_EQ(rig.offeredStates().size(), 2u) << "signed: straight to the drinks";
    EXPECT_EQ(rig.buyPages, (std::vector<int>{178}));

    // With 249 set neither form flag is needed: 14 opens the same page 178 straight from the first
    // menu.
    talk(Lucy, 1, {249}, {14, 7});
    EXPECT_EQ(rig.offeredStates(), (std::vector<std::vector<int>>{{15, 14, 7}, {14, 7}}));
    EXPECT_EQ(rig.buyPages, (std::vector<int>{178}));
    EXPECT_TRUE(rig.changedFlags().empty()) << "no form";
}

TEST_F(ThornwickShopsTest, JamesOffersTheSaleOnlyWithGoodsAndRemarksOnTheMoonsInTheEvening)
{
    talk(James, 1, {}, {18});
    EXPECT_EQ(rig.offeredStates(), (std::vector<std::vector<int>>{{6, 7, 18}}));
    // Goods set on the rig are still there when the talk starts. They add 13 to the menu, and it
    // stays on offer after the sale, while 7 is gone from the last menu.
    rig.merchantGoods = {JamesConversationProcess::Buys};
    talk(James, 1, {}, {13, 18});
    EXPECT_EQ(rig.offeredStates().front(), (std::vector<int>{6, 13, 7, 18}));
    EXPECT_EQ(rig.sellPages, (std::vector<int>{207}));
    EXPECT_EQ(rig.offeredStates().back(), (std::vector<int>{6, 13, 18}));
    // The goods are taken away by hand so that the talks by the clock run without them.
    rig.merchantGoods.clear();

    // Clock units in one hour; half past six in the evening is 18 * 540000 + 270000 = 9990000
    // units.
    constexpr std::uint32_t Hour = 540000;
    // Two lines at ten and still two at eighteen exactly, but three half an hour later: the hour
    // itself does not yet count as evening.
    for (const auto& [clock, lines] :
         std::vector<std::pair<std::uint32_t, std::size_t>>{{10 * Hour, 2}, {18 * Hour, 2}, {18 * Hour + Hour / 2, 3}}) {
        // The steps are written out instead of calling talk(), so that the clock is set between
        // the reset and the start.
        rig.reset();
        GlobalFlags::set(195, 1);
        rig.clockUnits = clock;
        rig.pickStates = {14};
        rig.start(talkTableHandler(ThornwickTable, James), James, 1);
        ASSERT_TRUE(rig.runUntilEnded());
        EXPECT_EQ(rig.lines.size(), lines) << "at " << clock / Hour << " hours and " << clock % Hour << " units";
        EXPECT_EQ(rig.buyPages, (std::vector<int>{177}));
    }
}

TEST_F(ThornwickShopsTest, WalkerEndsEveryPath)
{
    // The goods put the sale among James's choices, so the walker goes down that branch too.
    rig.merchantGoods = {JamesConversationProcess::Buys};
    const std::vector<std::map<int, int>> flagSets = {{}, {{195, 1}}, {{205, 1}}, {{205, 1}, {206, 1}}, {{249, 1}}};
    for (int npc : {Lucy, James}) {
        for (const auto& flags : flagSets) {
            for (int entry : {1, 2, 100}) {
                const PathWalk walk = walkPaths(rig, talkTableHandler(ThornwickTable, npc), npc, entry, flags, 150, 5);
                EXPECT_TRUE(walk.unended.empty()) << "NPC " << npc << " entry " << entry;
            }
        }
    }
}

TEST(ThornwickGossipTest, ElainaAndTeresaSpeakByTurnsByTheTrialAndTheShrine)
{
    constexpr int Elaina = ElainaConversationProcess::Npc;
    constexpr int Teresa = ElainaConversationProcess::Teresa;
    TalkRig rig{{{Elaina, "Elaina"}, {Teresa, "Teresa"}}};
    const UsecodeHandler elaina = talkTableHandler(ThornwickTable, Elaina);

    // In the approach Elaina has the even lines and Teresa the odd ones, which makes Elaina speak
    // first and last of the five.
    ASSERT_TRUE(rig.talkFrom(elaina, Elaina, 2, {}));
    ASSERT_EQ(rig.lines.size(), 5u);
    for (std::size_t i = 0; i < rig.lines.size(); ++i) {
        EXPECT_EQ(rig.lines[i].speaker, i % 2 ? Teresa : Elaina);
        // Mode 1 here against mode 5 for the staged remarks of the generic pair tells the two
        // kinds of line apart.
        EXPECT_EQ(rig.lines[i].displayMode, 1) << "unstaged gossip";
    }
    ASSERT_TRUE(rig.talkFrom(elaina, Elaina, 2, {195}));
    EXPECT_TRUE(rig.lines.empty());

    // State 10 is not in the first menu and appears only after 8 has been picked, so these picks
    // work in this order alone.
    ASSERT_TRUE(rig.talkFrom(elaina, Elaina, 1, {}, {8, 10}));
    EXPECT_EQ(rig.offeredStates(), (std::vector<std::vector<int>>{{9, 8, 7}, {7, 9, 10}}));
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{717, 1}}));
    EXPECT_EQ(rig.lines[0].speaker, Teresa);

    ASSERT_TRUE(rig.talkFrom(elaina, Elaina, 1, {195}, {10}));
    EXPECT_EQ(rig.offeredStates(), (std::vector<std::vector<int>>{{12, 11, 10}}));
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{718, 1}}));

    ASSERT_TRUE(rig.talkFrom(elaina, Elaina, 1, {195, 249}));
    EXPECT_EQ(rig.lines.size(), 7u);
    EXPECT_TRUE(rig.offers.empty());

    // The three sets follow the stages tested above: before the trial, after it, and with the
    // shrine restored.
    for (const std::map<int, int>& flags : std::vector<std::map<int, int>>{{}, {{195, 1}}, {{195, 1}, {249, 1}}}) {
        for (int entry : {1, 2}) {
            const PathWalk walk = walkPaths(rig, elaina, Elaina, entry, flags, 150, 5);
            EXPECT_TRUE(walk.unended.empty()) << "entry " << entry;
        }
    }
}

} // namespace thornwicktradestest
