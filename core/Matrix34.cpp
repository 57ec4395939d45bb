/*
 * Builds, combines and inverts affine transforms. Methods with an out matrix compute the result
 * apart and assign it last, so operands and out may be the same object. The inverses share
 * adjugateOver for the 3x3 part; invert and invertSafe then get the translation from
 * setInverseTranslationOf, which has to run once that part is in place.
 */
#include "core/Matrix34.h"

#include <cmath>

namespace {

constexpr float UnitLow = 0.9999f;
constexpr float UnitHigh = 1.0001f;

float rawDeterminant(const Matrix34& a)
{
    const auto& m = a.m;
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// The transposed cofactor matrix (adjugate) of the 3x3 part, divided by det; translation 0.
Matrix34 adjugateOver(const Matrix34& a, float det)
{
    const auto& m = a.m;
    Matrix34 r;
    // Each entry is the cofactor of the mirrored position, its sign folded into the order of the
    // subtraction. The caller answers for det not being 0.
    r.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    r.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    r.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    r.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    r.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    r.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    r.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    for (int i = 0; i < 3; ++i)
        r.m[i][3] = 0.0f;
    return r;
}

void setDiagonal(Matrix34& a, float sx, float sy, float sz)
{
    a = Matrix34();
    a.m[0][0] = sx;
    a.m[1][1] = sy;
    a.m[2][2] = sz;
}

Vector3 normalized(Vector3 v)
{
    v.normalize();
    return v;
}

} // namespace

void Matrix34::setIdentity()
{
    *this = Matrix34();
}

void Matrix34::setUniformScale(float s)
{
    setDiagonal(*this, s, s, s);
}

void Matrix34::setScale(float sx, float sy, float sz)
{
    setDiagonal(*this, sx, sy, sz);
}

void Matrix34::makeTranslation(const Vector3& v)
{
    setIdentity();
    setTranslation(v);
}

void Matrix34::setScaleTranslation(const Vector3& v, float s)
{
    setDiagonal(*this, s, s, s);
    setTranslation(v);
}

void Matrix34::setTranslation(const Vector3& v)
{
    m[0][3] = v.x;
    m[1][3] = v.y;
    m[2][3] = v.z;
}

void Matrix34::setInverseTranslationOf(const Matrix34& a)
{
    // From q = M·p + t follows p = inverse·q − inverse·t, so the new translation is t put through
    // this 3x3 part and negated. a must still hold the matrix before inversion.
    const Vector3 t(a.m[0][3], a.m[1][3], a.m[2][3]);
    for (int i = 0; i < 3; ++i)
        m[i][3] = -(m[i][0] * t.x + m[i][1] * t.y + m[i][2] * t.z);
}

Vector3 Matrix34::operator*(const Vector3& p) const
{
    Vector3 out;
    transform(p, out);
    return out;
}

void Matrix34::transform(const Vector3& p, Vector3& out) const
{
    // The copy lets out be p: writing out.x would otherwise change the input of the next two
    // lines.
    const Vector3 in = p;
    out.x = m[0][0] * in.x + m[0][1] * in.y + m[0][2] * in.z + m[0][3];
    out.y = m[1][0] * in.x + m[1][1] * in.y + m[1][2] * in.z + m[1][3];
    out.z = m[2][0] * in.x + m[2][1] * in.y + m[2][2] * in.z + m[2][3];
}

void Matrix34::transformRows(const Vector3& p, Vector3& out) const
{
    const float in[3] = {p.x, p.y, p.z};
    float result[3];
    for (int i = 0; i < 3; ++i)
        result[i] = m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2] + m[i][3];
    out.set(result[0], result[1], result[2]);
}

float Matrix34::determinant() const
{
    const float det = rawDeterminant(*this);
    return det >= UnitLow && det <= UnitHigh ? 1.0f : det;
}

void Matrix34::rotate(char axis, float angle)
{
    int a;   // the columns mixed: new a = c·a + s·b, new b = −s·a + c·b
    int b;
    switch (axis) {
    case 'X':
    case 'x':
        a = 1;
        b = 2;
        break;
    case 'Y':
    case 'y':
        // Column 2 comes before column 0, keeping the cyclic order that makes one formula
        // right-handed for all three axes.
        a = 2;
        b = 0;
        break;
    case 'Z':
    case 'z':
        a = 0;
        b = 1;
        break;
    default:
        return;
    }
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    for (int i = 0; i < 3; ++i) {
        // Both old values go into both results. A quarter turn about Z on the identity makes
        // column 0 (0, 1, 0) and column 1 (−1, 0, 0).
        const float ma = m[i][a];
        const float mb = m[i][b];
        m[i][a] = c * ma + s * mb;
        m[i][b] = -s * ma + c * mb;
    }
}

void Matrix34::scale(float a, float b, float c)
{
    for (int i = 0; i < 3; ++i) {
        m[i][0] *= a;
        m[i][1] *= b;
        m[i][2] *= c;
    }
}

void Matrix34::translate(const Vector3& v)
{
    // The move passes through the 3x3 part: with a uniform scale of 2, v = (1, 0, 0) adds 2 to the
    // x translation.
    for (int i = 0; i < 3; ++i)
        m[i][3] += m[i][0] * v.x + m[i][1] * v.y + m[i][2] * v.z;
}

void Matrix34::concatenate(const Matrix34& a, const Matrix34& b, Matrix34& out)
{
    multiply(b, a, out);
}

void Matrix34::multiply(const Matrix34& a, const Matrix34& b, Matrix34& out)
{
    Matrix34 r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
        // The implied fourth row of b is 0 0 0 1, so a's translation enters the last column only.
        r.m[i][3] += a.m[i][3];
    }
    out = r;
}

void Matrix34::transposed(Matrix34& out) const
{
    Matrix34 r = *this;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = m[j][i];
    out = r;
}

bool Matrix34::invert(Matrix34& out) const
{
    // Divides by the raw determinant, since determinant() would turn 1.00005 into 1 and skew the
    // result slightly.
    Matrix34 r = adjugateOver(*this, rawDeterminant(*this));
    r.setInverseTranslationOf(*this);
    out = r;
    return true;
}

bool Matrix34::invertSafe(Matrix34& out) const
{
    // The six signed products of the determinant, kept apart so that their sum can be weighed
    // against their total magnitude.
    const float products[6] = {
        m[0][0] * m[1][1] * m[2][2],  m[0][1] * m[1][2] * m[2][0],  m[0][2] * m[1][0] * m[2][1],
        -m[0][2] * m[1][1] * m[2][0], -m[0][1] * m[1][0] * m[2][2], -m[0][0] * m[1][2] * m[2][1],
    };
    float positive = 0.0f;
    float negative = 0.0f;
    for (float p : products) {
        if (p >= 0.0f)
            positive += p;
        else
            negative += p;
    }
    const float det = positive + negative;
    // positive - negative is that magnitude, which makes the test relative: a uniform scale of
    // 0.001 has a tiny determinant but a ratio of 1, and is still inverted. If all products are 0,
    // the first test answers before the division.
    if (det == 0.0f || std::fabs(det / (positive - negative)) < 1e-15f) {
        out.setIdentity();
        return false;
    }
    Matrix34 r = adjugateOver(*this, det);
    r.setInverseTranslationOf(*this);
    out = r;
    return true;
}

void Matrix34::inverseRotation(Matrix34& out) const
{
    const float det = rawDeterminant(*this);
    if (det >= UnitLow && det <= UnitHigh)
        transposed(out);
    else
        out = adjugateOver(*this, det);
}

void basisFromTriangle(const Vector3& p0, const Vector3& p1, const Vector3& p2, Matrix34& out, Vector3& normal)
{
    normal = normalized((p2 - p0).cross(p1 - p0));
    const Vector3 e0 = p2 - p1;
    const Vector3 e1 = p0 - p2;
    const Vector3 e2 = p1 - p0;
    const float l0 = e0.lengthSquared();
    const float l1 = e1.lengthSquared();
    const float l2 = e2.lengthSquared();
    Vector3 longest = e2;
    // Squared lengths order the edges as true lengths would, without square roots. On a tie e1
    // goes first, then e0, then e2.
    if (l1 >= l0 && l1 >= l2)
        longest = e1;
    else if (l0 >= l2)
        longest = e0;
    const Vector3 row0 = normalized(longest);
    // row0 runs along an edge and so at right angles to normal, which makes all three rows
    // perpendicular. Corners (0, 0, 0), (1, 0, 0), (0, 1, 0) give normal (0, 0, −1) and row0 along
    // (−1, 1, 0).
    const Vector3 row1 = normalized(normal.cross(row0));
    const Vector3 rows[3] = {row0, row1, normal};
    for (int i = 0; i < 3; ++i) {
        out.m[i][0] = rows[i].x;
        out.m[i][1] = rows[i].y;
        out.m[i][2] = rows[i].z;
    }
}
