/*
 * Plays whole conversations with Rirura, and one with Zuriv, and checks what is offered, said,
 * changed and triggered. The helper talk sets flags, queues the picks and runs one conversation to
 * its end, after which the tests read the rig's records. Global flags are the shared state: they
 * last from talk to talk until the rig is reset, so independent talks need a reset between them,
 * and the Zuriv talk leaves it out to build on Rirura's.
 */
#include "talk/GlobalFlags.h"
#include "talk/TalkTables.h"
#include "talk/dialogues/CorvinaConversationProcess.h"
#include "talk/dialogues/RiruraConversationProcess.h"
#include "tests/support/TalkRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace riruraconversationtest {

constexpr int Rirura = RiruraConversationProcess::Npc;
constexpr int Zuriv = CorvinaConversationProcess::Npc;
constexpr int VillageQuestion = 15;

class RiruraConversationTest : public ::testing::Test {
protected:
    TalkRig rig{{{Rirura, "Rirura"}, {Zuriv, "Zuriv"}}};
    RigAreas areas;

    // A talk with the flags set on top of those the talks before left.
    void talk(int npc, int entry, std::vector<int> picks, std::vector<int> flags = {})
    {
        // Flags go in before the start, so they count as the starting position: 482 set here does
        // not show up among the changed flags.
        for (int flag : flags)
            GlobalFlags::set(flag, 1);
        rig.pickStates.assign(picks.begin(), picks.end());
        rig.start(talkTableHandler(9, npc), npc, entry);
        // A fatal failure leaves only this helper, not the calling test, so callers check the size
        // of the offers before they index them.
        ASSERT_TRUE(rig.runUntilEnded());
    }

    static bool offers(const TalkRig::Offer& offer, int state)
    {
        return std::find(offer.states.begin(), offer.states.end(), state) != offer.states.end();
    }
};

TEST_F(RiruraConversationTest, VillageQuestionWaitsUntilHeToldOfHisVillage)
{
    talk(Rirura, 0, {5, 10, 8}, {482});
    ASSERT_EQ(rig.offers.size(), 3u);
    EXPECT_FALSE(offers(rig.offers[0], VillageQuestion)) << "not before he told of it, even with 482";
    EXPECT_FALSE(offers(rig.offers[1], VillageQuestion));
    EXPECT_EQ(rig.offers[2].states.front(), VillageQuestion) << "from state 10's list on, first";
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{519, 1}, {628, 1}}));

    rig.reset();
    talk(Rirura, 0, {7, 5, 9, 11, 13, 14, 16, 20});
    // Index 4 is the list from which the fifth pick, 13, is made.
    EXPECT_EQ(rig.offers[4].states, (std::vector<int>{16, 14, 13})) << "the courage reply without 482";
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{519, 1}, {629, 1}, {630, 1}, {267, 1}}));
}

TEST_F(RiruraConversationTest, HisNameChangesTheFarewellAndDropsTheQuestion)
{
    talk(Rirura, 0, {6, 5, 8});
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{266, 1}}));
    EXPECT_EQ(rig.offers[2].texts.back(), "Farewell, Rirura.");
    rig.reset();
    talk(Rirura, 0, {4, 5, 8}, {266});
    // The name is known through 266, so 6 must be gone from the list that follows the first pick.
    EXPECT_FALSE(offers(rig.offers[1], 6));
}

TEST_F(RiruraConversationTest, ApproachAndTriggerEntries)
{
    talk(Rirura, 2, {});
    ASSERT_EQ(rig.lines.size(), 1u);
    EXPECT_EQ(rig.lines[0].displayMode, 1);
    rig.reset();
    talk(Rirura, 21, {});
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{630, 1}, {267, 1}}));
}

TEST_F(RiruraConversationTest, RepentanceLeadsToTheBellAndZurivAsksOnlyOfWhatIsMissing)
{
    talk(Rirura, 0, {5, 10, VillageQuestion, 23, 28}, {482});
    EXPECT_EQ(rig.changedFlags()[327], 1);
    EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{Rirura, 1}}));
    EXPECT_EQ(rig.lines.back().text, "Beware: an evil arch-mage haunts the place.") << "his rest follows his lines";

    // The Book already found: Zuriv at Vorlasse offers the Candle and the Bell.
    areas.cover({32});
    // There is no reset since the talk with Rirura, so Zuriv sees the flags that talk left, with
    // 323 and the covered area 32 added.
    talk(Zuriv, 0, {48}, {323});
    ASSERT_FALSE(rig.offers.empty());
    EXPECT_EQ(rig.offers.back().states, (std::vector<int>{47, 45, 44, 48}));
}

TEST_F(RiruraConversationTest, WalkerEndsEveryPath)
{
    for (const std::map<int, int>& flags : {std::map<int, int>{}, {{482, 1}}, {{482, 1}, {519, 1}, {266, 1}}}) {
        const PathWalk walk = walkPaths(rig, talkTableHandler(9, Rirura), Rirura, 0, flags, 150, 5);
        EXPECT_TRUE(walk.unended.empty());
    }
}

} // namespace riruraconversationtest
