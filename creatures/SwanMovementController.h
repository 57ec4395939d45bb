#pragma once
// The swan's controller: it treads water only, keeps off land, and turns slowly.

#include "creatures/CreatureMoveCon.h"

class SwanMovementController : public CreatureMoveCon {
public:
    static constexpr std::int32_t ProcType = 200;
    SwanMovementController();
    bool setItem(MovementBody* body) override;
    void setDefaultTravelAnimations() override;
    void selectAnimation(std::int32_t animation) override;
};
