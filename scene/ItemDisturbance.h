#pragma once
// Where and when the world was last shaken (a container broke apart): the per-frame item settling
// lets the items near the point settle for a while after it.

#include "core/Vector3.h"

#include <cstdint>

struct ItemDisturbance {
    // System tick count (ms) of the last disturbance; 0 for none.
    std::uint32_t tick = 0;
    // World units.
    Vector3 position;
};

extern ItemDisturbance itemDisturbance;
