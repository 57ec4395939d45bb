// GameViewGump: the mouse. Motion looks, turns at the screen edges and drags; the left button
// picks and uses items; the right button moves the avatar.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "scene/ViewState.h"
#include "shell/GameViewGump.h"

#include "shell/GameViewWorld.h"
#include "shell/PointerState.h"
#include "world/Item.h"

namespace gameviewgumpmouse {

// Edge turning keeps the yaw between 0 and this value by wrapping.
constexpr float TwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float HalfPi = std::numbers::pi_v<float> / 2.0f;
// Both pitch limits stop just short of straight up or down: this one by 0.01 radians, the next by
// about 0.1 degree.
constexpr float EdgePitchLimit = 1.5607964f;
constexpr float LookPitchLimit = 1.5690510f;
constexpr float DegreesPerRadian = 57.2957764f;
// With this camera target flag, motion with the left button held picks the target and the release
// ends scripted control. Without it, the release does the picking.
constexpr std::uint32_t ScriptedPickFlag = 0x40000000u;
constexpr int BlockingStoryFlag = 766;

// Pulls a value outside low to high halfway back to the centre and leaves others alone. With
// centre 320 and bounds 300 and 340, 400 becomes 360, 240 becomes 280 and 330 stays.
int halfwayToCentre(int value, int centre, int low, int high)
{
    if (value > high)
        return centre + (value - centre) / 2;
    if (value < low)
        return centre - ((centre - value) >> 1);
    return value;
}

} // namespace gameviewgumpmouse

int GameViewGump::onMouse(GumpEvent* event)
{
    // Done before the check for a controlled object, so the forward movement is cleared even when
    // the event is then refused.
    if (world_.avatarScriptHeld() || world_.savedCameraView() || world_.controlLocked())
        world_.clearMouseForward();
    if (!world_.hasControlledObject())
        return 0;
    switch (event->type) {
    case GumpEvent::Idle:
    case GumpEvent::Move:
        return onMove(event);
    case GumpEvent::LeftDown:
        return onLeftPress(event);
    case GumpEvent::LeftUp:
        return onLeftRelease(event);
    case GumpEvent::RightDown:
    case GumpEvent::RightUp:
        return onRightButton(event);
    default:
        return 0;
    }
}

void GameViewGump::turnAtEdges(GumpEvent* event)
{
    // One event at an edge turns the view as far as 50 pixels of mouse-look motion. A sensitivity
    // of 0.002 gives 0.1 radians.
    const float turn = 50.0f * pointerState.lookSensitivity;
    bool turned = false;
    if (event->x == 0) {
        float yaw = world_.viewYaw() + turn;
        // Wraps past a full circle: 6.25 plus 0.1 is 6.35, which becomes about 0.067.
        if (yaw > gameviewgumpmouse::TwoPi)
            yaw -= gameviewgumpmouse::TwoPi;
        world_.setViewYaw(yaw);
        // Moved one pixel inside, so the view turns again only when another event arrives at the
        // edge.
        event->x = 1;
        turned = true;
    }
    if (event->x >= 638) {
        float yaw = world_.viewYaw() - turn;
        if (yaw < 0.0f)
            yaw += gameviewgumpmouse::TwoPi;
        world_.setViewYaw(yaw);
        event->x = 637;
        turned = true;
    }
    if (event->y == 0) {
        float pitch = world_.viewPitch() + turn;
        // A pitch past a quarter circle falls back to the limit: 1.5 plus 0.1 becomes about
        // 1.5608.
        if (pitch > gameviewgumpmouse::HalfPi)
            pitch = gameviewgumpmouse::EdgePitchLimit;
        world_.setViewPitch(pitch);
        event->y = 1;
        turned = true;
    }
    if (event->y >= 478) {
        float pitch = world_.viewPitch() - turn;
        if (pitch <= -gameviewgumpmouse::HalfPi)
            pitch = -gameviewgumpmouse::EdgePitchLimit;
        world_.setViewPitch(pitch);
        event->y = 477;
        turned = true;
    }
    // The stored position and the system cursor move together, or the next event would start from
    // the old edge position.
    if (turned) {
        pointerState.cursorX = event->x;
        pointerState.cursorY = event->y;
        world_.moveSystemCursor(event->x, event->y);
    }
}

bool GameViewGump::lookWithMouse(GumpEvent* event)
{
    // The answer true makes onMove stop, so the view neither turns, drags nor steers.
    if (world_.combatTargetInFastArea())
        return true;
    // Mouse-look parks the stored cursor at the centre, which is where cursor mode then begins.
    pointerState.cursorX = 320;
    pointerState.cursorY = 240;
    const float yaw = world_.controllerYaw();
    const float pitch = world_.controllerPitch();
    const float sensitivity = pointerState.lookSensitivity;
    if (event->x != lookX && pointerState.lookEnabled) {
        // Motion to the right lowers the yaw: from 320 to 330 at a sensitivity of 0.01 takes off
        // 0.1 radians.
        world_.setAvatarYaw(yaw - static_cast<float>(event->x - lookX) * sensitivity);
        // When y moved too, x is left for the block below, which still compares it with lookX.
        // Pulling it back in both places would halve it twice.
        if (event->y == lookY)
            event->x = gameviewgumpmouse::halfwayToCentre(event->x, 320, 300, 340);
        world_.moveSystemCursor(event->x, event->y);
    }
    if (event->y != lookY && pointerState.lookEnabled) {
        // A locked pitch stops only the turning; the pointer is still drawn back towards the
        // centre.
        if (!pitchLocked) {
            const float change = static_cast<float>(lookY - event->y) * sensitivity;
            const float turned = pointerState.pitchDirection ? pitch + change : pitch - change;
            world_.setAvatarPitch(
                std::clamp(turned, -gameviewgumpmouse::LookPitchLimit, gameviewgumpmouse::LookPitchLimit));
        }
        if (event->x != lookX)
            event->x = gameviewgumpmouse::halfwayToCentre(event->x, 320, 300, 340);
        event->y = gameviewgumpmouse::halfwayToCentre(event->y, 240, 220, 260);
        world_.moveSystemCursor(event->x, event->y);
    }
    // The next motion is measured from where the pointer was put back, not from the exact centre,
    // so that the correction itself does not turn the view.
    lookX = std::clamp(event->x, 160, 480);
    lookY = std::clamp(event->y, 120, 360);
    // The view has already turned by now. A scripted controller without the pick flag ends the
    // event here, before any drag or steering.
    return world_.hasScriptedController() && !(world_.cameraTargetFlags() & gameviewgumpmouse::ScriptedPickFlag);
}

void GameViewGump::startDragOnMotion(GumpEvent* event)
{
    if (pointerHeldGumpExists())
        return;
    const bool cursor = world_.viewState().getMode() == 1;
    // The first motion after a press only records the origin, which the release sets back to -1.
    // Cursor mode stores pixels. Mouse-look stores whole degrees of the view, because its pointer
    // keeps being pulled back to the centre.
    if (pressX == -1 || pressY == -1) {
        if (cursor) {
            pressX = event->x;
            pressY = event->y;
        } else {
            pressX = static_cast<std::int32_t>(world_.viewYaw() * gameviewgumpmouse::DegreesPerRadian);
            pressY = static_cast<std::int32_t>(world_.viewPitch() * gameviewgumpmouse::DegreesPerRadian);
        }
        return;
    }
    bool far = false;
    // A small slip is not a drag: from 100, 100 the point 104, 104 is still too near, while 105,
    // 100 is far enough. Mouse-look needs 3 degrees on either axis.
    if (cursor)
        far = std::abs(event->x - pressX) >= 5 || std::abs(event->y - pressY) >= 5;
    else
        far =
            std::abs(static_cast<std::int32_t>(world_.viewYaw() * gameviewgumpmouse::DegreesPerRadian) - pressX) >= 3 ||
            std::abs(static_cast<std::int32_t>(world_.viewPitch() * gameviewgumpmouse::DegreesPerRadian) - pressY) >= 3;
    if (!far)
        return;
    if (!cursor && pressedOnItem && !dragFromLook &&
        canPickUp(pressedItem.get(), world_, world_.cursorFlag(), world_.avatarBusy())) {
        // Set before the switch so that onLeftRelease knows to return to mouse-look. The switch
        // clears pressedOnItem, but pressedItem survives for the drag below.
        dragFromLook = 1;
        togglePointerMode();
    }
    // The mode is read again because the lines above may just have changed it.
    if (world_.viewState().getMode() == 1 && Item::isLive(pressedItem.get()) && world_.cameraBlockCount() <= 0) {
        if (itemDrag.begin(pressedItem.get(), *event))
            world_.fireDragTrigger(0);
        else
            pressedOnItem = 0;
    } else {
        pressedOnItem = 0;
    }
}

int GameViewGump::onMove(GumpEvent* event)
{
    // The first event after resyncPointer only sets the look origin, so the distance the pointer
    // travelled meanwhile turns nothing.
    if (pointerState.resyncPending) {
        pointerState.resyncPending = 0;
        lookX = event->x;
        lookY = event->y;
    }
    if (!isDragging() && examining)
        updateTooltip(event);
    const int mode = world_.viewState().getMode();
    const bool held = world_.avatarScriptHeld() || world_.savedCameraView();
    if (mode == 1) {
        // A synced event sets the stored cursor position. An unsynced one is overwritten by it,
        // and the event after that counts again.
        if (pointerState.cursorSynced) {
            pointerState.cursorX = event->x;
            pointerState.cursorY = event->y;
        } else {
            event->x = pointerState.cursorX;
            event->y = pointerState.cursorY;
            world_.moveSystemCursor(event->x, event->y);
        }
        pointerState.cursorSynced = 1;
        if (Gump::grabbingGump()) {
            world_.pointerMoved(event->x, event->y);
            return 0;
        }
        // With the avatar or the camera held, the cursor still moves but the view does not turn at
        // the edges.
        if (held) {
            world_.pointerMoved(event->x, event->y);
            return 1;
        }
        turnAtEdges(event);
    } else if (held) {
        return 1;
    }

    if (isDragging()) {
        if (itemDrag.move(*event))
            pressedItem.release();
    } else {
        if (mode == 0) {
            // Still synced means that the mode changed without an idle event, as setCursorMode
            // does it. The avatar takes over the view's angles and the pointer returns to its last
            // look position, so the change itself causes no turn.
            if (pointerState.cursorSynced) {
                world_.setAvatarYaw(world_.viewYaw());
                world_.setAvatarPitch(world_.viewPitch());
                event->x = pointerState.lookMouseX;
                event->y = pointerState.lookMouseY;
                world_.moveSystemCursor(event->x, event->y);
                pointerState.cursorSynced = 0;
            }
            // Remembered before lookWithMouse pulls the event's position towards the centre.
            pointerState.lookMouseX = event->x;
            pointerState.lookMouseY = event->y;
        }
        const int cameraMode = world_.cameraMode();
        if (cameraMode == 1 || cameraMode == 2) {
            if (mode == 0 && lookWithMouse(event))
                return 1;
            // Idle events never start a drag. keyButton1 counts as a held left button.
            if (event->type == GumpEvent::Move && ((event->modifiers & GumpEvent::LeftHeld) || keyButton1)) {
                if (world_.hasScriptedController() &&
                    (world_.cameraTargetFlags() & gameviewgumpmouse::ScriptedPickFlag)) {
                    pickTarget(event);
                    return 1;
                }
                startDragOnMotion(event);
            }
            // Read again, since startDragOnMotion may have switched to cursor mode, where motion
            // must not steer.
            if (world_.viewState().getMode() == 0 && !world_.drivesSupport() && !world_.cursorFlag())
                world_.steerMovement(world_.controllerYaw(), world_.controllerPitch());
        }
    }
    world_.pointerMoved(event->x, event->y);
    return 1;
}

int GameViewGump::onLeftPress(GumpEvent* event)
{
    const int mode = world_.viewState().getMode();
    // The order matters: mouseLookPress is called only in mouse-look and only if nothing before it
    // refused the press. A gump other than the view under the pointer also blocks picking.
    const bool ignored = world_.avatarScriptHeld() || world_.savedCameraView() || world_.stopSteering() ||
                         (mode == 0 && world_.mouseLookPress(*event)) ||
                         world_.storyFlag(gameviewgumpmouse::BlockingStoryFlag) ||
                         hitTestExcluding(event->x, event->y, this, 0) != nullptr || world_.viewState().isScripted() ||
                         (world_.inCombat() && mode != 1);
    // Dropped even for an ignored press, so a later release cannot use the item of an earlier one.
    pressedItem.release();
    if (ignored)
        return 1;
    Item* picked = world_.pickedItem();
    pressedOnItem = Item::isLive(picked);
    if (pressedOnItem)
        pressedItem = picked;
    return 1;
}

int GameViewGump::onLeftRelease(GumpEvent* event)
{
    // Reset before any early return, or the next drag would be measured from this press.
    pressX = -1;
    pressY = -1;
    const int mode = world_.viewState().getMode();
    if (world_.avatarScriptHeld() || world_.savedCameraView() || world_.stopSteering() ||
        (mode == 0 && world_.mouseLookRelease(*event)) || world_.storyFlag(gameviewgumpmouse::BlockingStoryFlag))
        return 1;
    // Returns to mouse-look before the item is let go; the drag itself ends below.
    if (dragFromLook)
        togglePointerMode();
    pressedOnItem = 0;
    dragFromLook = 0;
    if (isDragging()) {
        itemDrag.release(*event);
        pressedItem.release();
        world_.fireDragTrigger(1);
        return 1;
    }
    const bool cursor = world_.viewState().getMode() == 1;
    // Combat blocks item use only in mouse-look, with the mode read after the switch above.
    const bool fighting = world_.inCombat() && !cursor;
    if (!world_.drivesSupport() && (!world_.avatarPlayerControlled() || fighting))
        return 1;
    if (world_.cameraTargetMode() != 0) {
        if (!(world_.cameraTargetFlags() & gameviewgumpmouse::ScriptedPickFlag))
            pickTarget(event);
        else
            world_.endScriptedControl();
        return 1;
    }
    Item* picked = world_.pickedItem();
    if (world_.cameraBlockCount() > 0 || fighting)
        picked = nullptr;
    // Only a release over the item that was pressed uses it.
    if (Item::isLive(picked) && picked == pressedItem.get() && !useBlocked) {
        // Released first, so that nothing counts as pressed while the item is being used.
        pressedItem.release();
        world_.useItem(picked);
    }
    return 1;
}

int GameViewGump::onRightButton(GumpEvent* event)
{
    if (world_.avatarScriptHeld() || world_.savedCameraView() || world_.stopSteering())
        return 1;
    // Both the press and the release end a path being followed, since the player is now steering.
    world_.cancelPathfinder();
    const bool press = event->type == GumpEvent::RightDown;
    const int cameraMode = world_.cameraMode();
    if (!world_.inCombat()) {
        // While the button is down the view counts as scripted, which makes onLeftPress ignore the
        // left button. In combat the flag is not touched, and outside it a release clears it only
        // in camera modes 1 and 2.
        if (press)
            world_.viewState().setScripted(true);
        else if (cameraMode == 1 || cameraMode == 2)
            world_.viewState().setScripted(false);
    }
    if (!world_.hasScriptedController())
        world_.setMouseMovement(*event, press);
    return 1;
}
