/*
 * Steers a WorldView around the avatar and finds what the aim points at. Each update() advances
 * shake and tremor, turns towards a combat target and calls follow(), which sets the angles, makes
 * the pick, sweeps for a free orbit length and hands distance and target to the view. A scripted
 * camera suspends those steps. refresh() repeats follow() with no time passing.
 * updateReticleColour() then uses the range state left by the pick, and settleItems() walks the
 * view's draw list. The helpers under follow() rely on their callers for the null checks.
 */
#include "scene/CameraController.h"

#include <cmath>
#include <cstdlib>

#include "core/CrashBox.h"
#include "core/Quaternion.h"
#include "core/ScalarMath.h"
#include "scene/CameraWorld.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "scene/Mesh.h"
#include "scene/ScriptedCameraBase.h"
#include "scene/ViewState.h"
#include "scene/WorldView.h"

namespace cameracontroller {

constexpr float Pi = 3.14159265f;
constexpr float HalfPi = 1.5707964f;
// The view looks this much (radians) lower than the controller's pitch.
constexpr float ViewPitchStep = 0.0785398f;
// The longest rise or fall, in seconds, of a shake or tremor; stepShake() applies it to both.
constexpr float PhaseCap = 15.0f;
constexpr float SettleMs = 4000.0f;

int standardRandom()
{
    // Keeping 15 bits gives 0 to 32767 on every platform, however large RAND_MAX is.
    return std::rand() & 0x7FFF;
}

// Shared by all controllers, so replacing it changes the shake of each of them.
CameraController::RandomSource randomSource = standardRandom;

int randomBelow(int n)
{
    // Zero or a negative n gives 0 without drawing a number, which also avoids a division by zero.
    // A replacement source must return non-negative numbers for the result to stay within 0 to n -
    // 1.
    return n > 0 ? randomSource() % n : 0;
}

float clampAbs(float value, float limit)
{
    return std::fmax(-limit, std::fmin(limit, value));
}

float zeroTiny(float value)
{
    // The cosine of a quarter turn comes out near 4e-8 in size, not 0; this removes such
    // remainders from the view direction.
    return std::fabs(value) < 0.00001f ? 0.0f : value;
}

} // namespace cameracontroller

void CameraController::setRandomSource(RandomSource source)
{
    // Null brings the standard source back.
    cameracontroller::randomSource = source ? source : cameracontroller::standardRandom;
}

CameraController::CameraController(WorldView* view) : view_(view)
{
    if (view_) {
        fov = view_->fovX();
        target = view_->target();
        probeEnd = view_->target();
    }
    lastDistance = distance;
}

CameraController::~CameraController()
{
    // The controller owns whichever scripted camera is installed when it dies.
    deleteScriptedCamera();
}

// Returns the previous camera without deleting it, so ownership passes to the caller. The angles
// are saved only when going from no camera to one; exchanging one camera for another keeps those
// saved first.
ScriptedCameraBase* CameraController::setScriptedCamera(ScriptedCameraBase* camera)
{
    ScriptedCameraBase* previous = scriptedCamera_;
    scriptedCamera_ = camera;
    if (!camera)
        releaseSavedView();
    else if (!previous) {
        camera->returnAngles(savedView_.yaw, savedView_.pitch);
        hasSavedView_ = true;
        logMessage("camera: view saved at yaw %.3f pitch %.3f", savedView_.yaw, savedView_.pitch);
    }
    return previous;
}

// Undoes the offset that follow() takes off the pitch: a view pitch of 0.4 gives about 0.4785, and
// the result never passes a quarter turn. follow() does not write the pitch in view state mode 1,
// so there it is returned unchanged.
float CameraController::pitchShowing(float viewPitch) const
{
    if (viewState_ && viewState_->getMode() == 1)
        return viewPitch;
    return std::fmin(viewPitch + cameracontroller::ViewPitchStep, cameracontroller::HalfPi);
}

void CameraController::releaseSavedView()
{
    if (!hasSavedView_)
        return;
    hasSavedView_ = false;
    logMessage("camera: saved view released");
}

void CameraController::deleteScriptedCamera(bool restore)
{
    // The camera is detached before its calls run, so scriptedCamera_ is already null during
    // restoreState(), clear() and the delete.
    if (ScriptedCameraBase* camera = setScriptedCamera(nullptr)) {
        if (restore)
            camera->restoreState();
        camera->clear();
        delete camera;
    }
}

// Sets all three lengths alike, so that neither the orbit nor the first-person blend starts from
// an older value. The view gets the distance at the next orbit step.
void CameraController::setStartDistance(float startDistance)
{
    distance = startDistance;
    wantedDistance = startDistance;
    lastDistance = startDistance;
}

// The second vector is ignored. follow() places the camera from the avatar's body, not from this
// position.
void CameraController::setPosition(const Vector3& newPosition, const Vector3&)
{
    position = newPosition;
}

void CameraController::releaseTargetMesh()
{
    if (viewState_)
        viewState_->setReticleElement(nullptr);
}

void CameraController::loadTargetMesh()
{
    if (!viewState_)
        return;
    viewState_->setReticleElement(nullptr);
    viewState_->setReticleElement(getAppearanceElement(ViewState::ReticleAppearance));
}

void CameraController::forgetElement(const Element* element)
{
    if (viewState_)
        viewState_->forgetElement(element);
}

// Splits the time evenly: 2 seconds become a rise of 1 and a fall of 1.
void CameraController::shake(float seconds, std::int32_t strength)
{
    shake(seconds * 0.5f, seconds * 0.5f, strength);
}

// Replaces a running shake but keeps its offset and velocity, so the motion carries on without a
// jump. A counter of 0 lets the first millisecond step with any strength give a kick.
void CameraController::shake(float riseSeconds, float fallSeconds, std::int32_t strength)
{
    shakeRiseStart = shakeRise = riseSeconds;
    shakeFallStart = shakeFall = fallSeconds;
    shakeMaxStrength = strength;
    kickCounter = 0;
}

void CameraController::startTremor(float riseSeconds, float fallSeconds, std::int32_t maximum)
{
    tremorRiseStart = tremorRise = riseSeconds;
    tremorFallStart = tremorFall = fallSeconds;
    tremorMax = maximum;
}

// scripted is a flag and not a count: a second call replaces the controller, and one
// endScriptedControl() ends scripted control. A null controller is allowed.
void CameraController::beginScriptedControl(ScriptedCameraControl* controller, std::int32_t mode,
                                            std::int32_t argument)
{
    scripted = 1;
    if (world_)
        world_->lockSaving(true);
    releaseFollowedItem();
    scriptedMode = mode;
    scriptedController = controller;
    scriptedArgument = argument;
    if (controller)
        controller->attach(argument);
    if (world_)
        world_->setTopGumpInputMode(0x30002);
}

void CameraController::releaseFollowedItem()
{
    if (world_)
        world_->releaseFollowedItem();
}

void CameraController::endScriptedControl()
{
    // The controller is dropped in either case, but the input mode and the save lock are given
    // back only if scripted control was on, so a repeated call does not touch them.
    const bool wasScripted = scripted != 0;
    scriptedController = nullptr;
    if (!wasScripted)
        return;
    if (world_)
        world_->setTopGumpInputMode(-1);
    scripted = 0;
    if (world_)
        world_->lockSaving(false);
}

// Use this rather than the view's own setter when the world's fast area must follow the change.
void CameraController::setFarClip(float farDistance)
{
    if (view_)
        view_->setFarClipDistance(farDistance);
    if (world_)
        world_->updateFastArea();
}

void CameraController::setDistance(float newDistance)
{
    if (!view_)
        return;
    // The view gets whole units, while wantedDistance keeps the fraction. The current orbit length
    // is not set here, so follow() moves it to the new one.
    view_->setCameraDistance(static_cast<int>(newDistance));
    if (view_->cameraMode() == 2)
        wantedDistance = newDistance;
    retarget();
}

void CameraController::retarget()
{
    if (view_)
        view_->setCameraTarget(view_->target());
}

// Works out the strength from the phase, then runs a damped spring. It also caps the tremor's
// times, so it has to run before stepTremor().
void CameraController::stepShake(float gameMs)
{
    const float gdt = gameMs * 0.001f;
    // The remaining time and its start value are capped together. Capping only the first would
    // make a 20 second rise begin at (20 - 15) / 20, a quarter of full strength.
    shakeRise = std::fmin(shakeRise, cameracontroller::PhaseCap);
    shakeRiseStart = std::fmin(shakeRiseStart, cameracontroller::PhaseCap);
    shakeFall = std::fmin(shakeFall, cameracontroller::PhaseCap);
    shakeFallStart = std::fmin(shakeFallStart, cameracontroller::PhaseCap);
    tremorRise = std::fmin(tremorRise, cameracontroller::PhaseCap);
    tremorRiseStart = std::fmin(tremorRiseStart, cameracontroller::PhaseCap);
    tremorFall = std::fmin(tremorFall, cameracontroller::PhaseCap);
    tremorFallStart = std::fmin(tremorFallStart, cameracontroller::PhaseCap);
    if (shakeRise > 0.0f) {
        shakeRise -= gdt;
        // With a rise of 2 seconds, 0.5 left and a maximum of 40, the strength is 1.5 / 2 * 40 =
        // 30. A start of 0 would divide by zero, so it gives full strength.
        shakeStrength = shakeRiseStart > 0.0f
                            ? truncateToInt32((shakeRiseStart - shakeRise) / shakeRiseStart * shakeMaxStrength)
                            : shakeMaxStrength;
    } else if (shakeFall > 0.0f) {
        shakeFall -= gdt;
        shakeStrength = shakeFallStart > 0.0f ? truncateToInt32(shakeFall / shakeFallStart * shakeMaxStrength) : 0;
    } else {
        shakeStrength = 0;
        shakeOffset = Vector3();
    }
    // Truncation can give 0 early in a rise or late in a fall. The spring then stands still and
    // the offset keeps its last value.
    if (shakeStrength == 0)
        return;
    // One spring step per whole game millisecond, so 16.7 ms gives 16. The cap of 100 bounds the
    // work after a long frame.
    const int steps = std::min(100, std::max(0, static_cast<int>(gameMs)));
    for (int i = 0; i < steps; ++i) {
        --kickCounter;
        shakeOffset += shakeVelocity;
        // Each axis is tested alone, but the whole vector is cut to length 64: (65, 0, 0) becomes
        // (64, 0, 0), while (50, 50, 50) is left as it is. Clearing the velocity stops it from
        // pushing straight out again.
        if (std::fabs(shakeOffset.x) > 64.0f || std::fabs(shakeOffset.y) > 64.0f || std::fabs(shakeOffset.z) > 64.0f) {
            shakeOffset.normalize();
            shakeOffset *= 64.0f;
            shakeVelocity = Vector3();
        }
        // The pull grows with the offset: at 20 units the velocity changes by 0.01 per step
        // towards the centre. The factor below makes the swing die out.
        shakeVelocity += shakeOffset * -0.0005f;
        shakeVelocity *= 0.999f;
        // Kicks add upward velocity, and the spring does the rest. The counter is reloaded with 50
        // to 550 and must fall below zero, so the next kick comes 51 to 551 steps later.
        if (kickCounter < 0 && shakeStrength != 0) {
            shakeVelocity.z += 0.01f * static_cast<float>(cameracontroller::randomBelow(shakeStrength));
            kickCounter = 50 * (1 + cameracontroller::randomBelow(11));
            // About 7 kicks in 37 weaken the later ones of this call; the next call works the
            // strength out afresh.
            if (cameracontroller::randomBelow(37) < 7)
                --shakeStrength;
        }
    }
}

void CameraController::stepTremor(float gdt)
{
    // Nothing carries over from the last frame: each one draws a new height from 0 to n - 1. With
    // 1 second left of a 4 second fall and a maximum of 20, n is 5.
    tremorOffset = Vector3();
    int n = 0;
    if (tremorRise > 0.0f) {
        tremorRise -= gdt;
        n = tremorRiseStart > 0.0f ? truncateToInt32((tremorRiseStart - tremorRise) / tremorRiseStart * tremorMax) : 0;
    } else if (tremorFall > 0.0f) {
        tremorFall -= gdt;
        n = tremorFallStart > 0.0f ? truncateToInt32(tremorFall / tremorFallStart * tremorMax) : 0;
    }
    if (n > 0)
        tremorOffset.z = static_cast<float>(cameracontroller::randomBelow(n));
}

void CameraController::frameCombatTarget()
{
    Vector3 avatar, foe;
    if (!world_ || !world_->combatTarget(avatar, foe))
        return;
    const Vector3 offset = foe - avatar;
    // Yaw 0 looks along +y, while atan2 measures from +x, hence the quarter turn taken off. A foe
    // straight along +x gives atan2 = 0 and a yaw of minus a quarter turn, which follow() turns
    // back into +x.
    yaw = normalizeAngle(std::atan2(offset.y, offset.x) - cameracontroller::HalfPi);
    const float length = offset.length();
    // Two bodies at one point give a level pitch instead of a division by zero. The clamp keeps
    // rounding from pushing the ratio past 1, where asin has no result.
    float angle = length > 0.0f ? std::asin(std::fmax(-1.0f, std::fmin(1.0f, offset.z / length))) : 0.0f;
    angle = normalizeAngle(angle);
    const float halfVertical = (view_ ? view_->fovY() : 60.0f) * 0.5f * OneDegree;
    // Leaves half the vertical field of view short of straight up or down: 60 degrees limits the
    // pitch to 60.
    pitch = cameracontroller::clampAbs(angle, cameracontroller::HalfPi - halfVertical);
}

void CameraController::update()
{
    if (viewState_)
        viewState_->setScripted(!ViewState::pointerModeFlag);
    if (!view_ || !world_)
        return;

    float realMs = 0.0f;
    float gameMs = 0.0f;
    world_->frameTimes(realMs, gameMs);
    const float dt = realMs * 0.001f;

    float level = 0.0f;
    // The eye is still where the last frame left it. The world is told only when the state
    // changes, a level equal to the eye counts as above water, and with no level the state stays
    // as it was.
    if (world_->waterLevel(view_->eye(), level)) {
        if (level > view_->eye().z && !underwater) {
            underwater = 1;
            world_->underwaterChanged(true);
        } else if (level <= view_->eye().z && underwater) {
            underwater = 0;
            world_->underwaterChanged(false);
        }
    }
    // The order matters: follow() reads the offsets and the angles that the three calls before it
    // set. Shake and tremor times stand still while a scripted camera is active.
    if (!hasScriptedCamera()) {
        stepShake(gameMs);
        stepTremor(gameMs * 0.001f);
        frameCombatTarget();
        follow(dt);
    }
    // A boarded vehicle's distances hold over the orbit's.
    world_->applyVehicleView(*view_);
}

void CameraController::refresh()
{
    if (!view_ || !world_ || hasScriptedCamera())
        return;
    // A step of no time would stop the target's smoothing.
    const Vector3 velocity = targetVelocity;
    // With no time passed the orbit can shorten to clear an obstacle but cannot lengthen, since
    // growth is scaled by dt.
    follow(0.0f);
    targetVelocity = velocity;
}

// view_ and world_ must be set, as update() and refresh() check. A dt of 0 is allowed.
void CameraController::follow(float dt)
{
    CameraWorld::Body body;
    if (!world_->avatarBody(body)) {
        if (world_->fixedView() && viewState_ && !viewState_->isScripted())
            pickThroughPointer();
        return;
    }
    // Two separate modes: the view state's mode 1 means aiming with the pointer, while the view's
    // camera mode 2 is the orbit.
    const bool cursor = viewState_ && viewState_->getMode() == 1;
    const bool orbit = view_->cameraMode() == 2;

    if (!cursor) {
        yaw = normalizeAngle(yaw);
        view_->setYaw(yaw);
        pitch = cameracontroller::clampAbs(pitch, cameracontroller::HalfPi);
        // The view looks lower than the aim, so a level pitch of 0 shows as about -0.0785. The
        // direction computed below uses the pitch without this offset.
        view_->setPitch(std::fmax(pitch - cameracontroller::ViewPitchStep, -cameracontroller::HalfPi));
    }

    if (cursor) {
        pickRange = orbit ? 1000.0f : 500.0f;
        // A provisional target, like the one in the other branch: the orbit and first-person parts
        // below replace it.
        target = view_->eye();
        int mx = 0, my = 0;
        if (world_->mousePosition(mx, my)) {
            // Rebuilt first, so that the pointer is unprojected with the view's present settings.
            view_->rebuildCamera();
            viewDirection = view_->unprojectPoint(static_cast<float>(mx), 1.0f, static_cast<float>(my)) - view_->eye();
            viewDirection.normalize();
        } else {
            viewDirection = view_->forward();
        }
    } else {
        pickRange = 500.0f;
        target = body.position.plusZ(4.0f);
        // A unit vector from yaw and pitch: yaw 0 and pitch 0 give (0, 1, 0), and a yaw of a
        // quarter turn gives (-1, 0, 0).
        viewDirection = Vector3(cameracontroller::zeroTiny(-std::cos(pitch)) * cameracontroller::zeroTiny(std::sin(yaw)),
                                cameracontroller::zeroTiny(std::cos(yaw)) * cameracontroller::zeroTiny(std::cos(pitch)),
                                cameracontroller::zeroTiny(std::sin(pitch)));
    }
    target = world_->wrap(target);

    // The pick comes before the orbit below changes the distance and target, so a pick from the
    // eye uses the camera as it stood before this step.
    if (viewState_ && !viewState_->isScripted())
        pickAndReticle(*world_, cursor, orbit);

    const Vector3 shakeAndTremor = shakeOffset + tremorOffset;
    if (orbit) {
        view_->rebuildCamera();
        const float raise = body.solid ? (screenCentre ? body.height * 0.5f : body.height) : 120.0f;
        target = world_->wrap(body.position.plusZ(raise) + shakeAndTremor);
        // The sweep runs backwards from the target along the view line, over the full length
        // wanted.
        const Vector3 end = target - viewDirection * wantedDistance;
        // 278 is 22 plus 0x100, the same bit that pickAndReticle() adds in a dungeon.
        const std::uint32_t mask = dungeon ? 278u : 22u;
        const Vector3 reached = world_->sweepSphere(target, end, 8.0f, mask);
        // The tenth held back keeps the camera short of what the sweep met. It applies to a clear
        // sweep too: 400 wanted gives 360.
        const float free = 0.9f * (reached - target).length();
        const float grown = distance + dt * distanceVelocity;
        float next;
        // The orbit lengthens smoothly but shortens at once, so an obstacle does not stay between
        // camera and target. From 100 with 360 free, no velocity and dt 0.02, next is 101 and the
        // velocity 37.5; the following step adds 0.75 + 1. Carrying three quarters of the speed
        // lets growth approach 200 units a second.
        if (free - grown >= 0.0f && free - grown > 50.0f * dt) {
            next = grown + 50.0f * dt;
            distanceVelocity = dt > 0.0f ? (next - distance) * 0.75f / dt : 0.0f;
        } else {
            next = free;
            distanceVelocity = 0.0f;
        }
        lastDistance = next;
        int viewDistance = static_cast<int>(next);
        // Below 25 the camera is too close for an orbit, and the first-person blend starts. A
        // length of 5.6 is lifted to 8 for the view, and the orbit then continues from 8.
        if (next < 25.0f) {
            viewDistance = std::max(viewDistance, 8);
            firstPerson = 1;
        } else {
            firstPerson = 0;
        }
        view_->setCameraDistance(viewDistance);
        // The view takes whole units; the orbit keeps the fraction, so that the growth of short
        // frames (less than a unit each) adds up.
        distance = viewDistance == static_cast<int>(next) ? next : static_cast<float>(viewDistance);
    }

    // The last test keeps this part running after first person ends, until the blend has run back
    // to zero.
    if (firstPerson || view_->cameraMode() == 1 || firstPersonBlend > 0.0f) {
        // The target lies 400 units ahead of a point at the front of the body, 8 below its top.
        // With an eye distance of 400 the camera comes to stand at that point.
        const Vector3 head = body.position + Vector3(-std::sin(yaw), std::cos(yaw), 0.0f) * body.radius +
                             Vector3(0.0f, 0.0f, body.height - 8.0f) + viewDirection * 400.0f + shakeAndTremor;
        float eyeDistance;
        if (firstPersonBlend >= 0.25f) {
            target = head;
            eyeDistance = 400.0f;
        } else {
            // The blend counts seconds up to 0.25, so v runs from 0 to 1. At 0.125, v is 0.5 and a
            // last orbit length of 100 gives 250.
            const float v = firstPersonBlend * 4.0f;
            eyeDistance = (1.0f - v) * lastDistance + 400.0f * v;
            target = target + (head - target) * v;
        }
        if (firstPerson || view_->cameraMode() == 1)
            firstPersonBlend = std::fmin(0.25f, firstPersonBlend + dt);
        else
            firstPersonBlend = std::fmax(0.0f, firstPersonBlend - dt);
        // Adding the near clip distance sets the eye back, so that the near plane and not the eye
        // passes through the head point.
        view_->setCameraDistance(static_cast<int>(view_->nearClip() + eyeDistance));
        // Steering overrides the blend's result but not its progress, which was advanced above.
        if (body.steering) {
            target = body.position;
            view_->setCameraDistance(100);
        }
        view_->setCameraTarget(target);
    }

    const Vector3 before = view_->target();
    // May swap target for a point closer to the view's present one, so the orbit hands its target
    // over afterwards.
    smoothTarget(dt);
    if (orbit)
        view_->setCameraTarget(target);
    world_->updateSpacesForViewer(*view_);
    const Vector3 moved = world_->wrapDelta(before, view_->target());
    // Purely vertical movement, such as a tremor's, does not update the fast area.
    if (moved.x != 0.0f || moved.y != 0.0f)
        world_->updateFastArea();
}

// Eases the target after a jump, then switches itself off through smoothing. With dt 0.02 and a
// target 100 away, the first step covers 4 units and sets a velocity of 150; the next covers 3 +
// 4.
void CameraController::smoothTarget(float dt)
{
    if (!smoothing || dt <= 0.0f) {
        targetVelocity = Vector3();
        return;
    }
    const Vector3 predicted = view_->target() + targetVelocity * dt;
    Vector3 toward = target - predicted;
    const float step = 200.0f * dt;
    // Close enough to arrive within this step: target keeps its true value, and later steps are no
    // longer eased.
    if (toward.length() <= step) {
        targetVelocity = Vector3();
        smoothing = 0;
        return;
    }
    toward.normalize();
    target = predicted + toward * step;
    targetVelocity = (target - view_->target()) * (0.75f / dt);
}

// A fixed view has no avatar to look past: the pick runs from the eye through the pointer, which
// stands at the screen centre in mouse-look.
void CameraController::pickThroughPointer()
{
    const bool cursor = viewState_->getMode() == 1;
    const bool orbit = view_->cameraMode() == 2;
    pickRange = orbit && cursor ? 1000.0f : 500.0f;
    view_->rebuildCamera();
    int mx = 0, my = 0;
    if (cursor && world_->mousePosition(mx, my)) {
        viewDirection = view_->unprojectPoint(static_cast<float>(mx), 1.0f, static_cast<float>(my)) - view_->eye();
        viewDirection.normalize();
    } else {
        viewDirection = view_->forward();
    }
    // follow() comes here when there is no avatar body, so the pick has to start at the eye.
    pickAndReticle(*world_, cursor, orbit, true);
}

// Needs viewState_ and view_ set. Without cursor or fromEye it also needs an avatar body, which
// follow() has made sure of.
void CameraController::pickAndReticle(const CameraWorld& world, bool cursor, bool orbit, bool fromEye)
{
    // 72 is 8 plus 0x40, so the pointer in orbit tests one more bit than the other cases.
    std::uint32_t mask = (orbit && cursor) ? 72u : 8u;
    mask |= 0x400u;
    if (dungeon)
        mask |= 0x100u;
    CameraWorld::Body body;
    const bool hasBody = world.avatarBody(body);
    const Vector3 start = cursor || fromEye ? view_->eye() : body.position.plusZ(body.height - 4.0f);
    probeStart = start;

    Vector3 end;
    Vector3 avatar, foe;
    // A long probe goes before a combat target, and that before the plain view line. It also fixes
    // the state at 0 and skips the range bands below.
    if (longProbe) {
        end = start + viewDirection * 2560.0f;
        float width = 0.0f, height = 0.0f;
        if (world.mapExtent(width, height)) {
            // Keeps the end on the map: a width of 1024 allows x up to 1023. Each axis is limited
            // alone, so near an edge the line may differ from the view direction.
            end.x = std::fmax(0.0f, std::fmin(width - 1.0f, end.x));
            end.y = std::fmax(0.0f, std::fmin(height - 1.0f, end.y));
        }
        reticleState = 0;
    } else if (world.combatTarget(avatar, foe)) {
        end = foe;
    } else {
        end = start + viewDirection * pickRange;
    }

    CameraWorld::Pick hit;
    world.pick(start, end, pickRadius, mask, hit);
    probeEnd = hit.reached;
    Item* item = hit.element ? hit.element->item : nullptr;
    viewState_->setPicks(hit.reached, hit.element, item, hit.a, hit.b, hit.c, hit.d);

    if (!longProbe) {
        // Reaching the end exactly means nothing stopped the probe, which gives 2. A shorter reach
        // gives 0 up to 250 units and 1 beyond.
        if (hit.reached == end)
            reticleState = 2;
        else
            reticleState = (hit.reached - start).length() > 250.0f ? 1 : 0;
        // With the pointer the probe starts at the eye, so the range is measured again from just
        // above the avatar. A hit 300 from there gives 1, even if the eye is 700 away.
        if (cursor && hasBody && reticleState < 2) {
            const float squared = (hit.reached - body.position.plusZ(body.height + 8.0f)).lengthSquared();
            reticleState = squared > 500.0f * 500.0f ? 2 : squared > 250.0f * 250.0f ? 1 : 0;
        }
    }

    if (Element* reticle = viewState_->reticleElement()) {
        // Placed at nine tenths of the way, so that the reticle stands in front of the surface and
        // does not sink into it.
        const Vector3 place = start + (hit.reached - start) * 0.9f;
        reticle->setPosition(place);
        reticle->setOrientation(view_->orientation());
        const float fromEye = (place - view_->eye()).length();
        const float viewDistance = static_cast<float>(view_->getCameraDistance());
        // Growing with the distance keeps the reticle's size on screen steady. At a view distance
        // of 400, one placed 600 from the eye gets 1.5, and one at 300 stays at 1.
        const float s = viewDistance < fromEye && viewDistance > 0.0f ? fromEye / viewDistance : 1.0f;
        reticle->setScale(Vector3(s, s, s));
    }

    // A reference, so the assignments below write straight into the view state. Once scripted
    // control is over, its kind falls back to KindNothing.
    std::int32_t& kind = viewState_->kind;
    if (scripted)
        kind = ViewState::KindScripted;
    else if (kind == ViewState::KindScripted)
        kind = ViewState::KindNothing;
    // Kinds outside this range are left as they were. An item both usable and movable counts as
    // usable.
    if (kind >= ViewState::KindNothing && kind <= ViewState::KindUsable) {
        if (item)
            kind = world.isUsable(item)    ? ViewState::KindUsable
                   : world.isMovable(item) ? ViewState::KindMovable
                                           : ViewState::KindNothing;
        else
            kind = ViewState::KindNothing;
    }
    viewState_->rangeBand = reticleState;
}

void CameraController::updateReticleColour()
{
    float realMs = 0.0f, gameMs = 0.0f;
    // Waves and angle advance before the tests below, so they keep running while no reticle is
    // shown.
    if (world_) {
        world_->frameTimes(realMs, gameMs);
        world_->advanceWaves(0.0025f * gameMs, 0.0031415f * gameMs);
    }
    reticleAngle += 0.006f * gameMs;
    Element* reticle = viewState_ ? viewState_->reticleElement() : nullptr;
    if (!reticle || !view_ || !ViewState::pointerModeFlag)
        return;
    if (view_->cameraMode() != 1 && view_->cameraMode() != 2)
        return;
    float colour[3];
    // Tested before scripted, so a state of 2 shows its own colour even during scripted control.
    if (reticleState == 2) {
        colour[0] = 192, colour[1] = 64, colour[2] = 64;
    } else if (scripted) {
        colour[0] = 64, colour[1] = 64, colour[2] = 255;
    } else if (reticleState == 1) {
        colour[0] = 192, colour[1] = 192, colour[2] = 51;
    } else {
        colour[0] = 26, colour[1] = 154, colour[2] = 26;
    }
    // The element takes parts of one, so 192 becomes about 0.75, while the mesh corners below take
    // the same numbers as bytes.
    for (int i = 0; i < 3; ++i)
        reticle->colour[i] = colour[i] / 255.0f;
    if (ElementInstance* root = reticle->root(); root && root->mesh()) {
        for (MeshTriangle& triangle : root->mesh()->getTriangles()) {
            for (MeshCorner& corner : triangle.corners)
                for (int i = 0; i < 3; ++i)
                    corner.colour[i] = static_cast<std::uint8_t>(colour[i]);
            triangle.corners[0].specularFlag = 0;
        }
    }
    reticle->update();
    if (view_->rasterizer())
        view_->projectNodeMeshes(reticle->root());
}

// Lowers at most one element per call, which spreads the work over many frames.
void CameraController::settleItems()
{
    if (!world_ || !view_)
        return;
    // A mark that changed since the last frame starts the settling at its point; of two, the newer
    // (read through the clock's wrap).
    CameraWorld::SettleMark drop;
    CameraWorld::SettleMark disturbance;
    world_->settleMarks(drop, disturbance);
    const bool dropped = !(drop == seenDrop_);
    const bool disturbed = !(disturbance == seenDisturbance_);
    if (dropped || disturbed) {
        // The signed difference stays right when the clock wraps: a tick of 5 against one 10
        // earlier, just before the wrap, still gives 10. Equal ticks choose the drop.
        const bool dropNewer = static_cast<std::int32_t>(drop.tick - disturbance.tick) >= 0;
        settleMark_ = dropped && (!disturbed || dropNewer) ? drop : disturbance;
        // Both marks are remembered, including the one not chosen, or it would count as new at the
        // next call and start the settling again.
        seenDrop_ = drop;
        seenDisturbance_ = disturbance;
        settling_ = true;
    }
    if (!settling_)
        return;
    if (static_cast<float>(world_->now() - settleMark_.tick) >= cameracontroller::SettleMs) {
        settling_ = false;
        return;
    }
    int index = 0;
    for (DList* node = view_->cameraDrawList().head(); node; node = node->next(), ++index) {
        // Resumes behind the element lowered last. A position is kept instead of a node pointer,
        // so nothing is left dangling if the list changes between calls.
        if (index < settleIndex_)
            continue;
        Element& element = *static_cast<Element*>(node);
        if (world_->canSettle(element) && (element.getPosition() - settleMark_.point).length() <= 100.0f) {
            world_->settleLower(element);
            settleIndex_ = index + 1;
            return;
        }
    }
    // The end was reached without a match, so the next call starts from the head; passes repeat
    // until the time runs out.
    settleIndex_ = 0;
}
