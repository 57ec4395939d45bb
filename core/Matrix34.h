#pragma once

#include "core/Vector3.h"

// Affine transform: a 3x3 rotation-and-scale part and a translation. Row i is
// (m[i][0], m[i][1], m[i][2], t[i]) with the translation t[i] stored in m[i][3]. A point p (a
// column vector) transforms as M·p + t; the columns of the 3x3 part are the images of the local
// axes. In-place changes (rotate, scale, translate) multiply on the right, in the local frame.
class Matrix34 {
public:
    float m[3][4] = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}};

    // The identity.
    Matrix34() = default;

    void setIdentity();
    void setUniformScale(float s);
    void setScale(float sx, float sy, float sz);
    // Identity 3x3 part with translation v.
    void makeTranslation(const Vector3& v);
    // Diagonal s, s, s with translation v.
    void setScaleTranslation(const Vector3& v, float s);
    // Replaces the translation; the 3x3 part is unchanged.
    void setTranslation(const Vector3& v);

    Vector3 getAxisX() const { return Vector3(m[0][0], m[1][0], m[2][0]); }
    Vector3 getAxisY() const { return Vector3(m[0][1], m[1][1], m[2][1]); }
    Vector3 getAxisZ() const { return Vector3(m[0][2], m[1][2], m[2][2]); }
    // M·p + t.
    Vector3 operator*(const Vector3& p) const;
    // out = M·p + t; out may be p.
    void transform(const Vector3& p, Vector3& out) const;
    void transformRows(const Vector3& p, Vector3& out) const;
    // Determinant of the 3x3 part; a value from 0.9999 to 1.0001 is answered as exactly 1.
    float determinant() const;

    // M ← M·R(axis, radians), right-handed, for 'X', 'Y' or 'Z' in either case; another letter
    // changes nothing. The translation is unchanged.
    void rotate(char axis, float angle);
    // M ← M·diag(a, b, c); the translation is unchanged.
    void scale(float a, float b, float c);
    // t ← t + M·v: a move along the local axes.
    void translate(const Vector3& v);

    // out = b·a: the transform that applies a first, then b. out may be a or b.
    static void concatenate(const Matrix34& a, const Matrix34& b, Matrix34& out);
    // out = a·b. out may be a or b.
    static void multiply(const Matrix34& a, const Matrix34& b, Matrix34& out);
    // The transposed 3x3 part with the translation copied unchanged. out may be this matrix.
    void transposed(Matrix34& out) const;
    // The general inverse by cofactors; always true (a singular matrix yields non-finite values).
    bool invert(Matrix34& out) const;
    // The inverse when the matrix is not singular (answering true); otherwise out is the identity
    // and the answer false.
    bool invertSafe(Matrix34& out) const;
    // For the inverse of a held in this matrix's 3x3 part: the translation −(inverse·t) of a's
    // translation t, as invert gives it.
    void setInverseTranslationOf(const Matrix34& a);
    // The inverse of the 3x3 part alone: the transpose with the translation copied when the
    // determinant lies from 0.9999 to 1.0001, otherwise the cofactor inverse with translation 0.
    void inverseRotation(Matrix34& out) const;
};

// Writes the 3x3 part of out from a triangle, leaving its translation alone: row 2 the unit normal
// along (p2 − p0) × (p1 − p0) (also written to normal), row 0 the direction of the longest edge,
// row 1 normal × row 0 normalised.
void basisFromTriangle(const Vector3& p0, const Vector3& p1, const Vector3& p2, Matrix34& out, Vector3& normal);
