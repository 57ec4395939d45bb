/*
 * Drives two conversation processes, both called Zuriv in the rig, and checks the lines, flags,
 * journal entries and triggers each talk leaves behind. A helper resets the rig, sets flags,
 * queues replies by target state and runs the talk to its end. Area coverage is kept apart from
 * that reset, so a test chooses it before talking and it holds for the talks that follow.
 */
#include "talk/GlobalFlags.h"
#include "talk/TalkTables.h"
#include "talk/dialogues/CorvinaCourtConversationProcess.h"
#include "talk/dialogues/CorvinaDressConversationProcess.h"
#include "tests/support/TalkRig.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

constexpr int FalseZuriv = CorvinaCourtConversationProcess::Npc;
constexpr int HouseZuriv = CorvinaDressConversationProcess::Npc;

class CorvinaScenesTest : public ::testing::Test {
protected:
    TalkRig rig{{{FalseZuriv, "Zuriv"}, {HouseZuriv, "Zuriv"}}};
    RigAreas areas;

    void talk(int npc, int entry, std::vector<int> picks = {}, std::vector<int> flags = {})
    {
        rig.reset();
        for (int flag : flags)
            GlobalFlags::set(flag, 1);
        rig.pickStates.assign(picks.begin(), picks.end());
        rig.start(talkTableHandler(9, npc), npc, entry);
        // A fatal failure here leaves only this helper; the calling test goes on to its own
        // checks.
        ASSERT_TRUE(rig.runUntilEnded());
    }
};

TEST_F(CorvinaScenesTest, DirectTalksEndAtOnce)
{
    areas.cover({24, 47});
    for (int npc : {FalseZuriv, HouseZuriv}) {
        for (int entry : {0, 3}) {
            talk(npc, entry);
            EXPECT_TRUE(rig.lines.empty()) << npc << " " << entry;
        }
    }
}

TEST_F(CorvinaScenesTest, FalseZurivPleadsOnlyInTheCellAndIsUnmaskedOnce)
{
    areas.cover({47});
    // The same approach is made twice because pleading must not use itself up.
    for (int i = 0; i < 2; ++i) {
        talk(FalseZuriv, 2);
        EXPECT_EQ(rig.lines.size(), 1u) << "each approach";
    }
    areas.cover({});
    talk(FalseZuriv, 2);
    EXPECT_TRUE(rig.lines.empty());

    talk(FalseZuriv, 100);
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{656, 1}}));
    EXPECT_EQ(rig.journal.size(), 1u);
    EXPECT_EQ(rig.triggers, (std::vector<std::pair<int, int>>{{FalseZuriv, 1}}));
    // Flag 656 is what the first unmasking set, so presetting it stands for a second visit.
    talk(FalseZuriv, 100, {}, {656});
    EXPECT_TRUE(rig.journal.empty()) << "journalled once";
}

TEST_F(CorvinaScenesTest, BrandingSceneSetsOneOutcome)
{
    // Picks 8 and 9 part only at the last reply and share outcome 339.
    const struct {
        std::vector<int> picks;
        std::map<int, int> flags;
    } cases[] = {
        {{6}, {{201, 1}}},
        {{5, 6}, {{201, 1}}},
        {{5, 7, 8}, {{339, 1}}},
        {{5, 7, 9}, {{339, 1}}},
    };
    areas.cover({24});
    for (const auto& c : cases) {
        talk(HouseZuriv, 100, c.picks);
        EXPECT_EQ(rig.changedFlags(), c.flags) << c.picks.back();
    }
    // Flag 339 was set before the start, so it does not count as changed.
    talk(HouseZuriv, 101, {}, {339});
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{338, 1}}));
    EXPECT_EQ(rig.lines.size(), 6u);

    areas.cover({});
    talk(HouseZuriv, 100);
    EXPECT_TRUE(rig.lines.empty()) << "outside her house";
}

} // namespace
