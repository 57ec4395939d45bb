#pragma once
// An item whose model hovers in place: a circle of radius 1 and a bob of half a unit every 3 s
// about the item's position (backwards and mirrored while item flag 0x4000 is set); item flag
// 0x20000 stops it where it is.
//
// Saved layer, after the UsecodeProcess record: u32 version 1, base position (i32 x, i32 y, i16
// height, 2 bytes padding), f32 phase (ms), f32 angle (radians), four reserved u32 0.

#include "core/WorldPoint.h"
#include "usecode/UsecodeProcess.h"

class FloatingItemProcess : public UsecodeProcess {
public:
    static constexpr int type = 72;
    static constexpr std::uint32_t ownVersion = 1;
    static constexpr std::uint32_t flagBackwards = 0x4000;
    static constexpr std::uint32_t flagStopped = 0x20000;

    // For the save-game factory.
    FloatingItemProcess();
    explicit FloatingItemProcess(const UsecodeArgs& args);

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

    float phase() const { return phase_; }
    float angle() const { return angle_; }

private:
    WorldPoint base_;
    float phase_ = 0.0f;
    float angle_ = 0.0f;
};

// The fast-area handler of type 4955.
void floatingItemFastArea(UsecodeArgs* args);
