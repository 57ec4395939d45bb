#pragma once
// The giant rat's controller: sharp turns, a low step, the model tilted to the ground's slope, a
// turn before each move toward a point, and strides of half its radius.

#include "creatures/CreatureMoveCon.h"

class GiantRatMovementController : public CreatureMoveCon {
public:
    static constexpr std::int32_t ProcType = 84;
    GiantRatMovementController();
    bool setItem(MovementBody* body) override;
    void setDefaultTravelAnimations() override;
    void selectAnimation(std::int32_t animation) override;
    void updateSpeed() override;
};
