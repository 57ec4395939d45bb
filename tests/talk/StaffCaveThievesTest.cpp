// The thieves of the staff cave through the talk rig: Byron's greeting and the fight he starts with
// Richter, Ella's taunt, Eniles's remarks by entry.

#include "npc/NPCRecord.h"
#include "talk/dialogues/ByronConversationProcess.h"
#include "talk/dialogues/EllaConversationProcess.h"
#include "talk/dialogues/EnilesConversationProcess.h"
#include "talk/dialogues/RichterConversationProcess.h"
#include "tests/talk/DialogueCases.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int Byron = ByronConversationProcess::Npc;
constexpr int Richter = RichterConversationProcess::Npc;
constexpr int Ella = EllaConversationProcess::Npc;
constexpr int Eniles = EnilesConversationProcess::Npc;

class StaffCaveThievesTest : public ::testing::Test {
protected:
    TalkRig rig{{{Byron, "Byron"}, {Richter, "Richter"}, {Ella, "Ella"}, {Eniles, "Eniles"}}};
};

TEST_F(StaffCaveThievesTest, ByronGreetsOnceAndSetsTheLivingThievesOnTheAvatar)
{
    runDialogueCase(rig, Byron,
                    {"the greeting, then both thieves fight", {}, 100, {}, {}, 2, {{38, 1}, {48, 1}}, 0, true, {},
                     {{Byron, 0}, {Richter, 0}}});
    // Without a line the talk is not staged: its fight starts in the combat system at once.
    runDialogueCase(rig, Byron, {"greeted before: straight to the fight", {48}, 100, {}, {}, 0, {}, 0, false});
    runDialogueCase(rig, Byron, {"the player's talk ends at once", {}, 0, {}, {}, 0, {}, 0, false});

    rig.reset();
    npcTable[Richter].flags |= NPCRecord::flagDead;
    rig.start(talkHandlerOf(Byron), Byron, 100);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(rig.fights, (std::vector<std::pair<int, int>>{{Byron, 0}})) << "a dead Richter stays out of it";
}

TEST_F(StaffCaveThievesTest, EllaTauntsInPassing)
{
    for (int entry : {0, 2})
        runDialogueCase(rig, Ella, {"her taunt", {}, entry, {}, {}, 1, {}, 0, false});
    runDialogueCase(rig, Ella, {"other entries end", {}, 100, {}, {}, 0, {}, 0, false});
}

TEST_F(StaffCaveThievesTest, EnilesSaysOneRemarkPerEntryUnvoiced)
{
    std::set<std::string> remarks;
    for (int entry = 100; entry <= 106; ++entry) {
        runDialogueCase(rig, Eniles, {"a remark", {}, entry, {}, {}, 1, {}, 0, false});
        remarks.insert(rig.spoken().front());
    }
    EXPECT_EQ(remarks.size(), 7u);
    for (int entry : {0, 99, 107})
        runDialogueCase(rig, Eniles, {"no remark", {}, entry, {}, {}, 0, {}, 0, false});
}

TEST_F(StaffCaveThievesTest, WalkerEndsEveryPathOfEveryEntry)
{
    const std::vector<std::map<int, int>> flagSets = {{}, {{48, 1}}};
    walkEveryEntry(rig, Byron, {100}, flagSets);
    walkEveryEntry(rig, Ella, {0, 2}, flagSets);
    walkEveryEntry(rig, Eniles, {100, 101, 102, 103, 104, 105, 106}, flagSets);
}

} // namespace
