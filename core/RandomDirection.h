#pragma once
// A random unit direction in a cone around an axis, drawn from the standard generator (random15).

#include "core/Vector3.h"

// The normalised axis tilted about a perpendicular (axis x (0, 0, 1), or axis x (1, 0, 0) for a
// vertical axis) by u * (largest - smallest) - smallest radians, then turned about the axis by
// u' * 2 pi; u and u' are draws of 0..32767 over 32767.
Vector3 randomDirectionInCone(const Vector3& axis, float largest, float smallest);
