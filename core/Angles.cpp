#include "core/Angles.h"

#include <cmath>

namespace angles {

constexpr float TwoPi = 6.2831855f;
constexpr float RadiansPerTurnPerMinuteMs = 0.00010471976f;   // 2π / 60,000

} // namespace angles

int normalizeDegrees(int degrees)
{
    const int remainder = degrees % 360;
    return remainder < 0 ? remainder + 360 : remainder;
}

float normalizeRadians(float radians)
{
    if (!std::isfinite(radians))
        return radians;
    long double x = radians;
    const long double turn = angles::TwoPi;
    // Far outside one turn, stepping would take (practically) forever: reduce first.
    if (std::fabs(x) > 64 * turn)
        x = std::fmod(x, turn);
    while (x < 0)
        x += turn;
    while (x >= turn)
        x -= turn;
    const float result = static_cast<float>(x);
    // Rounding to float may land exactly on 2π.
    return result >= angles::TwoPi ? 0.0f : result;
}

float timeToAngle(std::uint32_t milliseconds, float rate)
{
    return static_cast<float>(milliseconds) * rate * angles::RadiansPerTurnPerMinuteMs;
}
