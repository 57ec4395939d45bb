/*
 * Solves for the nearest points of two lines as parameters along each, and falls back on
 * projecting points onto segments when the solution is missing or outside them. The segment query
 * fills c and d on every path, while the line query leaves them untouched when it returns false.
 * The plane slide stands apart from these.
 */
#include "motion/collision/SegmentMath.h"

#include <algorithm>

Vector3 closestPointOnSegment(const Vector3& a, const Vector3& b, const Vector3& p)
{
    const Vector3 u = b - a;
    const float length = u.dot(u);
    // A segment without length would divide by zero below.
    if (length <= 0.0f)
        return a;
    // For a = (0,0,0), b = (10,0,0), p = (13,4,0) this is 130 / 100, limited to 1, which gives b.
    const float t = std::clamp((p - a).dot(u) / length, 0.0f, 1.0f);
    return a + u * t;
}

namespace {

// The parameters s along p0..p1 and t along q0..q1 of the two lines' mutual closest points; false
// when either segment has no length or they are parallel.
bool lineParameters(const Vector3& u, const Vector3& v, const Vector3& w, float& s, float& t)
{
    const float a = u.dot(u);
    const float b = u.dot(v);
    const float e = v.dot(v);
    const float det = a * e - b * b;
    // det is a * e times the squared sine of the angle, so scaling the limit by a * e makes it
    // independent of the lengths.
    if (a <= 0.0f || e <= 0.0f || det <= 1e-12f * a * e)
        return false;
    s = (b * v.dot(w) - e * u.dot(w)) / det;
    t = (a * v.dot(w) - b * u.dot(w)) / det;
    return true;
}

} // namespace

bool closestPointsBetweenLines(const Vector3& p0, const Vector3& p1, const Vector3& q0, const Vector3& q1,
                               Vector3& c, Vector3& d)
{
    float s, t;
    if (!lineParameters(p1 - p0, q1 - q0, p0 - q0, s, t))
        return false;
    c = p0 + (p1 - p0) * s;
    d = q0 + (q1 - q0) * t;
    return true;
}

bool closestPointsBetweenSegments(const Vector3& p0, const Vector3& p1, const Vector3& q0, const Vector3& q1,
                                  Vector3& c, Vector3& d, bool clamp)
{
    const Vector3 u = p1 - p0;
    const Vector3 v = q1 - q0;
    const float a = u.dot(u);
    const float e = v.dot(v);
    float s, t;
    if (!lineParameters(u, v, p0 - q0, s, t)) {
        if (a > 0.0f && e > 0.0f) {
            // Parallel: the overlap of the second segment's projection with the first.
            const float s0 = (q0 - p0).dot(u) / a;
            const float s1 = (q1 - p0).dot(u) / a;
            // On one axis, 0 to 10 against 4 to 14 gives 0.4 and 1.4, so lo = 0.4, hi = 1 and c
            // lies at 7.
            const float lo = std::max(0.0f, std::min(s0, s1));
            const float hi = std::min(1.0f, std::max(s0, s1));
            if (lo <= hi) {
                c = p0 + u * ((lo + hi) / 2.0f);
                d = closestPointOnSegment(q0, q1, c);
                return true;
            }
        }
        // Either a segment has no length or parallel ones do not overlap; projecting back and
        // forth settles on near points.
        c = a > 0.0f ? closestPointOnSegment(p0, p1, q0) : p0;
        d = closestPointOnSegment(q0, q1, c);
        c = closestPointOnSegment(p0, p1, d);
        return false;
    }
    if (clamp) {
        s = std::clamp(s, 0.0f, 1.0f);
        t = std::clamp(t, 0.0f, 1.0f);
    }
    c = p0 + u * s;
    d = q0 + v * t;
    // A clamped parameter sits at exactly 0 or 1, so it fails this strict test and goes on to the
    // projections.
    if (s > 0.0f && s < 1.0f && t > 0.0f && t < 1.0f)
        return true;
    c = closestPointOnSegment(p0, p1, d);
    d = closestPointOnSegment(q0, q1, c);
    return false;
}

Vector3 slideAlongPlanes(Vector3 v, const std::vector<Vector3>& normals)
{
    for (const Vector3& n : normals) {
        const float into = v.dot(n);
        // Only motion into the plane is cut: (3,0,-2) against normal (0,0,1) becomes (3,0,0),
        // while (3,0,2) stays.
        if (into < 0.0f)
            v = v - n * into;
    }
    return v;
}
