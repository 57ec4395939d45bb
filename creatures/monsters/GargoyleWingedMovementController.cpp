/*
 * Equips a body that flies by default. The constructor selects flight, then setItem fills the clip
 * tables for walking and flying, makes an animation controller if the model has none, and sets the
 * cylinder. The stride stays the same whichever clip is chosen.
 */
#include "creatures/monsters/GargoyleWingedMovementController.h"

#include "motion/animation/ElementAnimation.h"
#include "motion/movement/MovementBody.h"
#include "scene/Element.h"

namespace gargoylewingedmovementcontroller {

constexpr std::int32_t walkClips[QOMovementCon::Movements] = {172, 174, 179, 180, 181, 177, 178, -1, -1, 186, -1, -1, -1};

} // namespace gargoylewingedmovementcontroller

GargoyleWingedMovementController::GargoyleWingedMovementController()
{
    procType = ProcType;
    setName("GargoyleWingedMovementController");
    setTravelType(FLY, true);
    // Vertical probe layers while flying.
    pitchTries_ = 3;
}

bool GargoyleWingedMovementController::setItem(MovementBody* body)
{
    if (!NPCMovementController::setItem(body))
        return false;
    setDefaultTravelAnimations();
    if (Element* model = body_ ? body_->element() : nullptr; model && !model->animController)
        createAnimController(*model);
    setCylinder(45.0f, 140.0f);
    return true;
}

void GargoyleWingedMovementController::setDefaultTravelAnimations()
{
    std::int32_t flyClips[Movements];
    // One clip serves all movements up to CLIMB. Those after it start at -1, and JUMPING gets its
    // own clip below.
    for (int m = 0; m < Movements; ++m)
        flyClips[m] = m <= CLIMB ? FlyingClip : -1;
    flyClips[JUMPING] = FlyingJump;
    setTravelAnimations(gargoylewingedmovementcontroller::walkClips, WALK);
    setTravelAnimations(flyClips, FLY);
}

bool GargoyleWingedMovementController::groundAboveCandidate(Vector3& candidate, float groundHeight) const
{
    // A refusal leaves the candidate unchanged.
    if (groundHeight - candidate.z > stepHeight())
        return false;
    candidate.z = groundHeight;
    return true;
}

void GargoyleWingedMovementController::selectAnimation(std::int32_t animation)
{
    // The base call goes first so that the stride set below replaces its own, and updateSpeed
    // comes last to work from the new values. A scale of 2 gives 128 units per second.
    NPCMovementController::selectAnimation(animation);
    strideDist_ = 64.0f * scale_;
    stridePeriod_ = 1.0f;
    updateSpeed();
}
