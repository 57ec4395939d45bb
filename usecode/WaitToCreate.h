#pragma once
// Holds an item that is to appear where it does not fit yet: every 16th frame it looks again and,
// once the place is free, runs the appear step. A place outside the loaded fast area ends it
// without the item.
//
// Saved layer, after the ItemProcess record: u32 version 1, u32 item row, u32 appear action,
// position (i32 x, i32 y, i16 height, 2 bytes padding), i32 frame countdown, u32 appear argument,
// 16 reserved bytes.

#include "core/WorldPoint.h"
#include "world/ItemProcess.h"

#include <cstdint>

class WaitToCreate : public ItemProcess {
public:
    static constexpr int type = 9;
    static constexpr std::uint32_t layerVersion = 1;
    static constexpr std::int32_t checkFrames = 16;

    WaitToCreate();
    WaitToCreate(Item* item, int appearAction, const WorldPoint& position, std::uint32_t appearArgument);

    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

private:
    ItemHandle item;
    std::uint32_t action = 0;
    WorldPoint position;
    std::int32_t countdown = checkFrames;
    std::uint32_t argument = 0;
};
