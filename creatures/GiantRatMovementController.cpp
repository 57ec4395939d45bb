/*
 * Sets up the giant rat's movement limits, travel clips and stride, with each override running the
 * shared creature controller first and then adjusting its result.
 */
#include "creatures/GiantRatMovementController.h"

namespace {

constexpr float DegreesToRadians = 3.14159265358979f / 180.0f;

} // namespace

GiantRatMovementController::GiantRatMovementController()
{
    procType = ProcType;
    setName("GiantRatMovementController");
    slideAngle_ = 30.0f * DegreesToRadians;
    turnTolerance_ = 15.0f * DegreesToRadians;
    yawRate_ = defaultYawRate_ = 1000.0f * DegreesToRadians;
    maxStep_ = 20.0f;
    shadowScale_ = 1.0f;
    abilities_ = (abilities_ & ~FallWalk) | AvoidWater | TurnFirst | GroundAligned;
}

bool GiantRatMovementController::setItem(MovementBody* body)
{
    // A refusal by the base ends the setup before the body is prepared, so callers must heed the
    // false result.
    if (!CreatureMoveCon::setItem(body))
        return false;
    prepareBody(40.0f, 50.0f);
    return true;
}

void GiantRatMovementController::setDefaultTravelAnimations()
{
    for (int travel : {WALK, RUN})
        setTable(travel, {{IDLE, 361}, {FORWARD, 366}, {STEEP, 366}});
}

void GiantRatMovementController::selectAnimation(std::int32_t animation)
{
    CreatureMoveCon::selectAnimation(animation);
    // The stride values go in after the base has chosen the clip and before updateSpeed(), so the
    // speed is worked out with them.
    if (pendingAnim_ == 360 || pendingAnim_ == 366) {
        strideDist_ = 96.0f * scale_;
        stridePeriod_ = 0.6666667f;
        animStart_ = 0;
    }
    updateSpeed();
}

void GiantRatMovementController::updateSpeed()
{
    CreatureMoveCon::updateSpeed();
    // Must follow the base update, since it adjusts the stride that update leaves.
    strideToHalfRadius();
}
