#pragma once
// The winged gargoyle's controller: a townsfolk controller that flies by default (one stride of 64
// units a second for every clip) and walks with folded wings on the ground.

#include "creatures/NPCMovementController.h"

#include <cstdint>

class GargoyleWingedMovementController : public NPCMovementController {
public:
    static constexpr std::int32_t ProcType = 176;
    static constexpr int FlyingClip = 899;
    static constexpr int FlyingJump = 1062;

    GargoyleWingedMovementController();
    bool setItem(MovementBody* body) override;
    void setDefaultTravelAnimations() override;
    void selectAnimation(std::int32_t animation) override;

protected:
    // Ground up to the step height (unscaled) above a flying, swimming or treading candidate
    // raises it onto the ground; higher ground refuses it.
    bool groundAboveCandidate(Vector3& candidate, float groundHeight) const override;
};
