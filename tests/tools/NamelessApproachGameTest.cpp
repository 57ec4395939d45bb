// The Nameless one's approach watch in the game on the sample world: spared, with the dome fallen
// (flags 187 and 189), he greets the player character walking up to his cell from the south with
// his boast, and his trigger 2 runs its script (marker flag 488 = 9).

#include "motion/movement/QOMovementCon.h"
#include "npc/NPCDataManager.h"
#include "talk/GlobalFlags.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/ApproachWalk.h"
#include "tests/tools/SampleGame.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

#include <gtest/gtest.h>

namespace {

constexpr int SparedNameless = 187;
constexpr int DomeCollapsed = 189;
constexpr int Marker = 488;
constexpr int NamelessTrigger2 = 9;
// 450 units south of him: beyond his far range of 300.
constexpr int startX = 1950, startY = 12800;

using NamelessApproach = ApproachGame;

TEST_F(NamelessApproach, HisBoastOnTheWayInFiresHisSecondTrigger)
{
    Vector3 start;
    ASSERT_TRUE(testsupport::stageWalkOnMap14(game_, startX, startY, start));
    testsupport::KeptLog log;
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
                if (walking) {
                    GlobalFlags::set(SparedNameless, 1);
                    GlobalFlags::set(DomeCollapsed, 1);
                }
                return true;
            }
            // A step north each frame, as a held key does, until he speaks.
            if (log.count("talk: NamelessConversationProcess state 2") == 0)
                controller->moveForward(-1, 0);
            return GlobalFlags::get(Marker) == 0;
        },
        6000);
    const std::string talk = log.talk();
    EXPECT_GT(log.count("speech: I have killed the evil Valkadesh"), 0) << talk;
    EXPECT_GT(log.count("talk: NamelessConversationProcess state 14"), 0) << talk;
    EXPECT_EQ(log.count("talk: NamelessConversationProcess state 16"), 0) << "the walk opened his talk";
    EXPECT_EQ(GlobalFlags::get(Marker), NamelessTrigger2) << talk;
}

} // namespace
