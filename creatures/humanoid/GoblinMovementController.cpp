/*
 * Sets up a goblin's movement: the constructor fixes its type and abilities, and setItem, once the
 * base accepts the body, loads the two clip sets, gives the model an animation controller if it
 * lacks one and sizes the cylinder. The sets are static, so setGoblinIdle writes to arrays that
 * every instance reads.
 */
#include "creatures/humanoid/GoblinMovementController.h"

#include "motion/animation/ElementAnimation.h"
#include "motion/movement/MovementBody.h"
#include "scene/Element.h"

std::int32_t GoblinMovementController::walkSet[Movements] = {StandingIdle, 174, 179, 723, 726, 177, 178,
                                                             -1,           -1,  174, -1,  208, 491};
// The run set ends with its JUMP entry in the source table: its FIXUP takes no animation.
std::int32_t GoblinMovementController::runSet[Movements] = {CrouchingIdle, 173, 179, 723, 726, 177, 178,
                                                            -1,            -1,  173, -1,  208, -1};

GoblinMovementController::GoblinMovementController()
{
    procType = ProcType;
    setName("GoblinMovementController");
    setRunMask(63);
    maxStep_ = ClimbFrom;
    abilities_ |= AvoidWater | FallWalk;
}

bool GoblinMovementController::setItem(MovementBody* body)
{
    if (!HumanoidMoveCon::setItem(body))
        return false;
    setDefaultTravelAnimations();
    if (Element* model = body_ ? body_->element() : nullptr; model && !model->animController)
        createAnimController(*model);
    setCylinder(25.0f, 128.0f);
    return true;
}

void GoblinMovementController::setDefaultTravelAnimations()
{
    setTravelAnimations(walkSet, WALK);
    setTravelAnimations(runSet, RUN);
}

void GoblinMovementController::setGoblinIdle(std::int32_t animation)
{
    // Called with 491, these three entries become 491 while the run set's FIXUP stays -1. The
    // arrays must change before the sets are taken again below.
    walkSet[IDLE] = animation;
    walkSet[FIXUP] = animation;
    runSet[IDLE] = animation;
    setDefaultTravelAnimations();
}
