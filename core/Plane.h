#pragma once

#include "core/Vector3.h"

class Ray;

// The points p with normal · p + d = 0; the normal is unit length when built from points.
class Plane {
public:
    Vector3 normal;
    float d = 0.0f;

    Plane() = default;
    Plane(const Vector3& normal, float d) : normal(normal), d(d) {}

    // The plane with this normal through point.
    void set(const Vector3& newNormal, const Vector3& point);
    // Unit normal along (p2 − p0) × (p1 − p0), through p0 with its components below 0.01 in
    // magnitude taken as 0. Collinear points give a zero normal.
    static Plane fromPoints(const Vector3& p0, const Vector3& p1, const Vector3& p2);
    // Negates the normal and d: the same points, the other side.
    void flip();
    // normal · point + d; values strictly within ±0.01 are answered as 0.
    float distance(const Vector3& point) const;
    // Where the line through a and b meets the plane; the line must not be parallel to it.
    Vector3 intersectLine(const Vector3& a, const Vector3& b) const;
    // The t at which ray.pointAt(t) lies on the plane (negative when the plane is behind the
    // origin); −1 when the direction is (nearly) parallel to the plane: |normal · direction| < 0.01.
    float rayParameter(const Ray& ray) const;
    // All four floats exactly equal.
    bool operator==(const Plane& p) const;
};
