/*
 * Samples a curve into the caller's array: the knots are built once, then each parameter is
 * evaluated as a sum of control points weighted by a basis that recurses down to order 1. No state
 * is kept between calls. The evaluation indexes the knots unchecked, so they must have been built
 * for the same c and k.
 */
#include "creatures/BSplineSampling.h"

void buildOpenUniformKnots(std::vector<std::int32_t>& knots, int c, int k)
{
    knots.assign(static_cast<std::size_t>(c + k + 1), 0);
    // With c = 3 and k = 3 the knots are 0 0 0 1 2 2 2.
    for (int j = 0; j <= c + k; ++j)
        knots[static_cast<std::size_t>(j)] = j < k ? 0 : j > c ? c - k + 2 : j - k + 1;
}

float bSplineBasis(int i, int k, const std::vector<std::int32_t>& knots, float t)
{
    if (i < 0 || k < 1 || static_cast<std::size_t>(i + k) >= knots.size())
        return 0.0f;
    const auto u = [&knots](int j) { return static_cast<float>(knots[static_cast<std::size_t>(j)]); };
    // The span is half-open, so at the last knot every basis is 0 and a sum taken there would be
    // the zero vector.
    if (k == 1)
        return u(i) <= t && t < u(i + 1) ? 1.0f : 0.0f;
    float value = 0.0f;
    // Repeated knots make a zero-width span, whose term is skipped to avoid dividing by zero.
    if (u(i) != u(i + k - 1))
        value += (t - u(i)) / (u(i + k - 1) - u(i)) * bSplineBasis(i, k - 1, knots, t);
    if (u(i + k) != u(i + 1))
        value += (u(i + k) - t) / (u(i + k) - u(i + 1)) * bSplineBasis(i + 1, k - 1, knots, t);
    return value;
}

void evaluateBSpline(const std::vector<std::int32_t>& knots, int c, int k, float t, const Vector3* points,
                     Vector3& out)
{
    out = Vector3();
    for (int i = 0; i <= c; ++i) {
        // N(i, k) is 0 outside [u(i), u(i + k)): only k of the c + 1 terms count.
        const auto from = static_cast<float>(knots[static_cast<std::size_t>(i)]);
        const auto to = static_cast<float>(knots[static_cast<std::size_t>(i + k)]);
        if (from <= t && t < to)
            out = out + points[i] * bSplineBasis(i, k, knots, t);
    }
}

bool sampleBSpline(int c, int k, const Vector3* points, Vector3* out, int m)
{
    // The step divides by m - 1, and an order outside 1..c + 1 leaves no parameter range.
    if (m < 2 || c < 0 || k < 1 || k > c + 1 || !points || !out)
        return false;
    std::vector<std::int32_t> knots;
    buildOpenUniformKnots(knots, c, k);
    const float step = static_cast<float>(c - k + 2) / static_cast<float>(m - 1);
    float t = 0.0f;
    for (int n = 0; n < m - 1; ++n) {
        // The points are read again for each sample, so out must not overlap them.
        evaluateBSpline(knots, c, k, t, points, out[n]);
        t += step;
    }
    out[m - 1] = points[c];
    return true;
}
