#pragma once
// The search point and filters of the activities' world queries, passed by value.

#include <cstdint>

class Item;

struct ActivityQuery {
    // queryFlags bits.
    static constexpr std::int32_t dropDormant = 1;        // drop candidates with item flag 0x40000
    static constexpr std::int32_t dropDormantDying = 2;   // drop those with 0x40000 and 0x100 together
    static constexpr std::int32_t pickRandom = 4;         // a random accepted one, not the nearest
    static constexpr std::int32_t needLineOfSight = 8;    // a free line from the search point
    static constexpr std::int32_t rejectTaken = 16;       // reject item flag 0x4000
    static constexpr std::int32_t rejectNotSolid = 32;    // (16 clear) reject those without flag 0x2
    static constexpr std::int32_t npcsOnly = 64;          // (16 and 32 clear) reject types above 511
    static constexpr std::uint32_t takenFlag = 0x4000;

    // The search point: the centre of the square searched, and its height.
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int16_t z = 0;
    // A candidate whose height differs from z by more than this is rejected.
    std::int32_t heightBand = 0;
    std::int32_t queryFlags = 0;
    Item* excludedItem = nullptr;
    // The asking item's type, excused in line-of-sight tests.
    std::uint16_t ownType = 0;
};
