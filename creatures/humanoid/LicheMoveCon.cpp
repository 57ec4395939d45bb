/*
 * Prepares the liche's movement controller, loading its clips and cylinder when a body is set, and
 * sorts a point into one of four directions relative to the facing.
 */
#include "creatures/humanoid/LicheMoveCon.h"

#include "motion/animation/ElementAnimation.h"
#include "motion/movement/MovementBody.h"
#include "scene/Element.h"

#include <cmath>

const std::int32_t LicheMoveCon::walkAnimations[Movements] = {856, 861, 859, 862, 863, -1, -1, -1, -1, 861, -1, -1, 0};
const std::int32_t LicheMoveCon::runAnimations[Movements] = {856, 860, 859, 862, 863, -1, -1, -1, -1, 861, -1, -1, 0};

LicheMoveCon::LicheMoveCon()
{
    procType = ProcType;
    setName("LicheMoveCon");
}

bool LicheMoveCon::setItem(MovementBody* body)
{
    if (!QOMovementCon::setItem(body))
        return false;
    setDefaultTravelAnimations();
    // An animation controller the model already has is kept.
    if (Element* model = body_ ? body_->element() : nullptr; model && !model->animController)
        createAnimController(*model);
    setCylinder(20.0f, 128.0f);
    return true;
}

void LicheMoveCon::setDefaultTravelAnimations()
{
    setTravelAnimations(walkAnimations, WALK);
    setTravelAnimations(runAnimations, RUN);
}

int LicheMoveCon::classifyMoveDirection(const Vector3& point) const
{
    Vector3 facing = orientation().toMatrix() * Vector3(0.0f, -1.0f, 0.0f);
    // Height is dropped from both vectors, so only the horizontal angle counts.
    facing.z = 0.0f;
    Vector3 toward = point - cylinderPos_;
    toward.z = 0.0f;
    const float lengths = facing.length() * toward.length();
    // A point straight above or below has no horizontal direction and counts as Forward. The clamp
    // below keeps rounding from pushing the cosine outside the range acos accepts.
    const float cosine = lengths > 0.0f ? (facing.x * toward.x + facing.y * toward.y) / lengths : 1.0f;
    const float degrees = std::acos(std::fmax(-1.0f, std::fmin(1.0f, cosine))) * 180.0f / 3.14159265f;
    if (degrees <= 45.0f)
        return Forward;
    if (degrees >= 135.0f)
        return Backward;
    // Facing (0, -1) with the point toward (1, 0) gives a cross product z of 1, hence Left.
    return facing.cross(toward).z > 0.0f ? Left : Right;
}
