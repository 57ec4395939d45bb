#pragma once
// What the flying and swimming movement controllers share: the fall clips and ground poses a
// creature's death plays, kept at the end of their records, and the turn-rate switches their
// creatures use for sharp reversals (which do nothing here).

#include "motion/movement/QOMovementCon.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>

class CreatureMoveCon : public QOMovementCon {
public:
    static constexpr int PoseSlots = 5;

    // Turns finish at once, and the default rates come back; nothing for a controller without
    // rates of its own (the ghost's).
    virtual void setSnapTurning() {}
    virtual void restoreTurnRates() {}
    // A random fall clip (when the item is shown), then walking; a far drop below starts the fall.
    virtual void startFall();
    // A random ground pose as the idle clip; movement stops choosing clips.
    virtual void settleOnGround();

    void setFallAnimations(std::initializer_list<std::int32_t> clips);
    void setGroundPoses(std::initializer_list<std::int32_t> clips);

    std::array<std::int32_t, PoseSlots> fallAnimations{-1, -1, -1, -1, -1};
    std::int32_t fallCount = 0;
    std::array<std::int32_t, PoseSlots> groundPoses{-1, -1, -1, -1, -1};
    std::int32_t groundPoseCount = 0;
    std::array<std::int32_t, 2> reserved{};

protected:
    // Falls, their count, poses, their count and the two reserved words (56 bytes).
    bool writePoses(std::FILE* file) const;
    // All or nothing; counts outside 0..5 are clamped.
    bool readPoses(std::FILE* file);
    // Plays the clip on the shown item's animation controller (start 0, speed 1, 150 ms blend).
    bool playPose(std::int32_t clip);
    // The travel table of one travel type: the listed movements' clips, every other -1.
    void setTable(int travelType, std::initializer_list<std::pair<int, std::int32_t>> clips);
    // The default travel clips, an animation controller on the model and the cylinder.
    void prepareBody(float radius, float height);
    // A stride of distance (times the scale unless fixed) per period seconds, at the clip speed
    // when one is given (above 0).
    void setStride(float distance, float period, bool fixed, float speed = 0.0f);
    // As setStride, with the speed taken at once (no ramp) while the clip keeps its blend.
    void setStrideAtOnce(float distance, float period, bool fixed, float speed = 0.0f);
    // The stride becomes half the scaled cylinder radius, at the target speed already set.
    void strideToHalfRadius();
};
