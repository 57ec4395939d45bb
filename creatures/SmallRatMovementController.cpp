/*
 * Gives a tiny creature its body size, clip tables and stride: the constructor sets turn, climb
 * and ability values, setItem shapes the body once the base has bound it, and selectAnimation
 * adjusts the stride after the base's choice.
 */
#include "creatures/SmallRatMovementController.h"

SmallRatMovementController::SmallRatMovementController()
{
    procType = ProcType;
    setName("SmallRatMovementController");
    yawRate_ = defaultYawRate_ = 2.0f * 3.14159265f;
    maxClimb_ = 5.0f;
    abilities_ |= AvoidWater | FallWalk | NoShadow | SleepOffScreen;
}

bool SmallRatMovementController::setItem(MovementBody* body)
{
    if (!SolidWhileMoving::setItem(body))
        return false;
    prepareBody(5.0f, 10.0f);
    return true;
}

void SmallRatMovementController::setDefaultTravelAnimations()
{
    setTable(WALK, {{IDLE, 787}, {FORWARD, 771}, {TURNLEFT, 771}, {TURNRIGHT, 771}, {MOVETO, 771}, {STEEP, 771},
                    {FIXUP, 787}});
    setTable(RUN, {{IDLE, 787}, {FORWARD, 770}, {TURNLEFT, 770}, {TURNRIGHT, 770}, {MOVETO, 770}, {STEEP, 770}});
}

void SmallRatMovementController::selectAnimation(std::int32_t animation)
{
    SolidWhileMoving::selectAnimation(animation);
    if (pendingAnim_ == 770 || pendingAnim_ == 771) {
        // At scale 1, 64 units in a sixth of a second is 384 units per second; updateSpeed runs
        // after these are set.
        strideDist_ = 64.0f * scale_;
        stridePeriod_ = 0.16666667f;
        animStart_ = 0;
    }
    updateSpeed();
}
