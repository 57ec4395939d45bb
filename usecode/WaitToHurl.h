#pragma once
// Waits, then lifts an item by one unit and throws it with a small random sideways push; while the
// item cannot be lifted it tries again every 1 to 2 seconds. Nothing starts one: it comes back
// from saved games. The item is not on the item list, so only the process's own step notices that
// the item left the fast area.
//
// Saved layer, after the Process record: u32 version 1, u32 item row, i32 delay ms, 16 reserved
// bytes.

#include "world/ItemProcess.h"

class WaitToHurl : public ItemProcess {
public:
    static constexpr int type = 69;
    static constexpr std::uint32_t layerVersion = 1;

    WaitToHurl();
    WaitToHurl(Item* item, std::int32_t delayMs);

    void run() override;
    int save(std::FILE* file) override;
    // 0 for a refused Process record, another version or a short layer.
    int load(std::FILE* file) override;

    std::int32_t delay() const { return delay_; }
    const ItemHandle& item() const { return item_; }

private:
    ItemHandle item_;
    std::int32_t delay_ = 0;
};
