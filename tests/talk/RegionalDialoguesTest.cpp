/*
 * Checks the layout of the numbered talk tables, then plays one dialogue that has nothing to say.
 * The first test proves the row pairs and that no NPC sits in two tables; the second relies on
 * that layout, gathering the NPCs of tables 1 to 5 from their event 3 rows and comparing them with
 * the list of regional speakers. The last test runs Richter's talk on a TalkRig and reads what the
 * rig recorded.
 */
#include "talk/TalkTables.h"
#include "talk/dialogues/RichterConversationProcess.h"
#include "tests/support/RegionalSpeakers.h"
#include "tests/support/TalkRig.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

TEST(TalkTablesTest, EveryNpcHasOneRowPairBelow512EventZeroThenUse)
{
    std::map<int, int> tableOf;
    for (int n = 1; n <= talkTableCount; ++n) {
        SCOPED_TRACE(testing::Message() << "table " << n);
        const auto rows = talkTable(n);
        ASSERT_FALSE(rows.empty());
        ASSERT_EQ(rows.size() % 2, 1u) << "row pairs and the end row";
        EXPECT_EQ(rows.back().handler, nullptr);
        EXPECT_EQ(rows.back().type, 0);
        // The odd size asserted above keeps this walk in bounds: with 3 rows, i = 0 reads rows 0
        // and 1, and i = 2 stops before the end row.
        for (std::size_t i = 0; i + 1 < rows.size(); i += 2) {
            const UsecodeHandlerRow& none = rows[i];
            const UsecodeHandlerRow& use = rows[i + 1];
            EXPECT_EQ(none.type, use.type);
            EXPECT_LT(none.type, talkNpcLimit);
            EXPECT_EQ(none.event, 0);
            EXPECT_EQ(use.event, 3);
            EXPECT_NE(none.handler, nullptr);
            EXPECT_NE(use.handler, nullptr);
            // emplace fails for an NPC already entered, and the map still holds the earlier table
            // for the message.
            EXPECT_TRUE(tableOf.emplace(none.type, n).second)
                << "NPC " << none.type << " also in table " << tableOf[none.type];
        }
    }
    // The regions in the builder's order: the capital, Rozezidad'o Rid, Rerov, Vezereve, Millbrook.
    const std::size_t regionSizes[] = {55, 22, 14, 22, 9};
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(talkTable(n).size(), regionSizes[n - 1] * 2 + 1) << "table " << n;
}

// The five region tables (the capital, Rozezidad'o Rid, Rerov, Vezereve, Millbrook) build a dialogue
// for every NPC, none the stand-in, and hold just the regional speakers the walks and the bench take.
TEST(TalkTablesTest, RegionTablesBuildEveryRegionalDialogue)
{
    std::set<int> tabled;
    for (int n = 1; n <= 5; ++n) {
        for (const UsecodeHandlerRow& row : talkTable(n)) {
            if (row.handler && row.event == 3) {
                EXPECT_NE(row.handler, talkHandler) << "NPC " << row.type << " of table " << n;
                tabled.insert(row.type);
            }
        }
    }
    // The sum of the region sizes above: 55 + 22 + 14 + 22 + 9.
    EXPECT_EQ(tabled.size(), 122u);
    std::set<int> listed;
    for (const RegionalSpeaker& speaker : regionalSpeakers()) {
        EXPECT_TRUE(listed.insert(speaker.npc).second) << "NPC " << speaker.npc << " listed twice";
        EXPECT_FALSE(speaker.entries.empty()) << "NPC " << speaker.npc;
    }
    EXPECT_EQ(listed, tabled);
    for (int shrine : {58, 291})
        EXPECT_NE(talkHandlerOf(shrine), talkHandler) << shrine;
}

class RegionalPatternTest : public ::testing::Test {
protected:
    TalkRig rig{{{RichterConversationProcess::Npc, "Richter"}}};
};

TEST_F(RegionalPatternTest, SilentNpcEndsWithoutLineStagingOrCamera)
{
    const UsecodeHandler richter = talkHandlerOf(RichterConversationProcess::Npc);
    ASSERT_NE(richter, talkHandler);
    for (int entry : {0, 2, 3, 100}) {
        SCOPED_TRACE(testing::Message() << "entry " << entry);
        rig.reset();
        rig.start(richter, RichterConversationProcess::Npc, entry);
        ASSERT_TRUE(rig.runUntilEnded());
        EXPECT_TRUE(rig.lines.empty());
        EXPECT_TRUE(rig.shots.empty());
        EXPECT_TRUE(rig.musicScales.empty()) << "never staged";
        // Exactly one logged state shows that the process did run; the empty recordings alone
        // would also fit a talk that never took a step.
        EXPECT_EQ(rig.logged("talk: RichterConversationProcess state"), 1);
    }
}

} // namespace
