// Approach watches in the gargoyle city, in the game on the sample world: the player character
// walks north toward a watcher until the watcher's talk opens. Spared, with the dome fallen (flags
// 187 and 189), the Nameless one boasts and his trigger 2 runs its script (marker flag 488 = 9);
// a guard of the city's guard kind calls out the wingless invader and attacks.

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
#include <string>

namespace {

constexpr int SparedNameless = 187;
constexpr int DomeCollapsed = 189;
constexpr int Marker = 488;

class GargoyleApproach : public ApproachGame {
protected:
    // From (x, y) on map 14, facing north, a step a frame, as a held key does, until the log shows
    // the watcher's talk line; the flags are set once the walk starts, and the frames run on until
    // done holds.
    void walkNorth(int x, int y, std::initializer_list<int> flags, const std::string& talk,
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

    testsupport::KeptLog log;
};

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
    // A "combat: NPC <attacker> targets NPC 0" line with a runtime copy as the attacker.
    const auto copyAttacks = [this] {
        for (const std::string& line : log.starting("combat: NPC ")) {
            int attacker = -1, target = -1;
            if (std::sscanf(line.c_str(), "combat: NPC %d targets NPC %d", &attacker, &target) == 2 && target == 0 &&
                attacker >= 352)
                return true;
        }
        return false;
    };
    walkNorth(1400, 13200, {}, "talk: GenericGargoyleGuardConversationProcess state 2", copyAttacks);
    const std::string talk = log.talk();
    EXPECT_GT(log.count("speech: I see a wingless invader"), 0) << talk;
    EXPECT_GT(log.count("talk: GenericGargoyleGuardConversationProcess state 9"), 0) << talk;
    EXPECT_TRUE(copyAttacks()) << talk;
    EXPECT_EQ(log.count("combat: NPC 61 targets"), 0);
}

} // namespace
