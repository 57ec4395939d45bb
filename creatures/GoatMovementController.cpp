/*
 * Gives a body one walk clip for going forward, turning and steep ground and one idle clip, and
 * refits stride, speed and clip start whenever an animation is selected.
 */
#include "creatures/GoatMovementController.h"

#include "core/Random.h"

GoatMovementController::GoatMovementController()
{
    procType = ProcType;
    setName("GoatMovementController");
    abilities_ &= ~(AvoidWater | FallWalk);
    yawRate_ = defaultYawRate_ = 3.1415927f;
}

bool GoatMovementController::setItem(MovementBody* body)
{
    if (!CreatureMoveCon::setItem(body))
        return false;
    prepareBody(35.0f, 50.0f);
    return true;
}

void GoatMovementController::setDefaultTravelAnimations()
{
    setTable(WALK, {{IDLE, 342}, {FORWARD, 236}, {TURNLEFT, 236}, {TURNRIGHT, 236}, {STEEP, 236}});
}

void GoatMovementController::selectAnimation(std::int32_t animation)
{
    CreatureMoveCon::selectAnimation(animation);
    if (pendingAnim_ == 236) {
        strideDist_ = 25.6f * scale_;
        stridePeriod_ = 0.36666667f;
        animStart_ = 266;
    } else if (pendingAnim_ == 342) {
        // A random start keeps animals that fall idle together from moving in step.
        animStart_ = randomInRange(0, 5000);
    }
    updateSpeed();
    strideToHalfRadius();
}
