#pragma once
// Touch tests of shapes against triangles, on triangles whose corners are given in world space.

#include <cstdint>
#include <vector>

#include "core/Matrix34.h"
#include "core/Vector3.h"

class MeshBuffer;

struct WorldTriangle {
    Vector3 k[3];
    // Unit normal along (k2 - k0) x (k1 - k0); zero for a degenerate triangle.
    Vector3 normal;
    std::uint32_t flags = 0;
};

// Triangle t of mesh taken into world space by world (corners in the order the plane uses).
WorldTriangle worldTriangle(const MeshBuffer& mesh, int t, const Matrix34& world);

// The sphere touches when the triangle's plane lies within r of c and the centre's projection
// comes within the remaining radius of an edge or falls inside; a centre behind the plane at any
// depth whose projection falls inside touches.
bool sphereTouchesTriangle(const Vector3& c, const WorldTriangle& triangle, float r);
// 0 no touch, 1 touch, 2 touch of a passable triangle (flag 0x10).
int cylinderTouchesTriangle(const Vector3& base, const WorldTriangle& triangle, float height, float r);
// The same, also giving the point of the triangle where the touch was found: a corner inside the
// cylinder, a point of the triangle's part between base and top within r of the axis, the point
// of an edge nearest the axis, or where the axis pierces the triangle (its height kept between
// base and top). point is left alone when there is no touch.
int cylinderTouchesTriangle(const Vector3& base, const WorldTriangle& triangle, float height, float r, Vector3& point);
// A straddles B's plane and the segment where it crosses lies (partly) within B.
bool triangleTouchesTriangle(const WorldTriangle& a, const WorldTriangle& b);
// Coplanar triangles: A clipped by the planes through B's edges leaves something.
bool trianglesIntersect(const WorldTriangle& a, const WorldTriangle& b);
// Keeps the part of polygon whose distance along normal from origin lies within lo..hi.
std::vector<Vector3> clipPolygonBetweenPlanes(const std::vector<Vector3>& polygon, const Vector3& origin,
                                              const Vector3& normal, float lo, float hi);
// Keeps the part of polygon inside the planes through B's edges perpendicular to B.
std::vector<Vector3> clipPolygonByTriangleEdges(const std::vector<Vector3>& polygon, const WorldTriangle& b);
// The part of the triangle inside the vertical column of radius r around point: its lowest and
// highest z, the slope (radians) and upward normal of its plane. False when they do not meet,
// the outputs then left alone.
bool cylinderColumnTriangleSpan(const Vector3& point, const WorldTriangle& triangle, float r, float& low, float& high,
                                float& slope, Vector3& normal);
// What cylinderColumnTriangleSpan works out from the triangle alone, for any number of columns.
struct ColumnTriangle {
    // The triangle laid flat (z 0, normal straight up or down) and its edges' inward directions.
    WorldTriangle flat;
    Vector3 inward[3];
    // The inward directions' lengths (each edge's horizontal length).
    float edgeLength[3] = {};
    // The normal turned up, its plane's slope (radians) and horizontal length, and the height a
    // unit radius spans across the plane.
    Vector3 up;
    float slope = 0.0f;
    float level = 0.0f;
    float rise = 0.0f;
    // A wall: a triangle standing upright (its upward normal's z at most WallZ), whose plane has no
    // height at the axis; its span is the height its part inside the column covers.
    static constexpr float WallZ = 1e-4f;
    bool wall = false;
};
ColumnTriangle columnTriangle(const WorldTriangle& triangle);
// True when the vertical column of radius r around point lies outside one of the triangle's edges
// by a margin no rounding in cylinderColumnTriangleSpan can bridge: no corner is within r of the
// axis and the circle crosses no edge, so the two cannot be found meeting. False says nothing.
bool columnOutsideEdges(const ColumnTriangle& column, const Vector3& point, float r);
// cylinderColumnTriangleSpan with column the triangle's columnTriangle: the same answers, bit for bit,
// with a column outside an edge turned away first.
bool cylinderColumnTriangleSpan(const Vector3& point, const WorldTriangle& triangle, const ColumnTriangle& column,
                                float r, float& low, float& high, float& slope, Vector3& normal);
// True when triangle t of mesh, taken into world space by world, lies so far from the vertical
// column of radius r around point that cylinderColumnTriangleSpan cannot find them meeting, however
// its arithmetic rounds: its corners' x and y bounds keep clear of the column's square by a margin.
// A cheap test to run first; false says nothing.
bool triangleClearOfColumn(const MeshBuffer& mesh, int t, const Matrix34& world, const Vector3& point, float r);

// The world x and y bounds of a triangle's corners that triangleClearOfColumn compares, worked out
// once for any number of columns; finite is false when a corner is not finite.
struct ColumnBounds {
    float lo[2];
    float hi[2];
    bool finite;
};
ColumnBounds triangleColumnBounds(const MeshBuffer& mesh, int t, const Matrix34& world);
// triangleClearOfColumn from the triangle's bounds.
inline bool boundsClearOfColumn(const ColumnBounds& b, const Vector3& point, float r)
{
    if (!b.finite)
        return false;
    // Rounding in the exact test can bridge a gap of a small part of the triangle's size only.
    const float width = b.hi[0] - b.lo[0];
    const float depth = b.hi[1] - b.lo[1];
    const float reach = r + 1.0f + 0.001f * (width < depth ? depth : width);
    return b.lo[0] > point.x + reach || b.hi[0] < point.x - reach || b.lo[1] > point.y + reach ||
           b.hi[1] < point.y - reach;
}
