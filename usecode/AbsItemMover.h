#pragma once
// Steps an item along the world axes, at most one step per 100 ms of game time, and reports
// through the item's triggers: 2 when its steps are done, 3 when a slide was blocked in collision
// mode 0. Flag word: bits 0-1 x direction (1 +, 2 -), bits 2-3 y (4 +, 8 -), bits 4-5 height
// (0x10 +, 0x20 -), bits 6-7 collision mode, 0x100 faster steps, bits 9-15 distance N. Steps are
// 4 units over 4 x N counts; 0x100 doubles the step and halves the count, the fast switch
// multiplies by 8 (with 0x100) or 4 (without) and divides alike. A count of C moves the item C - 1
// times (once for C of 0 or 1).
//
// Collision modes: 0 slide with the fit test, trigger 3 when blocked; 0x40 move without a test
// (always for an item that is not solid); 0x80 slide and wait while blocked; 0xC0 stay.
//
// Saved layer, after the ItemProcess record: u32 version 1, u32 flags, u32 item row, u32 unused,
// u32 accumulator ms, step (i32 x, i32 y, i16 height, 2 bytes padding), i32 step count, u32
// collision mode, u32 first-run flag, 16 reserved bytes.

#include "core/WorldPoint.h"
#include "world/ItemProcess.h"

#include <cstdint>

class AbsItemMover : public ItemProcess {
public:
    static constexpr int type = 4;
    static constexpr std::uint32_t layerVersion = 1;
    static constexpr std::uint32_t stepMs = 100;

    AbsItemMover();
    AbsItemMover(std::uint32_t flags, Item* item, bool fast);

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

    const WorldPoint& getStep() const { return step; }
    std::int32_t getCount() const { return count; }

private:
    std::uint32_t flagWord = 0;
    ItemHandle item;
    std::uint32_t unused = 0;
    std::uint32_t accumulator = 0;
    WorldPoint step;
    std::int32_t count = 0;
    std::uint32_t mode = 0;
    bool firstRun = false;
};
