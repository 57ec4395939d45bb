// What the avatar control relies on of its AvatarControlWorld, run against the tests' stand-in and
// the game's own over a started game object.

#include <memory>

#include <gtest/gtest.h>

#include "npc/AvatarControlWorld.h"
#include "platform/win/MessageQueue.h"
#include "scene/CameraController.h"
#include "scene/ViewState.h"
#include "shell/GameApp.h"
#include "shell/GameAvatarControlWorld.h"
#include "shell/GameTime.h"
#include "shell/KeymapManager.h"
#include "shell/WorldClock.h"
#include "tests/support/Contract.h"
#include "tests/shell/contracts/StartedGame.h"
#include "tests/support/NullAvatarControlWorld.h"
#include "world/GameMap.h"

namespace avatarcontrolworldcontract {

struct ControlSubject {
    virtual ~ControlSubject() = default;
    AvatarControlWorld* world = nullptr;
    // The running game; null for the stand-in.
    contract::StartedGame* game = nullptr;
};

struct StandInControl : ControlSubject {
    // The pointer leads to a member of the same object, so the subject has to stay where it was
    // built; makeControl creates it on the heap and hands over the pointer alone.
    StandInControl() { world = &stand; }
    NullAvatarControlWorld stand;
};

struct GameControl : ControlSubject {
    // The started member is built before this body runs. If the game did not start, both pointers
    // stay null and makeControl can tell.
    GameControl()
    {
        if (!started.started())
            return;
        game = &started;
        world = &GameAvatarControlWorld::instance();
    }
    contract::StartedGame started;
};

std::unique_ptr<ControlSubject> makeControl(contract::Side side)
{
    if (side == contract::Side::StandIn)
        return std::make_unique<StandInControl>();
    auto game = std::make_unique<GameControl>();
    // A null subject fails the suite's ASSERT_TRUE, so a game that does not start counts as a
    // failure and not as a skip.
    return game->game ? std::move(game) : nullptr;
}

void theCameraYawSetIsTheYawRead(ControlSubject& s)
{
    if (!s.game)
        GTEST_SKIP() << "the stand-in has no camera";
    const float before = s.world->cameraYaw();
    // 1.25 and -0.5 are exact in binary floating point, so the values can be compared for equality
    // without a tolerance.
    s.world->setCameraYaw(1.25f);
    EXPECT_EQ(s.world->cameraYaw(), 1.25f);
    EXPECT_EQ(s.game->app->camera->yaw, 1.25f) << "the camera controller turns";
    s.world->setCameraPitch(-0.5f);
    EXPECT_EQ(s.game->app->camera->pitch, -0.5f);
    // Turns the camera back to the yaw it had when the case began.
    s.world->setCameraYaw(before);
}

int commandRuns = 0;
// The handler given to the commands registered here. The key map check compares its address to see
// that the right function was stored.
int runCommand(const void*)
{
    return ++commandRuns;
}

void aRegisteredCommandIsInTheKeyMap(ControlSubject& s)
{
    if (!s.game)
        GTEST_SKIP() << "the stand-in has no key map";
    // The last argument is the one read back as the command's category below.
    s.world->registerCommand("contract_step", runCommand, 0);
    const KeyCommand* command = keymapManager->findCommand("contract_step");
    // An ASSERT, since the lines below read through the pointer.
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->handler, runCommand);
    EXPECT_EQ(command->category, 0);
    EXPECT_EQ(s.world->toggledKeys("contract_step"), 0) << "no key bound";
}

// Posts a key's message and takes it from the queue, as the game's loop does.
void typeKey(ControlSubject& s, int key, bool down)
{
    // The last argument follows the Win32 key message layout: the low word is a repeat count of 1
    // and the next byte a scan code of 1. A release also sets the top two bits, for a key that was
    // down and is now going up, which turns 0x00010001 into 0xC0010001.
    win::postMessage(s.game->app->getWindow(), down ? win::WM_KEYDOWN : win::WM_KEYUP, static_cast<win::WPARAM>(key),
                     down ? 0x00010001 : static_cast<win::LPARAM>(0xC0010001u));
    win::MSG message;
    // Takes messages until the queue is empty, so nothing posted here is left for a later step.
    // The loop body is empty because taking the message is all that is wanted.
    while (win::peekMessage(&message, nullptr, 0, 0, win::PM_REMOVE)) {
    }
}

// A command's key is down while a key of its binding is, with the modifier the binding names.
void aBoundKeyDownIsItsCommandsKeyDown(ControlSubject& s)
{
    if (!s.game) {
        EXPECT_FALSE(s.world->commandKeyDown("forward")) << "nothing held";
        return;
    }
    s.world->registerCommand("contract_walk", runCommand, 0);
    KeyCommand* command = keymapManager->findCommand("contract_walk");
    ASSERT_NE(command, nullptr);
    // The two bindings belong to one command, and either is enough by itself: Q alone, or K
    // together with Shift.
    command->addBinding("Q");
    command->addBinding("Shift+K");
    EXPECT_FALSE(s.world->commandKeyDown("contract_walk"));
    typeKey(s, 'Q', true);
    EXPECT_TRUE(s.world->commandKeyDown("contract_walk"));
    // Asked while Q is still down, with a name one letter short, so a lookup that matched by
    // prefix would answer true.
    EXPECT_FALSE(s.world->commandKeyDown("contract_wal")) << "only the command of that name";
    typeKey(s, 'Q', false);
    EXPECT_FALSE(s.world->commandKeyDown("contract_walk"));
    typeKey(s, 'K', true);
    EXPECT_FALSE(s.world->commandKeyDown("contract_walk")) << "without the binding's Shift";
    // Shift goes down after K and the command still counts as down, so the modifier is judged when
    // the question is asked, not when K was pressed.
    typeKey(s, win::VK_SHIFT, true);
    EXPECT_TRUE(s.world->commandKeyDown("contract_walk"));
    // Both keys are released so that the case ends with nothing held.
    typeKey(s, win::VK_SHIFT, false);
    typeKey(s, 'K', false);
}

// Posts a mouse message at the middle of the window with the buttons held and takes it from the
// queue, as the game's loop does.
void postMouse(ControlSubject& s, win::UINT message, win::WPARAM buttons)
{
    // The position is packed with y in the high word and x in the low word: 240 << 16 | 320 is the
    // point (320, 240), the middle of a 640 by 480 window.
    win::postMessage(s.game->app->getWindow(), message, buttons, 240 << 16 | 320);
    win::MSG taken;
    while (win::peekMessage(&taken, nullptr, 0, 0, win::PM_REMOVE)) {
    }
}

// The move button is down from the right button's press to its release, whatever moves between.
void theMoveButtonIsDownWhileTheRightButtonIs(ControlSubject& s)
{
    if (!s.game) {
        EXPECT_FALSE(s.world->moveButtonDown()) << "nothing held";
        return;
    }
    EXPECT_FALSE(s.world->moveButtonDown());
    // The left button is pressed and released in full first, so that the right button is the only
    // one down in the checks that follow.
    postMouse(s, win::WM_LBUTTONDOWN, win::MK_LBUTTON);
    EXPECT_FALSE(s.world->moveButtonDown()) << "the left button";
    postMouse(s, win::WM_LBUTTONUP, 0);
    postMouse(s, win::WM_RBUTTONDOWN, win::MK_RBUTTON);
    EXPECT_TRUE(s.world->moveButtonDown());
    // A mouse move carries the buttons still held, so the right button's bit is sent again with
    // it.
    postMouse(s, win::WM_MOUSEMOVE, win::MK_RBUTTON);
    EXPECT_TRUE(s.world->moveButtonDown()) << "held on through a move";
    postMouse(s, win::WM_RBUTTONUP, 0);
    EXPECT_FALSE(s.world->moveButtonDown());
}

void theClockAndMapAreTheGames(ControlSubject& s)
{
    std::int32_t day = -1;
    std::uint32_t time = 0;
    if (!s.game) {
        EXPECT_FALSE(s.world->worldTime(day, time)) << "no clock";
        EXPECT_EQ(s.world->currentMap(), -1) << "no map";
        return;
    }
    // Has to succeed before the values are compared, since day and time are filled in by this
    // call.
    ASSERT_TRUE(s.world->worldTime(day, time));
    EXPECT_EQ(day, worldClock->clock.day);
    EXPECT_EQ(time, worldClock->clock.timeOfDay);
    EXPECT_EQ(s.world->currentMap(), s.game->app->currentMap->number);
}

void theWorldPointerSwitches(ControlSubject& s)
{
    if (!s.game)
        GTEST_SKIP() << "the stand-in has no world pointer";
    // Both values are set in turn, so one of the two calls has to change the flag whatever it was
    // before.
    s.world->setWorldPointer(false);
    EXPECT_FALSE(ViewState::pointerModeFlag);
    s.world->setWorldPointer(true);
    EXPECT_TRUE(ViewState::pointerModeFlag);
}

// The game speed multiplies the frames' game time from the next frame on.
void theGameSpeedMultipliesTheFrameTime(ControlSubject& s)
{
    if (!s.game)
        GTEST_SKIP() << "the stand-in has no game time";
    s.world->setGameSpeed(4);
    // At speed 4 a tick of 25 has to give a frame step of 4 * 25 = 100.
    s.game->app->tick(25);
    EXPECT_EQ(frameStep, 100u);
    // The speed goes back to 1 before the frame time is restarted, so 30 is expected unmultiplied
    // and the case leaves normal speed behind.
    s.world->setGameSpeed(1);
    s.world->restartFrameTime(30);
    EXPECT_EQ(frameStep, 30u);
}

const contract::Promise<ControlSubject> promises[] = {
    {"TheCameraYawSetIsTheYawRead", theCameraYawSetIsTheYawRead},
    {"ARegisteredCommandIsInTheKeyMap", aRegisteredCommandIsInTheKeyMap},
    {"ABoundKeyDownIsItsCommandsKeyDown", aBoundKeyDownIsItsCommandsKeyDown},
    {"TheMoveButtonIsDownWhileTheRightButtonIs", theMoveButtonIsDownWhileTheRightButtonIs},
    {"TheClockAndMapAreTheGames", theClockAndMapAreTheGames},
    {"TheWorldPointerSwitches", theWorldPointerSwitches},
    {"TheGameSpeedMultipliesTheFrameTime", theGameSpeedMultipliesTheFrameTime},
};

CONTRACT_CASES(AvatarControlWorldContract, ControlSubject, promises, makeControl);

} // namespace avatarcontrolworldcontract
