/*
 * Flies a body that can face one point while it travels to another. lookAt stores the point to
 * face; flyToward compares it with the travel direction, picks a forward, backward or sideways
 * clip, and then tests and applies the move. Hovering swaps the flight clip table, and
 * selectAnimation gives the chosen clip its stride.
 */
#include "creatures/flying/DragonMovementController.h"

#include <algorithm>
#include <cmath>

namespace dragonmovementcontroller {

constexpr float Pi = 3.14159265358979f;
constexpr float DegreesPerSecond = Pi / 180.0f;

} // namespace dragonmovementcontroller

DragonMovementController::DragonMovementController() : DragonMovementController(ProcType, "DragonMovementController")
{
    setFallAnimations({844});
    setGroundPoses({838});
}

DragonMovementController::DragonMovementController(std::int32_t type, const char* name)
{
    procType = type;
    setName(name);
    ceiling = 1000.0f;
    clearance = 120.0f;
    abilities_ &= ~(Banking | AvoidWater);
    // Rates are kept in radians: 30 degrees per second becomes about 0.524. The turn tolerance
    // below equals 20 degrees.
    rollRate_ = defaultRollRate_ = 30.0f * dragonmovementcontroller::DegreesPerSecond;
    yawRate_ = defaultYawRate_ = 90.0f * dragonmovementcontroller::DegreesPerSecond;
    defaultPitchRate_ = 90.0f * dragonmovementcontroller::DegreesPerSecond;
    turnTolerance_ = 0.34906587f;
}

bool DragonMovementController::setItem(MovementBody* body)
{
    if (!FlyingMovementController::setItem(body))
        return false;
    prepareBody(150.0f, 200.0f);
    return true;
}

void DragonMovementController::setDefaultTravelAnimations()
{
    // Hovering uses clip 844 for every flight movement listed, even the dive.
    if (hover)
        setTable(FLY, {{IDLE, 844}, {FORWARD, 844}, {BACKWARD, 844}, {LEFT, 844}, {RIGHT, 844}, {TURNLEFT, 844},
                       {TURNRIGHT, 844}, {DIVE, 844}, {MOVETO, 844}});
    else
        setTable(FLY, {{IDLE, 844}, {FORWARD, 841}, {BACKWARD, 844}, {LEFT, 841}, {RIGHT, 841}, {TURNLEFT, 841},
                       {TURNRIGHT, 841}, {DIVE, 842}, {MOVETO, 841}});
    setTable(WALK, {{IDLE, 837}, {TURNLEFT, 854}, {TURNRIGHT, 855}});
}

void DragonMovementController::selectAnimation(std::int32_t animation)
{
    FlyingMovementController::selectAnimation(animation);
    switch (pendingAnim_) {
    case 844:
        setStride(64.0f, 1.0f, false);
        break;
    case 853:
        setStride(128.0f, 1.0f / 3.0f, false);
        break;
    case 854:
    case 855:
        setAnimBlend(150);
        // Turning on the ground has no stride, so the body pivots on the spot.
        setStrideAtOnce(0.0f, 1.0f, false);
        break;
    default:
        setStride(320.0f, 1.0f / 3.0f, false);
        break;
    }
}

void DragonMovementController::setHover(std::int32_t on)
{
    hover = on;
    // The hover flag is read only when the tables are built, so a change needs them rebuilt.
    setDefaultTravelAnimations();
}

void DragonMovementController::lookAt(const Vector3& point)
{
    lookPoint = point;
}

// Compares directions in the horizontal plane only. From the origin looking at (100, 0), a point
// at (100, 50) lies about 27 degrees off and is FORWARD, (0, 100) is LEFT, (0, -100) is RIGHT and
// (-100, 0) is BACKWARD.
std::int16_t DragonMovementController::classifyDirection(const Vector3& point) const
{
    const Vector3 at = cylinderPos_;
    const float ax = point.x - at.x, ay = point.y - at.y;
    const float bx = lookPoint.x - at.x, by = lookPoint.y - at.y;
    const float la = std::sqrt(ax * ax + ay * ay), lb = std::sqrt(bx * bx + by * by);
    // A point straight above or below has no horizontal direction and would cause a division by
    // zero.
    if (la <= 0.0f || lb <= 0.0f)
        return FORWARD;
    // Rounding can push the quotient just past 1, where acos gives NaN.
    const float cosine = std::clamp((ax * bx + ay * by) / (la * lb), -1.0f, 1.0f);
    const float angle = std::acos(cosine);
    if (angle <= dragonmovementcontroller::Pi / 4.0f)
        return FORWARD;
    if (angle > 3.0f * dragonmovementcontroller::Pi / 4.0f)
        return BACKWARD;
    return bx * ay - by * ax > 0.0f ? LEFT : RIGHT;
}

bool DragonMovementController::flyToward(const Vector3& point, std::int32_t animation, std::int32_t run)
{
    // The zero vector stands for no look point, so the world origin itself cannot be faced.
    if (lookPoint == Vector3())
        return moveTo(point, animation, run, true);
    movement_ = classifyDirection(point);
    selectAnimation(animation);
    if (hasAbility(NoCollis)) {
        applyGround(point, nullptr);
        facePoint(lookPoint, -1);
        return true;
    }
    const Vector3 from = cylinderPos_;
    GroundRecord record;
    // A blocked move reports the collision and puts the body back where it started.
    if (!canMoveTo(from, point, record)) {
        callCollision();
        setPosition(from, true, false);
        return false;
    }
    Vector3 to = point;
    InterruptRecord interrupt;
    std::int16_t type = travelType_;
    // An interrupted move is refused unless the body has FallWalk; then the interrupt is stored
    // and the move still goes ahead.
    if (classifyMove(from, to, record, interrupt, type)) {
        if (!hasAbility(FallWalk)) {
            callCollision();
            return false;
        }
        interrupt_ = interrupt;
        state_ |= Interrupt;
    }
    applyGround(to, &record);
    returnTravelType_ = type;
    facePoint(lookPoint, -1);
    return true;
}
