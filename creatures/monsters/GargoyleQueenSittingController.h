#pragma once
// The gargoyle queen's seat: a controller that never walks, with only the seated idle.

#include "creatures/CreatureMoveCon.h"

#include <cstdint>

class GargoyleQueenSittingController : public CreatureMoveCon {
public:
    static constexpr std::int32_t ProcType = 167;
    static constexpr int SeatedIdle = 890;

    GargoyleQueenSittingController();
    bool setItem(MovementBody* body) override;
    void setDefaultTravelAnimations() override;
};
