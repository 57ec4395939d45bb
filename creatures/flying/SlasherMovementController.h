#pragma once
// The slasher's controller: the dragon's sideways flight facing a look point, without hovering.

#include "creatures/flying/DragonMovementController.h"

#include <cstdint>

class SlasherMovementController : public DragonMovementController {
public:
    static constexpr std::int32_t ProcType = 178;
    SlasherMovementController();
    bool setItem(MovementBody* body) override;
    void setDefaultTravelAnimations() override;
    void selectAnimation(std::int32_t animation) override;
};
