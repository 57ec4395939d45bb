#pragma once
// The movement controller of a ship: the ship's moving support steers it, so the controller takes
// no steps, is always idle, has no walk animations and no collision cylinder, turns slowly, and
// answers every ground probe with the water surface so the ship floats on the waves.

#include "motion/movement/QOMovementCon.h"

#include <cstdint>

class ShipMovementController : public QOMovementCon {
public:
    static constexpr std::int32_t ProcType = 164;
    static constexpr std::uint32_t RunMask = 63;

    ShipMovementController();

    // Suspends itself while the ship is gone or out of the fast area; otherwise does nothing.
    void run() override;
    // The base binding, the cylinder zero again.
    bool setItem(MovementBody* body) override;
    bool isIdle() const override { return true; }
    // The cylinder stays zero.
    void setCylinder(float, float) override {}
    void setDefaultTravelAnimations() override;
    // The controller's own height and the water surface (with its waves) at the point.
    void probeGround(GroundRecord& record, const Vector3& point) override;
    // Teleports the ship to the point and heading with collision off for the move.
    virtual bool placeAt(const Vector3& point, float heading);
};
