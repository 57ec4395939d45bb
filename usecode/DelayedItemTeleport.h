#pragma once
// Moves an item to a point on the first scheduler pass after it is made, then ends: a portcullis
// coming back into the fast area is put at its open or closed place this way.
//
// Saved record (no Process part): u32 version 0, u32 item row, position (i32 x, i32 y, i16 z,
// 2 padding bytes), u32 keepFlags, 4 u32 zeros. A loaded one takes the highest free pid.

#include "core/Process.h"
#include "core/WorldPoint.h"
#include "world/ItemHandle.h"

class DelayedItemTeleport : public Process {
public:
    static constexpr int type = 214;
    static constexpr std::uint32_t recordVersion = 0;

    DelayedItemTeleport();
    DelayedItemTeleport(const ItemHandle& item, const WorldPoint& position, std::uint32_t keepFlags);

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

    const WorldPoint& position() const { return position_; }
    const ItemHandle& item() const { return item_; }

private:
    ItemHandle item_;
    WorldPoint position_;
    std::uint32_t keepFlags_ = 0;
};
