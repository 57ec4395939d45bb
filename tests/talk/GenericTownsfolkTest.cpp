#include "core/Random.h"
#include "npc/NPCRecord.h"
#include "talk/DialogueClass.h"
#include "talk/GlobalFlags.h"
#include "talk/TalkTables.h"
#include "talk/dialogues/GendryConversationProcess.h"
#include "talk/dialogues/GenericChildFemaleConversationProcess.h"
#include "talk/dialogues/GenericChildMaleConversationProcess.h"
#include "talk/dialogues/GenericCultMemberConversationProcess.h"
#include "talk/dialogues/GenericGaolPrisonerConversationProcess.h"
#include "talk/dialogues/GenericGhost1ConversationProcess.h"
#include "talk/dialogues/GenericGhost2ConversationProcess.h"
#include "talk/dialogues/GenericMinerConversationProcess.h"
#include "talk/dialogues/GenericScaleguardConversationProcess.h"
#include "tests/support/TalkRig.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// One member of each kind: its body is a type of its own whose base type is the kind's record.
constexpr int Boy = 360;
constexpr int Girl = 361;
constexpr int Miner = 362;
constexpr int Scaleguard = 363;
constexpr int Cultist = 364;

class GenericTownsfolkTest : public ::testing::Test {
protected:
    TalkRig rig{{
        {GenericChildMaleConversationProcess::Npc, "Boy", -1, 1000, 1000, true},
        {GenericChildFemaleConversationProcess::Npc, "Girl", -1, 1000, 1000, true},
        {GenericMinerConversationProcess::Npc, "Miner", -1, 1000, 1000, true},
        {GenericScaleguardConversationProcess::Npc, "Scaleguard", -1, 1000, 1000, true},
        {GenericCultMemberConversationProcess::Npc, "Cultist", -1, 1000, 1000, true},
        {GenericGaolPrisonerConversationProcess::Npc, "Prisoner"},
        {GenericGhost1ConversationProcess::Npc, "Ghost"},
        {GenericGhost2ConversationProcess::Npc, "Ghost"},
        {GendryConversationProcess::Npc, "Gendry"},
        {Boy, "Boy", GenericChildMaleConversationProcess::Npc, 1000, 1000, true},
        {Girl, "Girl", GenericChildFemaleConversationProcess::Npc, 1000, 1000, true},
        {Miner, "Miner", GenericMinerConversationProcess::Npc, 1000, 1000, true},
        {Scaleguard, "Scaleguard", GenericScaleguardConversationProcess::Npc, 1000, 1000, true},
        {Cultist, "Cultist", GenericCultMemberConversationProcess::Npc, 1000, 1000, true},
    }};

    // The table D handler of the kind, run on the body.
    void talkTo(int kind, int body, int entry)
    {
        for (const UsecodeHandlerRow& row : talkTable(9)) {
            if (row.type == kind && row.event == 3) {
                rig.start(row.handler, body, entry);
                return;
            }
        }
        FAIL() << "no row for " << kind;
    }
    std::vector<std::string> spoken() const
    {
        std::vector<std::string> texts;
        for (const TalkRig::Line& line : rig.lines)
            texts.push_back(line.text);
        return texts;
    }
};

TEST_F(GenericTownsfolkTest, SilentMembersEndAtOnceWithoutALine)
{
    struct Case {
        int kind;
        int body;
        int entry;
    };
    const Case cases[] = {
        {GenericScaleguardConversationProcess::Npc, Scaleguard, 0},
        {GenericCultMemberConversationProcess::Npc, Cultist, 0},
        {GenericGaolPrisonerConversationProcess::Npc, GenericGaolPrisonerConversationProcess::Npc, 0},
        {GenericGaolPrisonerConversationProcess::Npc, GenericGaolPrisonerConversationProcess::Npc, 2},
        {GenericGhost1ConversationProcess::Npc, GenericGhost1ConversationProcess::Npc, 0},
        {GenericGhost2ConversationProcess::Npc, GenericGhost2ConversationProcess::Npc, 2},
        {GendryConversationProcess::Npc, GendryConversationProcess::Npc, 0},
        {GendryConversationProcess::Npc, GendryConversationProcess::Npc, 100},
        {GenericChildMaleConversationProcess::Npc, Boy, 100},
        {GenericMinerConversationProcess::Npc, Miner, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " entry " << c.entry);
        rig.reset();
        talkTo(c.kind, c.body, c.entry);
        EXPECT_TRUE(rig.runUntilEnded(3));
        EXPECT_TRUE(rig.lines.empty());
        EXPECT_TRUE(rig.musicScales.empty()) << "nothing is staged";
        EXPECT_EQ(rig.logged("talk: "), 1) << "one step, no fault";
    }
}

TEST_F(GenericTownsfolkTest, RemarksAreDrawnFromTheEntryStatesListAndSaidUnstagedByThePerson)
{
    struct Case {
        int kind;
        int body;
        int entry;
        std::size_t remarks;
    };
    const Case cases[] = {
        {GenericChildMaleConversationProcess::Npc, Boy, 0, 14},
        {GenericChildMaleConversationProcess::Npc, Boy, 2, 10},
        {GenericChildFemaleConversationProcess::Npc, Girl, 0, 11},
        {GenericChildFemaleConversationProcess::Npc, Girl, 2, 8},
        {GenericScaleguardConversationProcess::Npc, Scaleguard, 2, 6},
        {GenericCultMemberConversationProcess::Npc, Cultist, 2, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " entry " << c.entry);
        std::set<std::string> heard;
        seedRandom(99);
        for (int i = 0; i < 200; ++i) {
            rig.reset();
            talkTo(c.kind, c.body, c.entry);
            ASSERT_TRUE(rig.runUntilEnded());
            ASSERT_EQ(rig.lines.size(), 1u);
            EXPECT_EQ(rig.lines[0].speaker, c.body);
            EXPECT_EQ(rig.lines[0].displayMode, 1) << "unstaged, over a character";
            EXPECT_TRUE(rig.musicScales.empty());
            heard.insert(rig.lines[0].text);
        }
        EXPECT_EQ(heard.size(), c.remarks);
    }
}

TEST_F(GenericTownsfolkTest, MinerThanksAfterTheDragonElseAnswersHisTopics)
{
    GlobalFlags::set(GenericMinerConversationProcess::DragonDeadFlag, 1);
    talkTo(GenericMinerConversationProcess::Npc, Miner, 0);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(rig.lines.size(), 2u);
    EXPECT_TRUE(rig.offers.empty());
    EXPECT_EQ(rig.lines[0].displayMode, 5) << "staged";

    rig.reset();
    rig.pickStates = {7, 6, 5};
    talkTo(GenericMinerConversationProcess::Npc, Miner, 0);
    ASSERT_TRUE(rig.runUntilEnded());
    ASSERT_EQ(rig.offers.size(), 3u);
    EXPECT_EQ(rig.offers[0].states, (std::vector<int>{7, 6, 5})) << "in the order shown";
    EXPECT_EQ(rig.offers[0].texts[2], "Goodbye.");
    EXPECT_EQ(rig.offers[1].states, (std::vector<int>{6, 5}));
    EXPECT_EQ(rig.offers[2].states, (std::vector<int>{7, 5}));
    EXPECT_EQ(rig.lines.size(), 3u) << "goodbye ends without a farewell";

    rig.reset();
    talkTo(GenericMinerConversationProcess::Npc, Miner, 8);
    ASSERT_TRUE(rig.runUntilEnded());
    EXPECT_EQ(spoken(), (std::vector<std::string>{"Farewell, sir. Watch your step in the tunnels."}));

    const PathWalk walk = walkPaths(rig, makeConversation<GenericMinerConversationProcess>, Miner, 0, {});
    EXPECT_TRUE(walk.unended.empty());
    EXPECT_FALSE(walk.truncated);
    EXPECT_GE(walk.choicePoints, 3);
}

} // namespace
