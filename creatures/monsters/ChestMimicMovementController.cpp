/*
 * Sizes the body and sets the clip tables and pace of a creature that is either shut or open. The
 * shut table carries an idle alone until useOpenTable() puts hops and turns in its place.
 * selectAnimation() picks a stride and a period by the pending clip and passes them to
 * updateSpeed(), which turns them into a speed.
 */
#include "creatures/monsters/ChestMimicMovementController.h"

namespace chestmimicmovementcontroller {

constexpr float HalfPi = 1.5707964f;

} // namespace chestmimicmovementcontroller

ChestMimicMovementController::ChestMimicMovementController()
{
    procType = ProcType;
    setName("ChestMimicMovementController");
    defaultYawRate_ = defaultPitchRate_ = chestmimicmovementcontroller::HalfPi;
    shadowScale_ = 1.0f;
    abilities_ |= AvoidWater;
}

bool ChestMimicMovementController::setItem(MovementBody* body)
{
    if (!QOMovementCon::setItem(body))
        return false;
    prepareBody(30.0f, 120.0f);
    return true;
}

void ChestMimicMovementController::setDefaultTravelAnimations()
{
    setTable(WALK, {{IDLE, 1073}});
}

void ChestMimicMovementController::useOpenTable()
{
    setTable(WALK, {{IDLE, 1075}, {FORWARD, HopAnimation}, {TURNLEFT, 1078}, {TURNRIGHT, 1078}, {STEEP, HopAnimation}});
}

void ChestMimicMovementController::selectAnimation(std::int32_t animation)
{
    QOMovementCon::selectAnimation(animation);
    if (pendingAnim_ == HopAnimation) {
        strideDist_ = 31.5f * scale_;
        stridePeriod_ = 2.0f;
        animStart_ = 0;
    } else {
        strideDist_ = 128.0f * scale_;
        stridePeriod_ = 0.33333334f;
    }
    updateSpeed();
}

void ChestMimicMovementController::updateSpeed()
{
    // The speed is taken before the stride is replaced. A hop at scale 1 gives 31.5 / 2 = 15.75
    // units a second; with radiusScaled_ at 30 the stride then becomes 15 and the period 15 /
    // 15.75, about 0.95 s, so the speed stays the same.
    const float speed = stridePeriod_ > 0.0f ? strideDist_ / stridePeriod_ : 0.0f;
    targetSpeed_ = speed;
    strideDist_ = 0.5f * radiusScaled_;
    if (speed > 0.0f)
        stridePeriod_ = strideDist_ / speed;
    if (speedRamp_ < 1)
        currentSpeed_ = speed;
    else
        acceleration_ = (speed - currentSpeed_) / (static_cast<float>(speedRamp_) * 0.001f);
    if (speed <= 0.0f)
        targetSpeed_ = currentSpeed_ = 0.0f;
}
