/*
 * Turns mesh triangles into world space and tests spheres, cylinders, vertical columns and other
 * triangles against them. The tests rest on one convention: the normal agrees with the corner
 * order, so an edge crossed with it points into the triangle, and a zero normal marks a degenerate
 * triangle. Touch tests of triangles and cylinders cut polygons by planes and look at what is
 * left. Column tests work on the triangle laid flat, with cheap rejections that run before the
 * exact span.
 */
#include "motion/collision/TriangleTests.h"

#include <algorithm>
#include <cmath>

#include "motion/collision/SegmentMath.h"
#include "scene/MeshBuffer.h"

namespace {

// The inward direction across edge i (in the triangle's plane).
Vector3 edgeInward(const WorldTriangle& t, int i)
{
    const Vector3& a = t.k[i];
    const Vector3& b = t.k[(i + 1) % 3];
    // With corners (0,0,0), (1,0,0), (0,1,0) the normal is (0,0,-1) and edge 0 gives (0,1,0),
    // towards the third corner. The result is as long as the edge, not a unit vector. Reversing
    // either the corner order or the normal alone would turn it outward.
    return (b - a).cross(t.normal);
}

// Strict leaves out points on an edge. With a zero normal every product is 0, so the strict form
// refuses every finite point and the loose one accepts it; callers have to rule out degenerate
// triangles themselves.
bool insideEdges(const WorldTriangle& t, const Vector3& p, bool strict)
{
    for (int i = 0; i < 3; ++i) {
        const float s = edgeInward(t, i).dot(p - t.k[i]);
        if (strict ? s <= 0.0f : s < 0.0f)
            return false;
    }
    return true;
}

float horizontalDistanceSquared(const Vector3& a, const Vector3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// 2D: the point inside the polygon (all edges on one side, degenerate edges ignored).
bool axisInside(const std::vector<Vector3>& polygon, float x, float y)
{
    // The first edge with a non-zero cross product sets the side the others must match, so either
    // winding works. A polygon seen edge-on from above with the point on its line yields no sign
    // at all and counts as not inside.
    int sign = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Vector3& a = polygon[i];
        const Vector3& b = polygon[(i + 1) % polygon.size()];
        const float cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        if (cross == 0.0f)
            continue;
        const int s = cross > 0.0f ? 1 : -1;
        if (sign && s != sign)
            return false;
        sign = s;
    }
    return sign != 0;
}

} // namespace

WorldTriangle worldTriangle(const MeshBuffer& mesh, int t, const Matrix34& world)
{
    WorldTriangle out;
    out.flags = MeshBuffer::field<std::uint32_t>(mesh.getTriangle(t), MeshBuffer::TriangleFlags);
    // Swapped triangles exchange their last two corners, which turns the normal round. The corners
    // are stored in that order too, so edgeInward still points inward.
    const bool swapped = out.flags & MeshBuffer::TriangleSwapped;
    out.k[0] = world * mesh.cornerPosition(t, 0);
    out.k[1] = world * mesh.cornerPosition(t, swapped ? 2 : 1);
    out.k[2] = world * mesh.cornerPosition(t, swapped ? 1 : 2);
    out.normal = (out.k[2] - out.k[0]).cross(out.k[1] - out.k[0]);
    const float length = out.normal.length();
    out.normal = length > 0.0f ? out.normal / length : Vector3();
    return out;
}

bool sphereTouchesTriangle(const Vector3& c, const WorldTriangle& t, float r)
{
    // The distance is signed, so only the front side is limited by r here; a centre behind the
    // plane goes on to the projection tests.
    const float d = t.normal.dot(c - t.k[0]);
    if (r <= d)
        return false;
    const Vector3 p = c - t.normal * d;
    // The squared radius of the circle the sphere cuts from the plane: r 5 and d 3 leave 16, so an
    // edge must come within 4 of p. Deeper than r behind the plane it is negative, no edge can
    // pass, and the inside test alone decides.
    const float r2 = r * r - d * d;
    for (int i = 0; i < 3; ++i)
        if ((closestPointOnSegment(t.k[i], t.k[(i + 1) % 3], p) - p).lengthSquared() < r2)
            return true;
    // A degenerate triangle has d 0 and p equal to c, so the loop has already tested it as plain
    // segments; it has no inside to check.
    return t.normal.lengthSquared() > 0.0f && insideEdges(t, p, true);
}

std::vector<Vector3> clipPolygonBetweenPlanes(const std::vector<Vector3>& polygon, const Vector3& origin,
                                              const Vector3& normal, float lo, float hi)
{
    std::vector<Vector3> result = polygon;
    for (int side = 0; side < 2; ++side) {
        std::vector<Vector3> kept;
        // Both planes are put in the same form, zero or more meaning keep, so one loop serves the
        // lower limit first and then the upper. Points exactly on a limit stay.
        const auto value = [&](const Vector3& p) {
            const float d = normal.dot(p - origin);
            return side == 0 ? d - lo : hi - d;
        };
        for (std::size_t i = 0; i < result.size(); ++i) {
            const Vector3& a = result[i];
            const Vector3& b = result[(i + 1) % result.size()];
            const float va = value(a);
            const float vb = value(b);
            if (va >= 0.0f)
                kept.push_back(a);
            // An edge that changes sides adds its crossing point. With va 2 and vb -6 the fraction
            // is 2 / 8, a quarter of the way from a to b. The signs differ, so the divisor cannot
            // be zero.
            if ((va >= 0.0f) != (vb >= 0.0f) && result.size() > 1)
                kept.push_back(a + (b - a) * (va / (va - vb)));
        }
        result = std::move(kept);
        if (result.empty())
            break;
    }
    return result;
}

std::vector<Vector3> clipPolygonByTriangleEdges(const std::vector<Vector3>& polygon, const WorldTriangle& b)
{
    std::vector<Vector3> result = polygon;
    for (int i = 0; i < 3 && !result.empty(); ++i) {
        Vector3 inward = edgeInward(b, i);
        const float length = inward.length();
        // A zero-length edge or a zero normal gives no direction to cut along, so the triangle is
        // taken to contain nothing.
        if (length <= 0.0f)
            return {};
        // The direction is made unit length so the limits are true distances; the huge upper limit
        // leaves just the inner side of the edge as a real cut.
        result = clipPolygonBetweenPlanes(result, b.k[i], inward / length, 0.0f, 1e38f);
    }
    return result;
}

namespace {

// A polygon clipped in fixed storage, for the touch tests that only ask whether anything is left.
struct SmallPolygon {
    static constexpr int Capacity = 16;
    Vector3 k[Capacity];
    int size = 0;
};

// clipPolygonBetweenPlanes's steps on a small polygon; false when a step would outgrow it.
bool clipSmallBetweenPlanes(SmallPolygon& polygon, const Vector3& origin, const Vector3& normal, float lo, float hi)
{
    for (int side = 0; side < 2; ++side) {
        SmallPolygon kept;
        const auto value = [&](const Vector3& p) {
            const float d = normal.dot(p - origin);
            return side == 0 ? d - lo : hi - d;
        };
        for (int i = 0; i < polygon.size; ++i) {
            // One corner can add two points, itself and a crossing, so room for both is checked
            // first. On false the polygon may already be cut by the lower plane.
            if (kept.size + 2 > SmallPolygon::Capacity)
                return false;
            const Vector3& a = polygon.k[i];
            const Vector3& b = polygon.k[(i + 1) % polygon.size];
            const float va = value(a);
            const float vb = value(b);
            if (va >= 0.0f)
                kept.k[kept.size++] = a;
            if ((va >= 0.0f) != (vb >= 0.0f) && polygon.size > 1)
                kept.k[kept.size++] = a + (b - a) * (va / (va - vb));
        }
        polygon = kept;
        if (polygon.size == 0)
            break;
    }
    return true;
}

// Whether clipPolygonByTriangleEdges leaves anything of the polygon, worked out without the heap
// while the polygon stays small.
bool clipLeavesSome(const SmallPolygon& polygon, const WorldTriangle& b)
{
    SmallPolygon result = polygon;
    for (int i = 0; i < 3 && result.size > 0; ++i) {
        Vector3 inward = edgeInward(b, i);
        const float length = inward.length();
        if (length <= 0.0f)
            return false;
        // The fallback starts again from the untouched input polygon, because result may be partly
        // cut by now.
        if (!clipSmallBetweenPlanes(result, b.k[i], inward / length, 0.0f, 1e38f))
            return !clipPolygonByTriangleEdges(std::vector<Vector3>(polygon.k, polygon.k + polygon.size), b).empty();
    }
    return result.size > 0;
}

// The touch of cylinderTouchesTriangle; point, when given, takes the point of the triangle where
// the touch was found.
int cylinderTriangleTouch(const Vector3& base, const WorldTriangle& t, float height, float r, Vector3* point)
{
    const int touch = (t.flags & 0x10) ? 2 : 1;
    const auto found = [&](const Vector3& p) {
        if (point)
            *point = p;
        return touch;
    };
    const float top = base.z + height;
    const float r2 = r * r;
    // Corners go first: one inside the cylinder settles the touch without building the clipped
    // polygon. A corner at exactly r does not count.
    for (const Vector3& k : t.k)
        if (k.z >= base.z && k.z <= top && horizontalDistanceSquared(k, base) < r2)
            return found(k);
    // Keeps the part between base and top: base z 10 and height 50 leave z 10 to 60. What follows
    // is then a purely horizontal question.
    const std::vector<Vector3> slab =
        clipPolygonBetweenPlanes({t.k[0], t.k[1], t.k[2]}, Vector3(0, 0, base.z), Vector3(0, 0, 1), 0.0f, height);
    if (slab.empty())
        return 0;
    for (std::size_t i = 0; i < slab.size(); ++i) {
        const Vector3& a = slab[i];
        if (horizontalDistanceSquared(a, base) < r2)
            return found(a);
        const Vector3& b = slab[(i + 1) % slab.size()];
        const float ex = b.x - a.x;
        const float ey = b.y - a.y;
        const float length = ex * ex + ey * ey;
        if (length > 0.0f) {
            const float s = ((base.x - a.x) * ex + (base.y - a.y) * ey) / length;
            // Beyond the ends the nearest point is a corner, which has its own test. For an axis
            // at (0,0) and an edge from (-4,3) to (12,3), s is 64 / 256 = 0.25 and the foot (0,3)
            // lies within a radius of 5, while the corner at exactly 5 did not count.
            if (s >= 0.0f && s <= 1.0f) {
                const Vector3 foot(a.x + ex * s, a.y + ey * s, 0.0f);
                if (horizontalDistanceSquared(foot, base) < r2)
                    return found(a + (b - a) * s);
            }
        }
    }
    // No corner or edge came within r, so the cylinder can still touch only if its axis runs
    // through the polygon's interior.
    if (!axisInside(slab, base.x, base.y))
        return 0;
    // The axis pierces the clipped polygon: the plane's height there, kept within the slab.
    const Vector3& n = t.normal;
    const float z = n.z != 0.0f ? t.k[0].z - (n.x * (base.x - t.k[0].x) + n.y * (base.y - t.k[0].y)) / n.z : base.z;
    return found(Vector3(base.x, base.y, std::clamp(z, base.z, top)));
}

} // namespace

int cylinderTouchesTriangle(const Vector3& base, const WorldTriangle& t, float height, float r)
{
    return cylinderTriangleTouch(base, t, height, r, nullptr);
}

int cylinderTouchesTriangle(const Vector3& base, const WorldTriangle& t, float height, float r, Vector3& point)
{
    return cylinderTriangleTouch(base, t, height, r, &point);
}

bool triangleTouchesTriangle(const WorldTriangle& a, const WorldTriangle& b)
{
    // Compares the bounds of A and B on each axis and leaves at the first gap; bounds that just
    // meet go on.
    for (int axis = 0; axis < 3; ++axis) {
        const auto c = [axis](const Vector3& v) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
        const float bLo = std::min({c(b.k[0]), c(b.k[1]), c(b.k[2])});
        const float bHi = std::max({c(b.k[0]), c(b.k[1]), c(b.k[2])});
        const bool reachesLo = c(a.k[0]) >= bLo || c(a.k[1]) >= bLo || c(a.k[2]) >= bLo;
        const bool reachesHi = c(a.k[0]) <= bHi || c(a.k[1]) <= bHi || c(a.k[2]) <= bHi;
        if (!reachesLo || !reachesHi)
            return false;
    }
    if (b.normal.lengthSquared() == 0.0f)
        return false;
    float d[3];
    bool front = false;
    bool behind = false;
    for (int i = 0; i < 3; ++i) {
        d[i] = b.normal.dot(a.k[i] - b.k[0]);
        front |= d[i] > 0.0f;
        behind |= d[i] < 0.0f;
    }
    // A needs corners strictly on both sides of B's plane. A triangle that rests on the plane or
    // lies in it is turned away; trianglesIntersect handles the coplanar case.
    if (!front || !behind)
        return false;
    // Collects the two ends of the segment where A passes through B's plane. Distances 3, -1, 0
    // give a point three quarters along the first edge and the third corner itself; a corner on
    // the plane is added once, by the edge that starts there.
    SmallPolygon crossing;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        if ((d[i] > 0.0f && d[j] < 0.0f) || (d[i] < 0.0f && d[j] > 0.0f))
            crossing.k[crossing.size++] = a.k[i] + (a.k[j] - a.k[i]) * (d[i] / (d[i] - d[j]));
        else if (d[i] == 0.0f)
            crossing.k[crossing.size++] = a.k[i];
    }
    return clipLeavesSome(crossing, b);
}

// The cuts run perpendicular to B and ignore the offset along its normal, so callers must already
// know that the two share a plane. Parts lying exactly on an edge of B are kept.
bool trianglesIntersect(const WorldTriangle& a, const WorldTriangle& b)
{
    SmallPolygon corners;
    corners.k[0] = a.k[0];
    corners.k[1] = a.k[1];
    corners.k[2] = a.k[2];
    corners.size = 3;
    return clipLeavesSome(corners, b);
}

ColumnTriangle columnTriangle(const WorldTriangle& t)
{
    ColumnTriangle c;
    c.up = t.normal.z < 0.0f ? -t.normal : t.normal;
    c.flat = t;
    for (Vector3& k : c.flat.k)
        k.z = 0.0f;
    // The flat normal keeps the sign of the original z because the flattened corners keep their
    // winding; a fixed upward normal would turn the inward directions outward for half the
    // triangles.
    c.flat.normal = Vector3(0, 0, t.normal.z < 0.0f ? -1.0f : 1.0f);
    for (int i = 0; i < 3; ++i) {
        c.inward[i] = edgeInward(c.flat, i);
        c.edgeLength[i] = c.inward[i].length();
    }
    const Vector3& n = c.up;
    c.level = std::sqrt(n.x * n.x + n.y * n.y);
    // For an upward normal of (0.6, 0, 0.8) the slope is acos 0.8, about 0.64 radians, and rise is
    // 0.6. The min and max keep rounding from pushing acos or sqrt out of range. A zero normal
    // takes neither branch, so wall stays false and columnSpan refuses it.
    if (n.z > ColumnTriangle::WallZ) {
        c.slope = std::acos(std::min(1.0f, n.z));
        c.rise = std::sqrt(std::max(0.0f, 1.0f - n.z * n.z));
    } else if (c.level > 0.0f) {
        c.wall = true;
        c.slope = std::acos(std::max(0.0f, n.z));
    }
    return c;
}

bool columnOutsideEdges(const ColumnTriangle& column, const Vector3& point, float r)
{
    const Vector3 axis(point.x, point.y, 0.0f);
    // The product is distance times edge length, so the limit is scaled by the length rather than
    // dividing. With r 20 and an edge of 10 it rejects below -210, over 21 outside. A zero-length
    // edge compares 0 with 0 and rejects nothing.
    for (int i = 0; i < 3; ++i)
        if (column.inward[i].dot(axis - column.flat.k[i]) < -(r + 1.0f) * column.edgeLength[i])
            return true;
    return false;
}

namespace {

// The lowest and highest of the corners of t within r of point's axis and of the points where
// its edges cross the column's circle; false when there is none, low and high then left alone.
bool rimSpan(const Vector3& point, const WorldTriangle& t, float r, float& low, float& high)
{
    bool any = false;
    // The first height replaces whatever the caller had in low and high; later ones widen the
    // span.
    const auto take = [&](float z) {
        low = any ? std::min(low, z) : z;
        high = any ? std::max(high, z) : z;
        any = true;
    };
    const float r2 = r * r;
    for (int i = 0; i < 3; ++i) {
        const Vector3& a = t.k[i];
        const Vector3& b = t.k[(i + 1) % 3];
        if (horizontalDistanceSquared(a, point) <= r2)
            take(a.z);
        // Where the edge crosses the column's circle.
        const float ex = b.x - a.x;
        const float ey = b.y - a.y;
        const float fx = a.x - point.x;
        const float fy = a.y - point.y;
        const float qa = ex * ex + ey * ey;
        const float qb = 2.0f * (fx * ex + fy * ey);
        const float qc = fx * fx + fy * fy - r2;
        // Solves for the fractions s at which the edge is r from the axis. An edge from (-10,0,0)
        // to (10,0,20) with r 5 around the origin gives s 0.25 and 0.75, so z 5 and 15. Vertical
        // edges have qa 0 and are covered by their corners.
        const float disc = qb * qb - 4.0f * qa * qc;
        if (qa > 0.0f && disc >= 0.0f) {
            const float root = std::sqrt(disc);
            for (float s : {(-qb - root) / (2.0f * qa), (-qb + root) / (2.0f * qa)})
                if (s >= 0.0f && s <= 1.0f)
                    take(a.z + (b.z - a.z) * s);
        }
    }
    return any;
}

// cylinderColumnTriangleSpan's arithmetic.
bool columnSpan(const Vector3& point, const WorldTriangle& t, const ColumnTriangle& column, float r, float& low,
                float& high, float& slope, Vector3& normal)
{
    const Vector3& n = column.up;
    if (column.wall) {
        // Its part inside the column is the triangle cut by the two vertical lines where its plane
        // meets the circle: its lowest and highest points are among the rim's.
        if (!rimSpan(point, t, r, low, high))
            return false;
        slope = column.slope;
        normal = n;
        return true;
    }
    if (n.z <= 0.0f)
        return false; // a degenerate triangle
    // The height of the triangle's plane at the axis; dividing by n.z is why walls and degenerate
    // triangles had to leave earlier.
    const float zc = point.z - n.dot(point - t.k[0]) / n.z;
    const WorldTriangle& flat = column.flat;
    // insideEdges(flat, p, false) from the edges' inward directions.
    const auto inside = [&](const Vector3& p) {
        for (int i = 0; i < 3; ++i)
            if (column.inward[i].dot(p - flat.k[i]) < 0.0f)
                return false;
        return true;
    };
    const Vector3 axis(point.x, point.y, 0.0f);
    const auto meets = [&] {
        slope = column.slope;
        normal = n;
        return true;
    };
    if (inside(axis)) {
        // With the axis on the triangle, the span is that of the plane over the whole circle, and
        // the edges play no part. For n.z 0.8, rise 0.6 and r 20 it is zc plus and minus 15.
        const float reach = r * column.rise / n.z;
        low = zc - reach;
        high = zc + reach;
        return meets();
    }
    const auto planeZ = [&](float x, float y) { return zc - (n.x * (x - point.x) + n.y * (y - point.y)) / n.z; };
    if (!rimSpan(point, t, r, low, high))
        return false;
    meets();
    // The plane's highest and lowest points on the circle count when they lie on the triangle.
    const float gx = n.x;
    const float gy = n.y;
    const float g = column.level;
    // A level plane has the same height all round the circle, and dividing by g would fail.
    if (g > 0.0f) {
        for (float sign : {-1.0f, 1.0f}) {
            // The two rim points straight down and up the slope, along the normal's horizontal
            // part. Each widens the span only if it falls on the triangle.
            const Vector3 rim(point.x + sign * r * gx / g, point.y + sign * r * gy / g, 0.0f);
            if (inside(rim)) {
                const float z = planeZ(rim.x, rim.y);
                low = std::min(low, z);
                high = std::max(high, z);
            }
        }
    }
    return true;
}

} // namespace

bool cylinderColumnTriangleSpan(const Vector3& point, const WorldTriangle& t, float r, float& low, float& high,
                                float& slope, Vector3& normal)
{
    return columnSpan(point, t, columnTriangle(t), r, low, high, slope, normal);
}

bool cylinderColumnTriangleSpan(const Vector3& point, const WorldTriangle& t, const ColumnTriangle& column, float r,
                                float& low, float& high, float& slope, Vector3& normal)
{
    // The rejection runs first and leaves the outputs alone. column must come from this same t,
    // since the span reads the corners from t and the edge directions from column.
    return !columnOutsideEdges(column, point, r) && columnSpan(point, t, column, r, low, high, slope, normal);
}

ColumnBounds triangleColumnBounds(const MeshBuffer& mesh, int t, const Matrix34& world)
{
    ColumnBounds b{{0.0f, 0.0f}, {0.0f, 0.0f}, true};
    for (int i = 0; i < 3; ++i) {
        // The corner swap is ignored because minimum and maximum do not depend on corner order.
        const Vector3 c = mesh.cornerPosition(t, i);
        for (int axis = 0; axis < 2; ++axis) {
            const float* m = world.m[axis];
            const float w = m[0] * c.x + m[1] * c.y + m[2] * c.z + m[3];
            // A corner that is not finite is left to the exact test.
            if (!std::isfinite(w)) {
                // The bounds may be half filled here, so they mean nothing unless finite is true.
                b.finite = false;
                return b;
            }
            b.lo[axis] = i == 0 ? w : std::min(b.lo[axis], w);
            b.hi[axis] = i == 0 ? w : std::max(b.hi[axis], w);
        }
    }
    return b;
}

bool triangleClearOfColumn(const MeshBuffer& mesh, int t, const Matrix34& world, const Vector3& point, float r)
{
    // For r 20 and a triangle 1000 wide the reach is 20 + 1 + 1 = 22, so around x 100 a triangle
    // starting beyond x 122 is clear.
    return boundsClearOfColumn(triangleColumnBounds(mesh, t, world), point, r);
}
