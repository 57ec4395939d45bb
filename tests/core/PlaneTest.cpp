/*
 * Checks a plane kept as a normal and an offset d, where the signed distance of a point is normal
 * · point + d. Distances within about 0.01 of the plane count as exactly 0, and the intersection
 * tests rely on that band to absorb rounding. Planes are built from three points or from a normal
 * and a point, then measured, flipped and met with lines and rays.
 */
#include "core/Plane.h"

#include "core/Ray.h"

#include <gtest/gtest.h>

namespace planetest {

// A tolerance of 0 asks for equal components, as the flip and pointAt checks do.
void expectNear(const Vector3& v, const Vector3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(v.x, expected.x, tolerance);
    EXPECT_NEAR(v.y, expected.y, tolerance);
    EXPECT_NEAR(v.z, expected.z, tolerance);
}

TEST(PlaneTest, FromPointsUsesUnitNormalAndSnappedFirstPoint)
{
    // The normal is the cross product of p2 - p0 and p1 - p0, made unit length. In the third row
    // it is (0, 0, -1), and p0.z of 5 gives d = 5.
    const struct {
        Vector3 p0, p1, p2;
        Vector3 normal;
        float d;
    } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, 0},
        {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, 0},   // the other winding faces the other way
        {{2, 3, 5}, {9, 3, 5}, {2, 7, 5}, {0, 0, -1}, 5},
        {{0, 0, 0}, {0, 0, 4}, {0, 4, 0}, {1, 0, 0}, 0},
        // p0.x of 0.005 counts as 0 for d; 0.02 does not.
        {{0.005f, 0, 0}, {0.005f, 1, 0}, {0.005f, 0, 1}, {-1, 0, 0}, 0},
        {{0.02f, 0, 0}, {0.02f, 1, 0}, {0.02f, 0, 1}, {-1, 0, 0}, 0.02f},
        // Collinear points: no normal, no fault.
        {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        const Plane plane = Plane::fromPoints(c.p0, c.p1, c.p2);
        SCOPED_TRACE(testing::Message() << c.p0.x << ", " << c.p0.y << ", " << c.p0.z);
        expectNear(plane.normal, c.normal);
        EXPECT_NEAR(plane.d, c.d, 1e-6f);
        // Exact zero also holds for the 0.005 row: d is 0 there and p1 lies 0.005 off, inside the
        // band.
        EXPECT_EQ(plane.distance(c.p1), 0.0f);
        EXPECT_EQ(plane.distance(c.p2), 0.0f);
    }
}

TEST(PlaneTest, DistanceHasAZeroBand)
{
    Plane plane;
    plane.set(Vector3(0, 0, 1), Vector3(7, -3, 10));
    // Minus the dot product of normal and point: -(0 * 7 + 0 * -3 + 1 * 10).
    EXPECT_EQ(plane.d, -10.0f);
    // The band does not shift what lies outside it: height 10.02 gives the full 0.02, not 0.01.
    const struct {
        float height, distance;
    } cases[] = {{10.005f, 0}, {9.995f, 0}, {10.02f, 0.02f}, {9.98f, -0.02f}, {13, 3}, {0, -10}};
    for (const auto& c : cases)
        EXPECT_NEAR(plane.distance(Vector3(1, 2, c.height)), c.distance, 1e-5f) << c.height;
    // The loop above would accept a tiny remainder; this one asks for exactly 0.
    EXPECT_EQ(plane.distance(Vector3(1, 2, 10.005f)), 0.0f);

    Plane flipped = plane;
    // Normal and d both change sign, so a point 3 in front is now 3 behind, and a second flip
    // restores the plane exactly.
    flipped.flip();
    expectNear(flipped.normal, Vector3(0, 0, -1), 0);
    EXPECT_EQ(flipped.d, 10.0f);
    EXPECT_NEAR(flipped.distance(Vector3(0, 0, 13)), -3.0f, 1e-6f);
    EXPECT_FALSE(flipped == plane);
    flipped.flip();
    EXPECT_TRUE(flipped == plane);
    EXPECT_FALSE(Plane(Vector3(0, 0, 1), -10.0001f) == plane);   // exact, not to two decimals
}

TEST(PlaneTest, LinesAndRaysMeetThePlane)
{
    Plane plane;
    plane.set(Vector3(0, 0.6f, 0.8f), Vector3(0, 0, 5));   // d = −4
    const struct {
        Vector3 a, b;
    } lines[] = {{{0, 0, 0}, {0, 0, 1}}, {{3, -2, 9}, {4, 1, -1}}, {{0, 0, 5}, {1, 1, 7}}, {{-8, 10, 10}, {-8, 11, 10}}};
    for (const auto& line : lines) {
        // The line has no ends: in the first row both points lie on the same side, and the hit is
        // at z = 5, beyond b.
        const Vector3 hit = plane.intersectLine(line.a, line.b);
        EXPECT_EQ(plane.distance(hit), 0.0f) << hit.x << ", " << hit.y << ", " << hit.z;
        // The hit lies on the line: collinear with a and b.
        EXPECT_NEAR((hit - line.a).cross(line.b - line.a).length(), 0.0f, 1e-3f);
    }

    // The parameter t puts ray.pointAt(t) on the plane, ahead of or behind the origin.
    const struct {
        Ray ray;
        // Counted in lengths of the direction, which need not be a unit vector: for (0, 0, 2) it
        // is 4 / (0.8 * 2) = 2.5. A ray that does not meet the plane gets -1.
        float t;
    } rays[] = {
        {{{0, 0, 0}, {0, 0, 1}}, 5.0f},
        {{{0, 0, 10}, {0, 0, -1}}, 5.0f},
        {{{0, 0, 10}, {0, 0, 1}}, -5.0f},
        {{{0, 0, 0}, {0, 0, 2}}, 2.5f},
        {{{0, 0, 0}, {1, 0, 0}}, -1.0f},         // parallel
        {{{0, 0, 0}, {1, 0.005f, 0}}, -1.0f},    // |normal · direction| below 0.01
    };
    for (const auto& c : rays) {
        EXPECT_NEAR(plane.rayParameter(c.ray), c.t, 1e-5f) << c.ray.origin.z << " " << c.ray.direction.z;
        // For -1 there is no meeting point to check.
        if (c.t != -1.0f) {
            EXPECT_EQ(plane.distance(c.ray.pointAt(plane.rayParameter(c.ray))), 0.0f);
        }
    }
    expectNear(Ray(Vector3(1, 2, 3), Vector3(0, -1, 2)).pointAt(1.5f), Vector3(1, 0.5f, 6), 0);
}

} // namespace planetest
