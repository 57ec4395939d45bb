#pragma once
// Steering the second generator in tests.

#include "core/Random.h"

#include <cstdint>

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
