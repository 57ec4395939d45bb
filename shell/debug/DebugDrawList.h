#pragma once
// The debug draw list: points, lines, rays, boxes and screen marks that the game's code files
// under a category (0 collision, 1 physics, 2 fast area, 3 wall, 4 pathfind) for drawing over the
// view. For now nothing files primitives, so the list stays empty.

#include <cstdint>

class DebugDrawList {
public:
    static constexpr std::uint32_t flagEnabled = 0x1;
    static constexpr std::uint32_t initialCategoryMask = 27; // categories 0, 1, 3 and 4

    DebugDrawList();
    ~DebugDrawList();
    DebugDrawList(const DebugDrawList&) = delete;
    DebugDrawList& operator=(const DebugDrawList&) = delete;

    bool isEnabled() const { return (flags_ & flagEnabled) != 0; }
    void setEnabled(bool enabled);
    // Frees every primitive.
    void clear();

    std::uint32_t categoryMask() const { return categoryMask_; }

private:
    std::uint32_t flags_ = 0;
    std::uint32_t categoryMask_ = initialCategoryMask;
};

// Published by the constructor; null while none exists.
extern DebugDrawList* debugDrawList;
