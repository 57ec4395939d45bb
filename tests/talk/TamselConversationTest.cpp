/*
 * Plays Tamsel's talk again and again from a fixed seed and collects the different lines heard, so
 * that the lines of each tavern can be counted by covering its area. Entry 0 speaks one unstaged
 * line inside a tavern and none outside, and entry 2 stays silent even inside.
 */
#include "core/Random.h"
#include "talk/TalkTables.h"
#include "talk/dialogues/TamselConversationProcess.h"
#include "tests/support/TalkRig.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int Tamsel = TamselConversationProcess::Npc;

class TamselConversationTest : public ::testing::Test {
protected:
    TalkRig rig{{{Tamsel, "Tamsel"}}};
    RigAreas areas;

    // The lines of that many talks in the areas, from one seed.
    std::set<std::string> linesOver(const std::vector<int>& where, int talks)
    {
        areas.cover(where);
        std::set<std::string> seen;
        // Seeding on every call gives two calls the same draws, so their results differ only
        // through the covered areas.
        seedRandom(11);
        for (int i = 0; i < talks; ++i) {
            rig.reset();
            rig.start(talkTableHandler(9, Tamsel), Tamsel, 0);
            EXPECT_TRUE(rig.runUntilEnded());
            EXPECT_EQ(rig.lines.size(), 1u) << "one line per talk";
            for (const TalkRig::Line& line : rig.lines) {
                EXPECT_EQ(line.displayMode, 1) << "unstaged";
                seen.insert(line.text);
            }
        }
        return seen;
    }
};

TEST_F(TamselConversationTest, EachTavernDrawsFromItsOwnLines)
{
    // Area to number of different lines; 60 talks are enough for each line to turn up at least
    // once with this seed.
    const std::map<int, std::size_t> tavernLines = {{65, 3}, {66, 3}, {68, 3}, {67, 2}, {58, 4}};
    for (const auto& [area, count] : tavernLines)
        EXPECT_EQ(linesOver({area}, 60).size(), count) << area;
    // With both areas covered the result must be the three lines of 65, with none of the four of
    // 58 mixed in.
    EXPECT_EQ(linesOver({58, 65}, 60), linesOver({65}, 60)) << "area 65 is tested before 58";
}

TEST_F(TamselConversationTest, SilentOutsideTheTavernsAndAtOtherEntries)
{
    areas.cover({});
    rig.start(talkTableHandler(9, Tamsel), Tamsel, 0);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_TRUE(rig.lines.empty());

    areas.cover({65});
    rig.reset();
    rig.start(talkTableHandler(9, Tamsel), Tamsel, 2);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_TRUE(rig.lines.empty());
}

} // namespace
