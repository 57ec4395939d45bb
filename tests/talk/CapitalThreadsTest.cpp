// Stories that run through several of the capital's talks in one world, the flags carried from
// talk to talk: the impostor phase and its end across the tavern, the farmer and the road, and the
// lighthouse quest between the keeper and the gem cutter.

#include "talk/GlobalFlags.h"
#include "talk/ScriptServices.h"
#include "talk/dialogues/AngusConversationProcess.h"
#include "talk/dialogues/CameronConversationProcess.h"
#include "talk/dialogues/DaraConversationProcess.h"
#include "talk/dialogues/EvidiousConversationProcess.h"
#include "talk/dialogues/FarmerBobConversationProcess.h"
#include "talk/dialogues/HansConversationProcess.h"
#include "talk/dialogues/OrsonConversationProcess.h"
#include "tests/support/TalkRig.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace capitalthreadstest {

constexpr int Avatar = 0;
constexpr int Gold = ScriptServices::GoldType;
constexpr int Dara = DaraConversationProcess::Npc;
constexpr int Angus = AngusConversationProcess::Npc;
constexpr int Evidious = EvidiousConversationProcess::Npc;
constexpr int Bob = FarmerBobConversationProcess::Npc;
constexpr int Orson = OrsonConversationProcess::Npc;
constexpr int Hans = HansConversationProcess::Npc;
constexpr int Cameron = CameronConversationProcess::Npc;
constexpr int World = -1;   // a step where the rest of the game sets flags

// One step of a story: a talk (or the world setting flags) and what the talk did, the flags it
// changed counted from its own start.
struct ThreadStep {
    const char* name;
    int npc;
    int entry;
    std::vector<int> picks;   // by target state; for the world, the flags it sets
    std::vector<std::vector<int>> offers;
    std::size_t lines;
    std::map<int, int> changedFlags;
    std::size_t journal;
    std::vector<std::pair<int, int>> triggers = {};
};

// Runs the steps in order in one rig world: nothing is reset between them.
void runThread(TalkRig& rig, const std::vector<ThreadStep>& steps)
{
    for (const ThreadStep& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.npc == World) {
            for (int flag : step.picks)
                GlobalFlags::set(flag, 1);
            continue;
        }
        std::array<std::uint8_t, GlobalFlags::count> before{};
        for (int n = 0; n < GlobalFlags::count; ++n)
            before[static_cast<std::size_t>(n)] = GlobalFlags::get(n);
        rig.lines.clear();
        rig.offers.clear();
        rig.journal.clear();
        rig.triggers.clear();
        rig.pickStates.assign(step.picks.begin(), step.picks.end());
        rig.start(talkHandlerOf(step.npc), step.npc, step.entry);
        ASSERT_TRUE(rig.runUntilEnded());
        std::map<int, int> changed;
        for (int n = 0; n < GlobalFlags::count; ++n) {
            if (GlobalFlags::get(n) != before[static_cast<std::size_t>(n)])
                changed[n] = GlobalFlags::get(n);
        }
        EXPECT_EQ(rig.offeredStates(), step.offers);
        EXPECT_EQ(rig.lines.size(), step.lines);
        EXPECT_EQ(changed, step.changedFlags);
        EXPECT_EQ(rig.journal.size(), step.journal);
        EXPECT_EQ(rig.triggers, step.triggers);
        EXPECT_TRUE(rig.pickStates.empty()) << "every pick was offered";
    }
}

// The shrine restored (2), the impostor phase (12) and its end when Evidious is talked round (11):
// the tab paid once and remembered, the farmer's goat, Orson taking the Avatar for the impostor,
// then every one of them past the end.
TEST(CapitalThreadsTest, ImpostorPhaseAndItsEndAcrossTheTavernTheFarmerAndTheRoad)
{
    TalkRig rig{{{Dara, "Dara"}, {Angus, "Angus"}, {Evidious, "Evidious"}, {Bob, "Farmer Bob"}, {Orson, "Orson"}},
                TalkRig::WithItems};
    rig.reset();
    rig.emptyInventory(Avatar);
    rig.give(Avatar, Gold, DaraConversationProcess::Tab);

    const std::vector<ThreadStep> steps = {
        {"the shrine of compassion restored", World, 0, {2}, {}, 0, {}, 0},
        {"Evidious met before the masquerade", Evidious, 0, {}, {}, 5, {{409, 1}}, 0},
        {"the impostor phase begins", World, 0, {12}, {}, 0, {}, 0},
        {"Dara demands the tab and is paid", Dara, 0, {8, 19}, {{18, 8}, {20, 19}}, 3,
         {{DaraConversationProcess::TabPaid, 1}}, 0},
        {"Angus on the night the drinks were bought", Angus, 0, {16, 18, 14}, {{16, 15, 14}, {18, 17, 14}, {17, 14}},
         6, {}, 0},
        {"Farmer Bob's goat", Bob, 0, {}, {}, 2, {{564, 1}}, 1},
        {"Orson takes the Avatar for the one in the ruins", Orson, 0, {15, 14, 6}, {{14, 15, 6}, {13, 14, 6}, {13, 6}},
         9, {{591, 1}, {52, 1}}, 1},
        {"Dara again: a drink, no second demand", Dara, 0, {25}, {{23, 25}}, 2, {}, 0},
        {"Evidious talked out of the masquerade", Evidious, 0, {6, 8}, {{7, 6, 5}, {8, 7, 5}}, 26, {{11, 1}}, 1},
        {"Dara apologises although the tab was paid", Dara, 0, {}, {}, 3, {{28, 1}}, 0},
        {"Angus hears Evidious named", Angus, 0, {15, 16, 19, 14}, {{16, 15, 14}, {16, 14}, {19, 18, 17, 14}, {14}},
         8, {{444, 1}}, 0},
        {"Farmer Bob's apology", Bob, 0, {}, {}, 1, {}, 0},
        {"Orson heard the impostor was caught", Orson, 0, {}, {}, 2, {}, 0},
        {"Evidious ashamed", Evidious, 0, {}, {}, 3, {}, 0},
        {"Dara, apologised before", Dara, 0, {}, {}, 1, {}, 0},
        {"Angus's relief", Angus, 0, {}, {}, 2, {}, 0},
    };
    runThread(rig, steps);
    EXPECT_EQ(rig.quantity(Avatar, Gold), 0) << "the tab was taken once";
    EXPECT_EQ(rig.logged("talk: DaraConversationProcess state 17"), 1);
}

// The quest taken from Hans, the three gems cut by Cameron one a talk (each cutting coming back to
// him as entry 101, its journal entry once), the lenses placed by the world, the reward paid once.
TEST(CapitalThreadsTest, LighthouseQuestFromHansThroughCameronAndBack)
{
    TalkRig rig{{{Hans, "Hans"}, {Cameron, "Cameron"}}, TalkRig::WithItems};
    rig.reset();
    rig.emptyInventory(Avatar);
    const std::vector<std::pair<int, int>> cutting = {{Cameron, 1}};

    const std::vector<ThreadStep> taken = {
        {"Cameron without gems: nothing to cut", Cameron, 0, {5}, {{5}}, 4, {}, 0},
        {"Hans calls the Avatar over", Hans, 2, {}, {}, 1, {}, 0},
        {"Hans's request taken on", Hans, 0, {6, 7}, {{6, 7, 8}, {6, 7, 8}}, 9, {{530, 1}, {531, 1}, {53, 1}}, 2},
    };
    runThread(rig, taken);

    for (int gem : {CameronConversationProcess::Emerald, CameronConversationProcess::Sapphire,
                    CameronConversationProcess::Ruby})
        rig.give(Avatar, gem);
    const std::vector<ThreadStep> cut = {
        {"the ruby cut", Cameron, 0, {6}, {{6, 5}}, 5, {{362, 1}}, 0, cutting},
        {"the cutting's return", Cameron, 101, {}, {}, 4, {{558, 1}}, 1},
        {"the sapphire cut", Cameron, 0, {6}, {{6, 5}}, 5, {{363, 1}}, 0, cutting},
        {"the cutting's return, written before", Cameron, 101, {}, {}, 4, {}, 0},
        {"the emerald cut", Cameron, 0, {6}, {{6, 5}}, 5, {{364, 1}}, 0, cutting},
        {"Hans: keep searching until the lenses are placed", Hans, 0, {7}, {{6, 4, 7}}, 2, {}, 0},
        {"the three lenses placed", World, 0, {55, 56, 57}, {}, 0, {}, 0},
        {"Hans's reward", Hans, 0, {}, {}, 2, {{58, 1}}, 0},
        {"Hans, paid before", Hans, 0, {}, {}, 1, {}, 0},
    };
    runThread(rig, cut);
    for (int gem : {CameronConversationProcess::Ruby, CameronConversationProcess::Sapphire,
                    CameronConversationProcess::Emerald})
        EXPECT_EQ(rig.quantity(Avatar, gem), 0) << gem;
    EXPECT_EQ(rig.quantity(Avatar, Gold), HansConversationProcess::Reward);
}

} // namespace capitalthreadstest
