/*
 * Holds a ray as a start point and a direction kept as given, without normalising.
 */
#pragma once

#include "core/Vector3.h"

// The points origin + direction × t.
class Ray {
public:
    Vector3 origin;
    Vector3 direction;

    Ray() = default;
    Ray(const Vector3& origin, const Vector3& direction) : origin(origin), direction(direction) {}

    Vector3 pointAt(float t) const;
};
