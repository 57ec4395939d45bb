// The avatar in the game on the sample world: its item wears the sample humanoid, gets its movement
// and animation controllers as it enters the fast area, walks on queued commands through the item
// store, and the camera follows it.

#include "tools/SampleArt.h"
#include "tools/SampleArtWriter.h"
#include "tools/SampleHumanoid.h"
#include "tools/SampleTexts.h"
#include "tools/SampleWorld.h"
#include "tools/SampleWorldWriter.h"

#include "core/ProcessTable.h"
#include "motion/animation/AnimationClip.h"
#include "motion/supports/MovingSupport.h"
#include "motion/supports/SteerableVehicle.h"
#include "npc/AvatarCombatant.h"
#include "npc/AvatarControl.h"
#include "npc/NPCRecord.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/NPCDataManager.h"
#include "scene/CameraController.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "platform/win/MessageQueue.h"
#include "scene/ViewState.h"
#include "scene/WorldView.h"
#include "shell/GameApp.h"
#include "shell/GameViewGump.h"
#include "Gumps/GumpEvent.h"
#include "shell/GameSettings.h"
#include "tests/support/GameRunner.h"
#include "tests/support/TempDir.h"
#include "usecode/UsecodeArgs.h"
#include "usecode/UsecodeDispatcher.h"
#include "world/Item.h"
#include "world/ItemCreation.h"
#include "world/ItemHandle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class AvatarGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("Q7_TEST_INSTANCE_DIR", runtime_.path().c_str(), 1);
        SampleWorld world;
        SampleArt art;
        SampleHumanoid humanoid;
        std::string error;
        ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
        ASSERT_TRUE(art.parseFile(SAMPLE_ART_SOURCE, error)) << error;
        ASSERT_TRUE(humanoid.parseFile(SAMPLE_HUMANOID_SOURCE, error)) << error;
        ASSERT_TRUE(SampleWorldWriter::write(world, game_.path(), error)) << error;
        ASSERT_TRUE(humanoid.writeAnimations(game_.path(), error)) << error;
        ASSERT_TRUE(SampleArtWriter::write(art, world, game_.path(), error)) << error;
        std::filesystem::create_directories(game_.file("savegame"));
        const std::string folder = game_.path() + "/";
        std::snprintf(gameSettings.programFolder, sizeof gameSettings.programFolder, "%s", folder.c_str());
        previousFolder_ = std::filesystem::current_path();
        std::filesystem::current_path(game_.path());
        quitRequested = false;
        initProcessTable();
    }

    void TearDown() override
    {
        std::filesystem::current_path(previousFolder_);
        quitRequested = false;
        killAllProcesses();
        initProcessTable();
    }

    testsupport::TempDir runtime_;
    testsupport::TempDir game_;
    std::filesystem::path previousFolder_;
};

Vector3 positionOf(const Item* item)
{
    const WorldPoint p = item->getWorldPosition();
    return Vector3(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

TEST_F(AvatarGame, TheAvatarWalksOnQueuedCommandsAndTheCameraFollows)
{
    constexpr int walkClip = 174;
    Vector3 start, end, cameraTarget;
    bool bound = false, queued = false, walked = false, clipPlayed = false, legsMoved = false;
    int appearance = -1, queuedAt = 0, stoppedAt = 0;
    float travelled = 0.0f, viewYaw = 0.0f;
    constexpr float distance = 150.0f;
    testsupport::runGameFrames([&](int frame) {
        Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
        QOMovementCon* controller = avatar ? QOMovementCon::controllerOf(ItemHandle(avatar)) : nullptr;
        if (!controller)
            return frame < 600;
        Element* model = controller->getModel();
        if (!queued) {
            // Standing: bound to its item with its model and the model's animation controller.
            bound = controller->getItemRef().get() == avatar && model && model->animController;
            appearance = avatar->appearance();
            if (!bound || !controller->isIdle())
                return frame < 600;
            start = positionOf(avatar);
            viewYaw = gameApp->camera->yaw;
            queuedAt = frame;
            queued = true;
        }
        end = positionOf(avatar);
        travelled = (end - start).length();
        // The player controls the avatar, so its queue is emptied every frame: a step forward is
        // queued each frame, as a held key does, until it has gone far enough.
        if (travelled < distance)
            controller->moveForward(-1, 0);
        for (QOAnimCon::Slot slot : {QOAnimCon::PrimaryLower, QOAnimCon::TransitionLower})
            if (const AnimationClip* clip = model->animController->state(slot).clip)
                clipPlayed = clipPlayed || (clip->animationId == walkClip && controller->currentAnimation() == walkClip);
        if (ElementInstance* thigh = model->findNode(27, nullptr, 0))
            legsMoved = legsMoved || thigh->getOrientation().w < 0.999f;
        cameraTarget = gameApp->camera->target;
        walked = walked || (travelled >= distance && controller->isIdle());
        // Once the steps end, the camera is given time to catch up (it closes in at a limited rate).
        if (walked && !stoppedAt)
            stoppedAt = frame;
        const bool caughtUp = std::hypot(cameraTarget.x - end.x, cameraTarget.y - end.y) < 4.0f;
        return !(walked && (caughtUp || frame > stoppedAt + 300)) && frame < queuedAt + 1500;
    }, 2000);
    EXPECT_TRUE(bound) << "the avatar has no movement controller bound to its item and model";
    EXPECT_EQ(appearance, 87) << "the avatar does not wear the sample humanoid";
    EXPECT_TRUE(walked) << "the avatar's item did not walk " << distance << " units in the store and stop";
    // A new game's avatar faces the way the start view looks: forward walks away from the camera.
    const Vector3 look(-std::sin(viewYaw), std::cos(viewYaw), 0.0f);
    EXPECT_GT((end - start).dot(look), 0.9f * travelled) << "the avatar did not walk the way the view looks";
    EXPECT_TRUE(clipPlayed) << "the walking clip did not play";
    EXPECT_TRUE(legsMoved) << "the walking clip did not turn the model's thigh";
    EXPECT_NEAR(cameraTarget.x, end.x, 4.0f) << "the camera did not follow";
    EXPECT_NEAR(cameraTarget.y, end.y, 4.0f) << "the camera did not follow";
}

// The sample key map's "w" (forward), sent as window messages through Q7_SCRIPT, walks the avatar;
// a use puts it on the vehicle's seat, where its touch makes it ride, a second use boards, and the
// same key then makes the vehicle travel.
TEST_F(AvatarGame, TheSampleKeysWalkTheAvatarAndSteerTheBoardedVehicle)
{
    SampleTexts texts;
    std::string error;
    ASSERT_TRUE(texts.parseFile(SAMPLE_TEXTS_SOURCE, error)) << error;
    testsupport::writeWholeFile(game_.file("default.kmp"), texts.keymapText());
    // Forward held on foot from 1.2 s to 2.7 s, and aboard from 4.5 s to 6 s of the main loop.
    testsupport::writeWholeFile(game_.file("script.txt"), "1200 WM_KEYDOWN 0x57 0x00110001\n"
                                                          "2700 WM_KEYUP 0x57 0xC0110001\n"
                                                          "4500 WM_KEYDOWN 0x57 0x00110001\n"
                                                          "6000 WM_KEYUP 0x57 0xC0110001\n");
    setenv("Q7_SCRIPT", game_.file("script.txt").c_str(), 1);

    using Clock = std::chrono::steady_clock;
    const Clock::time_point begin = Clock::now();
    auto seconds = [&] { return std::chrono::duration<float>(Clock::now() - begin).count(); };
    Vector3 standing, stopped, vesselBefore, vesselAfter;
    bool walking = false, stoppedOnRelease = false, boarded = false, steered = false;
    float walked = 0.0f;
    int phase = 0;
    testsupport::runGameFrames([&](int) {
        Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
        QOMovementCon* controller = avatar ? QOMovementCon::controllerOf(ItemHandle(avatar)) : nullptr;
        SteerableVehicle* vehicle = nullptr;
        for (MovingSupport* support : MovingSupport::all())
            if (auto* found = dynamic_cast<SteerableVehicle*>(support))
                vehicle = found;
        if (!controller)
            return seconds() < 30.0f;
        switch (phase) {
        case 0:  // standing before the key goes down
            standing = positionOf(avatar);
            if (avatarControl && avatarControl->longitudinal)
                phase = 1;
            break;
        case 1:  // walking while the key is held
            walking = walking || !controller->isIdle();
            if (avatarControl && !avatarControl->longitudinal && controller->isIdle()) {
                stopped = positionOf(avatar);
                walked = (stopped - standing).length();
                phase = 2;
            }
            break;
        case 2:  // stands still after the release, then is used onto the vehicle's seat
            stoppedOnRelease = (positionOf(avatar) - stopped).length() < 1.0f;
            if (!vehicle || !stoppedOnRelease)
                return false;
            sendUsecodeEvent(vehicle->platformItem(), usecodeEvent::Use, avatar, 0, 0);
            phase = 3;
            break;
        case 3:  // on the seat it touches the vehicle and rides; a second use takes the controls
            if (vehicle && vehicle->avatarAboard && !boarded) {
                sendUsecodeEvent(vehicle->platformItem(), usecodeEvent::Use, avatar, 0, 0);
                boarded = SteerableVehicle::boardedByAvatar() == vehicle && avatarControl && avatarControl->shipMode;
                vesselBefore = vehicle->position;
                phase = 4;
            }
            break;
        case 4:  // the held key makes the vehicle travel
            if (vehicle)
                vesselAfter = vehicle->position;
            steered = (vesselAfter - vesselBefore).length() > 150.0f;
            if (steered && seconds() > 6.2f)
                return false;
            break;
        }
        return seconds() < 40.0f;
    }, 100000);
    unsetenv("Q7_SCRIPT");
    EXPECT_TRUE(walking) << "the key did not start a walk";
    EXPECT_GT(walked, 100.0f) << "holding forward did not carry the avatar's item";
    EXPECT_TRUE(stoppedOnRelease) << "the avatar walked on after the key came up";
    EXPECT_TRUE(boarded) << "the avatar did not take the vehicle's controls (phase " << phase << ")";
    EXPECT_TRUE(steered) << "the key did not move the vehicle: " << (vesselAfter - vesselBefore).length();
}

} // namespace

namespace {

// The avatar holds a sword at its weapon hand's hard point; the player drags it off the body with
// the pointer and lets it go over the ground, where it is put down.
TEST_F(AvatarGame, AnEquippedSwordIsShownInTheHandAndDraggedOffOntoTheGround)
{
    SampleTexts texts;
    std::string error;
    ASSERT_TRUE(texts.parseFile(SAMPLE_TEXTS_SOURCE, error)) << error;
    ASSERT_TRUE(texts.write(game_.path(), error)) << error;

    constexpr int swordType = 1042, weaponHand = 1, hardPoint = 31;
    ItemHandle sword;
    std::uint32_t instance = 0;
    int phase = 0, phaseFrame = 0, screenX = 0, screenY = 0;
    bool shownAtHand = false, picked = false, dragged = false, offBody = false, dropped = false;
    std::int32_t pickedInstance = 0;
    WorldPoint droppedAt;
    // The pointer moves through the game window's message queue.
    const auto movePointer = [](int x, int y) {
        win::postMessage(gameApp->getWindow(), win::WM_MOUSEMOVE, 0, win::MAKELPARAM(x, y));
    };
    // The buttons go to the game view as its dispatcher hands them on.
    const auto press = [](std::uint32_t type, int x, int y, std::uint32_t modifiers) {
        GumpEvent event(type, x, y, 0, nullptr, nullptr, 0);
        event.modifiers = modifiers;
        gameViewGump()->onMouse(&event);
    };
    testsupport::runGameFrames([&](int frame) {
        Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
        QOMovementCon* controller = avatar ? QOMovementCon::controllerOf(ItemHandle(avatar)) : nullptr;
        Element* model = controller ? controller->getModel() : nullptr;
        if (!model || !controller->isIdle())
            return frame < 600;
        switch (phase) {
        case 0: {
            // The weapon is taken into the hand as a drop on the avatar does.
            sword = createItemOfType(swordType, WorldPoint(avatar->getWorldPosition().x + 60, avatar->getWorldPosition().y, avatar->getWorldPosition().z), Item::flagSolid);
            std::array<ItemHandle, 3> displaced;
            bool deferred = false;
            if (!sword.get() || !AvatarCombatant(npcTable[0]).equipWeapon(sword, displaced, deferred))
                return false;
            instance = npcTable[0].equipmentNodes[weaponHand];
            const ElementInstance* node = instance ? model->findNodeByInstance(nullptr, instance) : nullptr;
            shownAtHand = node && node->parent && node->parent->nameId == hardPoint;
            if (!shownAtHand)
                return false;
            // The hand pointer, as the player's "activate_hand" key gives it.
            if (!gameViewGump())
                return false;
            if (gameApp->viewState->getMode() != 1)
                gameViewGump()->togglePointerMode();
            setCursorMode(1);
            phase = 1;
            phaseFrame = frame;
            return true;
        }
        case 1: {
            // The pointer goes over the blade.
            const ElementInstance* node = model->findNodeByInstance(nullptr, instance);
            if (!node)
                return false;
            gameApp->worldView->projectPoint(node->worldTransform * Vector3(0.0f, 0.0f, -24.0f), screenX, screenY);
            movePointer(screenX, screenY);
            if (frame < phaseFrame + 10)
                return true;
            pickedInstance = gameApp->viewState->getPickD();
            picked = gameApp->viewState->getPickedElement() == model && pickedInstance == std::int32_t(instance);
            if (!picked)
                return frame < phaseFrame + 60;
            press(GumpEvent::LeftDown, screenX, screenY, 0);
            phase = 2;
            phaseFrame = frame;
            return true;
        }
        case 2:
            // The first move with the button held marks where it was pressed; a move farther on
            // drags.
            if (frame <= phaseFrame + 2) {
                press(GumpEvent::Move, screenX + (frame - phaseFrame - 1) * 12, screenY, GumpEvent::LeftHeld);
                return true;
            }
            dragged = gameViewGump() && gameViewGump()->itemDrag.heldItem.get() == sword.get();
            if (!dragged)
                return frame < phaseFrame + 30;
            offBody = npcTable[0].isSlotEmpty(weaponHand) && !model->findNode(hardPoint, nullptr, 0)->firstChild;
            // Over the ground well in front of the avatar, and let go.
            press(GumpEvent::Move, 320, 420, GumpEvent::LeftHeld);
            phase = 3;
            phaseFrame = frame;
            return true;
        case 3:
            press(GumpEvent::Move, 320, 420, GumpEvent::LeftHeld);
            if (frame < phaseFrame + 5)
                return true;
            press(GumpEvent::LeftUp, 320, 420, 0);
            phase = 4;
            phaseFrame = frame;
            return true;
        default:
            if (gameViewGump() && gameViewGump()->isDragging())
                return frame < phaseFrame + 60;
            if (Item* item = sword.get()) {
                droppedAt = item->getWorldPosition();
                dropped = droppedAt.z < 30000 && !item->isContained() && npcTable[0].findEquipSlot(item) < 0;
            }
            return !dropped && frame < phaseFrame + 60;
        }
    }, 1500);
    EXPECT_TRUE(shownAtHand) << "the sword's model does not hang at the weapon hand's hard point";
    EXPECT_TRUE(picked) << "the pointer over the blade picked instance " << pickedInstance << ", not " << instance
                        << " (at " << screenX << ", " << screenY << ")";
    EXPECT_TRUE(dragged) << "dragging the avatar's sword did not start";
    EXPECT_TRUE(offBody) << "the sword stayed in the hand or its model on the body";
    EXPECT_TRUE(dropped) << "the sword was not put on the ground (at " << droppedAt.x << ", " << droppedAt.y << ", "
                         << droppedAt.z << ")";
}

} // namespace
