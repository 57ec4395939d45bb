/*
 * Takes over the view for a scripted shot and gives it back afterwards. The constructor stops the
 * avatar, holds input, saves the interface state and registers with the CameraController; update
 * then glides between poses or, by mode_, keeps to an item. A camera built while another
 * ScriptedCamera is registered inherits its return pose and saved interface, so a chain of shots
 * ends at the view before the first. The object deletes itself when it ends, so a pointer to it
 * must not be used after an update that may finish it.
 */
#include "usecode/ScriptedCamera.h"

#include <cmath>

#include "motion/collision/CollisionObject.h"
#include "motion/spaces/EnclosedSpaceSystem.h"
#include "scene/CameraController.h"
#include "scene/Element.h"
#include "scene/ScreenOverlay.h"
#include "scene/ViewState.h"
#include "scene/WorldView.h"
#include "core/SaveFields.h"
#include "usecode/ScriptedCameraHooks.h"
#include "usecode/TriggerSystem.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

namespace {

constexpr float Pi = 3.14159265f;
constexpr float TwoPi = 6.2831853f;

// Hooks may be unset, so callers test a hook before calling it.
ScriptedCameraHooks& hooks()
{
    return ScriptedCameraHooks::get();
}

CameraController* gameCamera()
{
    return hooks().camera ? hooks().camera() : nullptr;
}

// Into [-pi, pi).
float wrapAngle(float a)
{
    // An angle of 4 becomes about -2.28; pi itself becomes -pi.
    return a - TwoPi * std::floor((a + Pi) / TwoPi);
}

// Into [-pi, pi].
float shorterWay(float a)
{
    // Meant for small excesses: the difference of two wrapped angles needs one turn at most.
    while (a > Pi)
        a -= TwoPi;
    while (a < -Pi)
        a += TwoPi;
    return a;
}

// Plain subtraction, angles included; startNextMove replaces yaw and pitch with wrapped
// differences.
ScriptedCamera::Pose difference(const ScriptedCamera::Pose& a, const ScriptedCamera::Pose& b)
{
    return {a.target - b.target, a.yaw - b.yaw, a.pitch - b.pitch, a.distance - b.distance};
}

// The item while it exists and is shown in the fast area.
Item* shownItem(const ItemHandle& handle)
{
    Item* item = handle.get();
    const UsecodeWorld* world = usecodeWorld();
    return item && world && world->isShown(item) ? item : nullptr;
}

// Without a world the step is 0, so game-timed moves stand still.
std::uint32_t gameStep()
{
    const UsecodeWorld* world = usecodeWorld();
    return world ? world->frameStep() : 0;
}

} // namespace

ScriptedCameraHooks& ScriptedCameraHooks::get()
{
    static ScriptedCameraHooks instance;
    return instance;
}

// The controller holds the base type, so the cast gives null for another kind of scripted camera.
ScriptedCamera* ScriptedCamera::running()
{
    CameraController* camera = gameCamera();
    return camera ? dynamic_cast<ScriptedCamera*>(camera->scriptedCamera()) : nullptr;
}

// While held, the remaining time is kept from falling below zero; once released, the next update
// with a step of game time can end the shot.
void ScriptedCamera::releaseHold()
{
    if (ScriptedCamera* camera = running())
        camera->flags_ &= ~Hold;
}

ScriptedCamera::ScriptedCamera(WorldView* view) : view_(view)
{
}

ScriptedCamera::ScriptedCamera(WorldView* view, int x, int y, int z, float yaw, float pitch, float distance,
                               std::int32_t time, std::uint32_t flags, Item* item)
    : view_(view), time_(time), flags_(flags)
{
    if (hooks().stopAvatar)
        hooks().stopAvatar();
    // Saved before the flag is cleared on the next line.
    savedCameraMode_ = ViewState::pointerModeFlag ? 1 : 0;
    ViewState::pointerModeFlag = false;
    if (hooks().setViewScripted)
        hooks().setViewScripted(true);
    savedInput_ = hooks().holdInput ? (hooks().holdInput() ? 1 : 0) : 1;
    if (view_) {
        for (int i = 0; i < WorldView::OverlayCount; ++i)
            view_->overlay(i).pause();
        pausedOverlays_ = true;
    }
    if (item)
        item_ = item;

    // Taken before the old camera is replaced, so a chained move starts from the view now on
    // screen.
    start_ = currentPose();
    CameraController* camera = gameCamera();
    ScriptedCamera* held = camera ? dynamic_cast<ScriptedCamera*>(camera->scriptedCamera()) : nullptr;
    // The current state already belongs to the earlier shot. Saving it afresh would bring the
    // player back to that shot instead of to the game.
    if (held) {
        return_ = held->return_;
        savedCameraMode_ = held->savedCameraMode_;
        effectItem_ = held->effectItem_;
        interfaceSaved_ = held->interfaceSaved_;
        savedInterfaceMode_ = held->savedInterfaceMode_;
        savedSlotSwitch_ = held->savedSlotSwitch_;
    } else {
        return_ = start_;
        // While a script holds the avatar the interface is not touched, and interfaceSaved_ stays
        // 0 so that restoreState leaves it alone too.
        if (!(hooks().avatarScriptHeld && hooks().avatarScriptHeld())) {
            interfaceSaved_ = 1;
            savedInterfaceMode_ = hooks().setHudMode ? hooks().setHudMode(2) : 0;
            savedSlotSwitch_ = hooks().showHudSlots ? hooks().showHudSlots(0) : 0;
        }
    }
    if (camera) {
        // A finished camera is in its own last update and deletes itself.
        ScriptedCameraBase* previous = camera->setScriptedCamera(this);
        if (!previous) {
            if (hooks().setCutsceneListener)
                hooks().setCutsceneListener(true);
        } else if (!held || !(held->flags_ & Finished)) {
            // The replaced camera is deleted without finish, so the view and interface do not
            // flick back between two shots.
            previous->clear();
            delete previous;
        }
    }
    if (hooks().refreshFastArea)
        hooks().refreshFastArea();

    Pose destination{Vector3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)), yaw, pitch,
                     distance};
    // A return ignores the given coordinates and is always a move. Its target is cut to whole
    // units, 100.7 to 100; finish sets the exact pose afterwards.
    if (flags_ & Return) {
        flags_ |= Moving;
        destination = return_;
        destination.target = Vector3(std::trunc(return_.target.x), std::trunc(return_.target.y),
                                     std::trunc(return_.target.z));
    }
    if (flags_ & Moving) {
        duration_ = static_cast<float>(time_);
        delta_.target = destination.target - start_.target;
        delta_.distance = destination.distance - start_.distance;
        delta_.yaw = wrapAngle(destination.yaw) - wrapAngle(start_.yaw);
        delta_.pitch = wrapAngle(destination.pitch) - wrapAngle(start_.pitch);
        // From yaw 3.0 to -3.0 the plain difference is -6.0, the shorter way about 0.28. A return
        // keeps the plain difference.
        if (!(flags_ & Return)) {
            delta_.yaw = shorterWay(delta_.yaw);
            delta_.pitch = shorterWay(delta_.pitch);
        }
        elapsed_ = 0.0f;
    } else {
        // Without a move the view jumps at once, and the time is how long the shot stands.
        setPose(destination);
        if (hooks().updateFastArea)
            hooks().updateFastArea();
    }
}

ScriptedCamera::~ScriptedCamera() = default;

ScriptedCamera::Pose ScriptedCamera::currentPose() const
{
    if (!view_)
        return Pose();
    return {view_->target(), view_->yaw(), view_->pitch(), static_cast<float>(view_->getCameraDistance())};
}

void ScriptedCamera::setPose(const Pose& pose)
{
    if (!view_)
        return;
    // The view takes whole distances: 120.8 becomes 120.
    view_->setCameraDistance(static_cast<int>(pose.distance));
    view_->setYaw(pose.yaw);
    view_->setPitch(pose.pitch);
    view_->setCameraTarget(pose.target);
}

void ScriptedCamera::glide(float ms)
{
    elapsed_ += ms;
    // Prevents a division by zero for moves of no length.
    if (duration_ < 1.0f)
        duration_ = 1.0f;
    const float t = elapsed_ / duration_;
    // The default curve starts and stops gently: t of 0.25 gives about 0.15. Linear uses t as it
    // is.
    const float e = (flags_ & Linear) ? t : (1.0f - std::cos(Pi * t)) * 0.5f;
    setPose({start_.target + delta_.target * e, start_.yaw + delta_.yaw * e, start_.pitch + delta_.pitch * e,
             start_.distance + delta_.distance * e});
    // Comes after setPose because it works from the view's new place.
    if (enclosedSpaceSystem && view_)
        enclosedSpaceSystem->updateForViewer(*view_);
}

void ScriptedCamera::startNextMove()
{
    nextPending_ = 0;
    start_ = currentPose();
    duration_ = nextDuration_;
    delta_ = difference(next_, start_);
    // The outer wrap makes yaw turn the shorter way, while pitch below keeps the plain difference
    // of the wrapped angles.
    delta_.yaw = wrapAngle(wrapAngle(next_.yaw) - wrapAngle(start_.yaw));
    delta_.pitch = wrapAngle(next_.pitch) - wrapAngle(start_.pitch);
    elapsed_ = 0.0f;
    time_ = static_cast<std::int32_t>(nextDuration_);
    flags_ |= Moving;
}

// There is one slot: a second call replaces a waiting move. The move starts only in a held camera
// whose time has run out.
void ScriptedCamera::queueNextMove(int x, int y, int z, float yaw, float pitch, float distance, std::int32_t time)
{
    nextPending_ = 1;
    next_ = {Vector3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)), yaw, pitch, distance};
    nextDuration_ = static_cast<float>(time);
}

void ScriptedCamera::update()
{
    // The first call spends no time, so the shot begins with its full duration.
    if (firstFrame_) {
        firstFrame_ = 0;
        return;
    }
    realTime_ += hooks().realFrameMs ? hooks().realFrameMs() : gameStep();
    const std::uint32_t step = gameStep();

    // The item modes return before the countdown below; they last until the item is no longer
    // shown or their step answers false.
    switch (mode_) {
    case Follow:
        if (Item* item = shownItem(item_)) {
            if (view_)
                view_->setCameraTarget(usecodeWorld()->modelPosition(item));
            return;
        }
        finishAndDelete();
        return;
    case Orbit:
        if (!orbitStep(shownItem(item_)))
            finishAndDelete();
        return;
    case Watch:
        if (!watchStep(shownItem(item_)))
            finishAndDelete();
        return;
    case Spin:
        if (!spinStep(shownItem(item_)))
            finishAndDelete();
        return;
    default:
        break;
    }

    // Limits the step to the time left, so the glide lands on its end: with 10 ms left and a step
    // of 16 it advances 10.
    if (flags_ & Moving)
        glide(static_cast<float>(std::min<std::int64_t>(std::max(time_, 0), step)));
    time_ -= static_cast<std::int32_t>(step);
    // A held camera rests at zero, the place where a queued move can begin.
    if (time_ < 0 && (flags_ & Hold)) {
        time_ = 0;
        if (nextPending_)
            startNextMove();
    }
    if (time_ >= 0)
        return;

    // Set before the triggers, since a triggered script may build a new camera; its constructor
    // reads this flag and then leaves this object to delete itself.
    flags_ |= Finished;
    if (Item* item = item_.get(); item && triggerSystem) {
        if (flags_ & Trigger0)
            triggerSystem->triggerItem(item, 0, 0);
        if (flags_ & Trigger1)
            triggerSystem->triggerItem(item, 1, 0);
    }
    CameraController* camera = gameCamera();
    // If a trigger has put another camera in place, that one inherited the return pose and this
    // one must not restore the view.
    if (camera && camera->scriptedCamera() == this)
        finish();
    clear();
    delete this;
}

// The end of the item modes: the view goes back unless another camera has taken over, and no
// triggers fire.
void ScriptedCamera::finishAndDelete()
{
    CameraController* camera = gameCamera();
    if (!camera || camera->scriptedCamera() == this)
        finish();
    clear();
    delete this;
}

void ScriptedCamera::finish()
{
    setPose(return_);
    if (!effectItem_.isNull())
        effectItem_.destroy();
    // Runs while this camera is still registered, because the saved view is released only then.
    restoreState();
    if (hooks().refreshFastArea)
        hooks().refreshFastArea();
    if (CameraController* camera = gameCamera(); camera && camera->scriptedCamera() == this) {
        camera->setScriptedCamera(nullptr);
        camera->update();
    }
}

void ScriptedCamera::restoreState()
{
    if (CameraController* camera = gameCamera(); camera && camera->scriptedCamera() == this)
        camera->releaseSavedView();
    if (hooks().setCutsceneListener)
        hooks().setCutsceneListener(false);
    ViewState::pointerModeFlag = savedCameraMode_ != 0;
    if (hooks().setViewScripted)
        hooks().setViewScripted(savedCameraMode_ == 0);
    if (hooks().restoreInput)
        hooks().restoreInput(savedInput_ != 0);
    if (interfaceSaved_) {
        if (hooks().setHudMode)
            hooks().setHudMode(savedInterfaceMode_);
        if (hooks().showHudSlots)
            hooks().showHudSlots(savedSlotSwitch_);
    }
}

// Safe to repeat: the flag is dropped so overlays resume once. The effect is released but not
// destroyed, as a following camera may have taken it over.
void ScriptedCamera::clear()
{
    if (pausedOverlays_ && view_) {
        for (int i = 0; i < WorldView::OverlayCount; ++i)
            view_->overlay(i).resume();
    }
    pausedOverlays_ = false;
    item_.release();
    effectItem_.release();
}

void ScriptedCamera::attachEyeEffect()
{
    Item* effect = hooks().createEyeEffect && view_ ? hooks().createEyeEffect(view_->eye()) : nullptr;
    effectItem_.release();
    if (effect)
        effectItem_ = effect;
}

void ScriptedCamera::fitDistance(Item* item, const Vector3& centre, float longest, bool exact)
{
    if (!view_)
        return;
    // Sweeps the item's own collision body from the centre towards the eye. Wanted at 200 but
    // stopped after 120, the camera distance becomes 120.
    Vector3 away = view_->eye() - centre;
    away.normalize();
    const Vector3 wanted = centre + away * longest;
    float reached = longest;
    Element* element = usecodeWorld() ? usecodeWorld()->element(item) : nullptr;
    if (CollisionObject* body = CollisionObject::ofModel(element)) {
        Vector3 stop = centre;
        body->sweep(stop, centre, wanted, 0.0f, 0);
        reached = (stop - centre).length();
    }
    // Without exact the shorter length is set each time; with it, an unhindered sweep leaves the
    // distance as it is.
    if (!exact)
        view_->setCameraDistance(static_cast<int>(std::fmin(reached, longest)));
    else if (reached < longest)
        view_->setCameraDistance(static_cast<int>(reached));
    else if (reached > longest)
        view_->setCameraDistance(static_cast<int>(longest));
}

bool ScriptedCamera::orbitStep(Item* item)
{
    if (!item || !view_)
        return false;
    // rateA_ is in turns per minute of real time; a zero angle, from no time or no rate, ends the
    // orbit.
    const float turnsAngle = static_cast<float>(realTime_) * rateA_ * TwoPi / 60000.0f;
    if (turnsAngle == 0.0f)
        return false;
    const float turns = std::fmax(turnsAngle / TwoPi, 0.0f);
    // Eases the whole turn: rate 2 after 15 seconds is half a turn, and rot is pi.
    const float rot = TwoPi * (1.0f - std::cos(3.14159f * turns)) * 0.5f;
    if (rot <= 0.0f)
        return false;
    const float yaw = return_.yaw + rot;
    // Ends when the rest of the turn is no more than half this frame's yaw step. The cosine
    // touches the full turn only for an instant, then falls back, so waiting for equality could
    // miss it.
    if (TwoPi - std::fabs(yaw - view_->yaw()) * 0.5f <= std::fabs(rot))
        return false;
    view_->setYaw(yaw);

    const float low = -3.0f * Pi / 4.0f;
    const float span = std::fabs(return_.pitch - low);
    float pitch;
    // The pitch goes half way to low and back. From -pi/4 it reaches -pi/2 at half a turn, where
    // both formulas meet, and returns to -pi/4 at the end.
    if (turns < 0.5f)
        pitch = return_.pitch > low ? return_.pitch - span * turns : return_.pitch + span * turns;
    else
        pitch = return_.pitch > low ? span * turns + low : low - span * turns;
    view_->setPitch(pitch);
    fitDistance(item, usecodeWorld()->modelPosition(item), return_.distance, true);
    return true;
}

bool ScriptedCamera::watchStep(Item* item)
{
    if (!item || !view_)
        return false;
    const auto nearZero = [](float v) { return std::fabs(v) < 0.005f; };
    // An eye near the origin counts as not yet set; the first step then fixes it where the view
    // stands.
    if (nearZero(fixedEye_.x) && nearZero(fixedEye_.y) && nearZero(fixedEye_.z))
        fixedEye_ = view_->eye();
    const Vector3 model = usecodeWorld()->modelPosition(item);
    const Vector3 v = model - fixedEye_;
    const float length = v.length();
    view_->setCameraTarget(model);
    view_->setCameraDistance(static_cast<int>(length));
    // An item straight along +y gives yaw 0, one along +x gives -pi/2.
    view_->setYaw(std::atan2(-v.x, v.y));
    // The clamp keeps rounding from pushing the ratio outside what acos accepts, and a zero length
    // is skipped to avoid dividing by it. A level item gives pitch 0.
    if (length > 0.0f)
        view_->setPitch(Pi / 2.0f - std::acos(std::fmax(-1.0f, std::fmin(1.0f, v.z / length))));
    return true;
}

bool ScriptedCamera::spinStep(Item* item)
{
    if (!item || !view_)
        return false;
    const std::uint32_t step = gameStep();
    // Here time_ counts up and drives the retreat: after 5000 ms the longest distance is 50 + 100
    // = 150.
    time_ += static_cast<std::int32_t>(step);
    const float longest = 50.0f + static_cast<float>(time_) * 0.02f;
    view_->setPitch(view_->pitch() + static_cast<float>(step) * rateB_ * TwoPi / 60000.0f);
    float yaw = view_->yaw() + static_cast<float>(step) * rateA_ * TwoPi / 60000.0f;
    yaw = std::fmod(yaw, TwoPi);
    // fmod keeps the sign, so a negative yaw needs one more turn to come into the range from 0 to
    // 2 pi.
    if (yaw < 0.0f)
        yaw += TwoPi;
    view_->setYaw(yaw);
    Vector3 centre = usecodeWorld()->modelPosition(item);
    if (Element* element = usecodeWorld()->element(item))
        centre.z += element->cylinderHeight;
    // Angles and target are set before fitDistance, which takes its direction from the eye.
    view_->setCameraTarget(centre);
    fitDistance(item, centre, longest, false);
    return true;
}
