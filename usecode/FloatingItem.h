#pragma once
// Lets an item's model circle and bob about the item's place while the model is in view: radius R
// (flag bits 0-6 x 0.2 units) at 0.5 radians a second, reversed with flag 0x80, and a bob of
// height H (bits 8-14 x 0.2 units) with a period of 3 seconds. The item's stored position never
// changes; out of view the phase and angle go on without moving the model.
//
// Saved layer, after the ItemProcess record: u32 version 1, u32 item row, f32 phase ms, f32 angle,
// base position (i32 x, i32 y, i16 height, 2 bytes padding), u32 reverse, f32 R, f32 H, 16
// reserved bytes.

#include "core/WorldPoint.h"
#include "world/ItemProcess.h"

#include <cstdint>

class FloatingItem : public ItemProcess {
public:
    static constexpr int type = 74;
    static constexpr std::uint32_t layerVersion = 1;
    static constexpr float periodMs = 3000.0f;

    FloatingItem();
    FloatingItem(std::uint32_t flags, Item* item);

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

    float getPhase() const { return phase; }
    float getAngle() const { return angle; }

private:
    ItemHandle item;
    float phase = 0.0f;
    float angle = 0.0f;
    WorldPoint base;
    bool reverse = false;
    float radius = 0.0f;
    float height = 0.0f;
};
