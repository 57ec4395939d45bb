/*
 * Fits the shared walking controller to the daemon: its own clip table, a fixed body cylinder, a
 * set stride for the steep-ground clip, and the search for ground where a servant can be raised.
 * The base class does the moving, and the overrides here call it first and then adjust what it set
 * up. The point search moves nothing; it tests candidates from the current cylinder position and
 * yaw.
 */
#include "creatures/DaemonMovementController.h"

#include "motion/animation/ElementAnimation.h"
#include "motion/movement/MovementBody.h"
#include "scene/Element.h"

#include <algorithm>
#include <cmath>

const std::int32_t DaemonMovementController::walkAnimations[Movements] = {172, 174, -1,  180, 181, 177, 178,
                                                                          -1,  -1,  790, -1,  -1,  -1};

DaemonMovementController::DaemonMovementController()
{
    procType = ProcType;
    setName("DaemonMovementController");
    abilities_ |= AvoidWater | FallWalk;
}

bool DaemonMovementController::setItem(MovementBody* body)
{
    if (!QOMovementCon::setItem(body))
        return false;
    setDefaultTravelAnimations();
    if (Element* model = body_ ? body_->element() : nullptr; model && !model->animController)
        createAnimController(*model);
    setCylinder(20.0f, 100.0f);
    return true;
}

void DaemonMovementController::setDefaultTravelAnimations()
{
    // The walk table leaves the fix-up clip as it is.
    std::int32_t row[Movements];
    std::copy(walkAnimations, walkAnimations + Movements, row);
    row[FIXUP] = travelAnims_[WALK][FIXUP];
    setTravelAnimations(row, WALK);
}

void DaemonMovementController::selectAnimation(std::int32_t animation)
{
    // The base call sets pendingAnim_, so the stride values are written after it; updateSpeed then
    // follows once they are in place.
    QOMovementCon::selectAnimation(animation);
    if (pendingAnim_ != SteepAnimation)
        return;
    strideDist_ = 32.0f * scale_;
    stridePeriod_ = 0.5f;
    animStart_ = 2433;
    updateSpeed();
}

// Tries the midpoint first, then the points on the +200 and -200 sides, and leaves found untouched
// when it returns false. The side points are turned by the current yaw, not by the direction to
// the target.
bool DaemonMovementController::findRaisePoint(const Vector3& target, Vector3& found)
{
    const auto accept = [this](Vector3 candidate, Vector3& out) {
        GroundRecord ground;
        if (!canMoveTo(cylinderPos_, candidate, ground))
            return false;
        candidate.z = ground.height;
        out = candidate;
        return true;
    };
    const Vector3 here = cylinderPos_;
    if (accept((target + here) * 0.5f, found))
        return true;
    // At yaw 0, a target 300 units away gives d = 150 and the offsets (200, 150) and (-200, 150);
    // one 120 units away gives d = 100 through the minimum.
    const float d = std::max((target - here).length() * 0.5f, 100.0f);
    const float c = std::cos(yaw_), s = std::sin(yaw_);
    for (const float side : {200.0f, -200.0f}) {
        const Vector3 offset(side * c - d * s, side * s + d * c, 0.0f);
        if (accept(here + offset, found))
            return true;
    }
    return false;
}
