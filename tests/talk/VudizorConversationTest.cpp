/*
 * Plays Vudizor's conversation through the talk rig and checks the offers, the flags changed, the
 * journal and the closing words. Most tests go through talk(), which resets the rig, sets the
 * flags the talk should find, queues the picks and runs to the end. What one talk leaves behind is
 * not carried over; a later stage is played by setting its flags by hand. The path walks then
 * check that no branch leaves the talk hanging.
 */
#include "talk/GlobalFlags.h"
#include "talk/TalkTables.h"
#include "talk/dialogues/ShrineHumilityConversationProcess.h"
#include "talk/dialogues/VudizorConversationProcess.h"
#include "tests/support/TalkRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int Vudizor = VudizorConversationProcess::Npc;
constexpr const char* MantraQuestion = "What is the mantra of humility?";

// Table A, the region of Dizirura.
UsecodeHandler handlerOf(int npc)
{
    return talkTableHandler(12, npc);
}

class VudizorConversationTest : public ::testing::Test {
protected:
    TalkRig rig{{{Vudizor, "Vudizor"}, {ShrineHumilityConversationProcess::Npc, "Shrine of Humility"}}};

    // Flags are set before the start, so changedFlags() holds only what the talk itself wrote:
    // with 165, 167 and 212 given, just 412 is reported.
    void talk(int entry, std::initializer_list<int> flags, std::initializer_list<int> picks = {})
    {
        rig.reset();
        for (int flag : flags)
            GlobalFlags::set(flag, 1);
        rig.pickStates.assign(picks.begin(), picks.end());
        rig.start(handlerOf(Vudizor), Vudizor, entry);
        ASSERT_TRUE(rig.runUntilEnded());
    }
};

TEST_F(VudizorConversationTest, TableARowsBuildVudizorAndTheShrine)
{
    const auto rows = talkTable(12);
    // The count is asserted first because rows 0 and 2 are read next.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].type, Vudizor);
    EXPECT_EQ(rows[2].type, ShrineHumilityConversationProcess::Npc);
    // A handler other than the general one means the row builds a conversation class of its own.
    EXPECT_NE(handlerOf(Vudizor), talkHandler);
    EXPECT_NE(handlerOf(ShrineHumilityConversationProcess::Npc), talkHandler);
}

TEST_F(VudizorConversationTest, FirstTalkLeadsToTheFavourAndARefusalMakesHerCallTheAvatarProud)
{
    talk(0, {}, {5, 7});
    ASSERT_EQ(rig.offers.size(), 2u);
    EXPECT_EQ(rig.offers[0].states, (std::vector<int>{26, 25, 5, 4, 18})) << "in the reverse order of the calls";
    // Picking 5 in the first offer leads to this second one, and 7 is the refusal, which sets
    // flags 166 and 168.
    EXPECT_EQ(rig.offers[1].states, (std::vector<int>{6, 7}));
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{166, 1}, {168, 1}}));
    EXPECT_EQ(rig.journal.size(), 1u);
    EXPECT_EQ(rig.spoken().back(), "Thou art too proud to receive the sigil of humility.");

    talk(2, {166});
    EXPECT_EQ(rig.spoken(), (std::vector<std::string>{"Greetings, my prideful friend."}));
    EXPECT_EQ(rig.lines[0].displayMode, 1) << "a remark is unstaged";
}

TEST_F(VudizorConversationTest, BothTasksDoneGiveTheSigilOnApproach)
{
    talk(2, {165, 167, 212}, {18});
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{412, 1}}));
    ASSERT_EQ(rig.offers.size(), 1u) << "then she offers more help";
    EXPECT_TRUE(std::find(rig.offers[0].texts.begin(), rig.offers[0].texts.end(), MantraQuestion) !=
                rig.offers[0].texts.end());
    // Looks for the gesture anywhere among the recorded animations, so others may come before or
    // after it.
    bool handed = false;
    for (const auto& [who, animation] : rig.animations)
        handed |= who == Vudizor && animation == 555;
    EXPECT_TRUE(handed) << "the giver's gesture 125";
}

TEST_F(VudizorConversationTest, MantraIsToldOnceAndThenNeverAskedAgain)
{
    talk(0, {}, {4, 18});
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{373, 1}}));
    EXPECT_EQ(rig.journal, (std::vector<std::string>{"Vudizor told me the mantra of humility: tor."}));

    const PathWalk walk = walkPaths(rig, handlerOf(Vudizor), Vudizor, 0, {{373, 1}}, 60, 4);
    EXPECT_TRUE(walk.unended.empty());
    rig.reset();
    GlobalFlags::set(373, 1);
    rig.start(handlerOf(Vudizor), Vudizor, 0);
    ASSERT_TRUE(rig.runUntilEnded());
    // Every offer of the talk is searched, not just the first, since the question could return in
    // a later one.
    for (const TalkRig::Offer& offer : rig.offers)
        EXPECT_TRUE(std::find(offer.texts.begin(), offer.texts.end(), MantraQuestion) == offer.texts.end());
}

TEST_F(VudizorConversationTest, AfterTheCleansingSheApologisesOrBidsFarewell)
{
    talk(0, {164});
    EXPECT_EQ(rig.lines.size(), 3u);
    EXPECT_EQ(rig.spoken().front(), "Humility is returning to this land.");
    // Flag 222 on top of 164 replaces the apology with a plain farewell.
    talk(0, {164, 222});
    EXPECT_EQ(rig.spoken().back(), "Farewell, my friend.");
}

TEST_F(VudizorConversationTest, WalkerEndsEveryPath)
{
    // Six sets of flags by two entries make 12 walks, from a first meeting to both tasks done
    // after a refusal.
    const std::vector<std::map<int, int>> flagSets = {
        {},           {{165, 1}}, {{165, 1}, {167, 1}, {212, 1}},
        {{412, 1}},   {{168, 1}}, {{168, 1}, {165, 1}, {167, 1}, {212, 1}},
    };
    for (const auto& flags : flagSets) {
        for (int entry : {0, 2}) {
            const PathWalk walk = walkPaths(rig, handlerOf(Vudizor), Vudizor, entry, flags, 80, 4);
            EXPECT_TRUE(walk.unended.empty()) << "entry " << entry;
        }
    }
}

} // namespace
