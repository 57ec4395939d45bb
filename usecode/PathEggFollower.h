#pragma once
// Walks an item from path egg to path egg (items of type 1134 by tag, found within 1280 units of
// the item): the first egg's tag in flag bits 0-10, the slowness in bits 11-15 in ms per world unit
// (0 counts as 1). At each egg the egg's trigger 2 runs, then the item's, and the next tag follows;
// after the last egg the path starts again at the first. A blocked slide runs the item's trigger
// 3 and ends. Item property 72 holds the tag where an earlier follower stopped (0: none): a new
// follower starts there, and a terminated one writes its current tag back.
//
// Saved layer, after the ItemProcess record: u32 version 1, u32 item row, u32 egg row, u32 first
// tag, i32 current tag, u32 T x 500, u32 elapsed ms, 3 floats leg direction, leg start (i32 x, i32
// y, i16 height, 2 bytes padding), f32 leg duration ms, u32 first-run flag, 16 reserved bytes.

#include "core/Vector3.h"
#include "core/WorldPoint.h"
#include "world/ItemProcess.h"

#include <cstdint>

class PathEggFollower : public ItemProcess {
public:
    static constexpr int type = 73;
    static constexpr std::uint32_t layerVersion = 1;
    static constexpr int pathEggType = 1134;
    static constexpr int stopProperty = 72;

    PathEggFollower();
    PathEggFollower(std::uint32_t flags, Item* item);

    void run() override;
    // Writes the current tag into the item's property 72 while the item exists.
    void terminate() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

    std::int32_t getCurrentTag() const { return currentTag; }

private:
    // A leg from the item's position toward the egg with the tag; false when there is none.
    bool setUpLeg(std::int32_t tag);
    // Reached the target egg: the triggers, then the next leg; false when the follower ended.
    bool arrive();

    ItemHandle item;
    ItemHandle egg;
    std::uint32_t firstTag = 0;
    std::int32_t currentTag = -1;
    std::uint32_t slowness = 500; // T x 500
    std::uint32_t elapsed = 0;
    Vector3 direction;
    WorldPoint legStart;
    float legDuration = 0.0f;
    bool firstRun = false;
};
