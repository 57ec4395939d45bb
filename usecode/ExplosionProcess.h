#pragma once
// Shows an explosion item (type 2135) where a missile landed for 1101 ms of game time, then
// removes it.
//
// Saved record, after the Process record: u32 version 1, u32 explosionItem row, i32 elapsed,
// i32 map, 4 u32 zeros.

#include "core/Process.h"
#include "world/ItemHandle.h"

class Item;

class ExplosionProcess : public Process {
public:
    static constexpr int type = 20;
    static constexpr std::uint32_t recordVersion = 1;
    static constexpr int explosionType = 2135;
    static constexpr std::int32_t lifetimeMs = 1101;

    ExplosionProcess();
    // The explosion item made at the item's position with its orientation.
    explicit ExplosionProcess(Item* at);

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

    const ItemHandle& explosionItem() const { return explosionItem_; }

private:
    ItemHandle explosionItem_;
    std::int32_t elapsed_ = 0;
    std::int32_t map_ = -1;
};
