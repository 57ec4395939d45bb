/*
 * Tilts the normalised axis away from itself, then spins the result about the axis.
 */
#include "core/RandomDirection.h"

#include "core/Quaternion.h"
#include "core/Random.h"

#include <cmath>

Vector3 randomDirectionInCone(const Vector3& axis, float largest, float smallest)
{
    Vector3 a = axis;
    a.normalize();
    Vector3 across = a.cross(Vector3(0, 0, 1));
    // An axis along z gives a zero cross product, so x stands in.
    if (across.length() == 0.0f)
        across = a.cross(Vector3(1, 0, 0));
    // Tilt draws before turn; swapping them changes replayed sequences.
    const float u = static_cast<float>(random15()) / 32767.0f;
    const float turn = static_cast<float>(random15()) / 32767.0f;
    const Vector3 tilted = a.rotated(Quaternion::fromAxisAngle(across, u * (largest - smallest) - smallest));
    return tilted.rotated(Quaternion::fromAxisAngle(a, turn * 2.0f * 3.14159265358979f));
}
