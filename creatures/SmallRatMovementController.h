#pragma once
// The small rat's controller: a tiny body that is solid only while it probes the ground or is
// placed, quick turns, a low climb, and short quick strides.

#include "creatures/flying/SmallFlyerControllers.h"

class SmallRatMovementController : public SolidWhileMoving<CreatureMoveCon> {
public:
    static constexpr std::int32_t ProcType = 88;
    SmallRatMovementController();
    bool setItem(MovementBody* body) override;
    void setDefaultTravelAnimations() override;
    void selectAnimation(std::int32_t animation) override;
};
