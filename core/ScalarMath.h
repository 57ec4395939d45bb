#pragma once

#include <cstdint>

// Radians moved by whole turns into [−π, π). NaN and infinities are answered unchanged.
float normalizeAngle(float radians);
// b − a in radians, moved by whole turns into [−π, π]. NaN and infinities are answered unchanged.
float angleDifference(float a, float b);
// The index of the highest set bit of n | 1: 0 and 1 give 0, 2 and 3 give 1, 4 gives 2.
int floorLog2(std::uint32_t n);
// Replaces value by floor(value + 0.5).
void roundToWhole(float& value);
// value truncated towards zero; beyond the int32 range it saturates, and NaN gives 0.
std::int32_t truncateToInt32(float value);
