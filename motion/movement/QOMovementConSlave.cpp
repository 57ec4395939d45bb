// Slave motion, in which an animation's root movement carries the controller (climbs), and the
// pause that holds the controller with its model's animation.

#include "motion/movement/QOMovementCon.h"

#include "motion/movement/MovementBody.h"
#include "motion/animation/QOAnimCon.h"

#include <algorithm>
#include <cmath>

namespace qomovementconslave {

constexpr float Pi = 3.14159265358979f;

} // namespace qomovementconslave

// The added half turn means that model space faces backwards: with all angles 0, the vector (0, 1,
// 0) comes out as (0, -1, 0), while startClimb takes +Y as ahead for yaw 0.
Vector3 QOMovementCon::bodyTurned(const Vector3& v) const
{
    // Roll about Y, then pitch about X, then yaw + pi about Z.
    return v.rotatedY(roll_).rotatedX(pitch_).rotatedZ(yaw_ + qomovementconslave::Pi);
}

// Marks the controller as slaved but not yet running. Until slaveTo sets SlaveRunning,
// executeSlaved does not move the body and endSlave returns at once.
void QOMovementCon::beginSlave()
{
    state_ = (state_ | Slaved) & ~SlaveRunning;
    slaveStart_ = meshPos_;
}

// Sets up one of two kinds of motion. Timed motion moves the body by a fixed displacement over the
// duration, in executeSlaved; rate mode only stores a direction, a rate and a slope, and ignores
// the duration. An animation of -1 leaves the pending clip, blend and speed alone.
void QOMovementCon::slaveTo(std::int32_t animation, const Vector3& offset, const Vector3& start, const Vector3& target,
                            std::int32_t duration, bool rateMode, float speed)
{
    if (animation != -1) {
        pendingAnim_ = animation;
        setAnimBlend(150);
        animSpeed_ = speed;
    }
    slaveStart_ = start;
    slaveStartCopy_ = meshPos_;
    slaveStartTick_ = tick();
    state_ |= Slaved | SlaveRunning;
    Vector3 turnedOffset = offset * scale_;
    if (body_ && body_->inFastArea())
        turnedOffset = bodyTurned(turnedOffset);
    // Rate mode relates the ground to cover to the ground the clip covers. From (0, 0, 0) to (30,
    // 40, 10) with a clip offset 25 long, the distance is 50, the direction (0.6, 0.8, 0), the
    // rate 2 and the slope 0.2. Zero lengths give zeros instead of a division by zero.
    if (rateMode) {
        state_ |= SlaveRate;
        Vector3 flat(target.x - start.x, target.y - start.y, 0.0f);
        float distance = flat.length();
        float offsetLength = Vector3(turnedOffset.x, turnedOffset.y, 0.0f).length();
        slaveDirection_ = distance > 0.0f ? flat / distance : Vector3();
        slaveRate_ = offsetLength > 0.0f ? distance / offsetLength : 0.0f;
        slaveSlope_ = distance > 0.0f ? (target.z - start.z) / distance : 0.0f;
        slaveTargetHeight_ = target.z;
    } else {
        state_ &= ~SlaveRate;
        // The clip's own travel is taken off the way to the target: for a rise of 100 with a clip
        // that rises 90, the timed motion supplies the remaining 10.
        slaveDisplacement_ = target - turnedOffset - start;
        slaveTimeDuration_ = std::max(duration, 0);
    }
}

// Runs one step of slaved motion. In timed mode the position is computed afresh from the start, so
// errors do not add up over steps: 200 ticks into a duration of 500, the body stands at 0.4 of the
// displacement. In rate mode the body's position is not changed here.
void QOMovementCon::executeSlaved()
{
    const std::uint32_t now = tick();
    const float elapsed = static_cast<float>(now - slaveStartTick_);
    if (hasState(SlaveRunning) && !hasState(SlaveRate)) {
        // A duration of 0 arrives at once instead of dividing by zero.
        float f = slaveTimeDuration_ > 0 ? std::min(elapsed / static_cast<float>(slaveTimeDuration_), 1.0f) : 1.0f;
        setPosition(slaveStart_ + slaveDisplacement_ * f, true, false);
        // Without an animation controller no marker can end the motion: it ends with its time.
        QOAnimCon* anim = body_ ? body_->animController() : nullptr;
        if (f >= 1.0f && !anim)
            state_ |= EndSlave;
    }
    placeModel(cylinderPos_);
    Vector3 d = cylinderPos_ - slaveStartCopy_;
    float distance = d.length();
    if (distance > 0.0f) {
        // lastPos_ closes in on the body over slaveDuration_, which the align methods set and
        // which is separate from the duration that moves the body.
        float part = slaveDuration_ > 0 ? std::min(elapsed / static_cast<float>(slaveDuration_), 1.0f) : 1.0f;
        lastPos_ = slaveStartCopy_ + d * part;
    }
}

// Only raises the flag; the motion itself is finished by endSlave.
void QOMovementCon::requestEndSlave()
{
    state_ |= EndSlave;
}

// Finishes a running motion and picks what follows: a waiting interrupt if there is one, otherwise
// idling in the return travel type. A second call does nothing, since SlaveRunning is cleared the
// first time.
void QOMovementCon::endSlave()
{
    if (!hasState(SlaveRunning))
        return;
    // The clip's end marker can come before the last frame's step reached the end of a timed
    // motion: the body finishes where the motion leads, not a frame short of it.
    if (!hasState(SlaveRate)) {
        setPosition(slaveStart_ + slaveDisplacement_, true, false);
        placeModel(cylinderPos_);
    }
    state_ &= ~(SlaveRunning | Slaved | SlaveRate);
    stepDone();
    if (hasState(Interrupt)) {
        state_ &= ~Interrupt;
        handleInterrupt();
    } else {
        setTravelType(returnTravelType_, false);
        movement_ = IDLE;
        selectAnimation(-1);
    }
    if (body_ && body_->inFastArea() && pendingAnim_ != -1 && !hasAbility(NoAnim))
        playMovementAnimation(true);
}

// Looks for a ledge ahead at up to four distances, each half the one before: 40, 20, 10 and 5 for
// a scaled probe of 40. The first that passes starts the slave motion and returns true; every
// refusal reports through callDone(1) and returns false.
bool QOMovementCon::startClimb()
{
    if (!hasAbility(Climb) || hasState(OnSupport) ||
        !(onFoot() || travelType_ == TREADWATER || travelType_ == JUMP)) {
        callDone(1);
        return false;
    }
    const Vector3 from = cylinderPos_;
    const Vector3 ahead(-std::sin(yaw_), std::cos(yaw_), 0.0f);
    const float highest = scaled(travelType_ == TREADWATER ? maxClimbWater_ : maxClimb_);
    float distance = scaled(climbProbe_);
    for (int n = 0; n < 4; ++n, distance *= 0.5f) {
        Vector3 at = from + ahead * distance;
        at.z = from.z + highest + scaled(5.0f);   // probe from above the highest ledge
        GroundRecord record;
        probeGround(record, at);
        float rise = record.height - from.z;
        if (!isValidHeight(record.height) || record.onNpc || rise < scaled(maxStep_) || rise > highest)
            continue;
        // Headroom above the ledge, in steps of the cylinder height.
        Vector3 ledge(at.x, at.y, record.height);
        GroundRecord above;
        // Ground found more than half a unit over the ledge means something fills the space where
        // the body would stand, so the next shorter distance is tried.
        probeGround(above, Vector3(ledge.x, ledge.y, ledge.z + heightScaled_));
        if (isValidHeight(above.height) && above.height > ledge.z + 0.5f)
            continue;
        abilities_ &= ~Dive;
        alignClimb(from, ledge);
        ground_ = record;
        setPosition(from, true, false);
        return true;
    }
    callDone(1);
    return false;
}

// Chooses the clip whose root rises by the amount nearest to the height; on a tie the earlier in
// the list wins. Without an animation controller the duration is 0, so the next executeSlaved
// arrives at once and raises EndSlave.
void QOMovementCon::alignClimb(const Vector3& from, const Vector3& to)
{
    static const std::int32_t climbs[] = {248, 246, 247, 243, 244};
    QOAnimCon* anim = body_ ? body_->animController() : nullptr;
    const float height = to.z - from.z;
    std::int32_t best = -1;
    float bestError = 0.0f;
    Vector3 bestOffset;
    if (anim) {
        for (std::int32_t id : climbs) {
            Vector3 end, begin;
            if (!anim->getRootOffset(id, end, -1) || !anim->getRootOffset(id, begin, 0))
                continue;
            float rise = scale_ > 0.0f ? (end.z - begin.z) / scale_ : 0.0f;
            float error = std::fabs(rise - height);
            if (best == -1 || error < bestError) {
                best = id;
                bestError = error;
                bestOffset = end - begin;
            }
        }
    }
    const std::int32_t frames = best != -1 && anim ? anim->getFrameCount(best) : 0;
    // Clip length in milliseconds at 30 frames a second, less the 150 that slaveTo also passes as
    // the blend: 60 frames give 2000 - 150 = 1850. Very short clips would go negative and are held
    // at 0.
    const std::int32_t duration = std::max(frames * 1000 / 30 - 150, 0);
    slaveTo(best, bestOffset, from, to, duration, false, 1.0f);
    eventKind_ = best != -1 ? 0 : -1;
    slaveDuration_ = duration;
}

// Chooses the clip by its length over the ground to one point, but aims the motion at the contact
// point. distance is written only when a clip is found, as that clip's take-off distance times the
// scale.
void QOMovementCon::alignJump(const Vector3& from, const Vector3& to, const Vector3& toContact, float& distance)
{
    static const struct {
        std::int32_t animation;
        float takeOff;
    } jumps[] = {{479, 21.0f}, {480, 36.0f}, {481, 52.0f}};
    QOAnimCon* anim = body_ ? body_->animController() : nullptr;
    const float wanted = Vector3(to.x - from.x, to.y - from.y, 0.0f).length();
    std::int32_t best = -1;
    float bestError = 0.0f;
    Vector3 bestOffset;
    for (const auto& jump : jumps) {
        Vector3 end, begin;
        if (!anim || !anim->getRootOffset(jump.animation, end, -1) || !anim->getRootOffset(jump.animation, begin, 0))
            continue;
        const Vector3 travel = end - begin;
        const float length = scale_ > 0.0f ? Vector3(travel.x, travel.y, 0.0f).length() / scale_ : 0.0f;
        const float error = std::fabs(length - wanted);
        if (best == -1 || error < bestError) {
            best = jump.animation;
            bestError = error;
            bestOffset = travel;
            distance = jump.takeOff * scale_;
        }
    }
    // Past this point anim cannot be null, because a clip is only ever chosen through it.
    if (best == -1)
        return;
    const std::int32_t duration = std::max(anim->getFrameCount(best) * 1000 / 30 - 150, 0);
    slaveTo(best, bestOffset, from, toContact, duration, true, 1.0f);
    eventKind_ = 1;
    slaveDuration_ = duration;
}

// The queue is emptied, so resume continues the clip but not the commands that were waiting.
void QOMovementCon::pause()
{
    suspend();
    if (QOAnimCon* anim = body_ ? body_->animController() : nullptr)
        anim->suspend();
    queueCount_ = 0;
    state_ |= Paused;
}

void QOMovementCon::resume()
{
    state_ &= ~Paused;
    if (QOAnimCon* anim = body_ ? body_->animController() : nullptr)
        anim->resume();
    // Restarts the step clock, so that the length of the pause is not counted as time since the
    // last run.
    lastRunTick_ = tick();
    ItemProcess::resume();
}
