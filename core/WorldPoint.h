#pragma once

#include <cstdint>

class Vector3;

// Integer world position: x east, y north in world units, z the height.
class WorldPoint {
public:
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int16_t z = 0;

    WorldPoint() = default;
    WorldPoint(std::int32_t x, std::int32_t y, std::int16_t z) : x(x), y(y), z(z) {}
    // Each component truncated towards zero; z keeps the low 16 bits of its 32-bit value, so
    // heights outside −32,768 to 32,767 wrap. Values beyond the 32-bit range saturate, NaN gives 0.
    explicit WorldPoint(const Vector3& v);

    bool operator==(const WorldPoint&) const = default;
};
