#pragma once
// The magic dart's controller: a small flying missile body (15 by 5) that turns fast, never drops
// or plays travel clips, and whose turn rate and speed its combatant sets at each step.

#include "motion/movement/QOMovementCon.h"

#include <cstdint>

class MagicDartMovementController : public QOMovementCon {
public:
    static constexpr std::int32_t ProcType = 186;
    static constexpr float MaxTurnRate = 12.566371f; // radians a second

    MagicDartMovementController();

    bool setItem(MovementBody* body) override;

    float turnRate() const { return yawRate_; }
    void setTurnRate(float radiansPerSecond) { yawRate_ = radiansPerSecond; }
    void setTargetSpeed(float unitsPerSecond) { targetSpeed_ = unitsPerSecond; }
};
