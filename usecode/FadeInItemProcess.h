#pragma once
// Makes an item appear: it turns fully translucent (level 255) at once and, after the delay, drops
// one level per interval down to 0; then the item takes back the level it had when it was
// translucent already, or becomes opaque.
//
// Saved layer, after the ItemProcess record: u32 version 1, u32 item row, u32 delay, u32 interval,
// u32 accumulator, i32 saved level, u32 had translucency, 16 reserved bytes.

#include "world/ItemProcess.h"

#include <cstdint>

class FadeInItemProcess : public ItemProcess {
public:
    static constexpr int type = 11;
    static constexpr std::uint32_t layerVersion = 1;

    FadeInItemProcess();
    // Delay and interval in milliseconds of game time; an interval of 0 leaves the item invisible.
    FadeInItemProcess(std::uint32_t delayMs, std::uint32_t intervalMs, Item* item);

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

private:
    ItemHandle item;
    std::uint32_t delay = 0;
    std::uint32_t interval = 0;
    std::uint32_t accumulator = 0;
    std::int32_t savedLevel = 0;
    bool hadTranslucency = false;
};
