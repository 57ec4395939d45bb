#include "core/Vector3.h"

#include "core/Matrix34.h"
#include "core/Quaternion.h"
#include "core/WorldPoint.h"

#include <algorithm>
#include <bit>
#include <cmath>

const Vector3 Vector3::zero(0.0f, 0.0f, 0.0f);
const Vector3 Vector3::unitX(1.0f, 0.0f, 0.0f);
const Vector3 Vector3::unitY(0.0f, 1.0f, 0.0f);
const Vector3 Vector3::unitZ(0.0f, 0.0f, 1.0f);
const Vector3 Vector3::tiny(1.17549435e-38f, 1.17549435e-38f, 1.17549435e-38f);
const Vector3 Vector3::huge(3.40282347e+38f, 3.40282347e+38f, 3.40282347e+38f);

namespace {

Vector3 rotatedAbout(const Vector3& v, float angle, float ax, float ay, float az)
{
    const float s = std::sin(angle * 0.5f);
    return v.rotated(Quaternion(std::cos(angle * 0.5f), ax * s, ay * s, az * s));
}

// Component × 100 truncated towards zero; kept as a float so that no value is out of range.
float hundredths(float value)
{
    const float scaled = value * 100.0f;
    return std::trunc(scaled);
}

} // namespace

Vector3 Vector3::fromInts(std::int32_t x, std::int32_t y, std::int32_t z)
{
    return Vector3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

Vector3 Vector3::fromPosition(const WorldPoint& p)
{
    return Vector3(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

Vector3& Vector3::operator=(const WorldPoint& p)
{
    return *this = fromPosition(p);
}

void Vector3::set(float newX, float newY, float newZ)
{
    x = newX;
    y = newY;
    z = newZ;
}

Vector3& Vector3::operator+=(const Vector3& v)
{
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
}

Vector3& Vector3::operator-=(const Vector3& v)
{
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
}

Vector3 Vector3::operator/(float s) const
{
    const float inverse = 1.0f / s;
    return Vector3(x * inverse, y * inverse, z * inverse);
}

Vector3& Vector3::operator*=(float s)
{
    x *= s;
    y *= s;
    z *= s;
    return *this;
}

Vector3& Vector3::operator/=(float s)
{
    x /= s;
    y /= s;
    z /= s;
    return *this;
}

float Vector3::length() const
{
    return std::sqrt(x * x + y * y + z * z);
}

float Vector3::lengthXY() const
{
    return std::sqrt(x * x + y * y);
}

void Vector3::normalize()
{
    const float len = length();
    if (std::fabs(len) > 0.0f) {
        x /= len;
        y /= len;
        z /= len;
    }
}

void Vector3::fastNormalize()
{
    const float s = x * x + y * y + z * z;
    if (s == 0.0f)
        return;
    const std::int32_t bits = std::bit_cast<std::int32_t>(s);
    float e = std::bit_cast<float>(0x5F400000 - (bits >> 1));
    e = static_cast<float>(e * (1.47 - 0.47 * s * e * e));
    x *= e;
    y *= e;
    z *= e;
}

float Vector3::angleTo(const Vector3& v) const
{
    const float lengths = length() * v.length();
    if (lengths == 0.0f)
        return 0.0f;
    // Rounding can put the cosine of (anti)parallel vectors just outside [−1, 1].
    return std::acos(std::clamp(dot(v) / lengths, -1.0f, 1.0f));
}

bool Vector3::operator==(const Vector3& v) const
{
    return hundredths(x) == hundredths(v.x) && hundredths(y) == hundredths(v.y) && hundredths(z) == hundredths(v.z);
}

void Vector3::snapToThousandths()
{
    x = static_cast<float>(std::trunc(x * 1000.0f) * 0.001);
    y = static_cast<float>(std::trunc(y * 1000.0f) * 0.001);
    z = static_cast<float>(std::trunc(z * 1000.0f) * 0.001);
}

bool Vector3::isOnSegment(const Vector3& a, const Vector3& b) const
{
    if (*this == a || *this == b)
        return true;
    const Vector3 along = b - a;
    const Vector3 rest = b - *this;
    const float l1 = along.length();
    const float l2 = rest.length();
    if (l1 < l2)
        return false;
    const Vector3 u1(along.x / l1, along.y / l1, along.z / l1);
    const Vector3 u2(rest.x / l2, rest.y / l2, rest.z / l2);
    return u1.dot(u2) == 1.0f;
}

Vector3 Vector3::rotated(const Quaternion& q) const
{
    Vector3 out;
    q.toMatrix().transform(*this, out);
    return out;
}

Vector3 Vector3::rotatedX(float angle) const
{
    return rotatedAbout(*this, angle, 1.0f, 0.0f, 0.0f);
}

Vector3 Vector3::rotatedY(float angle) const
{
    return rotatedAbout(*this, angle, 0.0f, 1.0f, 0.0f);
}

Vector3 Vector3::rotatedZ(float angle) const
{
    return rotatedAbout(*this, angle, 0.0f, 0.0f, 1.0f);
}

float Vector3::heading() const
{
    float hx = x;
    float hy = y;
    const float len = length();
    if (len > 0.0f) {
        hx /= len;
        hy /= len;
    }
    if (hx == 0.0f && hy == 0.0f)
        return 0.0f;
    return std::atan2(-hx, hy);
}

float Vector3::polarAngle() const
{
    return std::atan2(std::sqrt(x * x + y * y), z);
}
