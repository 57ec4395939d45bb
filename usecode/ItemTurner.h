#pragma once
// Turns an item about one axis over a fixed time and reports through the item's triggers: 2 when
// the turn was completed, 3 when the item did not fit. Flag word: bits 0-8 angle in degrees, 0x200
// negative, 0x400 absolute (the item ends at the rotation itself, reached from where it stood),
// bits 11-15 duration in half seconds. Axis selector: 0 the item's own z axis (applied on the
// item's side), 1 the world x axis, any other value the world y axis.
//
// Saved layer, after the ItemProcess record: u32 version 1, u32 flags, u32 item row, start
// orientation (w, x, y, z), u32 unused, u32 duration ms, u32 elapsed ms, f32 angle in radians,
// u32 axis, u32 result (0 none, 1 reached, 2 blocked), u32 first-run flag, 16 reserved bytes.

#include "core/Quaternion.h"
#include "world/ItemProcess.h"

#include <cstdint>

class ItemTurner : public ItemProcess {
public:
    static constexpr int type = 5;
    static constexpr std::uint32_t layerVersion = 1;

    ItemTurner();
    ItemTurner(std::uint32_t flags, Item* item, int axis);

    void run() override;
    // Reports the result through the item's trigger 2 or 3 (none when it was stopped early).
    void terminate() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

    std::uint32_t getDuration() const { return duration; }

private:
    Quaternion orientationAt(float fraction) const;

    std::uint32_t flagWord = 0;
    ItemHandle item;
    Quaternion start;
    std::uint32_t duration = 0;
    std::uint32_t elapsed = 0;
    float angle = 0.0f;
    std::uint32_t axis = 0;
    std::uint32_t result = 0;
    bool firstRun = false;
};
