#pragma once
// Closest points of segments, for the narrow tests of sweeps and traces.

#include <vector>

#include "core/Vector3.h"

// The point of segment a..b nearest to p.
Vector3 closestPointOnSegment(const Vector3& a, const Vector3& b, const Vector3& p);
// The mutual closest points c (on p0..p1) and d (on q0..q1) of the two lines, each parameter
// limited to 0..1 with clamp. True when both parameters lie strictly inside 0..1; otherwise c is
// the point of the first segment nearest to d and d the point of the second nearest to that c.
// Parallel segments: true with c the middle of their overlap (seen along the first), d the point
// of the second nearest to it; false with end points when they do not overlap.
bool closestPointsBetweenSegments(const Vector3& p0, const Vector3& p1, const Vector3& q0, const Vector3& q1,
                                  Vector3& c, Vector3& d, bool clamp);
// The closest points of two infinite lines through p0, p1 and q0, q1; false when they are parallel.
bool closestPointsBetweenLines(const Vector3& p0, const Vector3& p1, const Vector3& q0, const Vector3& q1,
                               Vector3& c, Vector3& d);
// v with its part into each plane removed, plane by plane in order: for a unit normal n with
// v . n < 0, v loses n x (v . n).
Vector3 slideAlongPlanes(Vector3 v, const std::vector<Vector3>& normals);
