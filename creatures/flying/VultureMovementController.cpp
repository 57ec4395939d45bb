/*
 * Gives the vulture's body its turning rates, size and animation tables. Climbing and gliding
 * share the FLY table, each call replacing the other's entries, while walking has its own, so the
 * combatant can swap flight animations without touching the ground set.
 */
#include "creatures/flying/VultureMovementController.h"

namespace vulturemovementcontroller {

constexpr float Pi = 3.14159265358979f;
constexpr std::uint32_t NoFall = 0x800;

} // namespace vulturemovementcontroller

VultureMovementController::VultureMovementController()
{
    procType = ProcType;
    setName("VultureMovementController");
    // Adds banking and clears the NoFall bit; the other inherited abilities stay.
    abilities_ = (abilities_ | Banking) & ~vulturemovementcontroller::NoFall;
    defaultYawRate_ = vulturemovementcontroller::Pi;
    defaultPitchRate_ = vulturemovementcontroller::Pi / 4.0f;
    rollRate_ = defaultRollRate_ = vulturemovementcontroller::Pi;
    ceiling = 1000.0f;
    clearance = 100.0f;
    setFallAnimations({757});
    setGroundPoses({753, 756});
}

bool VultureMovementController::setItem(MovementBody* body)
{
    // The body is sized only once the base class has accepted it.
    if (!FlyingMovementController::setItem(body))
        return false;
    prepareBody(30.0f, 30.0f);
    return true;
}

void VultureMovementController::useClimbing()
{
    setTable(FLY, {{IDLE, 754}, {FORWARD, 754}});
}

void VultureMovementController::useGliding()
{
    setTable(FLY, {{IDLE, 760}, {FORWARD, 760}});
}

void VultureMovementController::useGround()
{
    setTable(WALK, {{IDLE, 766}, {FORWARD, 763}, {BACKWARD, 762}, {LEFT, 764}, {RIGHT, 765}});
}

void VultureMovementController::setDefaultTravelAnimations()
{
    useClimbing();
    useGround();
}

void VultureMovementController::selectAnimation(std::int32_t animation)
{
    FlyingMovementController::selectAnimation(animation);
    float stride = 150.0f;
    // Switches on pendingAnim_ as it stands after the base call, not on the argument. Gliding,
    // 760, keeps the default stride of 150.
    switch (pendingAnim_) {
    case 754:
        stride = 250.0f;
        break;
    case 762:
    case 764:
    case 765:
        stride = 32.0f;
        break;
    case 763:
        stride = 64.0f;
        break;
    default:
        break;
    }
    setStride(stride, 1.0f, false);
}

void VultureMovementController::setSnapTurning()
{
    // Twice the default yaw rate: a half turn takes 0.5 s instead of 1.
    yawRate_ = 2.0f * vulturemovementcontroller::Pi;
}
