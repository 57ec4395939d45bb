/*
 * Checks the random helpers in two ways: the raw sequence against its recurrence worked out by
 * hand, and the derived ranges by drawing many values and looking at the extremes. The generator
 * keeps its state between calls, so tests that depend on particular draws call seedRandom first.
 * The statistical tests hold their bounds for every draw and ask only that the extremes come close
 * to the ends.
 */
#include "core/Random.h"
#include "core/Vector3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

TEST(RandomTest, SeededSequenceIsTheMultiplicativeGenerator)
{
    seedRandom(0x12345678u);
    // The state starts one above this even seed, so it is odd. An odd number times the odd 65539
    // stays odd modulo 2^32, so the state can never fall to zero and stick there. Each draw
    // returns the upper 16 bits.
    std::uint32_t state = 0x12345679u;
    for (int i = 0; i < 5; ++i) {
        state *= 65539u;
        EXPECT_EQ(nextRandom(), state >> 16) << "draw " << i;
    }
    seedRandom(0x12345678u);
    EXPECT_EQ(nextRandom(), (0x12345679u * 65539u) >> 16);
}

TEST(RandomTest, BelowAlwaysDrawsAndStaysInRange)
{
    seedRandom(1);
    EXPECT_EQ(randomBelow(0), 0);
    // This is the second draw after the seed if randomBelow(0) used up one, and it is compared
    // with a plain second draw below.
    const std::uint32_t afterOne = nextRandom();
    seedRandom(1);
    nextRandom();
    EXPECT_EQ(nextRandom(), afterOne) << "randomBelow(0) advanced the state by one draw";

    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(randomBelow(1), 0);
        const int r = randomBelow(7);
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 7);
    }
}

TEST(RandomTest, BetweenAcceptsEitherOrderAndCoversTheSpan)
{
    seedRandom(99);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int r = (i % 2) ? randomBetween(5, 2) : randomBetween(2, 5);
        EXPECT_GE(r, 2);
        EXPECT_LE(r, 5);
        seen.insert(r);
    }
    // Both ends are included, so 2 to 5 has four possible values, and all of them must turn up.
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(randomBetween(-3, -3), -3);
}

TEST(RandomTest, FifteenBitGeneratorAndItsRanges)
{
    int highest = 0;
    std::set<int> inRange;
    for (int i = 0; i < 200000; ++i) {
        const int r = random15();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
        highest = std::max(highest, r);
        EXPECT_EQ(randomInRange(3, 3), 3);
        const int v = randomInRange(0, 9);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 9);
        inRange.insert(v);
    }
    EXPECT_GT(highest, 32000);
    EXPECT_EQ(inRange.size(), 10u);
}

TEST(RandomTest, RandomFloatStaysBetweenItsBounds)
{
    const struct {
        float a, b;
    } cases[] = {{0.0f, 5.0f}, {10.0f, 20.0f}, {-3.0f, -1.0f}, {2.5f, 2.5f}};
    for (const auto& c : cases) {
        // Each extreme starts at the opposite bound, so the closing checks pass only if draws
        // really came near both ends.
        float low = c.b, high = c.a;
        for (int i = 0; i < 5000; ++i) {
            const float v = randomFloat(c.a, c.b);
            low = std::min(low, v);
            high = std::max(high, v);
        }
        EXPECT_GE(low, c.a) << c.a << ".." << c.b;
        // Rounding may lift a result slightly above the upper bound, so the slack grows with its
        // size: about 2e-5 at 20.
        EXPECT_LE(high, c.b + std::fabs(c.b) * 1e-6f + 1e-6f) << c.a << ".." << c.b;
        EXPECT_LE(low, c.a + (c.b - c.a) * 0.01f) << "reaches near the lower bound";
        EXPECT_GE(high, c.b - (c.b - c.a) * 0.01f) << "reaches near the upper bound";
    }
}

TEST(RandomTest, ConeVectorsAreUnitAndTiltedBetweenTheAngles)
{
    const struct {
        Vector3 axis;
        float maxAngle, minAngle;
    } cases[] = {
        {{0, 0, 1}, 0.5f, 0.0f},
        {{0, 0, -2}, 0.3f, 0.1f},
        {{1, 0, 0}, 0.5f, 0.2f},
        {{1, 0, 1}, 1.0f, 0.6f},
        {{3, -4, 12}, 0.4f, 0.4f},
    };
    for (const auto& c : cases) {
        Vector3 unitAxis = c.axis;
        unitAxis.normalize();
        float lowest = 10.0f, highest = -10.0f;
        for (int i = 0; i < 2000; ++i) {
            // The larger angle is passed first, and the axis need not have unit length.
            const Vector3 v = randomInCone(c.axis, c.maxAngle, c.minAngle);
            ASSERT_NEAR(v.length(), 1.0f, 1e-4f);
            // Rounding can push the dot product just past 1, where acos would return NaN.
            const float angle = std::acos(std::clamp(v.dot(unitAxis), -1.0f, 1.0f));
            lowest = std::min(lowest, angle);
            highest = std::max(highest, angle);
        }
        // acos is steep near 1: an error of 1e-6 in the dot product shifts an angle near zero by
        // about 1.4e-3, hence the slack of 2e-3.
        EXPECT_GE(lowest, c.minAngle - 2e-3f) << "axis " << c.axis.x << "," << c.axis.y << "," << c.axis.z;
        EXPECT_LE(highest, c.maxAngle + 2e-3f) << "axis " << c.axis.x << "," << c.axis.y << "," << c.axis.z;
        EXPECT_LE(lowest, c.minAngle + (c.maxAngle - c.minAngle) * 0.05f + 2e-3f);
    }
}

} // namespace
