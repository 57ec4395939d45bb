#include "creatures/monsters/CreeperPlantGrowingController.h"

#include "motion/animation/QOAnimCon.h"
#include "motion/movement/MovementBody.h"

namespace creeperplantgrowingcontroller {

constexpr float QuarterPi = 0.7853982f;
constexpr std::uint32_t NoFall = 0x800;

} // namespace creeperplantgrowingcontroller

CreeperPlantGrowingController::CreeperPlantGrowingController()
{
    procType = ProcType;
    setName("CreeperPlantGrowingController");
    yawRate_ = defaultYawRate_ = creeperplantgrowingcontroller::QuarterPi;
    abilities_ |= creeperplantgrowingcontroller::NoFall;
}

bool CreeperPlantGrowingController::setItem(MovementBody* body)
{
    if (!QOMovementCon::setItem(body))
        return false;
    prepareBody(85.0f, 140.0f);
    // Its tables come after the base binding, so the idle is given here: without it a played clip
    // (a bite, a spit) holds its last frame and never reports its end.
    if (QOAnimCon* anim = body_ ? body_->animController() : nullptr)
        anim->setIdleAnimation(SwayingIdle);
    return true;
}

void CreeperPlantGrowingController::setDefaultTravelAnimations()
{
    setTable(WALK, {{IDLE, SwayingIdle}});
}
