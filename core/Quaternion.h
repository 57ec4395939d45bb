#pragma once

class Vector3;

// Orientation quaternion, stored scalar first. A unit quaternion (cos(θ/2), axis·sin(θ/2)) rotates
// by θ radians about the unit axis, right-handed.
class Quaternion {
public:
    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    // The identity.
    Quaternion() = default;
    Quaternion(float w, float x, float y, float z) : w(w), x(x), y(y), z(z) {}

    // (cos(angle/2), axis·sin(angle/2)) scaled to unit length; the axis is not normalised first.
    static Quaternion fromAxisAngle(const Vector3& axis, float angle);
    void setAxisAngle(const Vector3& axis, float angle);
    // The Hamilton product a·b: its rotation applies b first, then a.
    static Quaternion product(const Quaternion& a, const Quaternion& b);
    // Scales all four components by the reciprocal of the length.
    void normalize();
};
