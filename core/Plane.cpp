/*
 * Builds planes and answers distances and line or ray hits with dot products against the normal;
 * distance gives true lengths only while that normal is unit length.
 */
#include "core/Plane.h"

#include "core/Ray.h"

#include <cmath>

namespace {

constexpr float ZeroBand = 0.01f;

float snapSmall(float value)
{
    return std::fabs(value) < ZeroBand ? 0.0f : value;
}

} // namespace

void Plane::set(const Vector3& newNormal, const Vector3& point)
{
    normal = newNormal;
    d = -normal.dot(point);
}

Plane Plane::fromPoints(const Vector3& p0, const Vector3& p1, const Vector3& p2)
{
    Plane plane;
    // The order of the points decides which side is positive; swapping p1 and p2 turns the normal
    // round.
    plane.normal = (p2 - p0).cross(p1 - p0);
    plane.normal.normalize();
    const Vector3 q(snapSmall(p0.x), snapSmall(p0.y), snapSmall(p0.z));
    plane.d = -plane.normal.dot(q);
    return plane;
}

void Plane::flip()
{
    normal = -normal;
    d = -d;
}

float Plane::distance(const Vector3& point) const
{
    const float result = normal.dot(point) + d;
    return result > -ZeroBand && result < ZeroBand ? 0.0f : result;
}

Vector3 Plane::intersectLine(const Vector3& a, const Vector3& b) const
{
    const Vector3 dir = b - a;
    // Solves normal · (a + dir * t) + d = 0. For normal (0, 0, 1), d = -5 and z running from 1 to
    // 3, t = (-1 + 5) / 2 = 2 and the hit is at z = 5, beyond b.
    const float t = (-normal.dot(a) - d) / normal.dot(dir);
    return a + dir * t;
}

float Plane::rayParameter(const Ray& ray) const
{
    const float along = normal.dot(ray.direction);
    // A plane behind the origin can also give -1, so the value alone does not tell parallel from
    // behind.
    if (std::fabs(along) < ZeroBand)
        return -1.0f;
    return -(normal.dot(ray.origin) + d) / along;
}

bool Plane::operator==(const Plane& p) const
{
    return normal.x == p.normal.x && normal.y == p.normal.y && normal.z == p.normal.z && d == p.d;
}
