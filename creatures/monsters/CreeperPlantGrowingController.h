#pragma once
// The creeper's controller: a rooted plant that turns slowly (45 degrees a second), never falls,
// and has only its swaying idle.

#include "creatures/CreatureMoveCon.h"

#include <cstdint>

class CreeperPlantGrowingController : public CreatureMoveCon {
public:
    static constexpr std::int32_t ProcType = 175;
    static constexpr int SwayingIdle = 1058;

    CreeperPlantGrowingController();
    bool setItem(MovementBody* body) override;
    void setDefaultTravelAnimations() override;
};
