#pragma once

#include <cstdint>

class Quaternion;
class WorldPoint;

// Single-precision 3D vector; z is up. Column-vector convention, right-handed rotations.
class Vector3 {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    static const Vector3 zero;
    static const Vector3 unitX;
    static const Vector3 unitY;
    static const Vector3 unitZ;
    // Every component the smallest normal float.
    static const Vector3 tiny;
    // Every component the largest finite float.
    static const Vector3 huge;

    constexpr Vector3() = default;
    constexpr Vector3(float x, float y, float z) : x(x), y(y), z(z) {}
    static Vector3 fromInts(std::int32_t x, std::int32_t y, std::int32_t z);
    // Exact for coordinates up to 2^24 in magnitude, rounded to the nearest float beyond.
    static Vector3 fromPosition(const WorldPoint& p);
    Vector3& operator=(const WorldPoint& p);

    void set(float newX, float newY, float newZ);
    void assign(const Vector3& v) { *this = v; }
    void setZero() { set(0.0f, 0.0f, 0.0f); }

    Vector3 operator-() const { return Vector3(-x, -y, -z); }
    Vector3 operator+(const Vector3& v) const { return Vector3(x + v.x, y + v.y, z + v.z); }
    Vector3 operator-(const Vector3& v) const { return Vector3(x - v.x, y - v.y, z - v.z); }
    Vector3& operator+=(const Vector3& v);
    Vector3& operator-=(const Vector3& v);
    Vector3 operator*(float s) const { return Vector3(x * s, y * s, z * s); }
    // Multiplies by the reciprocal of s.
    Vector3 operator/(float s) const;
    Vector3& operator*=(float s);
    // Divides each component by s.
    Vector3& operator/=(float s);
    Vector3 plusX(float s) const { return Vector3(x + s, y, z); }
    Vector3 plusY(float s) const { return Vector3(x, y + s, z); }
    Vector3 plusZ(float s) const { return Vector3(x, y, z + s); }

    float dot(const Vector3& v) const { return x * v.x + y * v.y + z * v.z; }
    // this × v
    Vector3 cross(const Vector3& v) const { return Vector3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x); }
    float length() const;
    float lengthXY() const;
    float lengthSquared() const { return x * x + y * y + z * z; }
    // Divides by the length when it is above 0; a zero vector stays zero.
    void normalize();
    // Approximate normalisation by one refined reciprocal square root estimate (relative error
    // about 1%); a zero vector stays zero.
    void fastNormalize();
    // Angle between the two vectors in radians, 0 to π; 0 when either is zero.
    float angleTo(const Vector3& v) const;
    // Equal to two decimals: each component × 100, truncated towards zero, compares equal.
    bool operator==(const Vector3& v) const;
    // Each component truncated towards zero to a whole number of thousandths.
    void snapToThousandths();
    // True when this point equals a or b (as operator==) or lies on the segment a-b, where the
    // direction from it to b must match that from a to b exactly.
    bool isOnSegment(const Vector3& a, const Vector3& b) const;

    // This vector rotated by q, through q's rotation matrix.
    Vector3 rotated(const Quaternion& q) const;
    // This vector rotated by angle radians about the named axis, right-handed.
    Vector3 rotatedX(float angle) const;
    Vector3 rotatedY(float angle) const;
    Vector3 rotatedZ(float angle) const;
    // Direction in the x-y plane in radians, atan2(−x, y): 0 along +Y, π/2 along −X; 0 for zero.
    float heading() const;
    // Angle from +Z in radians: 0 straight up, π/2 horizontal, π straight down.
    float polarAngle() const;
};
