// Cleo through the talk rig: the meeting with Smith outside the prison whatever the flags, and the
// prison talk's choices in shown order, entered at its states.

#include "talk/TalkTables.h"
#include "talk/dialogues/CleoConversationProcess.h"
#include "tests/support/TalkRig.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// Runs Cleo's handler from one story table through her meeting outside the prison and her prison
// talk, entering the latter directly at its states. Each talkFrom call gives its own flags and
// picks, and the checks read the records of that call.
constexpr int Cleo = CleoConversationProcess::Npc;
constexpr int StoryTable = 9;

class CleoConversationTest : public ::testing::Test {
protected:
    TalkRig rig{{{Cleo, "Cleo"}}};
    UsecodeHandler cleo = talkTableHandler(StoryTable, Cleo);
};

TEST_F(CleoConversationTest, OutsideThePrisonSheMeetsTheAvatarWithSmithWhateverTheFlags)
{
    ASSERT_NE(cleo, nullptr);
    // A handler equal to the general talkHandler would mean the table has no special binding for
    // her.
    EXPECT_NE(cleo, talkHandler);
    for (const std::vector<int>& flags : std::vector<std::vector<int>>{{}, {450}, {360}, {450, 625}}) {
        ASSERT_TRUE(rig.talkFrom(cleo, Cleo, 1, flags));
        EXPECT_EQ(rig.lines.size(), 5u);
        EXPECT_EQ(rig.lines[3].speaker, 0) << "the avatar asks whether this is Smith";
        EXPECT_TRUE(rig.offers.empty());
        EXPECT_TRUE(rig.changedFlags().empty());
    }
    ASSERT_TRUE(rig.talkFrom(cleo, Cleo, 2, {}));
    EXPECT_TRUE(rig.lines.empty()) << "no approach talk";
}

TEST_F(CleoConversationTest, PrisonTalkOffersItsChoicesInShownOrder)
{
    // The last choice decides: 4, then 6, then 7 sets 450 and 625 and writes the journal, while
    // ending on 8 below sets 360.
    ASSERT_TRUE(rig.talkFrom(cleo, Cleo, 12, {}, {4, 6, 7}));
    EXPECT_EQ(rig.offeredStates(), (std::vector<std::vector<int>>{{5, 4, 9}, {10, 6, 9}, {8, 7}}));
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{450, 1}, {625, 1}}));
    EXPECT_EQ(rig.journal.size(), 1u);

    // Flag 625 is already set here, and the journal stays empty.
    ASSERT_TRUE(rig.talkFrom(cleo, Cleo, 12, {625}, {5, 4, 10, 6, 8}));
    EXPECT_EQ(rig.changedFlags(), (std::map<int, int>{{360, 1}}));
    EXPECT_TRUE(rig.journal.empty());

    ASSERT_TRUE(rig.talkFrom(cleo, Cleo, 11, {}));
    EXPECT_EQ(rig.lines.size(), 1u) << "once agreed she only thanks";
}

TEST_F(CleoConversationTest, WalkerEndsEveryPath)
{
    // Entries 13 and 100 are reached only by this walk.
    for (int entry : {1, 2, 11, 12, 13, 100}) {
        const PathWalk walk = walkPaths(rig, cleo, Cleo, entry, {}, 100, 6);
        EXPECT_TRUE(walk.unended.empty()) << "entry " << entry;
    }
}

} // namespace
