#pragma once
// Fades an item out one translucency level per fade interval and, after the sink delay, lowers it
// one unit per sink interval; it ends once the level passes 255 or the item sinks below height
// -100 (or the item goes), destroying the item with option 0x1.
//
// Options: 0x1 destroy at the end, 0x2 clear the solid flag with each sinking step, 0x4 divide the
// fade interval by 3 once when the item cannot sink further. A negative value given to the
// constructor counts as 3.
//
// Saved layer, after the ItemProcess record: u32 version 2, u32 item row, u32 start delay, u32
// fade interval, u32 sink interval, u32 sink delay, u32 options, u32 fade accumulator, u32 sink
// accumulator, 16 reserved bytes.

#include "world/ItemProcess.h"

#include <cstdint>

class FadeOutItemProcess : public ItemProcess {
public:
    static constexpr int type = 10;
    static constexpr std::uint32_t layerVersion = 2;
    static constexpr std::uint32_t optionDestroy = 0x1;
    static constexpr std::uint32_t optionNonSolid = 0x2;
    static constexpr std::uint32_t optionFasterWhenStuck = 0x4;

    FadeOutItemProcess();
    // Intervals and delays in milliseconds of game time; an interval of 0 turns that part off.
    FadeOutItemProcess(std::int32_t options, std::uint32_t startDelayMs, Item* item, std::uint32_t fadeIntervalMs,
                       std::uint32_t sinkDelayMs, std::uint32_t sinkIntervalMs);

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

    std::uint32_t getOptions() const { return options; }
    std::uint32_t getFadeInterval() const { return fadeInterval; }

private:
    // Destroys the item with option 0x1 and fails the process.
    void end();
    // One sinking step; false when the process ended.
    bool sinkOnce(Item* sunk);

    ItemHandle item;
    std::uint32_t startDelay = 0;
    std::uint32_t fadeInterval = 0;
    std::uint32_t sinkInterval = 0;
    std::uint32_t sinkDelay = 0;
    std::uint32_t fadeAccumulator = 0;
    std::uint32_t sinkAccumulator = 0;
    std::uint32_t options = 0;
};
