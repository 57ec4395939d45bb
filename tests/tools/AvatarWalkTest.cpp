// The avatar in the game on the sample world: its item wears the sample humanoid, gets its movement
// and animation controllers as it enters the fast area, walks on queued commands through the item
// store, and the camera follows it.

#include "tests/support/TestPaths.h"
#include "tools/SampleTexts.h"
#include "core/CrashBox.h"
#include "core/ProcessTable.h"
#include "motion/animation/AnimationClip.h"
#include "motion/supports/MovingSupport.h"
#include "motion/supports/SteerableVehicle.h"
#include "tools/SampleWorld.h"
#include "tools/SampleWorldWriter.h"
#include "npc/AvatarControl.h"
#include "npc/NewPathfinder.h"
#include "npc/NPCRecord.h"
#include "motion/animation/QOAnimCon.h"
#include "creatures/AvatarMovementCon.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/NPCDataManager.h"
#include "scene/CameraController.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "Gumps/GumpEvent.h"
#include "scene/ViewState.h"
#include "scene/WorldView.h"
#include "shell/GameApp.h"
#include "shell/GameViewGump.h"
#include "shell/KeymapManager.h"
#include "talk/GlobalFlags.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/SampleGame.h"
#include "usecode/UsecodeDispatcher.h"
#include "world/Item.h"
#include "world/ItemCreation.h"
#include "world/ItemHandle.h"
#include "world/UsecodeArgs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class AvatarGame : public SampleGame {};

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
    int crashMap = -1;
    float crashAt[3] = {};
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
        // Where a crash report would place the avatar now.
        crashMap = -1;
        if (crashReportHooks().avatarLocation)
            crashReportHooks().avatarLocation(&crashMap, crashAt);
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
    // The crash report names where the avatar stands after the walk, not where it was placed.
    EXPECT_EQ(crashMap, 14);
    EXPECT_EQ(Vector3(crashAt[0], crashAt[1], crashAt[2]), end)
        << "crash report at " << crashAt[0] << "," << crashAt[1] << "," << crashAt[2] << "; avatar at " << end.x
        << "," << end.y << "," << end.z;
}

// The sample key map's "w" (forward), posted as window messages into the game's queue once the
// state each needs is reached, walks the avatar; a use puts it on the vehicle's seat, where its
// touch makes it ride, a second use boards, and the same key then makes the vehicle travel.
TEST_F(AvatarGame, TheSampleKeysWalkTheAvatarAndSteerTheBoardedVehicle)
{
    SampleTexts texts;
    std::string error;
    ASSERT_TRUE(texts.parseFile(SAMPLE_TEXTS_SOURCE, error)) << error;
    testsupport::writeWholeFile(game_.file("default.kmp"), texts.keymapText());
    const auto forward = [](bool down) {
        win::postMessage(gameApp->getWindow(), down ? win::WM_KEYDOWN : win::WM_KEYUP, 0x57,
                         down ? 0x00110001 : static_cast<win::LPARAM>(0xC0110001u));
    };

    Vector3 standing, stopped, vesselBefore, vesselAfter;
    bool walking = false, stoppedOnRelease = false, boarded = false, steered = false;
    float walked = 0.0f;
    int phase = 0, stillFrames = 0;
    testsupport::runGameFrames([&](int frame) {
        Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
        QOMovementCon* controller = avatar ? QOMovementCon::controllerOf(ItemHandle(avatar)) : nullptr;
        SteerableVehicle* vehicle = nullptr;
        for (MovingSupport* support : MovingSupport::all())
            if (auto* found = dynamic_cast<SteerableVehicle*>(support))
                vehicle = found;
        if (!controller || !gameViewGump())
            return frame < 5000;
        switch (phase) {
        case 0:  // standing: the key goes down
            if (!controller->isIdle())
                break;
            standing = positionOf(avatar);
            forward(true);
            phase = 1;
            break;
        case 1:  // walking while the key is held, until well under way
            walking = walking || !controller->isIdle();
            walked = (positionOf(avatar) - standing).length();
            if (walked >= 120.0f) {
                forward(false);
                phase = 2;
            }
            break;
        case 2:  // the key came up: the avatar stops
            if (avatarControl && !avatarControl->longitudinal && controller->isIdle()) {
                stopped = positionOf(avatar);
                phase = 3;
            }
            break;
        case 3:  // stands still after the release, then is used onto the vehicle's seat
            stoppedOnRelease = (positionOf(avatar) - stopped).length() < 1.0f;
            if (!vehicle || !stoppedOnRelease)
                return false;
            if (++stillFrames < 10)
                break;
            sendUsecodeEvent(vehicle->platformItem(), usecodeEvent::Use, avatar, 0, 0);
            phase = 4;
            break;
        case 4:  // on the seat it touches the vehicle and rides; a second use takes the controls
            if (vehicle && vehicle->avatarAboard) {
                sendUsecodeEvent(vehicle->platformItem(), usecodeEvent::Use, avatar, 0, 0);
                boarded = SteerableVehicle::boardedByAvatar() == vehicle && avatarControl && avatarControl->shipMode;
                if (!boarded)
                    return false;
                phase = 5;
            }
            break;
        case 5:  // the keys wait while the boarding camera holds the view
            if (!vehicle)
                return false;
            if (gameApp->camera && gameApp->camera->savedView())
                break;
            vesselBefore = vehicle->position;
            forward(true);
            phase = 6;
            break;
        case 6:  // the held key makes the vehicle travel
            if (vehicle)
                vesselAfter = vehicle->position;
            steered = (vesselAfter - vesselBefore).length() > 150.0f;
            if (steered) {
                forward(false);
                phase = 7;
            }
            break;
        case 7:  // the game ends once the key is up, so no later game starts with it held
            return (win::getKeyState(0x57) & 0x8000) != 0;
        }
        return true;
    }, 6000);
    EXPECT_TRUE(walking) << "the key did not start a walk";
    EXPECT_GE(walked, 120.0f) << "holding forward did not carry the avatar's item";
    EXPECT_TRUE(stoppedOnRelease) << "the avatar walked on after the key came up";
    EXPECT_TRUE(boarded) << "the avatar did not take the vehicle's controls (phase " << phase << ")";
    EXPECT_TRUE(steered) << "the key did not move the vehicle: " << (vesselAfter - vesselBefore).length();
}

// The debug command "avatar_pathfind" runs the avatar toward the five targets of the frame-rate
// walk one after another and then appends the walk's report to pathfind.txt. The targets lie far
// beyond the sample maps, so each walk is cancelled (as the right button does) once it has carried
// the avatar some way, and the next one starts.
TEST_F(AvatarGame, ThePathfindCommandWalksTheAvatarForEachTargetAndReportsTheWalk)
{
    constexpr float someWay = 64.0f;
    const std::string report = game_.file("pathfind.txt");
    bool commanded = false;
    Vector3 walkStart;
    bool walkUnderWay = false;
    std::vector<float> walked;
    int walkingFrames = 0;
    testsupport::runGameFrames([&](int frame) {
        Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
        QOMovementCon* controller = avatar ? QOMovementCon::controllerOf(ItemHandle(avatar)) : nullptr;
        if (!controller || !keymapManager)
            return frame < 5000;
        if (!commanded) {
            if (!controller->isIdle())
                return true;
            const KeyCommand* command = keymapManager->findCommand("avatar_pathfind");
            if (!command || !command->handler)
                return false;
            GumpEvent press(GumpEvent::Key, 0, 0, 0, nullptr, nullptr, 0);
            press.modifiers = GumpEvent::Press;
            command->handler(&press);
            commanded = true;
            return true;
        }
        if (std::filesystem::exists(report))
            return false;
        if (getNpcRecord(0)->moverCount == 0) {
            walkUnderWay = false;
            return true;
        }
        ++walkingFrames;
        if (!walkUnderWay) {
            walkStart = positionOf(avatar);
            walkUnderWay = true;
        }
        const float far = (positionOf(avatar) - walkStart).length();
        if (far >= someWay) {
            walked.push_back(far);
            NewPathfinder::cancelActive();
            walkUnderWay = false;
        }
        return true;
    }, 8000);
    ASSERT_TRUE(commanded) << "the avatar never stood still in the world, or the command is missing";
    EXPECT_EQ(walked.size(), 5u) << "not every target started a walk that carried the avatar";
    std::ifstream in(report);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    float fps = 0.0f, seconds = 0.0f;
    ASSERT_EQ(std::sscanf(text.c_str(), "-------------------------\n   Average FPS: %fd\nTotal Duration: %f", &fps,
                          &seconds),
              2)
        << text;
    // The report counts the frames of the walks.
    EXPECT_GE(fps * seconds + 0.5f, static_cast<float>(walkingFrames)) << text;
}

} // namespace

namespace {

// The avatar holds a sword at its weapon hand's hard point; the player drags it off the body with
// the mouse and lets it go over the ground, where it is put down. The mouse's messages are posted
// into the game window's queue, as a script's are, and reach the game view through the gumps'
// dispatcher: the moves carry the held button. The map's marker (tag 59999), given scripts 101 and
// 102 of the sample triggers (marker flag 506 = 1, = 2) as its triggers 0 and 1, runs the first as
// the drag starts and the second as it ends.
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
    constexpr int markerFlag = 506;
    int flagOnDrag = -1, flagOnDrop = -1;
    std::int32_t pickedInstance = 0;
    WorldPoint droppedAt;
    float holdWhileDragging = -1.0f, itemRadius = -1.0f, holdAfter = -1.0f;
    const auto post = [](win::UINT message, win::WPARAM buttons, int x, int y) {
        win::postMessage(gameApp->getWindow(), message, buttons, win::MAKELPARAM(x, y));
    };
    const auto movePointer = [&](int x, int y) { post(win::WM_MOUSEMOVE, 0, x, y); };
    testsupport::runGameFrames([&](int frame) {
        Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
        QOMovementCon* controller = avatar ? QOMovementCon::controllerOf(ItemHandle(avatar)) : nullptr;
        Element* model = controller ? controller->getModel() : nullptr;
        if (!model || !controller->isIdle())
            return frame < 600;
        switch (phase) {
        case 0: {
            // The avatar stands still meanwhile: no idle fidget moves the hand under the pointer.
            controller->setAbilities(controller->abilities() & ~AvatarMovementCon::IdleVariations);
            // The weapon goes into the hand as a drawn weapon stands there.
            sword = createItemOfType(swordType, WorldPoint(avatar->getWorldPosition().x + 60, avatar->getWorldPosition().y, avatar->getWorldPosition().z), Item::flagSolid);
            if (!sword.get())
                return false;
            npcTable[0].equipItem(weaponHand, sword.get());
            ItemHandle marker = createItemOfType(1134, avatar->getWorldPosition(), 0);
            if (!marker.get())
                return false;
            marker.get()->setTag(GameApp::mapMarkerTag);
            marker.setProperty(62, 101 | (102 << 16));
            gameApp->findMapMarker();
            GlobalFlags::set(markerFlag, 0);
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
            gameApp->worldView->projectPoint(node->worldTransform * Vector3(0.0f, 0.0f, 24.0f), screenX, screenY);
            movePointer(screenX, screenY);
            if (frame < phaseFrame + 10)
                return true;
            pickedInstance = gameApp->viewState->getPickD();
            picked = gameApp->viewState->getPickedElement() == model && pickedInstance == std::int32_t(instance);
            if (!picked)
                return frame < phaseFrame + 60;
            post(win::WM_LBUTTONDOWN, win::MK_LBUTTON, screenX, screenY);
            phase = 2;
            phaseFrame = frame;
            return true;
        }
        case 2:
            // The first move with the button held marks where it was pressed; a move farther on
            // drags.
            if (frame <= phaseFrame + 2) {
                post(win::WM_MOUSEMOVE, win::MK_LBUTTON, screenX + (frame - phaseFrame - 1) * 12, screenY);
                return true;
            }
            dragged = gameViewGump() && gameViewGump()->itemDrag.heldItem.get() == sword.get();
            if (!dragged)
                return frame < phaseFrame + 30;
            offBody = npcTable[0].isSlotEmpty(weaponHand) && !model->findNode(hardPoint, nullptr, 0)->firstChild;
            flagOnDrag = GlobalFlags::get(markerFlag);
            holdWhileDragging = gameApp->camera->holdRadius;
            itemRadius = gameViewGump()->itemDrag.itemRadius;
            // Over the ground well in front of the avatar, and let go.
            post(win::WM_MOUSEMOVE, win::MK_LBUTTON, 320, 420);
            phase = 3;
            phaseFrame = frame;
            return true;
        case 3:
            post(win::WM_MOUSEMOVE, win::MK_LBUTTON, 320, 420);
            if (frame < phaseFrame + 5)
                return true;
            post(win::WM_LBUTTONUP, 0, 320, 420);
            phase = 4;
            phaseFrame = frame;
            return true;
        default:
            if (gameViewGump() && gameViewGump()->isDragging())
                return frame < phaseFrame + 60;
            holdAfter = gameApp->camera->holdRadius;
            flagOnDrop = GlobalFlags::get(markerFlag);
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
    // The camera holds the dragged sword its model's radius (at most 15) in front of the pick, and
    // gets its own hold radius back on the release.
    EXPECT_GT(itemRadius, 0.0f) << "the dragged sword's model has no radius";
    EXPECT_FLOAT_EQ(holdWhileDragging, std::min(itemRadius, 15.0f));
    EXPECT_FLOAT_EQ(holdAfter, 0.0f);
    EXPECT_TRUE(dropped) << "the sword was not put on the ground (at " << droppedAt.x << ", " << droppedAt.y << ", "
                         << droppedAt.z << ")";
    EXPECT_EQ(flagOnDrag, 1) << "the drag's start did not run the map marker's trigger 0";
    EXPECT_EQ(flagOnDrop, 2) << "the drag's end did not run the map marker's trigger 1";
}

} // namespace
