#pragma once
// The gazer's controller: a floating eye that idles on clip 1063, with a 40 by 140 cylinder and a
// shadow twice the usual size.

#include "motion/movement/QOMovementCon.h"

#include <cstdint>

class GazerMovementController : public QOMovementCon {
public:
    static constexpr std::int32_t ProcType = 177;
    static constexpr std::int32_t IdleAnimation = 1063;

    GazerMovementController();

    bool setItem(MovementBody* body) override;
    void setDefaultTravelAnimations() override;
};
