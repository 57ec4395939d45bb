#pragma once
// The chest mimic's controller: shut, it has only the closed-lid idle; open, it hops (31.5 units
// per 2 s) and turns on the spot. Its speed ignores the global speed factor.

#include "creatures/CreatureMoveCon.h"

#include <cstdint>

class ChestMimicMovementController : public CreatureMoveCon {
public:
    static constexpr std::int32_t ProcType = 185;
    static constexpr int HopAnimation = 1077;

    ChestMimicMovementController();
    bool setItem(MovementBody* body) override;
    void setDefaultTravelAnimations() override;
    void selectAnimation(std::int32_t animation) override;
    void updateSpeed() override;

    void useOpenTable();
};
