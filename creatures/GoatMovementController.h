#pragma once
// The grazing animals' controller: walking only, with a slow stride of half its radius.

#include "creatures/CreatureMoveCon.h"

class GoatMovementController : public CreatureMoveCon {
public:
    static constexpr std::int32_t ProcType = 89;
    GoatMovementController();
    bool setItem(MovementBody* body) override;
    void setDefaultTravelAnimations() override;
    void selectAnimation(std::int32_t animation) override;
    // The current turn rate (radians a second); below 0 the default rate again.
    void setTurnRate(float rate) { yawRate_ = rate < 0.0f ? defaultYawRate_ : rate; }
    float turnRate() const { return yawRate_; }
};
