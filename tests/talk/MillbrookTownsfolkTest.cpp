// The townsfolk of Millbrook through the talk rig: a table of cases per class (flags before, entry,
// picks; lines, options, flags and journal after) and the path walker over every entry state.

#include "talk/GlobalFlags.h"
#include "talk/TalkTables.h"
#include "talk/dialogues/AshlingConversationProcess.h"
#include "talk/dialogues/BellaConversationProcess.h"
#include "tests/support/TalkRig.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

constexpr int Bella = BellaConversationProcess::Npc;
constexpr int Ashling = AshlingConversationProcess::Npc;

struct Case {
    const char* name;
    std::vector<int> flags;
    int entry;
    std::vector<int> picks;                  // by target state
    std::vector<std::vector<int>> offers;    // the states of each offer, top first
    std::size_t lines;
    std::map<int, int> changedFlags;
    std::size_t journal;
    bool staged = true;
};

class MillbrookTownsfolkTest : public ::testing::Test {
protected:
    TalkRig rig{{{Bella, "Bella"}, {Ashling, "Ashling"}}};

    void run(int npc, const Case& c)
    {
        SCOPED_TRACE(c.name);
        rig.reset();
        for (int flag : c.flags)
            GlobalFlags::set(flag, 1);
        rig.pickStates.assign(c.picks.begin(), c.picks.end());
        rig.start(talkHandlerOf(npc), npc, c.entry);
        ASSERT_TRUE(rig.runUntilEnded());
        std::vector<std::vector<int>> offers;
        for (const TalkRig::Offer& offer : rig.offers)
            offers.push_back(offer.states);
        EXPECT_EQ(offers, c.offers);
        EXPECT_EQ(rig.lines.size(), c.lines);
        EXPECT_EQ(rig.changedFlags(), c.changedFlags);
        EXPECT_EQ(rig.journal.size(), c.journal);
        EXPECT_EQ(!rig.musicScales.empty(), c.staged) << "staged";
    }
};

TEST_F(MillbrookTownsfolkTest, Bella)
{
    const Case cases[] = {
        {"the valve question sets the pipe quest and writes the journal once", {2}, 0, {7, 6}, {{7, 6, 10}, {6, 10}},
         5, {{19, 1}, {681, 1}}, 1},
        {"asked twice in one talk", {}, 0, {7, 6, 7, 10}, {{7, 6, 10}, {6, 10}, {7, 10}, {6, 10}}, 6,
         {{19, 1}, {681, 1}}, 1},
        {"the mayor before the shrine: the swamp", {}, 0, {6, 10}, {{7, 6, 10}, {7, 10}}, 2, {}, 0},
        {"the pipe fixed: her thanks", {112}, 0, {}, {}, 1, {}, 0},
        {"approach remark", {}, 2, {}, {}, 1, {}, 0, false},
        {"approach once the pipe is fixed: silent", {112}, 2, {}, {}, 0, {}, 0, false},
    };
    for (const Case& c : cases)
        run(Bella, c);
}

TEST_F(MillbrookTownsfolkTest, BellaValveQuestionIsStateSevenAndTheApproachRemarkIsUnstaged)
{
    rig.pickPositions = {0, 1};
    rig.start(talkHandlerOf(Bella), Bella, 0);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(rig.logged("talk: BellaConversationProcess state 7"), 1) << "the first option shown";
    ASSERT_FALSE(rig.offers.empty());
    EXPECT_EQ(rig.offers[0].texts.front(), "Can the valve not be fixed?");
    EXPECT_EQ(rig.lines.front().text, "The windmill gives us no fresh water any more. Its valve is broken.")
        << "the line is said before the list";
}

TEST_F(MillbrookTownsfolkTest, Ashling)
{
    const Case cases[] = {
        {"who are you, then the story", {}, 0, {4, 7}, {{4, 6, 5}, {7, 8, 9}}, 6, {}, 0},
        {"what happened, then his name", {}, 0, {6, 15, 8}, {{4, 6, 5}, {15, 7, 8, 9}, {7, 8, 9}}, 8, {}, 0},
        {"sent away", {}, 0, {5}, {{4, 6, 5}}, 1, {}, 0},
        {"after the shrine: milling again", {2}, 0, {10}, {{10, 12, 11}}, 2, {}, 0},
        {"after the shrine: charity", {2}, 0, {12}, {{10, 12, 11}}, 3, {}, 0},
        {"started by the world: his lament", {}, 100, {}, {}, 1, {}, 0, false},
        {"no approach case", {}, 2, {}, {}, 0, {}, 0, false},
    };
    for (const Case& c : cases)
        run(Ashling, c);
}

TEST_F(MillbrookTownsfolkTest, AStateWithoutACaseEndsTheTalkLoggedOnce)
{
    rig.start(talkHandlerOf(Bella), Bella, 100);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_TRUE(rig.lines.empty());
    EXPECT_EQ(rig.logged("talk: BellaConversationProcess state 100"), 1);
    int noCase = 0;
    for (const std::string& line : rig.log)
        noCase += line.find("has no case for its state") != std::string::npos;
    EXPECT_EQ(noCase, 1);
}

TEST_F(MillbrookTownsfolkTest, WalkerEndsEveryPathOfEveryEntry)
{
    const std::pair<int, std::vector<int>> classes[] = {{Bella, {0, 2}}, {Ashling, {0, 100}}};
    const std::map<int, int> flagSets[] = {{}, {{2, 1}}, {{112, 1}}};
    for (const auto& [npc, entries] : classes) {
        for (int entry : entries) {
            for (const auto& flags : flagSets) {
                SCOPED_TRACE(testing::Message() << npc << " entry " << entry << " flags " << flags.size());
                const PathWalk walk = walkPaths(rig, talkHandlerOf(npc), npc, entry, flags);
                EXPECT_TRUE(walk.unended.empty());
                EXPECT_FALSE(walk.truncated);
            }
        }
    }
}

} // namespace
