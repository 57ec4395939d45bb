#pragma once
// The process of a light item in the fast area: burns consumable lights down in real time (half a
// second at a time, dimming over their last 15 seconds), ends a flare after its time, and lights
// night lights at dusk and douses them at dawn unless a signal switched them by hand.
//
// Saved layer, after the ItemProcess record, little-endian: u32 version 0, u32 item row, u16
// burnTime, f32 burnLeft, u32 lastTick age, u32 flareStart age (ages: now minus the tick, 0 kept
// as 0), u32 flareTime, u32 flags.

#include "world/ItemHandle.h"
#include "world/ItemProcess.h"

#include <cstdint>

class Torch : public ItemProcess {
public:
    static constexpr int type = 70;
    static constexpr std::uint32_t ownVersion = 0;
    static constexpr std::uint32_t flagBurning = 1;
    static constexpr std::uint32_t flagFlaring = 4;
    static constexpr std::uint32_t flagNightLight = 8;
    static constexpr std::uint32_t flagByHand = 0x10;
    static constexpr std::uint32_t flareMs = 750;
    static constexpr std::uint32_t stepMs = 500;

    // The millisecond clock the process reads (the system tick count unless a test sets another);
    // null restores the default.
    using Clock = std::uint32_t (*)();
    static void setClock(Clock clock);
    static std::uint32_t now();

    // For the save-game factory.
    Torch();
    explicit Torch(Item* light);
    ~Torch() override;

    void run() override;
    int save(std::FILE* file) override;
    // 0 for a refused ItemProcess record, another version, a short layer or a burn count outside
    // 0..65535 seconds.
    int load(std::FILE* file) override;
    // Rebuilds the flame nodes of a burning light, which are not part of the saved item.
    void postLoad() override;

    void flare();
    // Burning again; a count the light's refilled burn time exceeds is taken up, so a light
    // refilled after it burnt out does not go out on the next step.
    void setLit();
    void clearLit() { flags_ &= ~flagBurning; }
    void markByHand() { flags_ |= flagByHand; }
    void setFlameScale(float scale);

    const ItemHandle& item() const { return item_; }
    std::uint16_t burnTime() const { return burnTime_; }
    float burnLeft() const { return burnLeft_; }
    void setBurnLeft(float seconds) { burnLeft_ = seconds; }
    std::uint32_t flags() const { return flags_; }
    std::uint32_t flareStart() const { return flareStart_; }
    std::uint32_t lastTick() const { return lastTick_; }

private:
    ItemHandle item_;
    std::uint16_t burnTime_ = 0;
    float burnLeft_ = 0.0f;
    std::uint32_t lastTick_ = 0;
    std::uint32_t flareStart_ = 0;
    std::uint32_t flareTime_ = 0;
    std::uint32_t flags_ = 0;
};

// The item's Torch process, or null.
Torch* findTorch(const Item* item);
