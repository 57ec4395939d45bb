#pragma once
// Closes an open door after a delay (30 s of game time), waiting 5 s more each time the avatar
// stands within the door's width of either wing.
//
// Saved layer, after the ItemProcess record: u32 version 0, u32 door row, f32 elapsed ms. The
// delay is not saved: a loaded timer waits the full delay again from the saved elapsed time.

#include "world/ItemProcess.h"

class AutomaticDoorTimer : public ItemProcess {
public:
    static constexpr int type = 197;
    static constexpr std::uint32_t layerVersion = 0;
    static constexpr float defaultDelay = 30000.0f;
    static constexpr float waitStep = 5000.0f;

    AutomaticDoorTimer();
    explicit AutomaticDoorTimer(Item* door);

    void run() override;
    int save(std::FILE* file) override;
    // 0 for a refused ItemProcess record, another version or a short layer.
    int load(std::FILE* file) override;
    // The door joins the item list when the loaded list lacks it.
    void postLoad() override;

    float delay() const { return delay_; }
    float elapsed() const { return elapsed_; }
    const ItemHandle& door() const { return door_; }

private:
    // The avatar stands within the wing's width of it.
    static bool avatarInDoorway(Item* wing);

    float delay_ = defaultDelay;
    float elapsed_ = 0.0f;
    ItemHandle door_;
};
