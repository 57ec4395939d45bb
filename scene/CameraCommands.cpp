// The camera controller's key commands.

#include "scene/CameraController.h"

#include <cstring>
#include <strings.h>

#include "scene/CameraWorld.h"
#include "scene/ViewState.h"
#include "scene/WorldView.h"

namespace {

// runCommand() searches this table from the top and ignores case. The last three names share one
// handler but still count as known, so runCommand() returns true for them.
constexpr CameraController::Command commandTable[] = {
    {"camera_in", &CameraController::cameraIn},
    {"camera_out", &CameraController::cameraOut},
    {"camera_way_in", &CameraController::cameraWayIn},
    {"camera_way_out", &CameraController::cameraWayOut},
    {"pitch_up", &CameraController::pitchUp},
    {"pitch_down", &CameraController::pitchDown},
    {"zoom_in", &CameraController::zoomIn},
    {"zoom_out", &CameraController::zoomOut},
    {"zoom_reset", &CameraController::zoomReset},
    {"camera_mode", &CameraController::cameraMode},
    {"momentary_camera_mode", &CameraController::momentaryCameraMode},
    {"momentary_first_person", &CameraController::momentaryFirstPerson},
    {"clipping_plane_in", &CameraController::clippingPlaneIn},
    {"clipping_plane_out", &CameraController::clippingPlaneOut},
    {"clipping_plane_reset", &CameraController::clippingPlaneReset},
    {"middle_plane_in", &CameraController::middlePlaneIn},
    {"middle_plane_out", &CameraController::middlePlaneOut},
    {"middle_plane_reset", &CameraController::middlePlaneReset},
    {"toggle_screen_center", &CameraController::toggleScreenCentre},
    {"take_screenshot", &CameraController::takeScreenshot},
    {"yaw_left", &CameraController::doNothing},
    {"yaw_right", &CameraController::doNothing},
    {"spin_camera", &CameraController::doNothing},
};

// Outward steps that would pass this limit are refused whole, not shortened: at 900, a step of 200
// leaves 900, while a step of 100 reaches exactly 1000.
constexpr int DistanceLimit = 1000;

} // namespace

std::span<const CameraController::Command> CameraController::commands()
{
    return commandTable;
}

bool CameraController::runCommand(const char* name, std::uint32_t flags)
{
    // A null name matches nothing and gives false. True means that the name was found, not that
    // the command acted: a handler may still ignore the flags it gets.
    for (const Command& command : commandTable)
        if (name && ::strcasecmp(command.name, name) == 0) {
            (this->*command.handler)(flags);
            return true;
        }
    return false;
}

// The caller must have checked view_. A refused step returns before retarget(), and a camera mode
// other than 1 or 2 changes no distance.
void CameraController::changeDistance(int step, int modeOneStep)
{
    const int current = view_->getCameraDistance();
    if (view_->cameraMode() == 2) {
        if (current + step > DistanceLimit)
            return;
        view_->setCameraDistance(current + step);
        // Moving both lengths makes the orbit jump by the step. With wantedDistance alone,
        // follow() would let the camera drift out gradually.
        wantedDistance += static_cast<float>(step);
        distance += static_cast<float>(step);
        view_->setFarClipDistance(view_->farClip() + static_cast<float>(step));
    } else if (view_->cameraMode() == 1) {
        if (current + modeOneStep > DistanceLimit)
            return;
        view_->setCameraDistance(current + modeOneStep);
    }
    retarget();
}

void CameraController::cameraIn(std::uint32_t flags)
{
    // The limit is tested before the step, so 101 still passes and becomes 76 in mode 2 or 51 in
    // mode 1.
    if (!(flags & KeyDown) || !view_ || view_->getCameraDistance() <= 100)
        return;
    const int current = view_->getCameraDistance();
    if (view_->cameraMode() == 2) {
        view_->setCameraDistance(current - 25);
        // The current orbit length is left alone here, because follow() shortens it by itself once
        // the sweep allows less.
        wantedDistance -= 25.0f;
        view_->setFarClipDistance(view_->farClip() - 25.0f);
    } else if (view_->cameraMode() == 1) {
        view_->setCameraDistance(current - 50);
    }
    retarget();
}

void CameraController::cameraOut(std::uint32_t flags)
{
    if ((flags & KeyDown) && view_)
        changeDistance(25, 50);
}

void CameraController::cameraWayIn(std::uint32_t flags)
{
    if (!firstPress(flags) || !view_ || view_->getCameraDistance() <= 100)
        return;
    // Whole-number division counts the 400s in the distance, and the result is one fewer, with at
    // least one kept. 1250 gives k = 3, so distance 800 and far plane 6000; 1000 gives k = 2, so
    // 400 and 3000.
    const int k = view_->getCameraDistance() / 400;
    const int newDistance = k < 2 ? 400 : 400 * (k - 1);
    const float far = k < 2 ? 3000.0f : 3000.0f * static_cast<float>(k - 1);
    view_->setCameraDistance(newDistance);
    view_->setFarClipDistance(far);
    wantedDistance = static_cast<float>(newDistance);
    retarget();
    // The far plane was set on the view directly and not through setFarClip(), so the fast area
    // has to be updated here.
    if (world_)
        world_->updateFastArea();
}

void CameraController::cameraWayOut(std::uint32_t flags)
{
    if (firstPress(flags) && view_)
        changeDistance(200, 200);
}

void CameraController::pitchUp(std::uint32_t flags)
{
    // The view's pitch is negative when raised, hence the minus sign. Outside view state mode 1,
    // follow() writes the view's pitch again from the controller's own, which this command does
    // not change.
    if (!(flags & KeyDown) || !view_ || -view_->pitch() >= 89.0f * OneDegree)
        return;
    view_->setPitch(view_->pitch() - OneDegree);
    retarget();
}

void CameraController::pitchDown(std::uint32_t flags)
{
    // Stops once the view is level or lower. Writing the test as a negated comparison also refuses
    // a pitch that is not a number.
    if (!(flags & KeyDown) || !view_ || !(-view_->pitch() > 0.0f))
        return;
    view_->setPitch(view_->pitch() + OneDegree);
    retarget();
}

void CameraController::zoomIn(std::uint32_t flags)
{
    if ((flags & KeyDown) && view_)
        view_->setFieldOfView(view_->fovX() - 5.0f);
}

void CameraController::zoomOut(std::uint32_t flags)
{
    // Tested before the step, so 88 degrees still widens to 93.
    if ((flags & KeyDown) && view_ && view_->fovX() < 90.0f)
        view_->setFieldOfView(view_->fovX() + 5.0f);
}

void CameraController::zoomReset(std::uint32_t flags)
{
    if (!firstPress(flags) || !view_)
        return;
    view_->setFieldOfView(60.0f);
    view_->setCameraDistance(400);
    // Both orbit lengths are set with the view's distance, so follow() has no old length to return
    // to.
    wantedDistance = distance = 400.0f;
}

void CameraController::setPointerModeFlags()
{
    // update() passes the opposite of this flag to setScripted() each frame. Calling setScripted()
    // here as well makes the change count before the next update.
    ViewState::pointerModeFlag = true;
    if (viewState_)
        viewState_->setScripted(false);
    if (world_)
        world_->clearCursorMode();
}

// The caller must have checked view_. wantedDistance is not touched, so the 400 stands until
// follow() works out the orbit's length again.
void CameraController::backToOrbit()
{
    view_->setCameraDistance(400);
    view_->setFieldOfView(60.0f);
    view_->setCameraMode(2);
}

void CameraController::cameraMode(std::uint32_t flags)
{
    if (!firstPress(flags) || !view_)
        return;
    if (view_->cameraMode() == 2)
        view_->setCameraMode(1);
    else
        backToOrbit();
    setPointerModeFlags();
}

void CameraController::momentaryCameraMode(std::uint32_t flags)
{
    if (!view_)
        return;
    // A key-down event that firstPress() turns away matches neither branch, so holding the key
    // changes nothing. Release goes to the orbit whatever mode was active before the press.
    if (firstPress(flags)) {
        view_->setCameraMode(1);
        setPointerModeFlags();
    } else if (!(flags & KeyDown)) {
        backToOrbit();
        setPointerModeFlags();
    }
}

void CameraController::momentaryFirstPerson(std::uint32_t flags)
{
    if (!view_)
        return;
    if (firstPress(flags)) {
        view_->setCameraMode(1);
    } else if (!(flags & KeyDown) && (flags & AutoRepeat)) {
        backToOrbit();
    } else {
        return;
    }
    if (world_)
        world_->clearCursorMode();
}

void CameraController::clippingPlaneIn(std::uint32_t flags)
{
    // The test keeps the plane above zero: 300 becomes 50, while 250 is refused.
    if ((flags & KeyDown) && view_ && view_->farClip() > 250.0f)
        setFarClip(view_->farClip() - 250.0f);
}

void CameraController::clippingPlaneOut(std::uint32_t flags)
{
    if ((flags & KeyDown) && view_)
        setFarClip(view_->farClip() + 250.0f);
}

void CameraController::clippingPlaneReset(std::uint32_t flags)
{
    // No view test is needed, as setFarClip() makes its own.
    if (firstPress(flags))
        setFarClip(3500.0f);
}

void CameraController::middlePlaneIn(std::uint32_t flags)
{
    if ((flags & KeyDown) && view_ && view_->middleClip() > 250.0f)
        view_->setMiddleClipDistance(view_->middleClip() - 250.0f);
}

void CameraController::middlePlaneOut(std::uint32_t flags)
{
    if ((flags & KeyDown) && view_)
        view_->setMiddleClipDistance(view_->middleClip() + 250.0f);
}

void CameraController::middlePlaneReset(std::uint32_t flags)
{
    // Half of the far plane's reset distance of 3500.
    if (firstPress(flags) && view_)
        view_->setMiddleClipDistance(1750.0f);
}

void CameraController::toggleScreenCentre(std::uint32_t flags)
{
    // follow() reads this at its next orbit step: it aims at half the body's height when set and
    // at the full height when clear, for solid bodies.
    if (firstPress(flags))
        screenCentre = !screenCentre;
}

void CameraController::takeScreenshot(std::uint32_t flags)
{
    // Runs on the key's release, since KeyDown has to be clear.
    if (!(flags & KeyDown) && view_)
        view_->takeScreenshot();
}
