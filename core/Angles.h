#pragma once

#include <cstdint>

// Whole degrees into 0 to 359.
int normalizeDegrees(int degrees);
// Radians moved by whole turns into [0, 2π). NaN and infinities are answered unchanged.
float normalizeRadians(float radians);
// The angle turned in milliseconds at rate turns per minute, in radians.
float timeToAngle(std::uint32_t milliseconds, float rate);
