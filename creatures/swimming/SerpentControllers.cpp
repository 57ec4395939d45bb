/*
 * Sets up two controllers with their sizes, turn rates and animation tables: the sea serpent's for
 * swimming and the silver wyvern squirm's for staying in place. For the serpent, selectAnimation
 * gives each clip its stride distance and period, and updateSpeed turns these into a speed.
 */
#include "creatures/swimming/SerpentControllers.h"

namespace serpentcontrollers {

constexpr float Pi = 3.14159265358979f;

} // namespace serpentcontrollers

SeaSerpentMovementController::SeaSerpentMovementController()
{
    procType = ProcType;
    setName("SeaSerpentMovementController");
    greatestDepth = 500.0f;
    swimDepth_ = 50.0f;
    abilities_ &= ~0x1000u;
    defaultYawRate_ = 120.0f * serpentcontrollers::Pi / 180.0f;
    defaultPitchRate_ = 60.0f * serpentcontrollers::Pi / 180.0f;
    setGroundPoses({996});
}

bool SeaSerpentMovementController::setItem(MovementBody* body)
{
    if (!SwimmingMovementController::setItem(body))
        return false;
    prepareBody(150.0f, 150.0f);
    return true;
}

void SeaSerpentMovementController::setDefaultTravelAnimations()
{
    setTable(SWIM, {{IDLE, 1001}, {FORWARD, 1001}, {BACKWARD, 1000}, {TURNLEFT, 1004}, {TURNRIGHT, 1007},
                    {DIVE, 1001}, {STEEP, 1001}});
}

// The base call comes first, and the stride is then chosen by pendingAnim_, not by the argument.
void SeaSerpentMovementController::selectAnimation(std::int32_t animation)
{
    SwimmingMovementController::selectAnimation(animation);
    switch (pendingAnim_) {
    case 235:
        setStrideAtOnce(0.0f, 2.8333333f, true);
        break;
    case 998:
        setStrideAtOnce(0.0f, 2.0f, true);
        break;
    case 999:
        setStrideAtOnce(0.0f, 0.9f, true);
        break;
    case 1000:
        setStrideAtOnce(160.0f, 1.6666666f, false, 0.7f);
        break;
    case 1001:
        setStrideAtOnce(320.0f, 1.5f, false, 0.7f);
        break;
    case 1004:
    case 1007:
        setStrideAtOnce(0.0f, 1.3333334f, true, 0.7f);
        break;
    default:
        break;
    }
}

void SeaSerpentMovementController::updateSpeed()
{
    // The speed must be taken before strideDist_ is overwritten. A stride of 320 in 1.5 seconds
    // gives about 213 a second; with radiusScaled_ at 100 the step becomes 50 long and the period
    // about 0.23 seconds, at the same speed.
    const float speed = stridePeriod_ > 0.0f ? strideDist_ / stridePeriod_ : 0.0f;
    targetSpeed_ = speed;
    strideDist_ = 0.5f * radiusScaled_;
    if (speed > 0.0f)
        stridePeriod_ = strideDist_ / speed;
    // speedRamp_ is in milliseconds: going from 0 to 200 with a ramp of 500 gives an acceleration
    // of 400. Below 1 the speed is taken at once, which also avoids a division by zero.
    if (speedRamp_ >= 1)
        acceleration_ = (speed - currentSpeed_) / (static_cast<float>(speedRamp_) * 0.001f);
    else
        currentSpeed_ = speed;
    // A clip without stride stops the body at once, even when a ramp is set.
    if (speed <= 0.0f)
        targetSpeed_ = currentSpeed_ = 0.0f;
}

void SeaSerpentMovementController::setSnapTurning()
{
    yawRate_ = 1.3089969f;
}

SilverWyvernSquirmController::SilverWyvernSquirmController()
{
    procType = ProcType;
    setName("SilverWyvernSquirmController");
    yawRate_ = defaultYawRate_ = 45.0f * serpentcontrollers::Pi / 180.0f;
    turnTolerance_ = 0.0f;
}

bool SilverWyvernSquirmController::setItem(MovementBody* body)
{
    if (!CreatureMoveCon::setItem(body))
        return false;
    prepareBody(85.0f, 140.0f);
    return true;
}

void SilverWyvernSquirmController::setDefaultTravelAnimations()
{
    // The idle clip is the only entry, as this creature has no travel clips.
    setTable(WALK, {{IDLE, 1071}});
}
