#include "creatures/monsters/CreeperPlantGrowingController.h"

namespace {

constexpr float QuarterPi = 0.7853982f;
constexpr std::uint32_t NoFall = 0x800;

} // namespace

CreeperPlantGrowingController::CreeperPlantGrowingController()
{
    procType = ProcType;
    setName("CreeperPlantGrowingController");
    yawRate_ = defaultYawRate_ = QuarterPi;
    abilities_ |= NoFall;
}

bool CreeperPlantGrowingController::setItem(MovementBody* body)
{
    if (!QOMovementCon::setItem(body))
        return false;
    prepareBody(85.0f, 140.0f);
    return true;
}

void CreeperPlantGrowingController::setDefaultTravelAnimations()
{
    setTable(WALK, {{IDLE, SwayingIdle}});
}
