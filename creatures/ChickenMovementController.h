#pragma once
// The chicken's controller: it walks only, turns before each move toward a point, and flees
// with a quick flapping stride.

#include "creatures/CreatureMoveCon.h"

class ChickenMovementController : public CreatureMoveCon {
public:
    static constexpr std::int32_t ProcType = 201;
    ChickenMovementController();
    bool setItem(MovementBody* body) override;
    void setDefaultTravelAnimations() override;
    void selectAnimation(std::int32_t animation) override;
};
