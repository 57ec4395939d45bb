#include "core/Quaternion.h"

#include "core/Angles.h"
#include "core/Matrix34.h"
#include "core/ScalarMath.h"

#include <algorithm>
#include <cmath>

const Quaternion Quaternion::identity;

namespace {

constexpr float SmallestNormal = 1.17549435e-38f;
constexpr float DegreesPerRadian = 57.295776f;

// acos of a ratio that rounding may put just outside [−1, 1].
float clampedAcos(float ratio)
{
    return std::acos(std::clamp(ratio, -1.0f, 1.0f));
}

// The angle that brings element (2, k) of m to 0 against element (2, 2): acos of the (2, 2)
// element over their length, negated unless keepSign; 0 when both are 0.
float zeroingAngle(const Matrix34& m, int k, bool keepSign)
{
    const float a = m.m[2][k];
    const float c = m.m[2][2];
    if (a == 0.0f && c == 0.0f)
        return 0.0f;
    const float angle = clampedAcos(c / std::sqrt(a * a + c * c));
    return keepSign ? angle : -angle;
}

void eulerSteps(Matrix34 m, bool direct, float& ez, float& ex, float& ey)
{
    const auto undo = [&](const Quaternion& q) {
        const Matrix34 t = q.toTransposedMatrix();
        if (direct)
            Matrix34::multiply(t, m, m);
        else
            Matrix34::concatenate(t, m, m);
    };
    const float c = zeroingAngle(m, 0, m.m[2][0] < 0.0f);
    undo(Quaternion::fromEuler(0.0f, c, 0.0f));
    const float b = zeroingAngle(m, 1, m.m[2][1] > 0.0f);
    undo(Quaternion::fromEuler(b, 0.0f, 0.0f));
    ez = std::atan2(m.m[0][1], m.m[0][0]);
    ex = -b;
    ey = -c;
}

int wholeDegrees(float radians)
{
    return normalizeDegrees(truncateToInt32(std::floor(radians * DegreesPerRadian + 0.5f)));
}

} // namespace

void Quaternion::set(float newW, const Vector3& v)
{
    w = newW;
    x = v.x;
    y = v.y;
    z = v.z;
}

Quaternion Quaternion::fromAxisAngle(const Vector3& axis, float angle)
{
    Quaternion q;
    q.setAxisAngle(axis, angle);
    return q;
}

void Quaternion::setAxisAngle(const Vector3& axis, float angle)
{
    const float half = angle * 0.5f;
    const float s = std::sin(half);
    w = std::cos(half);
    x = axis.x * s;
    y = axis.y * s;
    z = axis.z * s;
    normalize();
}

Quaternion Quaternion::fromAxisLetter(char axis, float angle)
{
    Quaternion q;
    q.setAxisLetter(axis, angle);
    return q;
}

void Quaternion::setAxisLetter(char axis, float angle)
{
    switch (axis) {
    case 'X':
    case 'x':
        setAxisAngle(Vector3::unitX, angle);
        break;
    case 'Y':
    case 'y':
        setAxisAngle(Vector3::unitY, angle);
        break;
    case 'Z':
    case 'z':
        setAxisAngle(Vector3::unitZ, angle);
        break;
    default:
        break;
    }
}

void Quaternion::setRotationZ(float angle)
{
    *this = Quaternion(std::cos(angle * 0.5f), 0.0f, 0.0f, std::sin(angle * 0.5f));
}

void Quaternion::setEuler(float ex, float ey, float ez)
{
    *this = product(product(fromAxisAngle(Vector3::unitZ, ez), fromAxisAngle(Vector3::unitX, ex)),
                    fromAxisAngle(Vector3::unitY, ey));
}

Quaternion Quaternion::fromEuler(float ex, float ey, float ez)
{
    Quaternion q;
    q.setEuler(ex, ey, ez);
    return q;
}

void Quaternion::setMatrix(const Matrix34& matrix)
{
    const auto& m = matrix.m;
    const float t = m[0][0] + (m[1][1] + m[2][2]);
    if (t >= 0.0f) {
        const float s = std::sqrt(t + 1.0f);
        w = s / 2.0f;
        x = (m[2][1] - m[1][2]) * 0.5f / s;
        y = (m[0][2] - m[2][0]) * 0.5f / s;
        z = (m[1][0] - m[0][1]) * 0.5f / s;
    } else if (m[0][0] < m[1][1] && m[1][1] >= m[2][2]) {
        const float s = std::sqrt(m[1][1] - (m[0][0] + m[2][2]) + 1.0f);
        y = s / 2.0f;
        w = (m[0][2] - m[2][0]) * 0.5f / s;
        x = (m[1][0] + m[0][1]) * 0.5f / s;
        z = (m[2][1] + m[1][2]) * 0.5f / s;
    } else if (m[0][0] >= m[1][1] && m[0][0] >= m[2][2]) {
        const float s = std::sqrt(m[0][0] - (m[1][1] + m[2][2]) + 1.0f);
        x = s / 2.0f;
        w = (m[2][1] - m[1][2]) * 0.5f / s;
        y = (m[1][0] + m[0][1]) * 0.5f / s;
        z = (m[2][0] + m[0][2]) * 0.5f / s;
    } else {
        const float s = std::sqrt(m[2][2] - (m[0][0] + m[1][1]) + 1.0f);
        z = s / 2.0f;
        w = (m[1][0] - m[0][1]) * 0.5f / s;
        x = (m[2][0] + m[0][2]) * 0.5f / s;
        y = (m[2][1] + m[1][2]) * 0.5f / s;
    }
}

Quaternion Quaternion::fromDirection(const Vector3& direction)
{
    Vector3 d = direction;
    d.normalize();
    if (d.y == 0.0f)
        d.y = SmallestNormal;
    const float heading = std::atan2(-d.x, d.y);

    d = direction;
    d.normalize();
    if (d.z == 0.0f)
        d.z = SmallestNormal;
    const float pitch = std::atan2(d.z, std::sqrt(d.x * d.x + d.y * d.y));
    return fromEuler(pitch, 0.0f, heading);
}

Quaternion Quaternion::fromVectors(const Vector3& a, const Vector3& b)
{
    Vector3 from = a;
    Vector3 to = b;
    from.normalize();
    to.normalize();
    const float half = clampedAcos(to.dot(from)) * 0.5f;
    const Vector3 axis = from.cross(to);
    const float len = axis.length();
    if (len <= 0.0064f)
        return Quaternion();
    return Quaternion(std::cos(half), axis * (std::sin(half) / len));
}

Matrix34 Quaternion::toMatrix() const
{
    Matrix34 r;
    r.m[0][0] = 1.0f - 2.0f * (y * y + z * z);
    r.m[0][1] = 2.0f * (x * y - w * z);
    r.m[0][2] = 2.0f * (x * z + w * y);
    r.m[1][0] = 2.0f * (x * y + w * z);
    r.m[1][1] = 1.0f - 2.0f * (x * x + z * z);
    r.m[1][2] = 2.0f * (y * z - w * x);
    r.m[2][0] = 2.0f * (x * z - w * y);
    r.m[2][1] = 2.0f * (y * z + w * x);
    r.m[2][2] = 1.0f - 2.0f * (x * x + y * y);
    return r;
}

void Quaternion::getMatrix(Matrix34& out) const
{
    out = toMatrix();
}

Matrix34 Quaternion::toTransposedMatrix() const
{
    Matrix34 r;
    toMatrix().transposed(r);
    return r;
}

void Quaternion::getTransposedMatrix(Matrix34& out) const
{
    out = toTransposedMatrix();
}

void Quaternion::getEuler(float& ez, float& ex, float& ey) const
{
    eulerSteps(toTransposedMatrix(), false, ez, ex, ey);
}

void Quaternion::getEulerDirect(float& ez, float& ex, float& ey) const
{
    eulerSteps(toMatrix(), true, ez, ex, ey);
}

void Quaternion::getEulerDegrees(int& ez, int& ex, int& ey) const
{
    float rz;
    float rx;
    float ry;
    getEuler(rz, rx, ry);
    ez = wholeDegrees(rz);
    ex = wholeDegrees(rx);
    ey = wholeDegrees(ry);
}

float Quaternion::getRotationZ() const
{
    const float angle = 2.0f * std::asin(std::clamp(z, -1.0f, 1.0f));
    return w < 0.0f ? -angle : angle;
}

float Quaternion::length() const
{
    return std::sqrt(w * w + x * x + y * y + z * z);
}

bool Quaternion::isUnit() const
{
    const float n = w * w + (x * x + y * y + z * z);
    return n >= 0.99f && n <= 1.01f;
}

bool Quaternion::operator==(const Quaternion& q) const
{
    return w == q.w && vector() == q.vector();
}

Quaternion& Quaternion::operator+=(const Quaternion& q)
{
    w += q.w;
    x += q.x;
    y += q.y;
    z += q.z;
    return *this;
}

Quaternion& Quaternion::operator-=(const Quaternion& q)
{
    w -= q.w;
    x -= q.x;
    y -= q.y;
    z -= q.z;
    return *this;
}

Quaternion& Quaternion::operator*=(float s)
{
    w *= s;
    x *= s;
    y *= s;
    z *= s;
    return *this;
}

Quaternion& Quaternion::operator/=(float s)
{
    w /= s;
    x /= s;
    y /= s;
    z /= s;
    return *this;
}

Quaternion Quaternion::sum(const Quaternion& a, const Quaternion& b)
{
    Quaternion r = a;
    return r += b;
}

Quaternion Quaternion::difference(const Quaternion& a, const Quaternion& b)
{
    Quaternion r = a;
    return r -= b;
}

Quaternion Quaternion::scaled(const Quaternion& q, float s)
{
    Quaternion r = q;
    return r *= s;
}

Quaternion Quaternion::divided(const Quaternion& q, float s)
{
    const float inverse = 1.0f / s;
    return Quaternion(q.w / s, q.x * inverse, q.y * inverse, q.z * inverse);
}

Quaternion Quaternion::product(const Quaternion& a, const Quaternion& b)
{
    // w = a.w·b.w − a.v·b.v; v = a.w·b.v + b.w·a.v + a.v × b.v
    return Quaternion(a.w * b.w - (a.x * b.x + a.y * b.y + a.z * b.z),
                      a.w * b.x + b.w * a.x + (a.y * b.z - a.z * b.y),
                      a.w * b.y + b.w * a.y + (a.z * b.x - a.x * b.z),
                      a.w * b.z + b.w * a.z + (a.x * b.y - a.y * b.x));
}

void Quaternion::multiplyBy(const Quaternion& q)
{
    *this = product(*this, q);
}

void Quaternion::normalize()
{
    const float n = std::sqrt(x * x + y * y + z * z + w * w);
    if (n == 0.0f)
        return;
    const float inverse = 1.0f / n;
    w *= inverse;
    x *= inverse;
    y *= inverse;
    z *= inverse;
}

void Quaternion::conjugate()
{
    x = -x;
    y = -y;
    z = -z;
}

Quaternion Quaternion::conjugated() const
{
    Quaternion r = *this;
    r.conjugate();
    return r;
}

void Quaternion::makeCanonical()
{
    if (w < 0.0f)
        *this *= -1.0f;
}

Quaternion Quaternion::canonical() const
{
    Quaternion r = *this;
    if (!(w >= 0.0f))
        r *= -1.0f;
    return r;
}

Quaternion Quaternion::shortestDifference(const Quaternion& a, const Quaternion& b)
{
    const Quaternion plus = sum(a, b);
    const Quaternion minus = difference(a, b);
    const float nearSame = plus.w * plus.w + (plus.x * plus.x + plus.y * plus.y + plus.z * plus.z);
    const float nearOpposite = minus.w * minus.w + (minus.x * minus.x + minus.y * minus.y + minus.z * minus.z);
    const Quaternion target = nearSame > nearOpposite ? b : scaled(b, -1.0f);
    return difference(target, a);
}

Quaternion Quaternion::slerp(const Quaternion& a, const Quaternion& b, float t)
{
    float d = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    const bool flip = d < 0.0f;
    if (flip)
        d = -d;
    float ka;
    float kb;
    if (1.0f - d >= 0.00001f) {
        const float theta = std::acos(d);
        const float s = std::sin(theta);
        kb = std::sin(theta * t) / s;
        ka = std::sin(theta - theta * t) / s;
    } else {
        kb = t;
        ka = 1.0f - t;
    }
    if (flip)
        kb = -kb;
    return Quaternion(ka * a.w + kb * b.w, ka * a.x + kb * b.x, ka * a.y + kb * b.y, ka * a.z + kb * b.z);
}

void Quaternion::rotateVectorPart(const Quaternion& q)
{
    const Vector3 v = vector().rotated(q);
    x = v.x;
    y = v.y;
    z = v.z;
}

Quaternion Quaternion::withRotatedVector(const Quaternion& q) const
{
    Quaternion r = *this;
    r.rotateVectorPart(q);
    return r;
}
