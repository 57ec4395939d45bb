/*
 * Prepares the gazer's movement: attaching a body sets its travel clips, an animation controller
 * if the model lacks one, and its collision cylinder.
 */
#include "creatures/GazerMovementController.h"

#include "motion/animation/ElementAnimation.h"
#include "motion/movement/MovementBody.h"
#include "scene/Element.h"

#include <algorithm>

GazerMovementController::GazerMovementController()
{
    procType = ProcType;
    setName("GazerMovementController");
    shadowScale_ = 2.0f;
}

bool GazerMovementController::setItem(MovementBody* body)
{
    // The base class must accept the body first, since the steps below work on it.
    if (!QOMovementCon::setItem(body))
        return false;
    setDefaultTravelAnimations();
    if (Element* model = body_ ? body_->element() : nullptr; model && !model->animController)
        createAnimController(*model);
    setCylinder(40.0f, 140.0f);
    return true;
}

void GazerMovementController::setDefaultTravelAnimations()
{
    std::int32_t row[Movements];
    // Every movement except idling gets -1, meaning no clip.
    std::fill(row, row + Movements, -1);
    row[IDLE] = IdleAnimation;
    setTravelAnimations(row, WALK);
}
