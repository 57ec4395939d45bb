#pragma once
// The movement controller every swimming creature stands on: it swims by default (pitching and
// banking, never leaving the water for land), keeping a band between a clearance over the bottom,
// a greatest depth and a clearance under the surface.

#include "creatures/CreatureMoveCon.h"

#include <cstdint>

class SwimmingMovementController : public CreatureMoveCon {
public:
    static constexpr std::int32_t ProcType = 87;
    // Yaw rate of a snap turn: 720 degrees a second.
    static constexpr float SnapYawRate = 4.0f * 3.14159265358979f;

    SwimmingMovementController();

    // The QOMovementCon record, then the depth band and the poses (68 bytes).
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

    // Only the yaw snaps; the pitch keeps its rate.
    void setSnapTurning() override;
    void restoreTurnRates() override;

    float bottomClearance = 25.0f;
    float greatestDepth = 150.0f;
    float surfaceClearance = 20.0f;
};
