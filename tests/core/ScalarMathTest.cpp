/*
 * Pins the edge behaviour of the scalar helpers with tables of inputs and expected results:
 * folding angles, integer logarithms, rounding and truncation. The two angle functions treat half
 * a turn differently, so each has its own table. Huge, infinite and NaN inputs are checked apart,
 * because they have no ordinary expected value or must come back in a set form.
 */
#include "core/ScalarMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace scalarmathtest {

constexpr float Pi = 3.1415927f;
constexpr float HalfPi = 1.5707964f;
const float Infinity = std::numeric_limits<float>::infinity();
const float NaN = std::numeric_limits<float>::quiet_NaN();

TEST(ScalarMathTest, NormalizeAngleFoldsIntoHalfOpenRange)
{
    const struct {
        float in, out;
    } cases[] = {
        {3 * HalfPi, -HalfPi}, {-Pi, -Pi}, {Pi, -Pi},      {0, 0},        {1, 1},
        {-HalfPi, -HalfPi},    {7.0f, 7.0f - 6.2831855f}, {-5 * HalfPi, -HalfPi}, {20.0f, 20.0f - 3 * 6.2831855f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(normalizeAngle(c.in), c.out, 1e-5f) << c.in;
    // The tolerance above would also accept a value slightly below -Pi, so the upper end is
    // checked again for landing exactly on the lower one.
    EXPECT_EQ(normalizeAngle(Pi), -Pi);

    // Far values end in range instead of stepping for ever; non-finite ones come back unchanged.
    for (const float far : {1e30f, -1e30f, 123456.0f, std::numeric_limits<float>::max()}) {
        const float r = normalizeAngle(far);
        EXPECT_GE(r, -Pi) << far;
        EXPECT_LT(r, Pi) << far;
    }
    EXPECT_EQ(normalizeAngle(Infinity), Infinity);
    EXPECT_EQ(normalizeAngle(-Infinity), -Infinity);
    EXPECT_TRUE(std::isnan(normalizeAngle(NaN)));
}

TEST(ScalarMathTest, AngleDifferenceFoldsIntoClosedRange)
{
    // The result is b - a folded by whole turns: 0.1 to 6.3 is 6.2, less 6.2831855 gives about
    // -0.083. Differences of Pi and -Pi both stay as they are, unlike in normalizeAngle.
    const struct {
        float a, b, out;
    } cases[] = {
        {0, 3 * HalfPi, -HalfPi}, {0, Pi, Pi},         {0, -Pi, -Pi},   {HalfPi, -HalfPi, -Pi},
        {0.1f, 6.3f, 6.2f - 6.2831855f}, {-3, 3, 6.0f - 6.2831855f}, {3, -3, 6.2831855f - 6.0f},
        {1, 1, 0},                {0, 7.0f, 7.0f - 6.2831855f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(angleDifference(c.a, c.b), c.out, 1e-5f) << c.a << " to " << c.b;
    // The difference is 2e30, where neighbouring floats lie far more than a turn apart, so only
    // the range can be checked.
    const float far = angleDifference(-1e30f, 1e30f);
    EXPECT_GE(far, -Pi);
    EXPECT_LE(far, Pi);
    EXPECT_TRUE(std::isnan(angleDifference(0, NaN)));
    EXPECT_EQ(angleDifference(0, Infinity), Infinity);
}

TEST(ScalarMathTest, FloorLog2)
{
    // 0 has no logarithm and yields 0. 1023 is just below 2^10 and gives 9, while 1024 gives 10.
    const struct {
        std::uint32_t n;
        int log;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {1023, 9}, {1024, 10}, {0x80000000u, 31}, {0xFFFFFFFFu, 31}};
    for (const auto& c : cases)
        EXPECT_EQ(floorLog2(c.n), c.log) << c.n;
}

TEST(ScalarMathTest, RoundingAndTruncation)
{
    // Halves round upwards, as floor(x + 0.5) would: 2.5 gives 3 and -2.5 gives -2. Truncation
    // drops the fraction and saturates, so 3e9 becomes INT32_MAX.
    const struct {
        float in, rounded;
        std::int32_t truncated;
    } cases[] = {
        {2.5f, 3, 2},     {-2.5f, -2, -2}, {1.49f, 1, 1},  {-0.2f, 0, 0}, {-0.9f, -1, 0},
        {-1.9f, -2, -1},  {1.9f, 2, 1},    {0, 0, 0},      {-1e9f, -1e9f, -1000000000},
        {3e9f, 3e9f, INT32_MAX}, {-3e9f, -3e9f, INT32_MIN},
    };
    for (const auto& c : cases) {
        float r = c.in;
        roundToWhole(r);
        EXPECT_EQ(r, c.rounded) << c.in;
        EXPECT_EQ(truncateToInt32(c.in), c.truncated) << c.in;
    }
    EXPECT_EQ(truncateToInt32(NaN), 0);
    EXPECT_EQ(truncateToInt32(Infinity), INT32_MAX);
}

} // namespace scalarmathtest
