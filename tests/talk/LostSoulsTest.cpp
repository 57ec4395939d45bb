/*
 * Plays the talks of Calan, Brock and Elizabeth through a TalkRig and compares what they leave
 * behind with literal expectations. A test queues the answers as state numbers, starts a talk at
 * an entry state, runs it to its end and then reads flags, journal, offers and triggers. The flags
 * live in GlobalFlags, outside the rig, so a second talk builds on the first until rig.reset()
 * gives the next case a fresh start. The reunion test builds its own rig with items, since the
 * baby must change hands there.
 */
#include "talk/GlobalFlags.h"
#include "talk/TalkTables.h"
#include "talk/dialogues/BrockConversationProcess.h"
#include "talk/dialogues/CalanConversationProcess.h"
#include "talk/dialogues/ElizabethConversationProcess.h"
#include "tests/support/TalkRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace lostsoulstest {

constexpr int Calan = CalanConversationProcess::Npc;
constexpr int Brock = BrockConversationProcess::Npc;
constexpr int Elizabeth = ElizabethConversationProcess::Npc;

class LostSoulsTest : public ::testing::Test {
protected:
    TalkRig rig{{{Calan, "Calan"}, {Brock, "Brock"}, {Elizabeth, "Elizabeth"}}};

    // A talk on top of the flags the talks before left.
    void talk(int npc, int entry, std::vector<int> picks)
    {
        rig.pickStates.assign(picks.begin(), picks.end());
        rig.start(talkTableHandler(9, npc), npc, entry);
        // A failed ASSERT leaves this helper but not the calling test, which goes on to its own
        // checks.
        ASSERT_TRUE(rig.runUntilEnded());
    }
};

TEST_F(LostSoulsTest, CalansThreeArgumentsInAnyOrderAcrossTalksBringTheAdmission)
{
    // Three of the six possible orders, each a rotation of the others, so every argument comes
    // first once, second once and last once.
    const std::vector<std::vector<int>> orders = {{10, 11, 12}, {12, 10, 11}, {11, 12, 10}};
    for (const std::vector<int>& order : orders) {
        rig.reset();
        // The first argument in one talk, the other two in the next.
        talk(Calan, 0, {5, 8, 9, order[0], 13});
        // No reset before this talk: it needs the flag of the argument made in the first one.
        talk(Calan, 0, {5, 8, 9, order[1], order[2], 15});
        EXPECT_EQ(GlobalFlags::get(278), 1) << order[0];
        // Which of the three flags stays 0 depends on the order, so their sum is checked: 1 + 1 +
        // 0.
        EXPECT_EQ(GlobalFlags::get(261) + GlobalFlags::get(262) + GlobalFlags::get(263), 2)
            << "the last argument leads straight to the admission without its flag";
        EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{Calan, 1}})) << "he ascends";
    }
}

TEST_F(LostSoulsTest, CalanTellsOfTheOracleOnce)
{
    GlobalFlags::set(261, 1);
    GlobalFlags::set(262, 1);
    // State 16 is picked twice, yet one journal entry is expected. Flags 261 and 262 were set
    // before the start, so they do not count as changed.
    talk(Calan, 14, {16, 17, 16, 15});
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{278, 1}, {487, 1}, {623, 1}}));
    EXPECT_EQ(rig.journal.size(), 1u);
}

TEST_F(LostSoulsTest, BrockOffersTheCandleOnlyAfterTheReunion)
{
    // Reads the rig when it is called, so it answers for the talk just run: true if state 9 stood
    // in one of the option lists.
    auto offersCandle = [this] {
        return std::any_of(rig.offers.begin(), rig.offers.end(), [](const TalkRig::Offer& offer) {
            return std::find(offer.states.begin(), offer.states.end(), 9) != offer.states.end();
        });
    };
    talk(Brock, 0, {12, 7, 8});
    EXPECT_FALSE(offersCandle());
    rig.reset();
    // The flag that Elizabeth's reunion sets, see TheBabyGoesToHerAndSheAscends.
    GlobalFlags::set(275, 1);
    talk(Brock, 0, {9, 10, 11, 8});
    EXPECT_TRUE(offersCandle());
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{622, 1}}));
    rig.reset();
    talk(Brock, 2, {});
    EXPECT_TRUE(rig.lines.empty()) << "coming near says nothing";
}

TEST_F(LostSoulsTest, ElizabethsPromiseIsJournalledOnlyThroughItsGuard)
{
    // Two ways to the promise, both ending in flag 264: through 16 without a journal entry,
    // through 18 with one.
    talk(Elizabeth, 0, {7, 11, 12, 16});
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{264, 1}}));
    EXPECT_TRUE(rig.journal.empty()) << "state 16 sets the flag itself";

    rig.reset();
    talk(Elizabeth, 0, {8, 15, 18});
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{264, 1}}));
    EXPECT_EQ(rig.journal.size(), 1u);

    rig.reset();
    GlobalFlags::set(264, 1);
    talk(Elizabeth, 0, {});
    EXPECT_EQ(rig.spoken(), (std::vector<std::string>{"Please, find my baby."})) << "without the baby";
}

// The promise kept: the avatar brings the baby (type 5451), Elizabeth takes it, learns what love is
// and, told of the Candle, ascends.
TEST(ElizabethsReunion, TheBabyGoesToHerAndSheAscends)
{
    constexpr int BabyType = 5451;
    TalkRig rig{{{Elizabeth, "Elizabeth"}}, TalkRig::WithItems};
    ASSERT_NE(rig.give(0, BabyType), nullptr);
    rig.pickStates.assign({22});
    // The promise from an earlier talk. Set before the start, it is missing from the changed flags
    // below.
    GlobalFlags::set(264, 1);
    rig.start(talkTableHandler(9, Elizabeth), Elizabeth, 0);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_TRUE(rig.held(0, BabyType).empty());
    EXPECT_EQ(rig.tagsNear(Elizabeth, BabyType), std::vector<int>{0}) << "a new one for her";
    EXPECT_EQ(rig.offeredStates(), (std::vector<std::vector<int>>{{22, 21, 24}}));
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{275, 1}}));
    EXPECT_EQ(rig.journal.size(), 1u) << "the way to the Candle";
    EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{Elizabeth, 1}})) << "she ascends";
}

TEST_F(LostSoulsTest, WalkerEndsEveryPath)
{
    for (int npc : {Calan, Brock, Elizabeth}) {
        // One fresh game and one further on: 275 opens Brock's talk after the reunion, 261 is one
        // of Calan's arguments already made.
        for (const std::map<int, int>& flags : {std::map<int, int>{}, {{275, 1}, {261, 1}}}) {
            const PathWalk walk = walkPaths(rig, talkTableHandler(9, npc), npc, 0, flags, 150, 5);
            EXPECT_TRUE(walk.unended.empty()) << npc;
        }
    }
}

} // namespace lostsoulstest
