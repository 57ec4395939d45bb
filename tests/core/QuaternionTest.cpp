/*
 * Checks Quaternion against hand-worked values and against the same rotations done through Vector3
 * and Matrix34. The helpers compare one component at a time, so a failure names the component that
 * is off. Tolerance 0 asks for equal floats: it is used where the inputs are exact in binary, or
 * where two functions must give the very same result. Each test builds its own quaternions and
 * shares nothing but the constants and helpers, so the tests can run in any order.
 */
#include "core/Quaternion.h"

#include "core/Matrix34.h"
#include "core/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Both constants are the nearest floats to pi/2 and pi, so turns by them land within rounding of
// an axis and not exactly on it. Checks that use them against exact coordinates therefore need a
// tolerance.
constexpr float QuarterTurn = 1.5707964f;
constexpr float Pi = 3.1415927f;

// The default of 1e-6 is about eight float steps at 1, which suits coordinates of that size.
// Longer vectors or chains of rotations need a wider one.
void expectNear(const Vector3& v, float x, float y, float z, float tolerance = 1e-6f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

TEST(QuaternionTest, AxisAngleRotatesRightHandedAndIsUnit)
{
    // A default-constructed quaternion must be the identity, since other code here declares one
    // and expects no rotation.
    const Quaternion identity;
    EXPECT_EQ(identity.w, 1.0f);
    expectNear(Vector3(1, 2, 3).rotated(identity), 1, 2, 3);

    // The axis is not normalised first, but the quaternion is.
    const Quaternion q = Quaternion::fromAxisAngle(Vector3(0, 0, 2), QuarterTurn);
    EXPECT_NEAR(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1.0f, 1e-6f);
    // The three right-handed quarter turns form a cycle: Z takes X to Y, X takes Y to Z, and Y
    // takes Z to X. A flipped sign in one axis would land on the negative axis instead.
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
    // qz acts first and takes +Y to -X; that lies on the axis of qx, which leaves it there.
    expectNear(Vector3(0, 1, 0).rotated(Quaternion::product(qx, qz)), -1, 0, 0);
}

// Compares components, not rotations: q and -q turn vectors alike but fail here. Where the sign is
// open, pass both sides through canonical() first.
void expectNear(const Quaternion& q, const Quaternion& expected, float tolerance = 1e-6f)
{
    EXPECT_NEAR(q.w, expected.w, tolerance);
    EXPECT_NEAR(q.x, expected.x, tolerance);
    EXPECT_NEAR(q.y, expected.y, tolerance);
    EXPECT_NEAR(q.z, expected.z, tolerance);
}

// The expected values are given row by row, so column j is where axis j ends up. The fourth column
// must be exactly zero, because a quaternion carries no translation.
void expectMatrixNear(const Matrix34& a, const float (&expected)[3][3], float tolerance = 1e-6f)
{
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(a.m[i][j], expected[i][j], tolerance) << "element " << i << ", " << j;
        EXPECT_EQ(a.m[i][3], 0.0f) << "translation " << i;
    }
}

Quaternion about(char axis, float angle)
{
    // A letter other than x, y or z in either case gives the identity, as the check with 'a' below
    // shows, so a mistyped letter yields no rotation instead of an error.
    return Quaternion::fromAxisLetter(axis, angle);
}

TEST(QuaternionTest, AxisLettersAndRotationZ)
{
    const struct {
        char letter;
        Vector3 in, out;
    } cases[] = {
        {'x', {0, 1, 0}, {0, 0, 1}}, {'X', {0, 1, 0}, {0, 0, 1}}, {'y', {0, 0, 1}, {1, 0, 0}},
        {'Y', {0, 0, 1}, {1, 0, 0}}, {'z', {1, 0, 0}, {0, 1, 0}}, {'Z', {1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letter);
        expectNear(c.in.rotated(about(c.letter, QuarterTurn)), c.out.x, c.out.y, c.out.z);
        // Starting from four non-zero components shows up a component that setAxisLetter fails to
        // overwrite, which a default identity could hide.
        Quaternion q(0.5f, 0.5f, 0.5f, 0.5f);
        q.setAxisLetter(c.letter, QuarterTurn);
        expectNear(q, about(c.letter, QuarterTurn), 0);
    }
    Quaternion q(0.5f, 0.5f, 0.5f, 0.5f);
    // An unknown letter leaves an existing quaternion as it was, while the static function, having
    // nothing to keep, returns the identity.
    q.setAxisLetter('w', 1.0f);
    expectNear(q, Quaternion(0.5f, 0.5f, 0.5f, 0.5f), 0);
    expectNear(about('a', 1.0f), Quaternion::identity, 0);
    expectNear(Quaternion::identity, Quaternion(1, 0, 0, 0), 0);

    // Angles read back between -pi and pi. A turn of 4.0 therefore returns as 4.0 - 6.2832 =
    // -2.2832, the same rotation taken the other way round.
    const struct {
        float angle, readBack;
    } turns[] = {{0.5f, 0.5f}, {-0.5f, -0.5f}, {3.0f, 3.0f}, {-3.0f, -3.0f}, {0, 0}, {4.0f, 4.0f - 2 * Pi},
                 {-4.0f, 2 * Pi - 4.0f}};
    for (const auto& c : turns) {
        Quaternion r;
        r.setRotationZ(c.angle);
        expectNear(r, about('z', c.angle));
        EXPECT_NEAR(r.getRotationZ(), c.readBack, 1e-5f) << c.angle;
        // The same rotation with all four negated reads the same.
        EXPECT_NEAR(Quaternion::scaled(r, -1).getRotationZ(), c.readBack, 1e-5f) << c.angle;
    }
}

TEST(QuaternionTest, MatrixOfAWorkedExample)
{
    // 120 degrees about (1, 1, 1): X to Y, Y to Z, Z to X.
    const Quaternion q(0.5f, 0.5f, 0.5f, 0.5f);
    // With all components 0.5, each product of two is 0.25, so for example m[1][0] = 2(xy + wz) =
    // 1 and m[0][0] = 1 - 2(yy + zz) = 0. These are exact in binary, which is why the tolerance
    // can be 0.
    expectMatrixNear(q.toMatrix(), {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, 0);
    expectMatrixNear(q.toTransposedMatrix(), {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, 0);
    Matrix34 out;
    q.getMatrix(out);
    expectMatrixNear(out, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, 0);
    // Reusing the filled matrix proves that the rotation part is overwritten, since the values
    // from getMatrix would fail the next check.
    q.getTransposedMatrix(out);
    expectMatrixNear(out, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, 0);
    expectNear(Vector3(1, 0, 0).rotated(q), 0, 1, 0);

    // 90 degrees about Z: the standard right-handed matrix.
    expectMatrixNear(about('z', QuarterTurn).toMatrix(), {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}});
    expectMatrixNear(about('x', QuarterTurn).toMatrix(), {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}});
    expectMatrixNear(about('y', QuarterTurn).toMatrix(), {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}});
}

TEST(QuaternionTest, ProductMatrixIsTheMatrixProduct)
{
    const Quaternion cases[][2] = {
        {about('x', 0.3f), about('z', 1.2f)},
        {Quaternion::fromAxisAngle(Vector3(1, 2, 3), 0.7f), Quaternion::fromAxisAngle(Vector3(-2, 0, 1), 2.1f)},
        {Quaternion::identity, about('y', -0.4f)},
    };
    for (const auto& c : cases) {
        Matrix34 expected;
        // The matrix product takes its factors in the same order as Quaternion::product, so code
        // can move between the two forms without swapping operands.
        Matrix34::multiply(c[0].toMatrix(), c[1].toMatrix(), expected);
        const Matrix34 actual = Quaternion::product(c[0], c[1]).toMatrix();
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(actual.m[i][j], expected.m[i][j], 1e-5f);
        Quaternion q = c[0];
        // multiplyBy puts its argument on the right, so the argument's rotation acts before the
        // one q already held.
        q.multiplyBy(c[1]);
        expectNear(q, Quaternion::product(c[0], c[1]), 0);
    }
}

// The angles are passed as x, y, z but composed as qZ·qX·qY. Read about axes that turn with the
// body, that is Z, then X, then Y; about fixed axes the order is reversed.
TEST(QuaternionTest, EulerInIsZThenXThenY)
{
    const struct {
        float x, y, z;
    } cases[] = {{0.3f, 0.2f, 0.1f}, {-1.0f, 0.5f, 2.5f}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0.7f, -2.0f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.z);
        Quaternion q;
        q.setEuler(c.x, c.y, c.z);
        expectNear(q, Quaternion::product(Quaternion::product(about('z', c.z), about('x', c.x)), about('y', c.y)));
        expectNear(Quaternion::fromEuler(c.x, c.y, c.z), q, 0);
        // Y about the fixed axes first, then X, then Z.
        const Vector3 v(0.3f, -1.2f, 2.0f);
        const Vector3 expected = v.rotatedY(c.y).rotatedX(c.x).rotatedZ(c.z);
        // Three rotations in a row each add rounding, and v is about 2.35 long, so the tolerance
        // is ten times the default.
        expectNear(v.rotated(q), expected.x, expected.y, expected.z, 1e-5f);
    }
}

// getEuler splits a rotation as qY·qX·qZ, while setEuler builds qZ·qX·qY, so the two are not
// inverses when more than one axis is involved. The first case goes in as x 0.3, y 0.2, z 0.1 and
// reads back as x 0.27168, y 0.23744, z 0.16293. Turns about a single axis do survive the round
// trip.
TEST(QuaternionTest, EulerOutIsYThenXThenZ)
{
    const struct {
        const char* name;
        Quaternion q;
        float z, x, y;
    } cases[] = {
        {"setEuler(0.3, 0.2, 0.1)", Quaternion::fromEuler(0.3f, 0.2f, 0.1f), 0.16293f, 0.27168f, 0.23744f},
        {"qY(0.2)·qX(0.3)·qZ(0.1)",
         Quaternion::product(Quaternion::product(about('y', 0.2f), about('x', 0.3f)), about('z', 0.1f)), 0.1f, 0.3f,
         0.2f},
        {"qY(-1)·qX(0.5)·qZ(2.5)",
         Quaternion::product(Quaternion::product(about('y', -1.0f), about('x', 0.5f)), about('z', 2.5f)), 2.5f, 0.5f,
         -1.0f},
        {"X alone", about('x', 0.3f), 0, 0.3f, 0},
        {"Y alone", about('y', 0.3f), 0, 0, 0.3f},
        {"Z alone", about('z', 0.3f), 0.3f, 0, 0},
        {"Z alone, negative", about('z', -2.0f), -2.0f, 0, 0},
        {"identity", Quaternion::identity, 0, 0, 0},
    };
    for (const auto& c : cases) {
        float z, x, y;
        // The results come out in the order z, x, y, unlike the x, y, z order that setEuler takes.
        c.q.getEuler(z, x, y);
        EXPECT_NEAR(z, c.z, 1e-4f) << c.name;
        EXPECT_NEAR(x, c.x, 1e-4f) << c.name;
        EXPECT_NEAR(y, c.y, 1e-4f) << c.name;
    }

    const struct {
        Quaternion q;
        int z, x, y;
    } degrees[] = {
        {about('z', -10 * 0.017453292f), 350, 0, 0},
        {about('x', 10 * 0.017453292f), 0, 10, 0},
        {about('y', -90 * 0.017453292f), 0, 0, 270},
        {about('z', 179.6f * 0.017453292f), 180, 0, 0},
        {Quaternion::identity, 0, 0, 0},
    };
    // Whole degrees are rounded, not cut off, so 179.6 gives 180. Negative angles come back a full
    // turn higher: -10 reads 350 and -90 reads 270.
    for (const auto& c : degrees) {
        int z, x, y;
        c.q.getEulerDegrees(z, x, y);
        EXPECT_EQ(z, c.z);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST(QuaternionTest, EulerDirectUndoesOnTheLeft)
{
    // It reads the direct matrix, so a rotation about one axis reads back negated.
    const struct {
        Quaternion q;
        float z, x, y;
    } cases[] = {{about('x', 0.4f), 0, -0.4f, 0}, {about('y', -0.7f), 0, 0, 0.7f}, {about('z', 1.3f), -1.3f, 0, 0}};
    for (const auto& c : cases) {
        float z, x, y;
        c.q.getEulerDirect(z, x, y);
        EXPECT_NEAR(z, c.z, 1e-5f);
        EXPECT_NEAR(x, c.x, 1e-5f);
        EXPECT_NEAR(y, c.y, 1e-5f);
    }
    float z, x, y;
    // With several axes mixed, the result is not getEuler with the signs changed: for this same
    // quaternion getEuler gives z 0.16293, x 0.27168, y 0.23744. One function cannot stand in for
    // the other by negating its angles.
    Quaternion::fromEuler(0.3f, 0.2f, 0.1f).getEulerDirect(z, x, y);
    EXPECT_NEAR(z, -0.15288f, 1e-4f);
    EXPECT_NEAR(x, -0.27411f, 1e-4f);
    EXPECT_NEAR(y, -0.2f, 1e-4f);
}

// The trace of a rotation matrix is 1 + 2cos(angle). At 0.9 radians it is about 2.24, but at a
// half turn it is -1 and w vanishes, so w cannot serve as a divisor there. The large turns are
// grouped by which of x, y and z dominates, since that component is the one safe to divide by.
TEST(QuaternionTest, SetMatrixTakesEachBranch)
{
    const struct {
        const char* name;
        Quaternion q;
    } cases[] = {
        {"trace positive", Quaternion::fromAxisAngle(Vector3(1, 2, 3), 0.9f)},
        {"half turn about Y", about('y', Pi)},
        {"half turn about X", about('x', Pi)},
        {"half turn about Z", about('z', Pi)},
        {"large turn near Y", Quaternion::fromAxisAngle(Vector3(0.2f, 1, -0.1f), 2.9f)},
        {"large turn near X", Quaternion::fromAxisAngle(Vector3(1, 0.3f, 0.1f), -2.8f)},
        {"large turn near Z", Quaternion::fromAxisAngle(Vector3(0.1f, -0.2f, 1), 3.0f)},
    };
    for (const auto& c : cases) {
        Quaternion back(0, 0, 0, 0);
        back.setMatrix(c.q.toMatrix());
        // A matrix does not record the sign of its quaternion, so both sides are made canonical
        // before they are compared.
        expectNear(back.canonical(), c.q.canonical(), 1e-5f);
        EXPECT_TRUE(back.isUnit()) << c.name;
    }
    // This matrix is built by Matrix34 itself, so the check does not lean on toMatrix. It is
    // compared without canonical(), which also pins the sign: x must come out as +1.
    Matrix34 halfTurn;
    halfTurn.rotate('X', Pi);
    Quaternion q;
    q.setMatrix(halfTurn);
    expectNear(q, Quaternion(0, 1, 0, 0), 1e-6f);
}

// fromDirection finds the rotation that takes local +Y to the given direction. The direction need
// not have unit length, and straight up and straight down along Z are included because heading is
// undefined there.
TEST(QuaternionTest, DirectionsTurnPlusY)
{
    const struct {
        Vector3 direction;
    } cases[] = {{{0, 1, 0}}, {{-1, 0, 0}}, {{1, 0, 0}}, {{0, -1, 0}}, {{0, 0, 1}},
                 {{0, 0, -3}}, {{1, 1, 1}}, {{3, 4, -5}}, {{-0.2f, 0.1f, 0.05f}}};
    for (const auto& c : cases) {
        Vector3 unit = c.direction;
        unit.normalize();
        const Quaternion q = Quaternion::fromDirection(c.direction);
        SCOPED_TRACE(testing::Message() << unit.x << ", " << unit.y << ", " << unit.z);
        expectNear(Vector3(0, 1, 0).rotated(q), unit.x, unit.y, unit.z);
        // Without roll: local +X stays horizontal.
        EXPECT_NEAR(Vector3(1, 0, 0).rotated(q).z, 0.0f, 1e-6f);
    }
    expectNear(Quaternion::fromDirection(Vector3(0, 1, 0)), Quaternion::identity);
    // A right-handed quarter turn about Z takes +Y to -X, so this direction must give that turn.
    expectNear(Quaternion::fromDirection(Vector3(-1, 0, 0)), about('z', QuarterTurn));

    const struct {
        Vector3 a, b;
    } pairs[] = {{{1, 0, 0}, {0, 1, 0}}, {{0, 0, 2}, {1, 0, 0}}, {{1, 2, 3}, {-3, 0.5f, 1}}, {{0, 1, 0}, {0, 1, 1}}};
    for (const auto& c : pairs) {
        Vector3 from = c.a, to = c.b;
        from.normalize();
        to.normalize();
        // fromVectors takes the direction of its first argument to that of the second. Lengths do
        // not matter, hence the comparison with normalised copies.
        const Quaternion q = Quaternion::fromVectors(c.a, c.b);
        EXPECT_TRUE(q.isUnit());
        expectNear(from.rotated(q), to.x, to.y, to.z);
    }
    expectNear(Quaternion::fromVectors(Vector3(1, 0, 0), Vector3(5, 0, 0)), Quaternion::identity);
    // A zero vector has no direction to turn to, so the result falls back to the identity instead
    // of a division by zero length.
    expectNear(Quaternion::fromVectors(Vector3(1, 0, 0), Vector3(0, 0, 0)), Quaternion::identity);
}

TEST(QuaternionTest, Slerp)
{
    const Quaternion a = Quaternion::identity;
    const Quaternion quarter = about('z', QuarterTurn);
    expectNear(Quaternion::slerp(a, quarter, 0), a);
    expectNear(Quaternion::slerp(a, quarter, 1), quarter);
    expectNear(Quaternion::slerp(a, quarter, 0.5f), about('z', QuarterTurn / 2));
    expectNear(Quaternion::slerp(a, quarter, 0.25f), about('z', QuarterTurn / 4));

    // Dot product −0.5: towards −b, the shorter way.
    const Quaternion far(-0.5f, 0, 0, 0.8660254f);
    // far is 240 degrees about Z. Negated it is 120 degrees the other way, which is what slerp
    // reaches at 1. The two quaternions are then 60 degrees apart, so halfway is 30 degrees: cos
    // 30 = 0.866 for w and -sin 30 = -0.5 for z.
    expectNear(Quaternion::slerp(a, far, 1), Quaternion(0.5f, 0, 0, -0.8660254f));
    expectNear(Quaternion::slerp(a, far, 0.5f), Quaternion(0.8660254f, 0, 0, -0.5f), 1e-6f);

    // Nearly equal quaternions blend linearly.
    const Quaternion q = Quaternion::fromAxisAngle(Vector3(1, 2, 3), 0.9f);
    expectNear(Quaternion::slerp(q, q, 0.3f), q);
    const Quaternion near = about('x', 0.001f);
    const Quaternion blended = Quaternion::slerp(a, near, 0.4f);
    // near.x is about 0.0005, so the blended x is about 0.0002. The expected value is the plain
    // weighted sum of both quaternions.
    expectNear(blended, Quaternion(0.6f * a.w + 0.4f * near.w, 0.4f * near.x, 0, 0));
}

TEST(QuaternionTest, ArithmeticAndComparisons)
{
    const Quaternion a(1, 2, 3, 4), b(0.5f, -1, 0, 2);
    expectNear(Quaternion::sum(a, b), Quaternion(1.5f, 1, 3, 6), 0);
    expectNear(Quaternion::difference(a, b), Quaternion(0.5f, 3, 3, 2), 0);
    expectNear(Quaternion::scaled(a, 2), Quaternion(2, 4, 6, 8), 0);
    expectNear(Quaternion::divided(a, 4), Quaternion(0.25f, 0.5f, 0.75f, 1), 0);
    // The steps run (1.5, 1, 3, 6), then (0.5, 0, 2, 5), then (1, 0, 4, 10), and end at (0.25, 0,
    // 1, 2.5). All are exact in binary.
    Quaternion c = a;
    c += b;
    c -= Quaternion(1, 1, 1, 1);
    c *= 2;
    c /= 4;
    expectNear(c, Quaternion(0.25f, 0, 1, 2.5f), 0);
    expectNear(a.conjugated(), Quaternion(1, -2, -3, -4), 0);
    c = a;
    c.conjugate();
    expectNear(c, a.conjugated(), 0);
    EXPECT_NEAR(Quaternion(1, 2, 2, 4).length(), 5.0f, 1e-6f);
    // i·j = k: the Hamilton product.
    expectNear(Quaternion::product(Quaternion(0, 1, 0, 0), Quaternion(0, 0, 1, 0)), Quaternion(0, 0, 0, 1), 0);
    expectNear(Quaternion::product(Quaternion(0, 0, 1, 0), Quaternion(0, 1, 0, 0)), Quaternion(0, 0, 0, -1), 0);

    Quaternion n(0, 3, 0, 4);
    n.normalize();
    expectNear(n, Quaternion(0, 0.6f, 0, 0.8f));
    // A zero quaternion cannot be scaled to unit length; it must stay zero and not turn into NaN.
    Quaternion zero(0, 0, 0, 0);
    zero.normalize();
    expectNear(zero, Quaternion(0, 0, 0, 0), 0);

    c = Quaternion(-0.5f, 0.5f, -0.5f, 0.5f);
    expectNear(c.canonical(), Quaternion(0.5f, -0.5f, 0.5f, -0.5f), 0);
    c.makeCanonical();
    expectNear(c, Quaternion(0.5f, -0.5f, 0.5f, -0.5f), 0);
    // The second call finds w already positive and must not flip the signs back.
    c.makeCanonical();
    expectNear(c, Quaternion(0.5f, -0.5f, 0.5f, -0.5f), 0);
    // Comparisons with NaN are false, so the two functions part ways here: canonical() returns the
    // negated copy, while makeCanonical() leaves the signs alone.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Quaternion undefined(nan, 1, 0, 0);
    EXPECT_EQ(undefined.canonical().x, -1.0f);
    undefined.makeCanonical();
    EXPECT_EQ(undefined.x, 1.0f);

    // The difference to whichever of b and −b is nearer.
    const Quaternion p = about('z', 0.2f);
    // The result is the second argument minus the first, the reverse of the operand order in
    // difference().
    expectNear(Quaternion::shortestDifference(p, about('z', 0.4f)), Quaternion::difference(about('z', 0.4f), p));
    const Quaternion flipped = Quaternion::scaled(about('z', 0.4f), -1);
    expectNear(Quaternion::shortestDifference(p, flipped), Quaternion::difference(about('z', 0.4f), p));

    // The limit lies between these pairs: squared lengths of 1.008 and 0.990 still count as unit,
    // 1.0201 and 0.9801 do not.
    const struct {
        Quaternion q;
        bool unit;
    } units[] = {{{1.004f, 0, 0, 0}, true},  {{1.01f, 0, 0, 0}, false}, {{0.995f, 0, 0, 0}, true},
                 {{0.99f, 0, 0, 0}, false},  {{0.5f, 0.5f, 0.5f, 0.5f}, true}, {{0, 0, 0, 0}, false}};
    for (const auto& u : units)
        EXPECT_EQ(u.q.isUnit(), u.unit) << u.q.w;

    // Equality is loose on the vector part: x values 0.008 apart compare equal, 0.010 apart do
    // not. Use expectNear where precision matters.
    EXPECT_TRUE(Quaternion(0.5f, 0.101f, 0, 0) == Quaternion(0.5f, 0.109f, 0, 0));
    EXPECT_FALSE(Quaternion(0.5f, 0.101f, 0, 0) == Quaternion(0.5f, 0.111f, 0, 0));
    EXPECT_FALSE(Quaternion(0.5f, 0, 0, 0) == Quaternion(0.5001f, 0, 0, 0));   // w compares exactly

    // The vector part turned by another rotation; w is kept.
    const Quaternion turned = Quaternion(0.3f, 1, 0, 0).withRotatedVector(about('z', QuarterTurn));
    expectNear(turned, Quaternion(0.3f, 0, 1, 0));
    c = Quaternion(0.3f, 1, 0, 0);
    c.rotateVectorPart(about('z', QuarterTurn));
    expectNear(c, turned, 0);
    Quaternion s;
    s.set(0.25f, Vector3(1, 2, 3));
    expectNear(s, Quaternion(0.25f, Vector3(1, 2, 3)), 0);
    expectNear(s, Quaternion(0.25f, 1, 2, 3), 0);
}
} // namespace
