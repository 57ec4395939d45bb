#include "core/Vector3.h"

#include "core/Quaternion.h"

#include <cmath>

float Vector3::length() const
{
    return std::sqrt(x * x + y * y + z * z);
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

Vector3 Vector3::rotated(const Quaternion& q) const
{
    const float w = q.w;
    const float qx = q.x;
    const float qy = q.y;
    const float qz = q.z;
    // Rows of the rotation matrix of q, applied to this column vector.
    const float m00 = 1.0f - 2.0f * (qy * qy + qz * qz);
    const float m01 = 2.0f * (qx * qy - w * qz);
    const float m02 = 2.0f * (qx * qz + w * qy);
    const float m10 = 2.0f * (qx * qy + w * qz);
    const float m11 = 1.0f - 2.0f * (qx * qx + qz * qz);
    const float m12 = 2.0f * (qy * qz - w * qx);
    const float m20 = 2.0f * (qx * qz - w * qy);
    const float m21 = 2.0f * (qy * qz + w * qx);
    const float m22 = 1.0f - 2.0f * (qx * qx + qy * qy);
    return Vector3(m00 * x + m01 * y + m02 * z, m10 * x + m11 * y + m12 * z, m20 * x + m21 * y + m22 * z);
}
