// Open uniform B-spline samples: the knot vector, the end points for every order, order 1 jumping
// between control points, the single Bezier segment, and the refused arguments.

#include "creatures/BSplineSampling.h"

#include <vector>

#include <gtest/gtest.h>

namespace bsplinesamplingtest {

const std::vector<Vector3> Polygon = {{0, 0, 0}, {100, 0, 0}, {100, 100, 50}, {0, 100, 50}, {-50, 200, 0}};

void expectNear(const Vector3& a, const Vector3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}

// A point of the Bezier curve of the polygon at s in 0..1 (de Casteljau).
Vector3 bezier(std::vector<Vector3> p, float s)
{
    for (std::size_t n = p.size(); n-- > 1;)
        for (std::size_t i = 0; i < n; ++i)
            p[i] = p[i] * (1.0f - s) + p[i + 1] * s;
    return p[0];
}

TEST(BSplineSampling, TheOpenUniformKnotsClampBothEnds)
{
    std::vector<std::int32_t> knots;
    buildOpenUniformKnots(knots, 4, 3);
    EXPECT_EQ(knots, (std::vector<std::int32_t>{0, 0, 0, 1, 2, 3, 3, 3}));
    buildOpenUniformKnots(knots, 4, 1);
    EXPECT_EQ(knots, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));
}

TEST(BSplineSampling, EveryOrderStartsAtTheFirstPointAndEndsAtTheLast)
{
    const int c = static_cast<int>(Polygon.size()) - 1;
    for (int k = 1; k <= c + 1; ++k) {
        SCOPED_TRACE(k);
        std::vector<Vector3> out(9);
        ASSERT_TRUE(sampleBSpline(c, k, Polygon.data(), out.data(), 9));
        expectNear(out.front(), Polygon.front());
        expectNear(out.back(), Polygon.back());
    }
}

TEST(BSplineSampling, OrderOneJumpsAndTheFullOrderIsOneBezierSegment)
{
    const int c = static_cast<int>(Polygon.size()) - 1;
    // Order 1 over m = c + 2 points: parameter steps of one land on each control point in turn.
    std::vector<Vector3> out(static_cast<std::size_t>(c + 2));
    ASSERT_TRUE(sampleBSpline(c, 1, Polygon.data(), out.data(), c + 2));
    for (int i = 0; i <= c; ++i)
        expectNear(out[static_cast<std::size_t>(i)], Polygon[static_cast<std::size_t>(i)]);

    const int m = 11;
    out.assign(m, Vector3());
    ASSERT_TRUE(sampleBSpline(c, c + 1, Polygon.data(), out.data(), m));
    for (int n = 0; n < m; ++n)
        expectNear(out[static_cast<std::size_t>(n)], bezier(Polygon, static_cast<float>(n) / (m - 1)));
}

TEST(BSplineSampling, BadArgumentsAreRefusedAndWriteNothing)
{
    const int c = static_cast<int>(Polygon.size()) - 1;
    struct Case {
        int c, k, m;
    };
    for (const Case& bad : {Case{c, 3, 1}, Case{c, 3, 0}, Case{c, 0, 5}, Case{c, c + 2, 5}, Case{-1, 1, 5}}) {
        std::vector<Vector3> out(5, Vector3(7, 7, 7));
        EXPECT_FALSE(sampleBSpline(bad.c, bad.k, Polygon.data(), out.data(), bad.m)) << bad.c << " " << bad.k << " " << bad.m;
        expectNear(out[0], Vector3(7, 7, 7));
    }
    Vector3 one;
    EXPECT_FALSE(sampleBSpline(c, 3, nullptr, &one, 2));
    EXPECT_FALSE(sampleBSpline(c, 3, Polygon.data(), nullptr, 2));
}

} // namespace bsplinesamplingtest
