// The per-frame run: commands started, step searches, the model following its target, falls,
// slides and jumps.

#include "motion/movement/QOMovementCon.h"

#include "core/CrashBox.h"
#include "motion/animation/AnimationAttributes.h"
#include "motion/movement/MovementBody.h"
#include "motion/animation/QOAnimCon.h"

#include <algorithm>
#include <cmath>

namespace qomovementconstep {

// Shared by the yaw and pitch wrapping in startNextCommand().
constexpr float Pi = 3.14159265358979f;

// The points strictly inside 0 .. length at multiples of spacing; a damaged cylinder radius far
// below the length is held to 256 samples instead of probing without end.
int samplesAlong(float length, float& spacing)
{
    // Written as negated comparisons so that a NaN is rejected too; the callers then loop zero
    // times.
    if (!(length > 0.0f) || !(spacing > 0.0f) || !std::isfinite(length))
        return 0;
    // spacing is changed in the caller's variable, because the caller multiplies it by the sample
    // number. A length of 1000 with a spacing of 1 gives a spacing of 3.90625 and 255 samples.
    if (length / spacing > 256.0f)
        spacing = length / 256.0f;
    // Rounding up and taking one off leaves out the end point: length 100 at spacing 40 gives
    // samples at 40 and 80, and length 80 gives just the one at 40.
    int count = static_cast<int>(std::ceil(length / spacing)) - 1;
    return std::max(count, 0);
}

Vector3 turned(const Vector3& v, float yaw, float pitch)
{
    // Pitch about X, then yaw about Z (yaw 0 along +Y, increasing toward -X).
    float cp = std::cos(pitch), sp = std::sin(pitch);
    // A positive pitch lifts the forward axis: (0, 1, 0) becomes (0, cp, sp).
    Vector3 p(v.x, v.y * cp - v.z * sp, v.y * sp + v.z * cp);
    float cy = std::cos(yaw), sy = std::sin(yaw);
    return Vector3(p.x * cy - p.y * sy, p.x * sy + p.y * cy, p.z);
}

// One callback serves all controllers. While it is null, or returns false, the off-screen sleep in
// run() applies.
QOMovementCon::CameraOverrideCheck cameraOverride = nullptr;

} // namespace qomovementconstep

void QOMovementCon::setCameraOverrideCheck(CameraOverrideCheck check)
{
    qomovementconstep::cameraOverride = check;
}

bool QOMovementCon::hasCameraOverrideCheck() { return qomovementconstep::cameraOverride != nullptr; }

// Advances the controller by one frame. Moving means the mesh still has a way to go, and Executing
// that a motion was under way. A step that finishes clears Moving, so Executing without Moving
// tells the later part of the same call that it may restore the travel type and start what comes
// next. The order of the blocks matters for that reason.
void QOMovementCon::run()
{
    if (!body_ || !body_->inFastArea()) {
        suspend();
        return;
    }
    if (!body_->inActiveCells())
        return;
    if (hasAbility(SleepOffScreen) && !(qomovementconstep::cameraOverride && qomovementconstep::cameraOverride()) &&
        body_->offScreen())
        return;
    // The end of a slaved motion is deferred to here. endSlave() is entered with Slaved and
    // EndSlave already clear but SlaveRunning set again, and is not called when no slaved motion
    // was running.
    if (hasState(EndSlave)) {
        bool running = hasState(SlaveRunning);
        state_ &= ~(Slaved | EndSlave | SlaveRunning);
        if (running) {
            state_ |= SlaveRunning;
            endSlave();
        }
    }
    std::uint32_t now = tick();
    // The first run has a dt of zero and is let past the test below, which otherwise ends a second
    // call within the same tick.
    if (firstRun_)
        lastRunTick_ = now;
    // Ticks become seconds here: 16 ticks give 0.016.
    float dt = static_cast<float>(now - lastRunTick_) * 0.001f;
    if (dt == 0.0f && !firstRun_)
        return;
    lastStep_ = dt;
    bool first = firstRun_;
    if (first) {
        collisionLog("firstLoop at %7.1f %7.1f %7.1f\n", cylinderPos_.x, cylinderPos_.y, cylinderPos_.z);
        lastGroundCheck_ = now;
        // A controller loaded in the middle of a slave motion (a climb, a jump) keeps the motion's
        // clip: the stand clip the stop selects would take its place, and only the clip's end
        // marker ends the motion.
        const bool slaving = hasState(SlaveRunning);
        const std::int32_t slaveClip = pendingAnim_;
        const float slaveClipSpeed = animSpeed_;
        // A body read back in the middle of a fall: the placement below checks where it lands
        // (the cylinder) and the body then falls on from where it was.
        const bool falling = travelType_ == FALL && hasState(Moving) && !hasState(Landing) &&
                             meshPos_.z > cylinderPos_.z;
        // The fall is copied before stop(true), which sets movement_ to IDLE, puts the model at
        // the cylinder and reapplies the travel type.
        const Vector3 fallingFrom = meshPos_;
        const std::int16_t fallMovement = movement_;
        const std::int16_t afterFall = returnTravelType_;
        stop(true);
        if (slaving) {
            pendingAnim_ = slaveClip;
            animSpeed_ = slaveClipSpeed;
        }
        if (!hasAbility(NoCollis)) {
            checkGround();
            // handleInterrupt() ignores an interrupt without a valid ground height, so the body is
            // put on the terrain instead.
            if (hasState(Interrupt) && !isValidHeight(interrupt_.ground.height)) {
                state_ &= ~Interrupt;
                cylinderPos_.z = body_->terrainHeight(cylinderPos_.x, cylinderPos_.y);
            }
            cacheIn(cylinderPos_, targetYaw_, false);
        }
        // A landing point found above the body (it was inside something) ends the fall there.
        if (falling && cylinderPos_.z < fallingFrom.z)
            resumeFall(fallingFrom, fallMovement, afterFall);
        if (hasState(Moving))
            state_ |= Executing;
        firstRun_ = false;
    }
    // A clip is started when the wanted one differs from the playing one; -1 means that none is
    // wanted.
    if (!hasAbility(NoAnim) && pendingAnim_ != currentAnim_ && pendingAnim_ != -1)
        playMovementAnimation(false);
    if (hasState(AnimHold)) {
        // The difference is read as signed, so a deadline still ahead comes out negative even when
        // the tick counter wraps in between.
        if (static_cast<std::int32_t>(now - holdUntil_) > 0) {
            state_ &= ~AnimHold;
        } else {
            placeModel(cylinderPos_);
            // The tick is moved on during the hold, otherwise the held time would turn into one
            // long step afterwards.
            lastRunTick_ = now;
            return;
        }
    }
    bool turned = false;
    if (hasState(Diving)) {
        turnPitch(dt);
        turned = true;
    }
    if (hasState(Turning)) {
        turnYaw(dt);
        turned = true;
    }
    if (hasState(Rolling)) {
        turnRoll(dt);
        turned = true;
    }
    if (turned || hasAbility(GroundAligned))
        applyOrientation(dt);

    if (hasState(Slaved)) {
        executeSlaved();
    } else {
        if (hasState(Moving)) {
            state_ |= Executing;
            // This depends on the order of the travel type values: those above LADDER are not
            // moved by execute().
            if (travelType_ <= LADDER)
                execute(dt);
        }
        // The motion ended during this frame. A waiting interrupt sets its own travel type in
        // handleInterrupt(), so the return type is not applied in that case.
        if (hasState(Executing) && !hasState(Moving)) {
            state_ &= ~(Executing | Stuck);
            if (!hasState(Interrupt) && returnTravelType_ != travelType_)
                setTravelType(returnTravelType_, false);
        }
        // An interrupt goes before the queue. Without FallWalk it is dropped, except on the first
        // run, where the body may have been placed over a drop or on a slope.
        if (!hasState(Executing)) {
            if (hasState(Interrupt)) {
                state_ &= ~Interrupt;
                if (hasAbility(FallWalk) || first)
                    handleInterrupt();
                // A slide that found no way down leaves Stuck set; a queued command may then start
                // at once and take the body elsewhere.
                if (hasState(Stuck) && queueCount_ > 0 && !hasState(QueueHold))
                    startNextCommand();
            } else if (queueCount_ > 0 && !hasState(QueueHold)) {
                // When one step follows another in the same travel type, the distance left over
                // from the last one is carried into the new one, so the speed stays even across
                // steps.
                std::int16_t before = travelType_;
                startNextCommand();
                if (travelType_ == before && (onFoot() || travelType_ == TREADWATER || travelType_ == SWIM ||
                                              travelType_ == FLY))
                    pullMeshToCylinder();
            }
            if (hasState(Moving))
                state_ |= Executing;
        }
        if (!hasState(Moving)) {
            // A body still turning or diving keeps the clip and movement of that turn.
            if (!hasState(Turning) && !hasState(Diving))
                stop(false);
            if (!hasState(OnSupport) && !hasAbility(NoCollis) &&
                static_cast<std::int32_t>(now - lastGroundCheck_) >= groundCheckPeriod_) {
                lastGroundCheck_ = now;
                checkGround();
            }
            // Treading water reacts to a negative swimSpeed_ alone, swimming to either sign.
            if (!hasState(OnSupport) && swimSpeed_ != 0.0f &&
                ((travelType_ == TREADWATER && swimSpeed_ < 0.0f) || travelType_ == SWIM))
                swimRise();
        }
    }
    // With PlayerCon, commands not started by now are dropped and cannot pile up. A held queue is
    // kept, such as the one moveTo() leaves while the body turns first.
    if (hasAbility(PlayerCon) && !hasState(QueueHold))
        queueCount_ = 0;
    lastRunTick_ = now;
    drawDebugPanel(now);
}

void QOMovementCon::startNextCommand()
{
    if (queueCount_ <= 0)
        return;
    // The command is copied out before the shift overwrites its slot, and the queue is already
    // shorter when the command runs.
    MovementCommand command = queue_[0];
    for (int n = 1; n < queueCount_; ++n)
        queue_[n - 1] = queue_[n];
    --queueCount_;
    switch (command.kind) {
    case FORWARD:
    case BACKWARD:
    case LEFT:
    case RIGHT: {
        runFlag_ = command.run;
        if (onFoot())
            setTravelType(walkOrRun(), false);
        movement_ = static_cast<std::int16_t>(command.kind);
        selectAnimation(command.animation);
        float oldHeight = cylinderPos_.z;
        // The four kinds must stay consecutive and in this order, since the difference indexes the
        // direction table in startStep().
        bool ok = startStep(command.kind - FORWARD);
        if (!ok && command.kind == FORWARD) {
            resetAnimation();
            // 0.1745 radians is 10 degrees. After a blocked forward step the target yaw is set
            // again under this tighter tolerance, and the wider one is put back afterwards.
            if (turnTolerance_ > 0.1745f) {
                float held = turnTolerance_;
                turnTolerance_ = 0.1745f;
                setTargetYaw(targetYaw_, hasState(Turning) ? currentAnim_ : -1, false);
                turnTolerance_ = held;
            }
        } else if (ok && command.kind == FORWARD && onFoot() && cylinderPos_.z - oldHeight > scaled(steepRise_)) {
            movement_ = STEEP;
            selectAnimation(-1);
        }
        break;
    }
    case TURNLEFT:
    case TURNRIGHT:
        // The two fmod calls bring any finite angle into 0 up to 2 Pi: -Pi/2 stays -Pi/2 in the
        // first, becomes 3 Pi/2 by the addition and is unchanged by the second.
        targetYaw_ = std::fmod(std::fmod(command.yaw, 2.0f * qomovementconstep::Pi) + 2.0f * qomovementconstep::Pi,
            2.0f * qomovementconstep::Pi);
        state_ |= Turning;
        // A turn given during a step runs alongside it and leaves the step's movement in place.
        if (!hasState(Moving))
            movement_ = static_cast<std::int16_t>(command.kind);
        break;
    case DIVE:
        targetPitch_ = std::fmod(std::fmod(command.pitch, 2.0f * qomovementconstep::Pi) + 2.0f * qomovementconstep::Pi,
            2.0f * qomovementconstep::Pi);
        state_ |= Diving;
        if (!hasState(Moving))
            movement_ = DIVE;
        break;
    case MOVETO:
        // Passing false for queue keeps moveTo() from parking the command in the queue again to
        // turn first.
        moveTo(command.target, command.animation, command.run, false);
        break;
    case CLIMB:
        movement_ = CLIMB;
        startClimb();
        break;
    case JUMPING:
        movement_ = JUMPING;
        startJump(command.target);
        break;
    default:
        break;
    }
    startRootMotion();
}

// Turns the motion just started into a slaved one when its clip carries the root motion flag, so
// that the clip's own root travel moves the model instead of execute(). It relies on the command
// before it having set pendingAnim_ and Moving.
void QOMovementCon::startRootMotion()
{
    std::uint8_t rootMotion = 0;
    if (pendingAnim_ != -1)
        getAnimationExtraFlag(pendingAnim_, rootMotion);
    if (!rootMotion || !hasState(Moving))
        return;
    // With currentAnim_ at -1 the pending clip counts as new, even if the same clip was already
    // playing.
    currentAnim_ = -1;
    QOAnimCon* anim = body_ ? body_->animController() : nullptr;
    if (!anim)
        return;
    // The root travels from the clip's start to its contact marker.
    Vector3 begin, contact;
    const std::int32_t contactTime = anim->getMarkerTime(pendingAnim_, 2);
    anim->getRootOffset(pendingAnim_, begin, 0);
    anim->getRootOffset(pendingAnim_, contact, contactTime < 0 ? -1 : contactTime);
    // Frames at 30 a second become milliseconds, less 150: 45 frames give 1500 - 150 = 1350. A
    // clip of 4 frames would go negative and is held at 0.
    const std::int32_t duration = std::max(anim->getFrameCount(pendingAnim_) * 1000 / 30 - 150, 0);
    slaveTo(pendingAnim_, contact - begin, cylinderPos_, cylinderPos_, duration, false, 1.0f);
    // Set after slaveTo(), so these values stand whatever that call stored.
    eventKind_ = 0;
    slaveDuration_ = duration;
}

// Tests the way between two points at intervals of one radius. The end point is left out, since
// the callers test it with canStandAt(), and a step no longer than the radius passes without a
// probe.
bool QOMovementCon::allIntermediatePass(const Vector3& from, const Vector3& to)
{
    float spacing = radiusScaled_;
    Vector3 d = to - from;
    float length = d.length();
    if (spacing <= 0.0f || length <= spacing)
        return true;
    Vector3 unit = d / length;
    GroundRecord record;
    const int count = qomovementconstep::samplesAlong(length, spacing);
    for (int n = 1; n <= count; ++n) {
        record = GroundRecord();
        // Each probe runs from the start, not from the sample before it, and its ground record is
        // thrown away.
        if (!canMoveTo(from, from + unit * (spacing * static_cast<float>(n)), record))
            return false;
    }
    return true;
}

// Looks for a place to step to and takes the first candidate that passes. Each pass tries straight
// ahead and then one tolerance to either side, and the next pass shortens the stride: 90 with a
// divisor of 3 becomes 30, then 10. On success the cylinder is sent to the target at once and
// execute() brings the mesh after it.
bool QOMovementCon::startStep(int direction)
{
    static const Vector3 directions[4] = {{0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}};
    // A body at rest steps off along the yaw it is turning to, a moving one along the yaw it has
    // now.
    float heading = turnTolerance_ > 0.0f && currentSpeed_ == 0.0f ? targetYaw_ : yaw_;
    Vector3 base = directions[std::clamp(direction, 0, 3)];
    bool pitched = travelType_ == TREADWATER || travelType_ == SWIM || travelType_ == FLY;
    bool pitchTrials = travelType_ == SWIM || travelType_ == FLY;
    const float offsets[3] = {0.0f, -angularTolerance_, angularTolerance_};
    Vector3 from = cylinderPos_;
    float stride = strideDist_;
    int passes = std::max(strideTries_, 1);
    float divisor = strideDivisor_ > 1.0f ? strideDivisor_ : 3.0f;
    for (int pass = 0; pass < passes; ++pass, stride /= divisor) {
        for (int p = 0; p < (pitchTrials ? 3 : 1); ++p) {
            for (int y = 0; y < 3; ++y) {
                // Pitch offsets are tried with the straight heading alone, giving five candidates
                // a pass for swimming and flying instead of nine.
                if (p != 0 && y != 0)
                    continue;
                float pitch = pitched ? pitch_ + offsets[p] : 0.0f;
                Vector3 dir = qomovementconstep::turned(base, heading + offsets[y], pitch);
                Vector3 target = body_->wrap(from + dir * stride);
                if (hasAbility(NoCollis)) {
                    applyGround(target, nullptr);
                    failedSteps_ = 0;
                    return true;
                }
                GroundRecord record;
                if (!canStandAt(from, target, record))
                    continue;
                InterruptRecord interrupt;
                std::int16_t type = travelType_;
                bool interrupted = classifyMove(from, target, record, interrupt, type);
                // Without FallWalk a step into a fall or slide is passed over, and the next angle
                // or a shorter stride may still stay clear of it.
                if (interrupted && !hasAbility(FallWalk))
                    continue;
                if (!allIntermediatePass(from, target))
                    continue;
                // The interrupt is stored once the whole way has passed, so a rejected candidate
                // leaves no Interrupt behind.
                if (interrupted) {
                    interrupt_ = interrupt;
                    state_ |= Interrupt;
                }
                collisionLog("Moving to %7.1f,%7.1f,%7.1f: z=%7.1f, slope=%7.1f\n", target.x, target.y, target.z,
                             record.height, record.slope);
                applyGround(target, &record);
                failedSteps_ = 0;
                // run() switches to this type when the mesh has arrived, not now.
                returnTravelType_ = type;
                return true;
            }
        }
    }
    // Nothing passed: the owner is told of the collision and of the end with code 1, where
    // stepDone() reports 0, and the body is set back to its start.
    callCollision();
    callDone(1);
    ++failedSteps_;
    setPosition(from, true, false);
    return false;
}

bool QOMovementCon::moveTo(const Vector3& point, std::int32_t animation, std::int32_t run, bool queue)
{
    // If the body has to turn first, the move becomes the sole queue entry, replacing what was
    // queued, and QueueHold keeps run() from starting it.
    if (queue && hasAbility(TurnFirst) && turnTowardPoint(point)) {
        queue_[0] = {MOVETO, point, 0.0f, 0.0f, animation, run};
        queueCount_ = 1;
        state_ |= QueueHold;
        return true;
    }
    Vector3 target = body_ ? body_->wrap(point) : point;
    if (!stepAlongLine(target, animation, run, false))
        return false;
    if (queue)
        facePoint(target, -1);
    return true;
}

bool QOMovementCon::moveToward(const Vector3& point, const Vector3& face, std::int32_t animation, std::int32_t run)
{
    Vector3 target = body_ ? body_->wrap(point) : point;
    if (!stepAlongLine(target, animation, run, true))
        return false;
    // A zero face vector means that no facing was asked for.
    if (!(face == Vector3()))
        facePoint(face, -1);
    return true;
}

// Moves along the straight line to the target without trying other angles. It tries the whole way
// first, then with a divisor of 3 a third and a ninth of it, so true can mean that only part of
// the distance was taken.
bool QOMovementCon::stepAlongLine(const Vector3& target, std::int32_t animation, std::int32_t run, bool everyRadius)
{
    runFlag_ = run;
    if (onFoot())
        setTravelType(walkOrRun(), false);
    movement_ = FORWARD;
    selectAnimation(animation);
    if (hasAbility(NoCollis)) {
        applyGround(target, nullptr);
        return true;
    }
    const Vector3 from = cylinderPos_;
    float fraction = 1.0f;
    const float divisor = strideDivisor_ > 1.0f ? strideDivisor_ : 3.0f;
    for (int n = 0; n < std::max(strideTries_, 1); ++n, fraction /= divisor) {
        Vector3 to = from + (target - from) * fraction;
        GroundRecord record;
        if (!canStandAt(from, to, record))
            continue;
        InterruptRecord interrupt;
        std::int16_t type = travelType_;
        bool interrupted = classifyMove(from, to, record, interrupt, type);
        // Here the search ends at once, unlike in startStep(): a shorter step is not tried and the
        // move counts as blocked.
        if (interrupted && !hasAbility(FallWalk))
            break;
        if (everyRadius && !allIntermediatePass(from, to))
            continue;
        if (interrupted) {
            interrupt_ = interrupt;
            state_ |= Interrupt;
        }
        collisionLog("Moving to %7.1f,%7.1f,%7.1f: z=%7.1f, slope=%7.1f\n", to.x, to.y, to.z, record.height,
                     record.slope);
        applyGround(to, &record);
        returnTravelType_ = type;
        failedSteps_ = 0;
        return true;
    }
    callCollision();
    ++failedSteps_;
    setPosition(from, true, false);
    resetAnimation();
    return false;
}

// Moves the mesh toward the cylinder by the distance its travel type covers in dt, and calls
// stepDone() on arrival. The cylinder already stands at the target and is not moved here.
void QOMovementCon::execute(float dt)
{
    Vector3 toTarget = cylinderPos_ - meshPos_;
    // A gap of at most 0.1 on each axis counts as arrived, which also ends a step that had no
    // distance to cover.
    if (std::fabs(toTarget.x) <= 0.1f && std::fabs(toTarget.y) <= 0.1f && std::fabs(toTarget.z) <= 0.1f) {
        placeModel(cylinderPos_);
        meshPos_ = cylinderPos_;
        stepDone();
        return;
    }
    float length = 0.0f;
    switch (travelType_) {
    case LADDER:
        length = dt;
        break;
    case SLIDE:
        length = dt * 400.0f;
        break;
    case FALL: {
        airTime_ += dt;
        // The height comes from the total air time and not from the previous frame, so frame
        // errors do not add up. The length is the drop from the mesh's present height.
        float h = startHeight_ + verticalSpeed_ * airTime_ - Gravity / 2.0f * airTime_ * airTime_;
        length = meshPos_.z - h;
        break;
    }
    case JUMP: {
        airTime_ += dt;
        float h = startHeight_ + verticalSpeed_ * airTime_ - Gravity / 2.0f * airTime_ * airTime_;
        Vector3 flat(toTarget.x, toTarget.y, 0.0f);
        float left = flat.length();
        float move = dt * horizontalSpeed_;
        // Landing is decided by the flat distance: with 12 left, a speed of 300 and a dt of 0.05
        // the move is 15, so the body lands. A speed of zero would never arrive and lands at once.
        if (move >= left || horizontalSpeed_ <= 0.0f) {
            placeModel(cylinderPos_);
            meshPos_ = cylinderPos_;
            stepDone();
            return;
        }
        meshPos_ = meshPos_ + flat * (move / left);
        meshPos_.z = h;
        lastPos_ = meshPos_ = body_->wrap(meshPos_);
        placeModel(meshPos_);
        return;
    }
    default: {
        // The speed changes by at most one step and stops at the target speed: from 100 toward 180
        // with a step of 200 it becomes 180, not 300.
        float step = dt * acceleration_;
        if (currentSpeed_ < targetSpeed_)
            currentSpeed_ = std::min(currentSpeed_ + std::fabs(step), targetSpeed_);
        else if (currentSpeed_ > targetSpeed_)
            currentSpeed_ = std::max(currentSpeed_ - std::fabs(step), targetSpeed_);
        length = dt * currentSpeed_;
        break;
    }
    }
    float distance = toTarget.length();
    if (length > distance) {
        // A length of 12 over a distance of 9 leaves 3, which pullMeshToCylinder() spends on the
        // next step.
        overshoot_ = length - distance;
        meshPos_ = cylinderPos_;
        lastPos_ = meshPos_;
        placeModel(meshPos_);
        stepDone();
        return;
    }
    overshoot_ = 0.0f;
    if (distance > 0.0f && length > 0.0f)
        meshPos_ = meshPos_ + toTarget * (length / distance);
    lastPos_ = meshPos_ = body_->wrap(meshPos_);
    placeModel(meshPos_);
}

// Spends the left-over distance on the new step: 3 left over on a step of 30 moves the mesh a
// tenth of the way. It is capped at the step's length, and cleared so that it is used once.
void QOMovementCon::pullMeshToCylinder()
{
    Vector3 d = cylinderPos_ - meshPos_;
    float distance = d.length();
    if (distance > 0.0f && overshoot_ > 0.0f)
        meshPos_ = meshPos_ + d * (std::min(overshoot_, distance) / distance);
    overshoot_ = 0.0f;
    lastPos_ = meshPos_;
    placeModel(meshPos_);
}

// Puts the mesh back in the air while the cylinder stays at the landing point, so that execute()
// closes the gap as in any other fall.
void QOMovementCon::resumeFall(const Vector3& from, std::int16_t movement, std::int16_t afterFall)
{
    setTravelType(FALL, true);
    returnTravelType_ = afterFall;
    movement_ = movement;
    selectAnimation(-1);
    meshPos_ = lastPos_ = from;
    placeModel(meshPos_);
    state_ |= Moving;
}

void QOMovementCon::stepDone()
{
    // Moving is cleared before the callback, so the owner sees the step as finished; a landing
    // below may set it again.
    state_ &= ~Moving;
    callDone(0);
    // A fall onto walkable ground passes here twice. The first time a landing clip may start,
    // which keeps Moving set with Landing; the second time Landing is cleared. A fall with a
    // further interrupt, or one ending in another travel type, has no landing clip.
    if (travelType_ == FALL) {
        if (hasState(Interrupt) || (returnTravelType_ != WALK && returnTravelType_ != RUN)) {
            if (returnTravelType_ == TREADWATER)
                onEnterWater();
        } else if (hasState(Landing)) {
            state_ &= ~Landing;
        } else if (startLandingAnimation()) {
            state_ |= Moving | Landing;
        }
    }
    if (movement_ == JUMPING)
        setPosition(cylinderPos_, true, false);
    shadowPrevPos_ = shadowPos_;
    shadowPrevOrient_ = shadowOrient_;
}

void QOMovementCon::stop(bool reapply)
{
    if (movement_ != IDLE || reapply) {
        movement_ = IDLE;
        selectAnimation(-1);
    }
    placeModel(cylinderPos_);
    if (reapply)
        setTravelType(travelType_, true);
}

void QOMovementCon::handleInterrupt()
{
    // A slide already found stuck is not tried again, and without a valid height there is nowhere
    // to go.
    if ((hasState(Stuck) && interrupt_.travelType == SLIDE) || !isValidHeight(interrupt_.ground.height))
        return;
    switch (interrupt_.travelType) {
    case FALL: {
        setTravelType(FALL, false);
        movement_ = FORWARD;
        selectAnimation(-1);
        Vector3 to = interrupt_.position;
        GroundRecord record = interrupt_.ground;
        InterruptRecord further;
        std::int16_t type = travelType_;
        // The landing point is classified as well. If it leads to another interrupt, that one is
        // stored and handled when this fall ends.
        if (classifyMove(cylinderPos_, to, record, further, type)) {
            interrupt_ = further;
            state_ |= Interrupt;
        }
        returnTravelType_ = type;
        startHeight_ = meshPos_.z;
        applyGround(to, &record);
        airTime_ = 0.0f;
        // The fall starts downward at 160 units a second: after half a second the drop is 80 plus
        // Gravity / 8.
        verticalSpeed_ = -160.0f;
        break;
    }
    case SLIDE: {
        setTravelType(SLIDE, false);
        float savedYaw = yaw_, savedTarget = targetYaw_;
        const Vector3& n = interrupt_.ground.normal;
        // The flat part of the normal points downhill. A normal leaning to +X gives a yaw of
        // -Pi/2, which turned() maps to +X. Both yaws are set because startStep() may use either.
        yaw_ = targetYaw_ = std::atan2(-n.x, n.y);
        if (!startStep(0)) {
            state_ |= Stuck;
            setTravelType(WALK, false);
            resetAnimation();
        } else {
            state_ &= ~Stuck;
        }
        // The slide goes downhill but the body keeps its facing, so both yaws are restored and the
        // movement is chosen from the angle between them.
        float downhill = yaw_;
        yaw_ = savedYaw;
        targetYaw_ = savedTarget;
        float outYaw = 0.0f;
        movement_ = classifyHeading(downhill, outYaw);
        selectAnimation(-1);
        state_ |= Turning;
        break;
    }
    default:
        logMessage("Invalid movement interrupt!\n");
        break;
    }
}

// Picks a landing point within reach, then either lets a jump clip carry the model or sets up an
// arc for execute(). False means that no jump was started.
bool QOMovementCon::startJump(const Vector3& target)
{
    if (!onFoot())
        return false;
    Vector3 from = cylinderPos_;
    Vector3 flat(target.x - from.x, target.y - from.y, 0.0f);
    float distance = flat.length();
    float maxDist = scaled(maxJumpDist_);
    if (distance > maxDist && distance > 0.0f) {
        flat = flat * (maxDist / distance);
        distance = maxDist;
    }
    Vector3 landing = body_->wrap(from + flat);
    // The wanted height is limited to 100 scaled units below the start and the greatest jump
    // height above it.
    landing.z = std::clamp(target.z, from.z - scaled(100.0f), from.z + scaled(maxJumpHeight_));
    // Samples along the path: the jump ends before an obstacle higher than half a step.
    float spacing = radiusScaled_ > 0.0f ? radiusScaled_ : distance;
    if (distance > 0.0f && spacing > 0.0f) {
        Vector3 unit = flat / distance;
        const int count = qomovementconstep::samplesAlong(distance, spacing);
        for (int n = 1; n <= count; ++n) {
            const float s = spacing * static_cast<float>(n);
            GroundRecord sample;
            probeGround(sample, from + unit * s);
            if (isValidHeight(sample.height) && sample.height - from.z > scaled(maxStep_) * 0.5f &&
                sample.height - landing.z > scaled(maxStep_) * 0.5f) {
                // The landing moves one sample back: an obstacle at 60 with a spacing of 20 gives
                // 40. One at the first sample gives 0, which the test below refuses.
                float back = std::max(s - spacing, 0.0f);
                landing = body_->wrap(from + unit * back);
                distance = back;
                break;
            }
        }
    }
    GroundRecord record;
    probeGround(record, landing);
    if (!isValidHeight(record.height) || record.onNpc || record.height < landing.z - scaled(101.0f) ||
        distance <= 0.0f) {
        callDone(1);
        return false;
    }
    landing.z = record.height;
    setTravelType(JUMP, false);
    returnTravelType_ = walkOrRun();
    float takeOff = 0.0f;
    // Cleared so that a clip set by alignJump() can be told from one left over.
    pendingAnim_ = -1;
    alignJump(from, landing, landing, takeOff);
    if (pendingAnim_ != -1) {
        // The jump animation's root motion carries the model; the cylinder waits at the landing.
        applyGround(landing, &record);
        placeModel(meshPos_);
        return true;
    }
    horizontalSpeed_ = 1.5f * currentSpeed_;
    // A jump without a clip needs speed to start with; from a standstill it is refused and the
    // travel type set back.
    if (horizontalSpeed_ <= 0.0f) {
        callDone(1);
        setTravelType(returnTravelType_, false);
        return false;
    }
    float t = distance / horizontalSpeed_;
    startHeight_ = meshPos_.z;
    airTime_ = 0.0f;
    // Solves the height formula in execute() for the speed that reaches the landing height after t
    // seconds. A level jump of 300 at speed 300 takes one second and starts at Gravity / 2.
    verticalSpeed_ = ((landing.z - startHeight_) + Gravity / 2.0f * t * t) / t;
    applyGround(landing, &record);
    placeModel(meshPos_);
    return true;
}
