#pragma once
// A local fog zone placed by an item: colour 0xRRGGBB, radius in units of 64 world units,
// strength in percent.

#include "core/Vector3.h"

#include <cstdint>

struct FogZone {
    Vector3 position;
    std::int32_t colour = 0;
    std::int32_t radius = 0;
    std::int32_t strength = 0;
};
