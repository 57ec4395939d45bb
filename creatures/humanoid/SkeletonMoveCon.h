#pragma once
// The movement controller of the skeleton warrior: a two-footed walker that can lie buried under
// the ground (collision off, shadow hidden, suspended) and climbs straight up out of it along the
// rise clip when its climb command comes.

#include "creatures/HumanoidMoveCon.h"

#include <cstdint>

class SkeletonMoveCon : public HumanoidMoveCon {
public:
    static constexpr std::int32_t ProcType = 97;
    static constexpr std::int32_t RiseAnimation = 820;

    SkeletonMoveCon();

    bool climb() override;
    void endSlave() override;
    // Sinks the body wholly under the ground below it and suspends the controller.
    virtual void bury();

protected:
    // Probes straight down through the body's own x and y, not ahead of it.
    bool startClimb() override;
    // Always the rise clip, first to last frame, at a random speed of 1.00 to 3.00.
    void alignClimb(const Vector3& from, const Vector3& to) override;
};
