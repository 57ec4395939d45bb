#pragma once
// The wolf's controller: walks and runs on four legs, keeps out of water and stops where its
// clips' third marker kind says so.

#include "motion/movement/QOMovementCon.h"

#include <cstdint>

class WolfMovementController : public QOMovementCon {
public:
    static constexpr std::int32_t ProcType = 90;
    static constexpr std::int32_t RunAnimation = 784;
    static constexpr std::int32_t WalkAnimation = 788;
    static constexpr std::int32_t BackAnimation = 1119;
    // The travel clips by Movement; RUN's FIXUP was never given one (-1).
    static const std::int32_t walkSet[Movements];
    static const std::int32_t runSet[Movements];

    WolfMovementController();

    bool setItem(MovementBody* body) override;
    void setDefaultTravelAnimations() override;
    void selectAnimation(std::int32_t animation) override;
    void dispatchEvent(std::int32_t animation, std::int32_t value, std::int32_t kind, std::int32_t argument) override;

    void setTurnRate(float radiansPerSecond) { yawRate_ = defaultYawRate_ = radiansPerSecond; }
    float turnRate() const { return yawRate_; }
};
