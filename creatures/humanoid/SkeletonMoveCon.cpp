/*
 * Hides a body under the ground and brings it up again. bury() turns collision off, hides the
 * shadow and suspends the controller, so climb() has to resume it before anything can move.
 * startClimb then tests the ground over the body, and alignClimb ties the body's path to the rise
 * clip. endSlave restores collision and shadow when that path ends.
 */
#include "creatures/humanoid/SkeletonMoveCon.h"

#include "core/Random.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/movement/MovementBody.h"

SkeletonMoveCon::SkeletonMoveCon()
{
    procType = ProcType;
    setName("SkeletonMoveCon");
}

void SkeletonMoveCon::bury()
{
    const Vector3 at = cylinderPos_;
    GroundRecord ground;
    probeGround(ground, at);
    // Set before the teleport, which puts the body inside the ground.
    abilities_ |= NoCollis;
    const float floor = isValidHeight(ground.height) ? ground.height : at.z;
    // With ground at 100 and a scaled height of 180 the body goes to -80, its top level with the
    // ground. Where no ground is found, its own height serves as the floor.
    teleport(Vector3(at.x, at.y, floor - heightScaled_), yaw_, 0.0f, false);
    hideShadow();
    climbProbe_ = 0.0f;
    suspend();
}

bool SkeletonMoveCon::climb()
{
    resume();
    return HumanoidMoveCon::climb();
}

bool SkeletonMoveCon::startClimb()
{
    if (!hasAbility(Climb) || !(onFoot() || travelType_ == TREADWATER || travelType_ == JUMP)) {
        callDone(1);
        return false;
    }
    const Vector3 from = cylinderPos_;
    GroundRecord record;
    // Starts one body height up: a body buried at -80 with height 180 probes from 100 and must
    // climb 180.
    probeGround(record, Vector3(from.x, from.y, from.z + heightScaled_));
    const float rise = record.height - from.z;
    const float highest = scaled(travelType_ == TREADWATER ? maxClimbWater_ : maxClimb_);
    // A rise smaller than a step is refused as well as one that is too high, and so is ground that
    // belongs to an NPC.
    bool accepted = isValidHeight(record.height) && !record.onNpc && rise <= highest && rise >= scaled(maxStep_);
    if (accepted) {
        // No higher ground from where the body stands.
        GroundRecord again;
        probeGround(again, from);
        accepted = !isValidHeight(again.height) || again.height <= record.height + 0.5f;
    }
    if (accepted) {
        // Headroom: nothing within a cylinder height above the new ground.
        GroundRecord above;
        probeGround(above, Vector3(from.x, from.y, record.height + heightScaled_));
        // The half unit lets the same ground pass when the second probe finds it slightly higher.
        accepted = !isValidHeight(above.height) || above.height <= record.height + 0.5f;
    }
    if (!accepted) {
        callDone(1);
        return false;
    }
    const Vector3 top(from.x, from.y, record.height);
    // Saved before the climb is set up, so that the body returns to the travel type it had before.
    const std::int16_t returnTo = travelType_;
    alignClimb(from, top);
    applyGround(top, &record);
    returnTravelType_ = returnTo;
    return true;
}

void SkeletonMoveCon::alignClimb(const Vector3& from, const Vector3& to)
{
    QOAnimCon* anim = body_ ? body_->animController() : nullptr;
    if (!anim) {
        pendingAnim_ = -1;
        return;
    }
    const float speed = 1.0f + static_cast<float>(randomInRange(0, 200)) * 0.01f;
    Vector3 begin, end;
    Vector3 offset;
    if (anim->getRootOffset(RiseAnimation, end, -1) && anim->getRootOffset(RiseAnimation, begin, 0))
        offset = end - begin;
    // The clip is timed at 30 frames a second: 60 frames at speed 2 last 1000 ms.
    const auto duration =
        static_cast<std::int32_t>(static_cast<float>(anim->getFrameCount(RiseAnimation)) * 1000.0f / 30.0f / speed);
    slaveTo(RiseAnimation, offset, from, to, duration, false, speed);
    eventKind_ = 0;
    slaveDuration_ = duration;
}

void SkeletonMoveCon::endSlave()
{
    // Tested before the base class ends the path. A call with no path running leaves a buried body
    // without collision or shadow.
    if (hasState(SlaveRunning)) {
        abilities_ &= ~NoCollis;
        showShadow();
    }
    HumanoidMoveCon::endSlave();
}
