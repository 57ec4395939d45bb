#pragma once
// A walk request: the goal, what may end the walk early and how close counts as there. The
// countdown and the watched value live in NPC records (they are saved as NPC field offsets).

#include <cstdint>

struct PathRequest {
    float goalX = 0.0f;
    float goalY = 0.0f;
    float goalHeight = 0.0f;
    // Milliseconds left, counted down while walking; null for none.
    std::int32_t* countdown = nullptr;
    // The walk ends once the pointed value differs from watchedValue; null for none.
    std::int32_t* watched = nullptr;
    std::int32_t watchedValue = 0;
    // 0x1 a collision ends the walk, 0x4 turn in place before stepping.
    std::uint8_t flags = 0;
    float arrivalRadiusSquared = 0.0f;
    // The pathfinder's own words.
    std::int32_t search[6] = {};
};
