#pragma once
// Steering the second generator in tests.

#include "core/Random.h"

#include <array>
#include <cstdint>
#include <initializer_list>

// Seeds the second generator so that its next randomInRange(low, high) answers value.
inline void nextRollIs(int low, int high, int value)
{
    for (std::uint32_t seed = 1;; ++seed) {
        seedRandom15(seed);
        if (randomInRange(low, high) == value) {
            seedRandom15(seed);
            return;
        }
    }
}

// Seeds the second generator so that its next draws answer the rolls in turn, each {low, high, value}.
inline void nextRollsAre(std::initializer_list<std::array<int, 3>> rolls)
{
    for (std::uint32_t seed = 1;; ++seed) {
        seedRandom15(seed);
        bool all = true;
        for (const std::array<int, 3>& roll : rolls)
            if (randomInRange(roll[0], roll[1]) != roll[2]) {
                all = false;
                break;
            }
        if (all) {
            seedRandom15(seed);
            return;
        }
    }
}
