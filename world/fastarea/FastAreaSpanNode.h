#pragma once
// One cell an item's footprint reaches: filed in that cell's span list and chained to the item's
// other nodes. The item's own node (kind 0, in its home cell) leads the chain of its kind-1 nodes.

#include <cstdint>

struct FastAreaSpanNode {
    static constexpr int kindHome = 0;
    static constexpr int kindReach = 1;

    FastAreaSpanNode* next = nullptr;
    FastAreaSpanNode* prev = nullptr;
    FastAreaSpanNode* nextOfItem = nullptr;
    // Signed link of the item in the current store (positive full, negative compact).
    std::int32_t item = 0;
    // Index of the cell the node is filed in.
    int cell = 0;
    int kind = kindHome;
    // Footprint, world units.
    std::int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};
