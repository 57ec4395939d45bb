// A game saved while the player character steers the sample world's vehicle, in the game on the
// sample world: after the load the view keeps the vehicle's boarded distances, and leaving the
// vehicle gives back the view the player had before boarding.

#include "motion/supports/MovingSupport.h"
#include "motion/supports/SteerableVehicle.h"
#include "npc/NPCDataManager.h"
#include "scene/CameraController.h"
#include "scene/WorldView.h"
#include "shell/GameApp.h"
#include "shell/SaveGameManager.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/SampleGame.h"
#include "usecode/UsecodeDispatcher.h"
#include "world/Item.h"
#include "world/UsecodeArgs.h"

#include <gtest/gtest.h>

namespace {

class VehicleSaveGame : public SampleGame {};

SteerableVehicle* sampleVehicle()
{
    for (MovingSupport* support : MovingSupport::all())
        if (auto* vehicle = dynamic_cast<SteerableVehicle*>(support))
            return vehicle;
    return nullptr;
}

struct ViewDistances {
    float far = 0.0f;
    float middle = 0.0f;
};

ViewDistances distancesOf(const WorldView& view)
{
    return {view.farClip(), view.middleClip()};
}

TEST_F(VehicleSaveGame, TheBoardedViewOutlivesASaveAndLoadAndLeavingGivesBackThePlayersView)
{
    enum { Boarding, Riding, Steering, Saving, Loading, Loaded, Leaving, Done } phase = Boarding;
    ViewDistances before, boarded, loaded, left;
    int steadyFrames = 0;
    testsupport::runGameFrames(
        [&](int frame) {
            Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
            SteerableVehicle* vehicle = sampleVehicle();
            if (!avatar || !vehicle || !gameApp || !gameApp->worldView)
                return frame < 5000;
            const WorldView& view = *gameApp->worldView;
            switch (phase) {
            case Boarding:  // a use puts the player character on the seat, where it rides
                before = distancesOf(view);
                sendUsecodeEvent(vehicle->platformItem(), usecodeEvent::Use, avatar, 0, 0);
                phase = Riding;
                break;
            case Riding:  // riding, a second use takes the helm
                if (!vehicle->avatarAboard)
                    break;
                sendUsecodeEvent(vehicle->platformItem(), usecodeEvent::Use, avatar, 0, 0);
                if (SteerableVehicle::boardedByAvatar() != vehicle)
                    return false;
                phase = Steering;
                break;
            case Steering:  // once the boarding camera has given the view back, the game is saved
                if (gameApp->camera->savedView() || ++steadyFrames < 10)
                    break;
                boarded = distancesOf(view);
                SaveGameManager::requestQuickSave(0, 0x20);
                phase = Saving;
                break;
            case Saving:
                if (SaveGameManager::quickSavePending)
                    break;
                SaveGameManager::requestQuickLoad(0, 0x20);
                phase = Loading;
                break;
            case Loading:
                if (SaveGameManager::loadPending || SteerableVehicle::boardedByAvatar() != vehicle)
                    break;
                steadyFrames = 0;
                phase = Loaded;
                break;
            case Loaded:  // a few frames of the loaded game, then the player character leaves
                if (++steadyFrames < 10)
                    break;
                loaded = distancesOf(view);
                sendUsecodeEvent(vehicle->platformItem(), usecodeEvent::Use, avatar, 0, 0);
                phase = Leaving;
                break;
            case Leaving:
                if (SteerableVehicle::boardedByAvatar())
                    break;
                left = distancesOf(view);
                phase = Done;
                return false;
            default:
                return false;
            }
            return frame < 5000;
        },
        6000);
    ASSERT_GE(phase, Saving) << "the player character did not take the vehicle's helm";
    ASSERT_EQ(phase, Done) << "the loaded game did not come back to the vehicle's helm and leave it";
    EXPECT_FLOAT_EQ(boarded.far, before.far * 1.5f);
    EXPECT_FLOAT_EQ(boarded.middle, before.middle * 1.5f);
    EXPECT_FLOAT_EQ(loaded.far, boarded.far) << "the loaded view lost the vehicle's far clip";
    EXPECT_FLOAT_EQ(loaded.middle, boarded.middle);
    EXPECT_FLOAT_EQ(left.far, before.far) << "leaving did not give back the player's far clip";
    EXPECT_FLOAT_EQ(left.middle, before.middle);
}

} // namespace
