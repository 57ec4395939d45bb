#include "core/Quaternion.h"

#include "core/Vector3.h"

#include <cmath>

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

Quaternion Quaternion::product(const Quaternion& a, const Quaternion& b)
{
    // w = a.w·b.w − a.v·b.v; v = a.w·b.v + b.w·a.v + a.v × b.v
    return Quaternion(a.w * b.w - (a.x * b.x + a.y * b.y + a.z * b.z),
                      a.w * b.x + b.w * a.x + (a.y * b.z - a.z * b.y),
                      a.w * b.y + b.w * a.y + (a.z * b.x - a.x * b.z),
                      a.w * b.z + b.w * a.z + (a.x * b.y - a.y * b.x));
}

void Quaternion::normalize()
{
    const float n = std::sqrt(x * x + y * y + z * z + w * w);
    const float inverse = 1.0f / n;
    w *= inverse;
    x *= inverse;
    y *= inverse;
    z *= inverse;
}
