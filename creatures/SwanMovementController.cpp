/*
 * Sets up a controller that stays on water: the constructor picks the travel type and abilities,
 * setItem sizes the body, and the only clip table filled here is the one for TREADWATER.
 */
#include "creatures/SwanMovementController.h"

SwanMovementController::SwanMovementController()
{
    procType = ProcType;
    setName("SwanMovementController");
    // AvoidWater has to be cleared, or it would stand beside AvoidLand and TreadWater.
    abilities_ = (abilities_ & ~(AvoidWater | FallWalk)) | AvoidLand | TreadWater;
    travelType_ = returnTravelType_ = TREADWATER;
    movement_ = IDLE;
    shadowScale_ = 1.0f;
    swimDepth_ = 12.0f;
    yawRate_ = defaultYawRate_ = 0.7853982f;
}

bool SwanMovementController::setItem(MovementBody* body)
{
    if (!CreatureMoveCon::setItem(body))
        return false;
    prepareBody(35.0f, 60.0f);
    return true;
}

void SwanMovementController::setDefaultTravelAnimations()
{
    setTable(TREADWATER, {{IDLE, 1099}, {FORWARD, 1099}, {BACKWARD, 1099}, {TURNLEFT, 1099}, {TURNRIGHT, 1099},
                          {DIVE, 1101}, {STEEP, 1099}});
}

void SwanMovementController::selectAnimation(std::int32_t animation)
{
    CreatureMoveCon::selectAnimation(animation);
    // At scale 1 this is 6.4 units in two thirds of a second, or 9.6 per second.
    strideDist_ = 6.4f * scale_;
    stridePeriod_ = 0.6666667f;
    updateSpeed();
}
