#include "core/Quaternion.h"
#include "core/Vector3.h"

#include <gtest/gtest.h>

namespace {

constexpr float QuarterTurn = 1.5707964f;

void expectNear(const Vector3& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-6f);
    EXPECT_NEAR(v.y, y, 1e-6f);
    EXPECT_NEAR(v.z, z, 1e-6f);
}

TEST(QuaternionTest, AxisAngleRotatesRightHandedAndIsUnit)
{
    const Quaternion identity;
    EXPECT_EQ(identity.w, 1.0f);
    expectNear(Vector3(1, 2, 3).rotated(identity), 1, 2, 3);

    // The axis is not normalised first, but the quaternion is.
    const Quaternion q = Quaternion::fromAxisAngle(Vector3(0, 0, 2), QuarterTurn);
    EXPECT_NEAR(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1.0f, 1e-6f);
    expectNear(Vector3(1, 0, 0).rotated(Quaternion::fromAxisAngle(Vector3(0, 0, 1), QuarterTurn)), 0, 1, 0);
    expectNear(Vector3(0, 1, 0).rotated(Quaternion::fromAxisAngle(Vector3(1, 0, 0), QuarterTurn)), 0, 0, 1);
    expectNear(Vector3(0, 0, 1).rotated(Quaternion::fromAxisAngle(Vector3(0, 1, 0), QuarterTurn)), 1, 0, 0);
}

TEST(QuaternionTest, ProductAppliesTheRightFactorFirst)
{
    const Quaternion qx = Quaternion::fromAxisAngle(Vector3(1, 0, 0), QuarterTurn);
    const Quaternion qz = Quaternion::fromAxisAngle(Vector3(0, 0, 1), QuarterTurn);
    // qx takes +Y to +Z, which qz leaves; the other order would end at -X.
    expectNear(Vector3(0, 1, 0).rotated(Quaternion::product(qz, qx)), 0, 0, 1);
    expectNear(Vector3(0, 1, 0).rotated(Quaternion::product(qx, qz)), -1, 0, 0);
}

TEST(Vector3Test, DotCrossLengthNormalize)
{
    const Vector3 x(1, 0, 0), y(0, 1, 0);
    expectNear(x.cross(y), 0, 0, 1);
    EXPECT_EQ(Vector3(1, 2, 3).dot(Vector3(4, -5, 6)), 12.0f);
    EXPECT_EQ(Vector3(3, 0, 4).length(), 5.0f);

    Vector3 v(3, 0, 4);
    v.normalize();
    expectNear(v, 0.6f, 0, 0.8f);
    Vector3 zero;
    zero.normalize();
    expectNear(zero, 0, 0, 0);
}

} // namespace
