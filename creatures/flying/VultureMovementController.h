#pragma once
// The vulture's controller: it climbs on beating wings and glides on still ones, and walks on the
// ground while it feeds.

#include "creatures/flying/FlyingMovementController.h"

#include <cstdint>

class VultureMovementController : public FlyingMovementController {
public:
    static constexpr std::int32_t ProcType = 102;
    VultureMovementController();
    bool setItem(MovementBody* body) override;
    void setDefaultTravelAnimations() override;
    void selectAnimation(std::int32_t animation) override;
    // A snap turn: 360 degrees a second; the pitch keeps its rate.
    void setSnapTurning() override;

    void useClimbing();
    void useGliding();
    void useGround();
};
