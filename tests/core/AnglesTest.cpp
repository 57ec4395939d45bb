/*
 * Checks with tables and single values that angles are brought into one full turn, for whole
 * degrees and for radians, and that a time and a speed give the right angle.
 */
#include "core/Angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr float TwoPi = 6.2831855f;

TEST(AnglesTest, NormalizeDegreesTable)
{
    // The extreme integers show that negation or repeated steps do not overflow: 2147483647 leaves
    // 127, and the lowest int leaves -128, hence 232.
    const struct {
        int in, out;
    } cases[] = {{0, 0},     {359, 359}, {360, 0},  {725, 5}, {-1, 359}, {-360, 0},
                 {-720, 0},  {-361, 359}, {1080, 0}, {2147483647, 127}, {-2147483647 - 1, 232}};
    for (const auto& c : cases)
        EXPECT_EQ(normalizeDegrees(c.in), c.out) << c.in;
}

TEST(AnglesTest, NormalizeRadiansTable)
{
    const struct {
        float in, out;
    } cases[] = {{-0.5f, TwoPi - 0.5f}, {TwoPi, 0.0f}, {0.0f, 0.0f}, {1.0f, 1.0f},
                 {3 * TwoPi + 1.0f, 1.0f}, {-3 * TwoPi + 1.0f, 1.0f}, {1e30f, static_cast<float>(std::fmod(double(1e30f), double(TwoPi)))}};
    for (const auto& c : cases) {
        const float r = normalizeRadians(c.in);
        EXPECT_NEAR(r, c.out, 1e-5f) << c.in;
        EXPECT_GE(r, 0.0f) << c.in;
        EXPECT_LT(r, TwoPi) << c.in;
    }
    // NaN is unequal even to itself, so it needs isnan(); infinity comes back unchanged.
    EXPECT_TRUE(std::isnan(normalizeRadians(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ(normalizeRadians(std::numeric_limits<float>::infinity()), std::numeric_limits<float>::infinity());
}

TEST(AnglesTest, TimeToAngle)
{
    EXPECT_NEAR(timeToAngle(60000, 1.0f), TwoPi, 1e-4f);   // one turn per minute for a minute
    EXPECT_NEAR(timeToAngle(15000, 2.0f), TwoPi / 2, 1e-4f);
    EXPECT_EQ(timeToAngle(0, 5.0f), 0.0f);
}

} // namespace
