#pragma once

#include "core/Vector3.h"

class Matrix34;

// Orientation quaternion, stored scalar first: w, then the vector part (x, y, z). A unit
// quaternion (cos(θ/2), axis·sin(θ/2)) rotates by θ radians about the unit axis, right-handed.
// The product a·b applies b first, then a; its matrix is R(a)·R(b).
class Quaternion {
public:
    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    static const Quaternion identity;

    // The identity.
    constexpr Quaternion() = default;
    constexpr Quaternion(float w, float x, float y, float z) : w(w), x(x), y(y), z(z) {}
    constexpr Quaternion(float w, const Vector3& v) : w(w), x(v.x), y(v.y), z(v.z) {}
    void set(float newW, const Vector3& v);
    Vector3 vector() const { return Vector3(x, y, z); }

    // (cos(angle/2), axis·sin(angle/2)) scaled to unit length; the axis is not normalised first.
    static Quaternion fromAxisAngle(const Vector3& axis, float angle);
    void setAxisAngle(const Vector3& axis, float angle);
    // As fromAxisAngle about the axis 'X', 'Y' or 'Z' (either case); another letter leaves the
    // quaternion as it was (fromAxisLetter answers the identity).
    static Quaternion fromAxisLetter(char axis, float angle);
    void setAxisLetter(char axis, float angle);
    // (cos(angle/2), 0, 0, sin(angle/2)), not normalised.
    void setRotationZ(float angle);
    // qZ(z)·qX(x)·qY(y), radians: turns by y about Y first, then x about X, then z about Z.
    void setEuler(float ex, float ey, float ez);
    static Quaternion fromEuler(float ex, float ey, float ez);
    // The rotation part of m, by its largest diagonal element.
    void setMatrix(const Matrix34& m);
    // The rotation turning +Y onto direction without roll: qZ(heading)·qX(pitch).
    static Quaternion fromDirection(const Vector3& direction);
    // The shortest rotation turning the direction of a onto that of b; the identity when they are
    // (nearly) parallel or opposite.
    static Quaternion fromVectors(const Vector3& a, const Vector3& b);

    // The rotation matrix, translation 0; it rotates column vectors (Matrix34::transform).
    Matrix34 toMatrix() const;
    void getMatrix(Matrix34& out) const;
    // Its transpose: the inverse rotation, translation 0.
    Matrix34 toTransposedMatrix() const;
    void getTransposedMatrix(Matrix34& out) const;
    // Angles (radians) such that this = qY(ey)·qX(ex)·qZ(ez): the opposite composition order to
    // setEuler, which they reproduce only for a rotation about a single axis.
    void getEuler(float& ez, float& ex, float& ey) const;
    // The same steps on the direct matrix, undoing on the left; other angles than getEuler.
    void getEulerDirect(float& ez, float& ex, float& ey) const;
    // getEuler's angles in whole degrees, rounded, 0 to 359.
    void getEulerDegrees(int& ez, int& ex, int& ey) const;
    // The angle of a rotation about Z, radians.
    float getRotationZ() const;
    float length() const;
    // w² + v·v from 0.99 to 1.01.
    bool isUnit() const;
    // w exactly equal and the vector parts equal to two decimals (Vector3::operator==).
    bool operator==(const Quaternion& q) const;

    Quaternion& operator+=(const Quaternion& q);
    Quaternion& operator-=(const Quaternion& q);
    Quaternion& operator*=(float s);
    Quaternion& operator/=(float s);
    static Quaternion sum(const Quaternion& a, const Quaternion& b);
    static Quaternion difference(const Quaternion& a, const Quaternion& b);
    static Quaternion scaled(const Quaternion& q, float s);
    static Quaternion divided(const Quaternion& q, float s);
    // The Hamilton product a·b: its rotation applies b first, then a.
    static Quaternion product(const Quaternion& a, const Quaternion& b);
    // this = this·q.
    void multiplyBy(const Quaternion& q);
    // Scales all four components by the reciprocal of the length; a zero quaternion stays zero.
    void normalize();
    void conjugate();
    Quaternion conjugated() const;
    // Negates all four when w < 0: the same rotation with w ≥ 0.
    void makeCanonical();
    // As makeCanonical, negating also when w is not a number.
    Quaternion canonical() const;
    // b' − a, with b' whichever of b and −b lies nearer to a.
    static Quaternion shortestDifference(const Quaternion& a, const Quaternion& b);
    // Spherical interpolation from a (t = 0) to b (t = 1) along the shorter arc; not renormalised.
    static Quaternion slerp(const Quaternion& a, const Quaternion& b, float t);
    // Replaces the vector part by itself rotated by q.
    void rotateVectorPart(const Quaternion& q);
    Quaternion withRotatedVector(const Quaternion& q) const;
};
