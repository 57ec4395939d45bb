#pragma once
// Where and when the world was last shaken (a container broke apart): the per-frame item settling
// lets the items near the point settle for a while after it.

#include "core/Vector3.h"

#include <cstdint>

struct ItemDisturbance {
    using Clock = std::uint32_t (*)();

    // Reading (ms) of the disturbance clock at the last disturbance; 0 before the first.
    std::uint32_t tick = 0;
    // World units.
    Vector3 position;

    // The clock a disturbance is stamped with, the one the settling reads; null gives the
    // platform's tick count.
    static void setClock(Clock clock);
    // The record takes the clock's reading and the point.
    static void record(const Vector3& point);
};

extern ItemDisturbance itemDisturbance;
