/*
 * Reads a keyed ramp in two steps: findCurveSegment turns an age into a pair of keys and a
 * fraction, and a curveValue overload blends the two key values linearly. The search needs only
 * the key times, so it serves curves of every value type.
 */
#include "effects/PoofCurve.h"

#include <algorithm>

bool findCurveSegment(int count, const std::int32_t* times, bool even, std::int32_t age, std::int32_t lifetime,
                      PoofCurveSegment& out)
{
    if (count <= 0)
        return false;
    count = std::min(count, PoofCurve<int>::MaxKeys);
    const int last = count - 1;
    if (count == 1) {
        if (!even && (age < times[0] || age > times[0]))
            return false;
        out = {0, 0, 0.0f};
        return true;
    }
    if (even) {
        const float e = lifetime > 0 ? static_cast<float>(age) / static_cast<float>(lifetime) : 1.0f;
        const float k = static_cast<float>(last);
        // With 5 keys, age 30 and lifetime 80, e is 0.375 and k * e is 1.5: keys 1 and 2, with f =
        // (0.375 - 0.25) * 4 = 0.5.
        int i = static_cast<int>(k * e);
        i = std::clamp(i, 0, last);
        const int j = std::min(i + 1, last);
        float f = (e - static_cast<float>(i) / k) * k;
        if (i == j)
            f = 0.0f;
        out = {i, j, std::clamp(f, 0.0f, 1.0f)};
        return true;
    }
    if (age > times[last] || age < times[0])
        return false;
    int i = 0;
    // The times have to ascend. At a key's own time the segment before it is used in full: keys at
    // 0, 10 and 20 read at 10 give i = 0, j = 1 and f = 1.
    for (int k = 1; k <= last && times[k] < age; ++k)
        i = k;
    const int j = std::min(i + 1, last);
    float f = 0.0f;
    if (i != j && times[j] != times[i])
        f = static_cast<float>(age - times[i]) / static_cast<float>(times[j] - times[i]);
    out = {i, j, f};
    return true;
}

float curveValue(const PoofCurve<std::int32_t>& c, const PoofCurveSegment& s)
{
    const float a = static_cast<float>(c.values[s.i]);
    return a + (static_cast<float>(c.values[s.j]) - a) * s.f;
}

float curveValue(const PoofCurve<std::uint8_t>& c, const PoofCurveSegment& s)
{
    const float a = static_cast<float>(c.values[s.i]);
    return a + (static_cast<float>(c.values[s.j]) - a) * s.f;
}

Vector3 curveValue(const PoofCurve<Vector3>& c, const PoofCurveSegment& s)
{
    const Vector3& a = c.values[s.i];
    return a + (c.values[s.j] - a) * s.f;
}

PoofRgb curveValue(const PoofCurve<PoofRgb>& c, const PoofCurveSegment& s)
{
    const PoofRgb& a = c.values[s.i];
    const PoofRgb& b = c.values[s.j];
    auto channel = [&](std::uint8_t x, std::uint8_t y) {
        // The blend is cut, not rounded: from 10 to 20 at f = 0.25 the value 12.5 becomes 12.
        const float v = static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * s.f;
        return static_cast<std::uint8_t>(std::clamp(static_cast<int>(v), 0, 255));
    };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}
