#pragma once
// The goblin's movement controller: a walker that keeps out of water, climbs from 42 units and
// walks and runs on the one pair of goblin sets every goblin shares; setGoblinIdle changes both
// idles of that pair.

#include "creatures/HumanoidMoveCon.h"

#include <cstdint>

class GoblinMovementController : public HumanoidMoveCon {
public:
    static constexpr std::int32_t ProcType = 96;
    static constexpr std::int32_t StandingIdle = 172;
    static constexpr std::int32_t CrouchingIdle = 491;
    static constexpr float ClimbFrom = 42.0f;

    GoblinMovementController();

    bool setItem(MovementBody* body) override;
    void setDefaultTravelAnimations() override;
    // Both idles of the shared sets become the animation; this controller takes the sets again.
    void setGoblinIdle(std::int32_t animation);

    // The sets every goblin shares (the walk set's FIXUP is the run idle; the run set's is -1).
    static std::int32_t walkSet[Movements];
    static std::int32_t runSet[Movements];
};
