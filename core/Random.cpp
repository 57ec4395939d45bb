#include "core/Random.h"

#include "core/Quaternion.h"
#include "core/Vector3.h"

#include <cmath>

namespace {

std::uint32_t randomState = 0x0BAD0BADu;
std::uint32_t random15State = 1u;

constexpr float InverseOf32767 = 3.0518509e-05f;
constexpr float TwoPi = 6.2831855f;

std::uint32_t drawBelow(std::uint32_t n)
{
    const std::uint32_t r = nextRandom();
    return n == 0 ? 0 : r % n;
}

} // namespace

void seedRandom(std::uint32_t seed)
{
    randomState = seed | 1u;
}

std::uint32_t currentRandomState()
{
    return randomState;
}

std::uint32_t nextRandom()
{
    randomState *= 65539u;
    return randomState >> 16;
}

int randomBelow(int n)
{
    return static_cast<int>(drawBelow(n > 0 ? static_cast<std::uint32_t>(n) : 0u));
}

int randomBetween(int a, int b)
{
    const std::int64_t low = a < b ? a : b;
    const std::int64_t high = a < b ? b : a;
    const std::uint32_t span = static_cast<std::uint32_t>(high - low + 1);
    return static_cast<int>(low + drawBelow(span));
}

void seedRandom15(std::uint32_t state)
{
    random15State = state;
}

std::uint32_t currentRandom15State()
{
    return random15State;
}

int random15()
{
    random15State = random15State * 1664525u + 1013904223u;
    return static_cast<int>((random15State >> 16) & 0x7FFFu);
}

int randomInRange(int a, int b)
{
    const std::int64_t r = random15();
    const std::int64_t value = r * (static_cast<std::int64_t>(b) - a + 1) / 32767 + a;
    return value > b ? b : static_cast<int>(value);
}

float randomFloat(float a, float b)
{
    return (b - a) * static_cast<float>(random15()) * InverseOf32767 + a;
}

Vector3 randomInCone(const Vector3& axis, float maxAngle, float minAngle)
{
    Vector3 direction = axis;
    direction.normalize();
    Vector3 reference(0.0f, 0.0f, 1.0f);
    if (std::fabs(reference.dot(direction)) == 1.0f)
        reference = Vector3(1.0f, 0.0f, 0.0f);
    // Unit length, so that the tilt quaternion turns by exactly tilt radians.
    Vector3 perpendicular = direction.cross(reference);
    perpendicular.normalize();

    const float tilt = (maxAngle - minAngle) * static_cast<float>(random15()) * InverseOf32767 + minAngle;
    const Vector3 tilted = direction.rotated(Quaternion::fromAxisAngle(perpendicular, tilt));

    const float spin = static_cast<float>(random15()) * InverseOf32767 * TwoPi;
    return tilted.rotated(Quaternion::fromAxisAngle(direction, spin));
}
