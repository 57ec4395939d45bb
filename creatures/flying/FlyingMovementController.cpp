/*
 * Sets a creature up to fly with banking by default, switches its turn rates between snapping and
 * normal, and stores its height limits after the base record.
 */
#include "creatures/flying/FlyingMovementController.h"

#include "core/SaveFields.h"

using namespace savefields;

namespace flyingmovementcontroller {

constexpr float MaxBank = 1.0471976f;  // 60 degrees
constexpr float RollRate = 1.5707963f; // 90 degrees a second

} // namespace flyingmovementcontroller

FlyingMovementController::FlyingMovementController()
{
    procType = ProcType;
    setName("FlyingMovementController");
    travelType_ = returnTravelType_ = FLY;
    // Swim and Climb are masked out last, so they end up off whatever the base class had set.
    abilities_ = (abilities_ | AvoidWater | Dive | Banking) & ~(Swim | Climb);
    maxBank_ = flyingmovementcontroller::MaxBank;
    rollRate_ = defaultRollRate_ = flyingmovementcontroller::RollRate;
    pitchTries_ = 1;
    yawTries_ = 1;
    strideTries_ = 2;
    strideDivisor_ = 3.0f;
}

// At 1000 radians a second a half turn takes about 3 milliseconds; the rate holds until
// restoreTurnRates is called.
void FlyingMovementController::setSnapTurning()
{
    yawRate_ = SnapTurnRate;
    pitchRate_ = SnapTurnRate;
}

void FlyingMovementController::restoreTurnRates()
{
    yawRate_ = defaultYawRate_;
    pitchRate_ = defaultPitchRate_;
}

int FlyingMovementController::save(std::FILE* file)
{
    if (QOMovementCon::save(file) != 1)
        return 0;
    return writeFloat(file, ceiling) && writeFloat(file, clearance) && writePoses(file) ? 1 : 0;
}

int FlyingMovementController::load(std::FILE* file)
{
    if (QOMovementCon::load(file) != 1)
        return 0;
    // Locals keep the old limits in place if a read fails.
    float top = 0.0f, low = 0.0f;
    if (!readFloat(file, top) || !readFloat(file, low) || !readPoses(file))
        return 0;
    ceiling = top;
    clearance = low;
    return 1;
}
