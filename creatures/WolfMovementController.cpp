/*
 * Fits the general movement controller to a four-legged body by supplying its clips, stride
 * lengths and turning limits. setItem must succeed in the base before the clip sets, animation
 * controller and cylinder are put in place. Later, selectAnimation matches the stride to the
 * chosen clip, and dispatchEvent turns one marker kind into a stop.
 */
#include "creatures/WolfMovementController.h"

#include "motion/animation/ElementAnimation.h"
#include "motion/movement/MovementBody.h"
#include "scene/Element.h"

namespace wolfmovementcontroller {

constexpr int StopMarker = 3;

} // namespace wolfmovementcontroller

// A clip's place is its movement number, so the entries cannot be reordered; -1 stands for no
// clip.
const std::int32_t WolfMovementController::walkSet[Movements] = {774, WalkAnimation, BackAnimation, WalkAnimation,
                                                                 WalkAnimation, WalkAnimation, 949, -1,
                                                                 WalkAnimation, WalkAnimation, -1, -1, 774};
const std::int32_t WolfMovementController::runSet[Movements] = {774, RunAnimation, RunAnimation, RunAnimation,
                                                                RunAnimation, 950, 949, -1, RunAnimation,
                                                                RunAnimation, -1, -1, -1};

WolfMovementController::WolfMovementController()
{
    procType = ProcType;
    setName("WolfMovementController");
    setRunMask(63);
    abilities_ = (abilities_ & ~FallWalk) | AvoidWater;
    // 0.2617994 radians is 15 degrees.
    turnTolerance_ = 0.2617994f;
    maxStep_ = 20.0f;
}

bool WolfMovementController::setItem(MovementBody* body)
{
    if (!QOMovementCon::setItem(body))
        return false;
    setDefaultTravelAnimations();
    if (Element* model = body_ ? body_->element() : nullptr; model && !model->animController)
        createAnimController(*model);
    setCylinder(35.0f, 50.0f);
    return true;
}

void WolfMovementController::setDefaultTravelAnimations()
{
    setTravelAnimations(walkSet, WALK);
    setTravelAnimations(runSet, RUN);
}

// Tests what the base call left in pendingAnim_, not the argument. At scale 1 a run covers 128
// units in 0.5 s, or 256 a second, and a walk 76.8 in one second. Other clips keep the stride they
// found.
void WolfMovementController::selectAnimation(std::int32_t animation)
{
    QOMovementCon::selectAnimation(animation);
    if (pendingAnim_ == RunAnimation) {
        strideDist_ = 128.0f * scale_;
        stridePeriod_ = 0.5f;
    } else if (pendingAnim_ == WalkAnimation || pendingAnim_ == BackAnimation) {
        strideDist_ = 76.8f * scale_;
        stridePeriod_ = 1.0f;
    } else {
        return;
    }
    animStart_ = 0;
    updateSpeed();
}

void WolfMovementController::dispatchEvent(std::int32_t animation, std::int32_t value, std::int32_t kind,
                                           std::int32_t argument)
{
    // The marker is used up here; the base does not see it.
    if (kind == wolfmovementcontroller::StopMarker) {
        stop(true);
        return;
    }
    QOMovementCon::dispatchEvent(animation, value, kind, argument);
}
