// Approach watches in the gargoyle city, in the game on the sample world: the player character
// walks north toward a watcher until the watcher's talk opens. Spared, with the dome fallen (flags
// 187 and 189), the Nameless one boasts and his trigger 2 runs its script (marker flag 488 = 9);
// a guard of the city's guard kind calls out the wingless invader and attacks; the queen, and with
// the dome fallen a common gargoyle, speak their approach lines and attack.

#include "motion/movement/QOMovementCon.h"
#include "npc/NPCDataManager.h"
#include "talk/GlobalFlags.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/ApproachWalk.h"
#include "tests/tools/SampleGame.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int SparedNameless = 187;
constexpr int DomeCollapsed = 189;
constexpr int Marker = 488;

class GargoyleApproach : public ApproachGame {
protected:
    // From (x, y) on map 14, facing north, a step a frame, as a held key does, until the log shows
    // the watcher's talk line; the flags are set once the walk starts, and the frames run on until
    // done holds.
    void walkNorth(int x, int y, const std::vector<int>& flags, const std::string& talk,
                   const std::function<bool()>& done)
    {
        Vector3 start;
        ASSERT_TRUE(testsupport::stageWalkOnMap14(game_, x, y, start));
        testsupport::WalkStart walkStart(start);
        bool walking = false;
        testsupport::runGameFrames(
            [&](int frame) {
                Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
                QOMovementCon* controller = avatar ? QOMovementCon::controllerOf(ItemHandle(avatar)) : nullptr;
                if (!controller)
                    return frame < 3000;
                if (!walking) {
                    walking = walkStart.reached(*avatar, *controller);
                    for (int flag : flags)
                        GlobalFlags::set(flag, walking ? 1 : 0);
                    return true;
                }
                if (log.count(talk) == 0)
                    controller->moveForward(-1, 0);
                return !done();
            },
            6000);
    }

    // Whether a "combat: NPC <attacker> targets NPC 0" line names an attacker that attacker accepts.
    bool attacksAvatar(const std::function<bool(int)>& attacker)
    {
        for (const std::string& line : log.starting("combat: NPC ")) {
            int from = -1, target = -1;
            if (std::sscanf(line.c_str(), "combat: NPC %d targets NPC %d", &from, &target) == 2 && target == 0 &&
                attacker(from))
                return true;
        }
        return false;
    }

    testsupport::KeptLog log;
};

// A kind's member fights as its runtime copy (352 and up), never as the kind's record.
bool isRuntimeCopy(int npc)
{
    return npc >= 352;
}

// He stands 450 units north of the start, beyond his far range of 300.
TEST_F(GargoyleApproach, TheNamelessOnesBoastFiresHisSecondTrigger)
{
    walkNorth(1950, 12800, {SparedNameless, DomeCollapsed}, "talk: NamelessConversationProcess state 2",
              [] { return GlobalFlags::get(Marker) != 0; });
    const std::string talk = log.talk();
    EXPECT_GT(log.count("speech: I have killed the evil Valkadesh"), 0) << talk;
    EXPECT_GT(log.count("talk: NamelessConversationProcess state 14"), 0) << talk;
    EXPECT_EQ(log.count("talk: NamelessConversationProcess state 16"), 0) << "the walk opened his talk";
    EXPECT_EQ(GlobalFlags::get(Marker), 9) << talk;
}

// The guard, a member of kind 61 450 units north of the start, speaks and fights as himself: the
// attacker is his runtime copy (352 and up), not the kind's record.
TEST_F(GargoyleApproach, AGuardCallsOutTheInvaderAndAttacks)
{
    const auto copyAttacks = [this] { return attacksAvatar(isRuntimeCopy); };
    walkNorth(1400, 13200, {}, "talk: GenericGargoyleGuardConversationProcess state 2", copyAttacks);
    const std::string talk = log.talk();
    EXPECT_GT(log.count("speech: I see a wingless invader"), 0) << talk;
    EXPECT_GT(log.count("talk: GenericGargoyleGuardConversationProcess state 9"), 0) << talk;
    EXPECT_TRUE(copyAttacks()) << talk;
    EXPECT_EQ(log.count("combat: NPC 61 targets"), 0);
}

struct ApproachFight {
    const char* name;
    int x, y; // 450 units south of the watcher
    std::vector<int> flags;
    const char* talkClass;
    std::vector<const char*> lines;
    bool (*attacker)(int npc);
};

void PrintTo(const ApproachFight& row, std::ostream* out)
{
    *out << row.name;
}

class GargoyleApproachFight : public GargoyleApproach, public testing::WithParamInterface<ApproachFight> {};

// The watcher's approach talk speaks its lines, moves on to its fight state, and its speaker attacks.
TEST_P(GargoyleApproachFight, SpeaksThenAttacks)
{
    const ApproachFight& row = GetParam();
    const std::string talk = std::string("talk: ") + row.talkClass + " state ";
    const auto attacks = [&] { return attacksAvatar(row.attacker); };
    walkNorth(row.x, row.y, row.flags, talk + "2", attacks);
    const std::string lines = log.talk();
    for (const char* line : row.lines)
        EXPECT_GT(log.count(std::string("speech: ") + line), 0) << line << lines;
    EXPECT_GT(log.count(talk + "4"), 0) << lines;
    EXPECT_TRUE(attacks()) << lines;
}

INSTANTIATE_TEST_SUITE_P(
    Watchers, GargoyleApproachFight,
    testing::Values(ApproachFight{"Zhah", 1650, 14300, {}, "ZhahConversationProcess",
                                  {"The False Prophet has come at last", "Do not kill me",
                                   "Only the sacrifice of the False Prophet"},
                                  [](int npc) { return npc == 217; }},
                    ApproachFight{"CommonGargoyleAfterTheDomeFalls", 1750, 13250, {DomeCollapsed},
                                  "GenericGargoyleConversationProcess", {"Death to the False Prophet!"},
                                  isRuntimeCopy}),
    [](const testing::TestParamInfo<ApproachFight>& info) { return std::string(info.param.name); });

} // namespace
