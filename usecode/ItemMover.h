#pragma once
// Carries an item to a destination item over a fixed time, on straight-line positions, and
// reports through the item's triggers: 2 (then the destination's 2) when it arrived, 3 when it was
// blocked. Flag word: bits 0-4 duration in half seconds (0 counts as 1), 0x20 wait while blocked,
// 0x40 keep the start height, 0x80 no fit test, bits 8-15 the destination's tag.
//
// Saved layer, after the ItemProcess record: u32 version 1, u32 flags, u32 item row, u32
// destination row, 3 floats delta, u32 duration, u32 elapsed, start and destination (i32 x, i32 y,
// i16 height, 2 bytes padding), u32 first-run flag, 16 reserved bytes.

#include "core/WorldPoint.h"
#include "core/Vector3.h"
#include "world/ItemProcess.h"

#include <cstdint>

class ItemMover : public ItemProcess {
public:
    static constexpr int type = 3;
    static constexpr std::uint32_t layerVersion = 1;

    ItemMover();
    ItemMover(std::uint32_t flags, Item* item, Item* destination);
    // A mover deleted without terminating (with every process, as a load begins) leaves the count.
    ~ItemMover() override;

    void run() override;
    // Lowers the trigger system's live-mover count once.
    void terminate() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

    std::uint32_t getDuration() const { return duration; }
    std::uint32_t getElapsed() const { return elapsed; }

private:
    std::uint32_t flagWord = 0;
    ItemHandle item;
    ItemHandle destination;
    Vector3 delta;
    std::uint32_t duration = 0;
    std::uint32_t elapsed = 0;
    WorldPoint start;
    WorldPoint end;
    bool firstRun = false;
    bool counted = false;
};
