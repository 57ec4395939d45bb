/*
 * Keeps a ship as a body without size that does not walk: it is placed by placeAt, counts its own
 * height as ground and has no travel clips.
 */
#include "creatures/ShipMovementController.h"

#include "motion/movement/MovementBody.h"

#include <algorithm>
#include <iterator>

namespace shipmovementcontroller {

constexpr float HalfPi = 1.5707963f;

} // namespace shipmovementcontroller

ShipMovementController::ShipMovementController()
{
    procType = ProcType;
    setName("ShipMovementController");
    setRunMask(RunMask);
    abilities_ &= ~(AvoidWater | FallWalk);
    yawRate_ = defaultYawRate_ = shipmovementcontroller::HalfPi;
    QOMovementCon::setCylinder(0.0f, 0.0f);
}

void ShipMovementController::run()
{
    // No movement is worked out here; the process only suspends itself when its body is missing or
    // has left the fast area.
    if (!body_ || !body_->inFastArea())
        suspend();
}

bool ShipMovementController::setItem(MovementBody* body)
{
    if (!QOMovementCon::setItem(body))
        return false;
    // Set again after binding, so the cylinder is zero whatever the base gave it.
    QOMovementCon::setCylinder(0.0f, 0.0f);
    return true;
}

void ShipMovementController::setDefaultTravelAnimations()
{
    std::fill(std::begin(travelAnims_[WALK]), std::end(travelAnims_[WALK]), -1);
}

void ShipMovementController::probeGround(GroundRecord& record, const Vector3& point)
{
    record = GroundRecord();
    record.normal = Vector3(0.0f, 0.0f, 1.0f);
    if (!body_ || !body_->inFastArea()) {
        record.height = 0.0f;
        record.water = 0.0f;
        return;
    }
    // The ground is wherever the ship already is, so it neither falls nor climbs.
    record.height = cylinderPos_.z;
    record.water = body_->waterHeight(point.x, point.y);
}

bool ShipMovementController::placeAt(const Vector3& point, float heading)
{
    const std::uint32_t held = abilities_ & NoCollis;
    abilities_ |= NoCollis;
    teleport(point, heading, 0.0f, false);
    // Collision returns to its earlier setting: a ship that already had NoCollis keeps it.
    abilities_ = (abilities_ & ~NoCollis) | held;
    return true;
}
