/*
 * Sets up a dragon-style flyer that uses clip 1049 for its listed flight movements and for
 * falling, with one fixed stride whatever clip is selected.
 */
#include "creatures/flying/SlasherMovementController.h"

SlasherMovementController::SlasherMovementController()
    : DragonMovementController(ProcType, "SlasherMovementController")
{
    pitchRate_ = defaultPitchRate_;
    setFallAnimations({1049});
    setGroundPoses({1050});
}

bool SlasherMovementController::setItem(MovementBody* body)
{
    // Names the flying base directly, so any override at the dragon level is bypassed;
    // selectAnimation does the same.
    if (!FlyingMovementController::setItem(body))
        return false;
    prepareBody(50.0f, 200.0f);
    return true;
}

void SlasherMovementController::setDefaultTravelAnimations()
{
    setTable(FLY, {{IDLE, 1049}, {FORWARD, 1049}, {BACKWARD, 1049}, {LEFT, 1049}, {RIGHT, 1049}, {TURNLEFT, 1049},
                   {TURNRIGHT, 1049}, {MOVETO, 1049}, {STEEP, 1049}});
}

void SlasherMovementController::selectAnimation(std::int32_t animation)
{
    FlyingMovementController::selectAnimation(animation);
    setStride(320.0f, 2.0f, false);
}
