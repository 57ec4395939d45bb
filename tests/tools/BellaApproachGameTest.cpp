// Bella's approach watch in the game on the sample world: the player character, started south of
// her out of her far range, walks north toward her until her approach remark shows; the game is
// then saved and loaded through the save manager, and the story flag her valve question set is
// still set.

#include "motion/movement/QOMovementCon.h"
#include "npc/NPCDataManager.h"
#include "shell/GameApp.h"
#include "shell/SaveGameManager.h"
#include "talk/GlobalFlags.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/ApproachWalk.h"
#include "tests/tools/SampleGame.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int PipeQuestReceived = 19;
constexpr int WaterPipeFixed = 112;
constexpr int startX = 4190, startY = 9500;

using BellaApproach = ApproachGame;

TEST_F(BellaApproach, HerRemarkShowsOnTheWayInAndTheValveFlagOutlivesASaveAndLoad)
{
    Vector3 start;
    ASSERT_TRUE(testsupport::stageWalkOnMap14(game_, startX, startY, start));
    testsupport::KeptLog log;
    testsupport::WalkStart walkStart(start);
    int phase = 0;
    bool remarked = false, flagSaved = false, flagLoaded = false, fixedLoaded = true;
    testsupport::runGameFrames([&](int frame) {
        Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
        QOMovementCon* controller = avatar ? QOMovementCon::controllerOf(ItemHandle(avatar)) : nullptr;
        if (!controller)
            return frame < 3000;
        switch (phase) {
        case 0:   // the walk starts south of her, facing north (+y), 630 units off: beyond her far
                  // range of 500; her valve question was asked in an earlier talk
            if (walkStart.reached(*avatar, *controller)) {
                GlobalFlags::set(PipeQuestReceived, 1);
                phase = 2;
            }
            break;
        case 2:   // a step forward each frame, as a held key does, until she speaks
            remarked = log.count("speech: Look at the state of this place") > 0;
            if (!remarked) {
                controller->moveForward(-1, 0);
                break;
            }
            flagSaved = GlobalFlags::get(PipeQuestReceived) != 0;
            SaveGameManager::requestQuickSave(0, 0x20);
            phase = 3;
            break;
        case 3:   // the save is written in the frame after the request
            if (SaveGameManager::quickSavePending)
                break;
            GlobalFlags::set(PipeQuestReceived, 0);
            SaveGameManager::requestQuickLoad(0, 0x20);
            phase = 4;
            break;
        default:
            if (SaveGameManager::loadPending)
                break;
            flagLoaded = GlobalFlags::get(PipeQuestReceived) != 0;
            fixedLoaded = GlobalFlags::get(WaterPipeFixed) != 0;
            return false;
        }
        return frame < 5000;
    }, 6000);
    const std::string talk = log.talk();
    EXPECT_TRUE(remarked) << "her approach remark did not show" << talk;
    EXPECT_GT(log.count("talk: BellaConversationProcess state 2"), 0) << talk;
    EXPECT_EQ(log.count("talk: BellaConversationProcess state 5"), 0) << "the walk opened her talk";
    EXPECT_TRUE(flagSaved);
    EXPECT_TRUE(flagLoaded) << "flag 19 did not come back with the load";
    EXPECT_FALSE(fixedLoaded);
}

} // namespace
