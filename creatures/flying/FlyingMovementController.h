#pragma once
// The movement controller every flying creature stands on: it flies by default (banking, pitching,
// never swimming or climbing), can snap its turns for sharp reversals, and when its creature dies
// drops it into a fall and lays it in a ground pose.

#include "motion/movement/QOMovementCon.h"

#include <array>
#include <cstdint>

class FlyingMovementController : public QOMovementCon {
public:
    static constexpr std::int32_t ProcType = 83;
    static constexpr int PoseSlots = 5;
    // Turn rate that finishes any turn within one frame (radians per second).
    static constexpr float SnapTurnRate = 1000.0f;

    FlyingMovementController();

    // The QOMovementCon record, then the flight fields (64 bytes).
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

    virtual void setSnapTurning();
    virtual void restoreTurnRates();
    // A random fall clip (when the item is shown), then walking; a far drop below starts the fall.
    virtual void startFall();
    // A random ground pose as the idle clip; movement stops choosing clips.
    virtual void settleOnGround();

    void setFallAnimations(std::initializer_list<std::int32_t> clips);
    void setGroundPoses(std::initializer_list<std::int32_t> clips);

    // Height kept below above the floor, and the least clearance over it (units).
    float ceiling = 1000.0f;
    float clearance = 50.0f;
    std::array<std::int32_t, PoseSlots> fallAnimations{-1, -1, -1, -1, -1};
    std::int32_t fallCount = 0;
    std::array<std::int32_t, PoseSlots> groundPoses{-1, -1, -1, -1, -1};
    std::int32_t groundPoseCount = 0;
    std::array<std::int32_t, 2> reserved{};

private:
    // Plays the clip on the shown item's animation controller (start 0, speed 1, 150 ms blend).
    bool playPose(std::int32_t clip);
};
