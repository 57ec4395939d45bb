/*
 * Prepares a controller with fixed flight defaults and, when a body is bound, gives it travel
 * animations, an animation controller and its cylinder.
 */
#include "creatures/MagicDartMovementController.h"

#include "motion/animation/ElementAnimation.h"
#include "motion/movement/MovementBody.h"
#include "scene/Element.h"

MagicDartMovementController::MagicDartMovementController()
{
    procType = ProcType;
    setName("MagicDartMovementController");
    defaultYawRate_ = yawRate_ = MaxTurnRate;
    defaultPitchRate_ = 0.7853982f;
    maxDrop_ = 0.0f;
    abilities_ = (abilities_ & ~SleepOffScreen) | NoAnim | NoShadow;
}

bool MagicDartMovementController::setItem(MovementBody* body)
{
    if (!QOMovementCon::setItem(body))
        return false;
    setDefaultTravelAnimations();
    // A model that already has an animation controller keeps it; a body without a model gets none.
    if (Element* model = body_ ? body_->element() : nullptr; model && !model->animController)
        createAnimController(*model);
    setCylinder(15.0f, 5.0f);
    return true;
}
