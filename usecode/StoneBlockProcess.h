#pragma once
// Raises or lowers a stone block (type 2220) toward a target height, 4 units every 100 ms of game
// time (1 unit for the last 3), and reacts to a collision as its trigger code says.
//
// arg: bits 0-1 the target (0 height 16383, 1 height 0, 2 the z of a type-1134 marker with the
// block's tag within 128 units, 3 none); bits 2-3 the reaction to a collision (0 back off 8 units
// and stop, 4 return to the start height, 8 back off, wait 1600 ms and retry, 12 destroy the
// block); bit 15 destroy the block on arrival. A block without a target stays and the process ends.
//
// Saved layer, after the UsecodeProcess record: u32 version 1, u32 elapsed, u32 interval,
// i32 targetHeight, i32 retryHeight, i32 startHeight, 4 u32 zeros.

#include "usecode/UsecodeProcess.h"

class StoneBlockProcess : public UsecodeProcess {
public:
    static constexpr int type = 64;
    static constexpr std::uint32_t recordVersion = 1;
    static constexpr std::uint32_t stepMs = 100;
    static constexpr std::uint32_t retryMs = 1600;
    static constexpr std::int32_t highest = 16383;

    StoneBlockProcess();
    explicit StoneBlockProcess(const UsecodeArgs& args);

    void setup() override;
    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

    std::int32_t targetHeight() const { return targetHeight_; }
    std::int32_t retryHeight() const { return retryHeight_; }

private:
    void slide(Item* block, std::int32_t z);

    std::uint32_t elapsed_ = 0;
    std::uint32_t interval_ = stepMs;
    std::int32_t targetHeight_ = 0;
    std::int32_t retryHeight_ = -1;
    std::int32_t startHeight_ = 0;
};

void triggerStoneBlock(UsecodeArgs* args);
