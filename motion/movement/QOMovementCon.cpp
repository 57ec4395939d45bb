// The controller's construction, binding, command queue, turning and callbacks.

#include "motion/movement/QOMovementCon.h"

#include "motion/animation/FrameCallbackTable.h"
#include "motion/movement/MovementBody.h"
#include "motion/animation/QOAnimCon.h"
#include "scene/Element.h"
#include "platform/win/Time.h"

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

namespace qomovementcon {

constexpr float Pi = 3.14159265358979f;
constexpr float TwoPi = 2.0f * Pi;

QOMovementCon::TickSource tickSource = nullptr;
QOMovementCon::CollisionHook collisionHooks[FrameCallbackTable::size] = {};
QOMovementCon::DoneHook doneHooks[FrameCallbackTable::size] = {};

// Brings an angle into the range from 0 up to, but not including, 2 pi: -1 becomes 5.2832. NaN and
// infinities give 0.
float wrapAngle(float a)
{
    if (!std::isfinite(a))
        return 0.0f;
    a = std::fmod(a, TwoPi);
    if (a < 0.0f)
        a += TwoPi;
    // Adding 2 pi to a tiny negative angle can round to 2 pi itself, which is outside the range,
    // so it becomes 0.
    return a >= TwoPi ? 0.0f : a;
}

// The signed shorter-way difference target - current, in -pi .. pi.
float angleDifference(float target, float current)
{
    // Target 0.1 and current 6.2 give -6.1; that is below -pi, so 2 pi is added and the answer is
    // about 0.18, a short turn across zero.
    float d = wrapAngle(target) - wrapAngle(current);
    if (d > Pi)
        d -= TwoPi;
    else if (d < -Pi)
        d += TwoPi;
    return d;
}

} // namespace qomovementcon

void QOMovementCon::setTickSource(TickSource source)
{
    qomovementcon::tickSource = source;
}

bool QOMovementCon::hasTickSource() { return qomovementcon::tickSource != nullptr; }

std::uint32_t QOMovementCon::tick()
{
    return qomovementcon::tickSource ? qomovementcon::tickSource() : static_cast<std::uint32_t>(win::getTickCount());
}

float QOMovementCon::easeCosine(float t, float scale)
{
    // Half a cosine wave: t 0 gives 0, 0.5 half of scale, 1 all of it. Above 1, t is not capped
    // and the curve falls again.
    return (1.0f - (std::cos(std::max(t, 0.0f) * 3.14159f) + 1.0f) * 0.5f) * scale;
}

Quaternion QOMovementCon::orientationFromNormal(const Vector3& n)
{
    const Vector3 up(0.0f, 0.0f, 1.0f);
    // n must have unit length, since d is used as a cosine. Within about 8 degrees of up the cross
    // product is too short to give a steady axis, so the tilt is ignored there.
    float d = n.dot(up);
    if (d > 0.99f)
        return Quaternion::identity;
    if (d < -0.99f)
        return Quaternion::fromAxisAngle(Vector3(1.0f, 0.0f, 0.0f), qomovementcon::Pi);
    Vector3 axis = up.cross(n);
    axis.normalize();
    return Quaternion::fromAxisAngle(axis, std::acos(d));
}

QOMovementCon::QOMovementCon()
{
    procType = ProcType;
    setRunMask(63);
    setName("QOMovementCon");
    for (auto& row : travelAnims_)
        for (std::int32_t& id : row)
            id = -1;
    for (std::int32_t& id : landingAnims_)
        id = -1;
    debugType_ = monoType_;
}

QOMovementCon::~QOMovementCon()
{
    if (debugController_ == this)
        debugController_ = nullptr;
    // A body the controller owns is still alive here, because members are destroyed only after
    // this destructor body ends.
    if (body_ && shadow_.getIndex() != 0)
        body_->destroyShadow(shadow_);
}

bool QOMovementCon::setItem(MovementBody* body)
{
    // Refusal comes before the first assignment, so a false return leaves an older binding
    // untouched.
    if (!body || !body->inFastArea())
        return false;
    body_ = body;
    item_ = body->handle();
    baseType_ = body->baseType();
    yaw_ = targetYaw_ = qomovementcon::wrapAngle(body->heading() + qomovementcon::Pi);
    state_ &= ~(Turning | Moving | Diving | Executing | Interrupt | OnSupport);
    cylinderPos_ = meshPos_ = lastPos_ = body->position();
    body->cylinder(radius_, height_);
    radiusScaled_ = radius_;
    heightScaled_ = height_;
    nameAfter(*body);
    shadowPos_ = shadowPrevPos_ = cylinderPos_;
    if (hasAbility(NoShadow))
        hideShadow();
    else
        showShadow();
    if (body->isSolid())
        abilities_ &= ~NoCollis;
    else
        abilities_ |= NoCollis;
    claimDebugPanel();
    return true;
}

bool QOMovementCon::setOwnedItem(std::unique_ptr<MovementBody> body)
{
    // The raw pointer is bound before ownership moves: the object itself stays where it is, and a
    // body owned before is freed only once body_ no longer points at it.
    if (!setItem(body.get()))
        return false;
    ownedBody_ = std::move(body);
    return true;
}

bool QOMovementCon::rebindOwnedItem(std::unique_ptr<MovementBody> body)
{
    // Without the item_.get() test an empty recorded handle would match a body whose handle is
    // empty too. setItem is not used here, as it would overwrite the recorded yaw and positions.
    if (!body || !body->inFastArea() || !item_.get() || body->handle().get() != item_.get())
        return false;
    body_ = body.get();
    ownedBody_ = std::move(body);
    nameAfter(*body_);
    claimDebugPanel();
    // The model made again holds the collision cylinder and position its appearance gives (its
    // type's cylinder, the world origin): the controller puts back the cylinder it set and, once it
    // has stepped, the collision position it left, from which its ground probes measure until its
    // next step.
    body_->setCollisionCylinder(radiusScaled_, heightScaled_);
    // The model made again stands on its item's whole units; it goes back where it was drawn,
    // between them (or off them, where the movement had left the item behind its model).
    if (Element* model = body_->element(); std::exchange(modelPlaceLoaded_, false) && model)
        model->setPosition(loadedModelPlace_.x, loadedModelPlace_.y, loadedModelPlace_.z);
    if (!firstRun_ && !hasAbility(NoCollis))
        if (Element* model = body_->element())
            model->setPreviousPosition(cylinderPos_);
    return true;
}

void QOMovementCon::nameAfter(const MovementBody& body)
{
    if (const char* name = body.npcName()) {
        char text[NameSize];
        std::snprintf(text, sizeof text, "%s(%s)", "QOMovementCon", name);
        setName(text);
    }
}

Element* QOMovementCon::getModel() const
{
    return body_ ? body_->element() : nullptr;
}

bool QOMovementCon::queueCommand(const MovementCommand& command)
{
    if (queueCount_ >= QueueLimit)
        return false;
    queue_[queueCount_++] = command;
    return true;
}

bool QOMovementCon::moveForward(std::int32_t animation, std::int32_t run)
{
    return queueCommand({FORWARD, {}, 0.0f, 0.0f, animation, run});
}

bool QOMovementCon::moveBackward(std::int32_t animation, std::int32_t run)
{
    return queueCommand({BACKWARD, {}, 0.0f, 0.0f, animation, run});
}

bool QOMovementCon::moveLeft(std::int32_t animation, std::int32_t run)
{
    return queueCommand({LEFT, {}, 0.0f, 0.0f, animation, run});
}

bool QOMovementCon::moveRight(std::int32_t animation, std::int32_t run)
{
    return queueCommand({RIGHT, {}, 0.0f, 0.0f, animation, run});
}

bool QOMovementCon::climb()
{
    return queueCommand({CLIMB, {}, 0.0f, 0.0f, -1, 0});
}

bool QOMovementCon::jumpTo(const Vector3& point)
{
    Vector3 target = body_ ? body_->wrap(point) : point;
    return queueCommand({JUMPING, target, 0.0f, 0.0f, -1, 0});
}

void QOMovementCon::resetCommands(bool clearTurns)
{
    // The step under way is not ended, since Executing stays set. With clearTurns the targets take
    // the current angles, so nothing is left to turn.
    queueCount_ = 0;
    if (clearTurns) {
        targetPitch_ = pitch_;
        targetYaw_ = yaw_;
        targetRoll_ = roll_;
        state_ &= ~(Moving | Turning | Diving | Rolling | QueueHold);
    }
}

bool QOMovementCon::isIdle() const
{
    if (hasState(Moving) || hasState(Executing) || firstRun_ || !body_)
        return false;
    // Turning on the spot counts as idle, a dive does not. Waiting commands are not looked at, so
    // an idle controller may still have a queue.
    return movement_ == IDLE || movement_ == TURNLEFT || movement_ == TURNRIGHT;
}

void QOMovementCon::setCylinder(float radius, float height)
{
    radius_ = radius;
    height_ = height;
    radiusScaled_ = radius * scale_;
    heightScaled_ = height * scale_;
    if (body_)
        body_->setCollisionCylinder(radiusScaled_, heightScaled_);
}

void QOMovementCon::setScale(float scale)
{
    // setCylinder multiplies the unscaled size kept in radius_ and height_, so scales replace each
    // other: radius 10 at scale 2 and then 3 gives 30, not 60.
    scale_ = scale;
    setCylinder(radius_, height_);
}

void QOMovementCon::setYaw(float a)
{
    yaw_ = targetYaw_ = qomovementcon::wrapAngle(a);
    roll_ = targetRoll_ = 0.0f;
    state_ &= ~(Turning | QueueHold);
    applyOrientation(0.0f);
}

// Answers whether the new target was taken. Each refusal comes before the first assignment, so an
// earlier target and its turn go on unchanged.
bool QOMovementCon::setTargetYaw(float angle, std::int32_t animation, bool exact)
{
    if (travelType_ == JUMP || travelType_ == SLIDE || travelType_ == FALL || hasState(Slaved))
        return false;
    float target = qomovementcon::wrapAngle(angle);
    if (target == yaw_)
        return false;
    float d = qomovementcon::angleDifference(target, yaw_);
    float tolerance = onFoot() && !exact ? turnTolerance_ : 0.0f;
    if (std::fabs(d) <= tolerance)
        return false;
    targetYaw_ = target;
    state_ |= Turning;
    // Standing, the turn becomes the movement and picks an animation. Moving, the step keeps its
    // own and a banking controller leans in proportion: with maxBank_ at pi / 2, a turn of pi / 2
    // asks for a roll of pi / 4.
    if (!hasState(Moving)) {
        movement_ = d > 0.0f ? TURNLEFT : TURNRIGHT;
        selectAnimation(animation);
    } else if (hasAbility(Banking)) {
        targetRoll_ = qomovementcon::wrapAngle(d * maxBank_ / qomovementcon::Pi);
    }
    return true;
}

bool QOMovementCon::setTargetPitch(float angle)
{
    requestedPitch_ = angle;
    if (hasAbility(Dive)) {
        float t = qomovementcon::wrapAngle(angle);
        // Angles below the horizon are large after wrapping. With Swim, -1.0 wraps to 5.2832 and
        // is held at 5.4978, while -0.5 wraps to 5.7832 and becomes 0. Upward, 0.5 is cut to
        // 0.1745.
        if (travelType_ == TREADWATER) {
            if (!hasAbility(Swim))
                t = 0.0f;
            else if (t > 0.1745f && t < qomovementcon::Pi / 2.0f)
                t = 0.1745f;
            else if (t > qomovementcon::Pi && t < 5.4978f)
                t = 5.4978f;
            else if (t > 5.5851f)
                t = 0.0f;
        }
        targetPitch_ = t;
        if (!hasState(Moving) && !hasState(Turning))
            movement_ = DIVE;
    } else {
        targetPitch_ = 0.0f;
    }
    if (targetPitch_ != pitch_)
        state_ |= Diving;
    return true;
}

bool QOMovementCon::setTargetRoll(float angle)
{
    float t = qomovementcon::wrapAngle(angle);
    if (t == roll_)
        return false;
    targetRoll_ = t;
    state_ |= Rolling;
    return true;
}

namespace qomovementcon {

// Moves angle toward target the shorter way by at most step; true once within 0.01 degree.
bool turnToward(float& angle, float target, float step)
{
    float d = angleDifference(target, angle);
    if (std::fabs(d) <= step)
        angle = target;
    else
        angle += d > 0.0f ? step : -step;
    angle = wrapAngle(angle);
    return std::fabs(angleDifference(target, angle)) < 0.00017453f;
}

} // namespace qomovementcon

// At a rate of pi and dt 0.1 the step is about 0.314, so a turn of 1 radian ends on the fourth
// call, which clears Turning and QueueHold together.
void QOMovementCon::turnYaw(float dt)
{
    if (qomovementcon::turnToward(yaw_, targetYaw_, dt * yawRate_))
        state_ &= ~(Turning | QueueHold);
}

void QOMovementCon::turnPitch(float dt)
{
    if (qomovementcon::turnToward(pitch_, targetPitch_, dt * pitchRate_))
        state_ &= ~Diving;
}

void QOMovementCon::turnRoll(float dt)
{
    if (qomovementcon::turnToward(roll_, targetRoll_, dt * rollRate_))
        state_ &= ~Rolling;
}

// Yaw 0 looks along +y and grows toward -x, hence the negated dx: a point 10 units toward -x gives
// pi / 2. With a zero dy replaced, a point at the mesh itself asks for yaw 0.
void QOMovementCon::facePoint(const Vector3& point, std::int32_t animation)
{
    float dx = point.x - meshPos_.x;
    float dy = point.y - meshPos_.y;
    if (dy == 0.0f)
        dy = std::numeric_limits<float>::min();
    setTargetYaw(std::atan2(-dx, dy), animation, false);
}

// Turns only when the point lies more than a quarter turn away, and then just far enough to bring
// it inside that: yaw 0 and a point at 3.0 give target 1.5863, leaving 1.4137, under pi / 2.
bool QOMovementCon::turnTowardPoint(const Vector3& point)
{
    float dx = point.x - meshPos_.x;
    float dy = point.y - meshPos_.y;
    float toward = std::atan2(-dx, dy);
    float d = qomovementcon::angleDifference(toward, yaw_);
    if (std::fabs(d) <= qomovementcon::Pi / 2.0f)
        return false;
    float leave = 1.4137f;
    float target = d > 0.0f ? toward - leave : toward + leave;
    // Passing exact keeps the walking tolerance from swallowing the turn. QueueHold is set only
    // once the turn is accepted, since turnYaw clears it when the turn ends.
    if (!setTargetYaw(target, -1, true))
        return false;
    state_ |= QueueHold;
    return true;
}

// The clamped pitch is set either way; the answer tells whether the elevation fitted. A point 10
// up and 10 across is at 0.785, so limit 0.5 sets 0.5 and answers false. limit must not be
// negative, or the clamp bounds are reversed.
bool QOMovementCon::pitchTowardPoint(const Vector3& point, float limit)
{
    Vector3 d = point - meshPos_;
    float dz = d.z == 0.0f ? std::numeric_limits<float>::min() : d.z;
    float elevation = std::atan2(dz, d.lengthXY());
    bool within = elevation >= -limit && elevation <= limit;
    setTargetPitch(std::clamp(elevation, -limit, limit));
    return within;
}

// Splits the directions around the body into quarter turns. outYaw is the yaw at which the chosen
// movement travels along the requested one: at yaw_ 0, a yaw of 1.7 gives LEFT and outYaw 0.1292,
// so the body hardly turns.
std::int16_t QOMovementCon::classifyHeading(float yaw, float& outYaw) const
{
    float d = qomovementcon::wrapAngle(yaw - yaw_);
    std::int16_t movement = FORWARD;
    float out = yaw;
    if (d < qomovementcon::Pi / 4.0f || d >= 7.0f * qomovementcon::Pi / 4.0f) {
    } else if (d < 3.0f * qomovementcon::Pi / 4.0f) {
        movement = LEFT;
        out = yaw - qomovementcon::Pi / 2.0f;
    } else if (d < 5.0f * qomovementcon::Pi / 4.0f) {
        movement = BACKWARD;
        out = yaw + qomovementcon::Pi;
    } else {
        movement = RIGHT;
        out = yaw + qomovementcon::Pi / 2.0f;
    }
    outYaw = qomovementcon::wrapAngle(out);
    return movement;
}

void QOMovementCon::setCollisionCallback(std::int32_t index, std::int32_t first, std::int32_t second)
{
    // An invalid index is stored as 0, which callCollision takes as no callback.
    collisionCallback_ = {FrameCallbackTable::isValid(index) ? index : 0, first, second};
}

void QOMovementCon::setDoneCallback(std::int32_t index, std::int32_t first, std::int32_t second)
{
    doneCallback_ = {FrameCallbackTable::isValid(index) ? index : 0, first, second};
}

void QOMovementCon::setCollisionHook(std::int32_t index, CollisionHook hook)
{
    if (FrameCallbackTable::isValid(index))
        qomovementcon::collisionHooks[index] = hook;
}

void QOMovementCon::setDoneHook(std::int32_t index, DoneHook hook)
{
    if (FrameCallbackTable::isValid(index))
        qomovementcon::doneHooks[index] = hook;
}

void QOMovementCon::callCollision()
{
    if (collisionCallback_.index > 0 && qomovementcon::collisionHooks[collisionCallback_.index])
        qomovementcon::collisionHooks[collisionCallback_.index](
            collisionCallback_.first, collisionCallback_.second, item_);
}

// The hook gets travelType_ and movement_ as they stand now, so a caller reporting a finished
// movement must call this before changing them.
void QOMovementCon::callDone(int failed)
{
    if (doneCallback_.index > 0 && qomovementcon::doneHooks[doneCallback_.index])
        qomovementcon::doneHooks[doneCallback_.index](travelType_, movement_, item_, failed, doneCallback_.first,
                                       doneCallback_.second);
}

void QOMovementCon::setShadowStrength(int value)
{
    shadowValue_ = value;
    // A value of 100 gives 164, and 200 is capped at 255; shadowValue_ keeps the raw value.
    // Without a shadow (index 0) only the numbers are stored.
    shadowStrength_ = std::min(value + 64, 255);
    if (body_ && shadow_.getIndex() != 0)
        body_->placeShadow(shadow_, shadowPos_, shadowStrength_);
}
