#pragma once

class Quaternion;

// Single-precision 3D vector; z is up. Column-vector convention, right-handed rotations.
class Vector3 {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vector3() = default;
    Vector3(float x, float y, float z) : x(x), y(y), z(z) {}

    float dot(const Vector3& v) const { return x * v.x + y * v.y + z * v.z; }
    // this × v
    Vector3 cross(const Vector3& v) const { return Vector3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x); }
    float length() const;
    // Divides by the length when it is above 0; a zero vector stays zero.
    void normalize();
    // This vector rotated by q, through q's rotation matrix.
    Vector3 rotated(const Quaternion& q) const;
};
