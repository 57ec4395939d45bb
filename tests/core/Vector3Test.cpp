/*
 * Exercises Vector3 arithmetic, comparison, normalising, angles, rotation and the conversion to
 * and from WorldPoint, mostly through tables of inputs and expected values. Results that floats
 * hold exactly are compared with a tolerance of 0, and those that go through roots or trigonometry
 * get a small one. Zero vectors, NaN and values beyond the integer range recur, because division,
 * acos and integer casts would otherwise go wrong on them.
 */
#include "core/Vector3.h"

#include "core/Quaternion.h"
#include "core/WorldPoint.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vector3test {

constexpr float Pi = 3.1415927f;
constexpr float HalfPi = 1.5707964f;
const float NaN = std::numeric_limits<float>::quiet_NaN();

// Compares component by component because the == of Vector3 ignores differences below a hundredth.
// A tolerance of 0 asks for numeric equality, under which -0 still matches 0.
void expectNear(const Vector3& v, const Vector3& expected, float tolerance = 1e-6f)
{
    EXPECT_NEAR(v.x, expected.x, tolerance);
    EXPECT_NEAR(v.y, expected.y, tolerance);
    EXPECT_NEAR(v.z, expected.z, tolerance);
}

TEST(Vector3Test, ConstantsHoldTheirBitPatterns)
{
    // 0x00800000 is the smallest normal float and 0x7F7FFFFF the largest finite one.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(Vector3::tiny.x), 0x00800000u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(Vector3::tiny.z), 0x00800000u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(Vector3::huge.y), 0x7F7FFFFFu);
    EXPECT_EQ(Vector3::huge.x, std::numeric_limits<float>::max());
    expectNear(Vector3::zero, Vector3(0, 0, 0), 0);
    expectNear(Vector3::unitX, Vector3(1, 0, 0), 0);
    expectNear(Vector3::unitY, Vector3(0, 1, 0), 0);
    expectNear(Vector3::unitZ, Vector3(0, 0, 1), 0);
}

TEST(Vector3Test, ArithmeticIsComponentwise)
{
    const Vector3 a(1, 2, 3), b(4, -5, 6);
    expectNear(-a, Vector3(-1, -2, -3), 0);
    expectNear(a + b, Vector3(5, -3, 9), 0);
    expectNear(a - b, Vector3(-3, 7, -3), 0);
    expectNear(a * 2.0f, Vector3(2, 4, 6), 0);
    expectNear(a / 4.0f, Vector3(0.25f, 0.5f, 0.75f), 0);
    expectNear(a.plusX(1), Vector3(2, 2, 3), 0);
    expectNear(a.plusY(1), Vector3(1, 3, 3), 0);
    expectNear(a.plusZ(1), Vector3(1, 2, 4), 0);

    Vector3 v = a;
    v += b;
    v -= Vector3(1, 1, 1);
    expectNear(v, Vector3(4, -4, 8), 0);
    v *= 0.5f;
    v /= 2.0f;
    expectNear(v, Vector3(1, -1, 2), 0);
    v.set(7, 8, 9);
    expectNear(v, Vector3(7, 8, 9), 0);
    v.assign(b);
    expectNear(v, b, 0);
    v.setZero();
    expectNear(v, Vector3(0, 0, 0), 0);
    // 70000 does not fit in 16 bits, so a detour through a WorldPoint height would show up here.
    expectNear(Vector3::fromInts(-3, 0, 70000), Vector3(-3, 0, 70000), 0);

    EXPECT_EQ(a.dot(b), 12.0f);
    expectNear(Vector3::unitX.cross(Vector3::unitY), Vector3::unitZ, 0);
    expectNear(Vector3::unitY.cross(Vector3::unitX), -Vector3::unitZ, 0);
    EXPECT_EQ(Vector3(3, 0, 4).length(), 5.0f);
    EXPECT_EQ(Vector3(3, 4, 12).length(), 13.0f);
    EXPECT_EQ(Vector3(3, 4, 12).lengthXY(), 5.0f);
    EXPECT_EQ(Vector3(3, 4, 12).lengthSquared(), 169.0f);
}

TEST(Vector3Test, EqualityIsToTwoDecimalsByTruncation)
{
    // Each component is compared as whole hundredths with the rest dropped: 1.004 and 1.009 both
    // count as 100, and 1.01 as 101. Two close values can therefore differ while two more distant
    // ones are equal.
    const struct {
        Vector3 a, b;
        bool equal;
    } cases[] = {
        {{1.004f, 0, 0}, {1.009f, 0, 0}, true},
        {{1.009f, 0, 0}, {1.01f, 0, 0}, false},
        {{-0.005f, 0, 0}, {0.005f, 0, 0}, true},   // both truncate to 0, not floor to −1 and 0
        {{0, -1.239f, 0}, {0, -1.231f, 0}, true},
        {{0, -1.239f, 0}, {0, -1.241f, 0}, false},
        {{0, 0, 5.0f}, {0, 0, 5.01f}, false},
        {{0, 0, 5.0f}, {0, 0, 5.009f}, true},
        // Out of the integer range the values still compare as numbers.
        {Vector3::huge, Vector3::huge, true},
        {{1e20f, 0, 0}, {2e20f, 0, 0}, false},
        {{NaN, 0, 0}, {NaN, 0, 0}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.x << ", " << c.a.y << ", " << c.a.z;
        EXPECT_EQ(c.b == c.a, c.equal);
    }
}

TEST(Vector3Test, NormalizeExactAndFast)
{
    const Vector3 cases[] = {{3, 0, 4}, {0, -0.001f, 0}, {1e5f, 2e5f, -3e5f}, {1, 1, 1}, {0, 7, 0}};
    for (const Vector3& c : cases) {
        Vector3 exact = c;
        exact.normalize();
        EXPECT_NEAR(exact.length(), 1.0f, 1e-6f);
        Vector3 fast = c;
        fast.fastNormalize();
        // One refinement with 1.47 and 0.47 leaves up to about 1% of error.
        expectNear(fast, exact, 0.01f);
        EXPECT_NEAR(fast.length(), 1.0f, 0.01f);
    }
    Vector3 v(3, 0, 4);
    v.normalize();
    expectNear(v, Vector3(0.6f, 0, 0.8f));

    // A zero vector has no direction, so both versions must leave it at 0 instead of dividing by
    // its length and producing NaN.
    for (void (Vector3::*op)() : {&Vector3::normalize, &Vector3::fastNormalize}) {
        Vector3 zero;
        (zero.*op)();
        expectNear(zero, Vector3(0, 0, 0), 0);
    }
}

TEST(Vector3Test, HeadingAndPolarAngle)
{
    // Heading is 0 along +Y and grows towards -X, so (-1, 0, 0) gives HalfPi. Straight back along
    // -Y comes out as -Pi, not Pi. The polar angle is measured from +Z. Vectors along Z have no
    // heading and yield 0, and the zero vector yields 0 for both angles.
    const struct {
        Vector3 v;
        float heading, polar;
    } cases[] = {
        {{0, 1, 0}, 0, HalfPi},         {{0, 5, 0}, 0, HalfPi},           {{-1, 0, 0}, HalfPi, HalfPi},
        {{1, 0, 0}, -HalfPi, HalfPi},   {{0, -1, 0}, -Pi, HalfPi},        {{-1, 1, 0}, Pi / 4, HalfPi},
        {{0, 0, 5}, 0, 0},              {{0, 0, -2}, 0, Pi},              {{1, 0, 1}, -HalfPi, Pi / 4},
        {{0, 0, 0}, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(c.v.heading(), c.heading, 1e-6f) << c.v.x << ", " << c.v.y << ", " << c.v.z;
        EXPECT_NEAR(c.v.polarAngle(), c.polar, 1e-6f) << c.v.x << ", " << c.v.y << ", " << c.v.z;
    }
}

TEST(Vector3Test, AngleToStaysFiniteForParallelVectors)
{
    // The cosine of this vector and its multiples rounds to just beyond ±1.
    const Vector3 skew(1.85f, 0.55f, -6.5f);
    // acos returns NaN for a cosine beyond ±1, so the value has to be limited first; the multiples
    // of skew try both ends. A zero vector gives an angle of 0 instead of 0 / 0.
    const struct {
        Vector3 a, b;
        float angle;
    } cases[] = {
        {{1, 0, 0}, {0, 3, 0}, HalfPi},
        {{1, 0, 0}, {-2, 0, 0}, Pi},
        {{1, 1, 0}, {1, 0, 0}, Pi / 4},
        {{0, 0, 0}, {1, 0, 0}, 0},
        {skew, skew * 3.0f, 0},
        {skew, skew * -3.0f, Pi},
    };
    // acos is steep near ±1: a cosine off by 1e-7 moves the angle by about 4.5e-4, so the
    // tolerance is wider than elsewhere.
    for (const auto& c : cases)
        EXPECT_NEAR(c.a.angleTo(c.b), c.angle, 1e-3f) << c.a.x << ", " << c.a.y << ", " << c.a.z;
}

TEST(Vector3Test, SnapToThousandthsTruncatesTowardZero)
{
    // Flooring would turn -1.2345 into -1.235. 0.0009 is less than one thousandth and becomes 0.
    Vector3 v(1.2345f, -1.2345f, 0.0009f);
    v.snapToThousandths();
    EXPECT_EQ(v.x, 1.234f);
    EXPECT_EQ(v.y, -1.234f);
    EXPECT_EQ(v.z, 0.0f);
    Vector3 far(1e20f, -1e20f, NaN);   // beyond the integer range: unchanged, no fault
    far.snapToThousandths();
    EXPECT_EQ(far.x, 1e20f);
    EXPECT_EQ(far.y, -1e20f);
    EXPECT_TRUE(std::isnan(far.z));
}

TEST(Vector3Test, IsOnSegment)
{
    const Vector3 a(0, 0, 0), b(4, 0, 0);
    // The rejected points fail in different ways: (5, 0, 0) and (-1, 0, 0) are on the line but
    // past an end, while (2, 0.5, 0) lies between the ends but off the line.
    const struct {
        Vector3 p;
        bool on;
    } cases[] = {
        {{0, 0, 0}, true},      {{4, 0, 0}, true},     {{4.005f, 0, 0}, true},   // ends, to two decimals
        {{2, 0, 0}, true},      {{1, 0, 0}, true},     {{2, 0.5f, 0}, false},
        {{-1, 0, 0}, false},    {{5, 0, 0}, false},    {{2, 0, -1}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.p.isOnSegment(a, b), c.on) << c.p.x << ", " << c.p.y << ", " << c.p.z;
    // With both ends equal the segment has no direction, and a point elsewhere must still be
    // rejected.
    EXPECT_FALSE(Vector3(1, 0, 0).isOnSegment(a, a));
}

TEST(Vector3Test, RotationsAreRightHanded)
{
    // Positive quarter turns carry X to Y about Z, Y to Z about X, and Z to X about Y.
    const struct {
        char axis;
        Vector3 in, out;
    } cases[] = {
        {'Z', {1, 0, 0}, {0, 1, 0}}, {'Z', {0, 1, 0}, {-1, 0, 0}},
        {'X', {0, 1, 0}, {0, 0, 1}}, {'X', {0, 0, 1}, {0, -1, 0}},
        {'Y', {0, 0, 1}, {1, 0, 0}}, {'Y', {1, 0, 0}, {0, 0, -1}},
    };
    for (const auto& c : cases) {
        const Vector3 byQuaternion = c.in.rotated(Quaternion::fromAxisLetter(c.axis, HalfPi));
        const Vector3 byAxis = c.axis == 'X' ? c.in.rotatedX(HalfPi) : c.axis == 'Y' ? c.in.rotatedY(HalfPi)
                                                                                       : c.in.rotatedZ(HalfPi);
        SCOPED_TRACE(c.axis);
        expectNear(byQuaternion, c.out);
        expectNear(byAxis, c.out);
        // The inputs are at right angles to their axis, so turning the other way gives exactly the
        // opposite vector.
        expectNear(c.in.rotated(Quaternion::fromAxisLetter(c.axis, -HalfPi)), -c.out);
    }
}

TEST(Vector3Test, WorldPointConversionTruncatesTowardZero)
{
    // Only the height is cut to 16 bits: 40000 - 65536 is -25536 and 65537 - 65536 is 1. x and y
    // have 32 bits and saturate at their limits.
    const struct {
        Vector3 v;
        WorldPoint p;
    } cases[] = {
        {{10.9f, -10.9f, 40000.0f}, {10, -10, -25536}},   // heights wrap in 16 bits
        {{-0.9f, 0.9f, -0.9f}, {0, 0, 0}},
        {{-2.5f, 2.5f, -32768.7f}, {-2, 2, -32768}},
        {{123456.75f, -7.0f, 65537.0f}, {123456, -7, 1}},
        {{3e9f, -3e9f, NaN}, {INT32_MAX, INT32_MIN, 0}},   // saturates instead of faulting
    };
    for (const auto& c : cases) {
        const WorldPoint p(c.v);
        EXPECT_EQ(p.x, c.p.x) << c.v.x;
        EXPECT_EQ(p.y, c.p.y) << c.v.y;
        EXPECT_EQ(p.z, c.p.z) << c.v.z;
    }

    // 16777216 is 2^24, up to which a float holds every whole number, so this conversion can be
    // compared exactly.
    const WorldPoint small(-5, 16777216, -32768);
    expectNear(Vector3::fromPosition(small), Vector3(-5, 16777216, -32768), 0);
    Vector3 v;
    v = WorldPoint(16777217, 3, 7);   // beyond 2^24: the nearest float
    expectNear(v, Vector3(16777216.0f, 3, 7), 0);
}

} // namespace vector3test
