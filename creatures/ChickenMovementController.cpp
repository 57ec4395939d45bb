/*
 * Fits a walking controller to a chicken-sized body and gives its two moving clips their own
 * stride lengths and periods, from which the ground speed is worked out.
 */
#include "creatures/ChickenMovementController.h"

ChickenMovementController::ChickenMovementController()
{
    procType = ProcType;
    setName("ChickenMovementController");
    abilities_ = (abilities_ & ~(AvoidWater | FallWalk)) | TurnFirst;
}

bool ChickenMovementController::setItem(MovementBody* body)
{
    if (!CreatureMoveCon::setItem(body))
        return false;
    prepareBody(15.0f, 35.0f);
    return true;
}

void ChickenMovementController::setDefaultTravelAnimations()
{
    setTable(WALK, {{IDLE, 1093}, {FORWARD, 1098}, {BACKWARD, 1098}, {LEFT, 1098}, {RIGHT, 1098}, {TURNLEFT, 1098},
                    {TURNRIGHT, 1098}, {MOVETO, 1098}, {STEEP, 1098}});
}

void ChickenMovementController::selectAnimation(std::int32_t animation)
{
    CreatureMoveCon::selectAnimation(animation);
    // At scale 1 fleeing covers 64 units in 0.5 s, or 128 a second, while walking covers 20 in 2
    // s, or 10 a second.
    if (pendingAnim_ == 1096) {
        strideDist_ = 64.0f * scale_;
        stridePeriod_ = 0.5f;
        animStart_ = 0;
    } else if (pendingAnim_ == 1098) {
        strideDist_ = 20.0f * scale_;
        stridePeriod_ = 2.0f;
        animStart_ = 0;
    }
    updateSpeed();
}
