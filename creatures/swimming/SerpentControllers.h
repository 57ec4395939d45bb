#pragma once
// The sea serpent's controller, which moves in shorter steps than the swimming base's, and the
// silver wyvern squirm's, for a creature that only squirms in place.

#include "creatures/swimming/SwimmingMovementController.h"

#include <cstdint>

class SeaSerpentMovementController : public SwimmingMovementController {
public:
    static constexpr std::int32_t ProcType = 171;
    SeaSerpentMovementController();
    bool setItem(MovementBody* body) override;
    void setDefaultTravelAnimations() override;
    void selectAnimation(std::int32_t animation) override;
    // Steps half the controller's step length long, without the game-speed factor.
    void updateSpeed() override;
    // A snap turn: 75 degrees a second.
    void setSnapTurning() override;
};

class SilverWyvernSquirmController : public CreatureMoveCon {
public:
    static constexpr std::int32_t ProcType = 184;
    SilverWyvernSquirmController();
    bool setItem(MovementBody* body) override;
    void setDefaultTravelAnimations() override;
};
