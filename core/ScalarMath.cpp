#include "core/ScalarMath.h"

#include <bit>
#include <cmath>

namespace {

constexpr float Pi = 3.1415927f;
constexpr float TwoPi = 6.2831855f;
// Beyond this many turns, stepping by 2π would take (practically) forever: reduce first.
constexpr float StepLimit = 64.0f * TwoPi;

float reduceFarAngle(float radians)
{
    if (std::fabs(radians) <= StepLimit)
        return radians;
    return static_cast<float>(std::fmod(static_cast<double>(radians), static_cast<double>(TwoPi)));
}

} // namespace

float normalizeAngle(float radians)
{
    if (!std::isfinite(radians))
        return radians;
    float x = reduceFarAngle(radians);
    while (x >= Pi)
        x -= TwoPi;
    while (x < -Pi)
        x += TwoPi;
    return x;
}

float angleDifference(float a, float b)
{
    float d = b - a;
    if (!std::isfinite(d))
        return d;
    d = reduceFarAngle(d);
    while (d > Pi)
        d -= TwoPi;
    while (d < -Pi)
        d += TwoPi;
    return d;
}

int floorLog2(std::uint32_t n)
{
    return std::bit_width(n | 1u) - 1;
}

void roundToWhole(float& value)
{
    value = std::floor(value + 0.5f);
}

std::int32_t truncateToInt32(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<std::int32_t>(value);
}
