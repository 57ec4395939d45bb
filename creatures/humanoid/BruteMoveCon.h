#pragma once
// The brute's movement controller: it only walks forward (backward and sideways commands are
// refused) on one walk set shared by every brute, with a long slow stride, and each footfall
// shakes the camera by the player's distance and plays its "Movement" sound.
//
// Saved layer, before the HumanoidMoveCon record: i32 version 1, i32 idle override.

#include "creatures/HumanoidMoveCon.h"

#include <cstdint>

class BruteMoveCon : public HumanoidMoveCon {
public:
    static constexpr std::int32_t ProcType = 95;
    static constexpr std::int32_t SaveVersion = 1;
    static constexpr std::int32_t WalkAnimation = 790;
    static constexpr std::int32_t DefaultIdle = 172;
    // The walk clip's stride: 32 units (scaled) a half second, from this start position.
    static constexpr float WalkStride = 32.0f;
    static constexpr float WalkPeriod = 0.5f;
    static constexpr std::int32_t WalkStart = 2433;
    // Footfalls shake the camera for 10 steps beside the player, one step less every 300 units.
    static constexpr float TremorFalloff = 300.0f;

    BruteMoveCon();

    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    bool moveBackward(std::int32_t animation, std::int32_t run) override;
    bool moveLeft(std::int32_t animation, std::int32_t run) override;
    bool moveRight(std::int32_t animation, std::int32_t run) override;
    void setDefaultTravelAnimations() override;
    void footstep(std::int32_t animation, std::int32_t foot) override;
    void selectAnimation(std::int32_t animation) override;
    virtual void setIdleOverride(std::int32_t idle);

    std::int32_t idleOverride() const { return idleOverride_; }
    // The steps of the tremor a footfall at that distance from the player starts; 0 or less: none.
    static int tremorSteps(float distance);
    // The walk set every brute shares (its idle entry is the last brute's own).
    static std::int32_t walkSet[Movements];

private:
    std::int32_t idleOverride_ = -1;
    int movementSound_ = -1;
};
