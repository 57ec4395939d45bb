#pragma once
// The movement controller every flying creature stands on: it flies by default (banking, pitching,
// never swimming or climbing) between a floor clearance and a ceiling, and can snap its turns for
// sharp reversals.

#include "creatures/CreatureMoveCon.h"

#include <cstdint>

class FlyingMovementController : public CreatureMoveCon {
public:
    static constexpr std::int32_t ProcType = 83;
    // Turn rate that finishes any turn within one frame (radians per second).
    static constexpr float SnapTurnRate = 1000.0f;

    FlyingMovementController();

    // The QOMovementCon record, then the flight fields (64 bytes).
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

    void setSnapTurning() override;
    void restoreTurnRates() override;

    // Height kept below above the floor, and the least clearance over it (units).
    float ceiling = 1000.0f;
    float clearance = 50.0f;
};
