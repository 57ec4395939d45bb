/*
 * Sets the defaults shared by swimming controllers and saves and loads their depth band and poses.
 * Turning is switched by changing yawRate_ alone: setSnapTurning raises it and restoreTurnRates
 * returns it to defaultYawRate_, which a subclass may set in its constructor.
 */
#include "creatures/swimming/SwimmingMovementController.h"

#include "core/SaveFields.h"

using namespace savefields;

namespace swimmingmovementcontroller {

constexpr float MaxBank = 1.0471976f;  // 60 degrees
constexpr float RollRate = 1.5707963f; // 90 degrees a second
constexpr std::uint32_t NoFall = 0x800;

} // namespace swimmingmovementcontroller

SwimmingMovementController::SwimmingMovementController()
{
    procType = ProcType;
    setName("SwimmingMovementController");
    travelType_ = returnTravelType_ = SWIM;
    // Adds the swimming abilities and removes those that would keep the body out of water or let
    // it climb; the other inherited bits stay.
    abilities_ = (abilities_ | AvoidLand | Swim | Dive | swimmingmovementcontroller::NoFall) & ~(AvoidWater | TreadWater | Climb);
    rollRate_ = defaultRollRate_ = swimmingmovementcontroller::RollRate;
    maxBank_ = swimmingmovementcontroller::MaxBank;
    angularTolerance_ = 0.43633232f;
    swimDepth_ = 15.0f;
}

void SwimmingMovementController::setSnapTurning()
{
    yawRate_ = SnapYawRate;
}

void SwimmingMovementController::restoreTurnRates()
{
    yawRate_ = defaultYawRate_;
}

int SwimmingMovementController::save(std::FILE* file)
{
    if (QOMovementCon::save(file) != 1)
        return 0;
    return writeFloat(file, bottomClearance) && writeFloat(file, greatestDepth) && writeFloat(file, surfaceClearance) &&
                   writePoses(file)
               ? 1
               : 0;
}

int SwimmingMovementController::load(std::FILE* file)
{
    if (QOMovementCon::load(file) != 1)
        return 0;
    // The band is assigned only after the poses are read too, so a failed load keeps the old
    // limits. The order must match save.
    float bottom = 0.0f, depth = 0.0f, surface = 0.0f;
    if (!readFloat(file, bottom) || !readFloat(file, depth) || !readFloat(file, surface) || !readPoses(file))
        return 0;
    bottomClearance = bottom;
    greatestDepth = depth;
    surfaceClearance = surface;
    return 1;
}
