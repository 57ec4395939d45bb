#include "core/Matrix34.h"

#include <gtest/gtest.h>

#include <cmath>

namespace matrix34test {

constexpr float HalfPi = 1.5707964f;
constexpr float RootHalf = 0.70710677f;
constexpr float RootThird = 0.57735027f;
constexpr float RootTenth = 0.31622777f;

void expectNear(const Vector3& v, const Vector3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(v.x, expected.x, tolerance);
    EXPECT_NEAR(v.y, expected.y, tolerance);
    EXPECT_NEAR(v.z, expected.z, tolerance);
}

void expectMatrixNear(const Matrix34& a, const float (&expected)[3][4], float tolerance = 1e-5f)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(a.m[i][j], expected[i][j], tolerance) << "element " << i << ", " << j;
}

void expectMatrixNear(const Matrix34& a, const Matrix34& b, float tolerance = 1e-5f)
{
    expectMatrixNear(a, b.m, tolerance);
}

Matrix34 fromRows(const float (&rows)[3][4])
{
    Matrix34 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = rows[i][j];
    return r;
}

// A rotation about a skew axis with a translation, scaled unevenly.
Matrix34 generalMatrix()
{
    Matrix34 m;
    m.makeTranslation(Vector3(5, -7, 2));
    m.rotate('Z', 0.7f);
    m.rotate('X', -1.1f);
    m.rotate('Y', 2.3f);
    m.scale(2, 0.5f, 3);
    return m;
}

TEST(Matrix34Test, SettersAndAxes)
{
    const Matrix34 identity;
    expectMatrixNear(identity, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}, 0);

    Matrix34 m = generalMatrix();
    m.setUniformScale(3);
    expectMatrixNear(m, {{3, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 3, 0}}, 0);
    m.setScale(2, 3, 4);
    expectMatrixNear(m, {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}}, 0);
    m.setTranslation(Vector3(7, 8, 9));
    expectMatrixNear(m, {{2, 0, 0, 7}, {0, 3, 0, 8}, {0, 0, 4, 9}}, 0);
    m.makeTranslation(Vector3(1, 2, 3));
    expectMatrixNear(m, {{1, 0, 0, 1}, {0, 1, 0, 2}, {0, 0, 1, 3}}, 0);
    m.setScaleTranslation(Vector3(-1, -2, -3), 0.5f);
    expectMatrixNear(m, {{0.5f, 0, 0, -1}, {0, 0.5f, 0, -2}, {0, 0, 0.5f, -3}}, 0);
    m.setIdentity();
    expectMatrixNear(m, identity);

    const Matrix34 g = fromRows({{1, 2, 3, 10}, {4, 5, 6, 11}, {7, 8, 9, 12}});
    expectNear(g.getAxisX(), Vector3(1, 4, 7), 0);
    expectNear(g.getAxisY(), Vector3(2, 5, 8), 0);
    expectNear(g.getAxisZ(), Vector3(3, 6, 9), 0);
}

TEST(Matrix34Test, TransformIsMatrixTimesColumnPlusTranslation)
{
    const Matrix34 g = fromRows({{1, 2, 3, 10}, {4, 5, 6, 11}, {7, 8, 9, 12}});
    const struct {
        Vector3 in, out;
    } cases[] = {{{0, 0, 0}, {10, 11, 12}}, {{1, 0, 0}, {11, 15, 19}}, {{1, -1, 2}, {15, 22, 29}}};
    for (const auto& c : cases) {
        Vector3 viaTransform, viaRows;
        g.transform(c.in, viaTransform);
        g.transformRows(c.in, viaRows);
        expectNear(viaTransform, c.out, 0);
        expectNear(viaRows, c.out, 0);
        expectNear(g * c.in, c.out, 0);
        Vector3 inPlace = c.in;
        g.transform(inPlace, inPlace);
        expectNear(inPlace, c.out, 0);
    }
}

TEST(Matrix34Test, RotateIsRightHandedAndPostMultiplied)
{
    const struct {
        char axis;
        Vector3 in, out;
    } cases[] = {
        {'Z', {1, 0, 0}, {0, 1, 0}}, {'z', {1, 0, 0}, {0, 1, 0}}, {'Z', {0, 1, 0}, {-1, 0, 0}},
        {'X', {0, 1, 0}, {0, 0, 1}}, {'x', {0, 0, 1}, {0, -1, 0}},
        {'Y', {0, 0, 1}, {1, 0, 0}}, {'y', {1, 0, 0}, {0, 0, -1}},
        {'q', {1, 2, 3}, {1, 2, 3}}, {'\0', {1, 2, 3}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        Matrix34 m;
        m.rotate(c.axis, HalfPi);
        SCOPED_TRACE(c.axis);
        expectNear(m * c.in, c.out);
        // On a translated matrix the rotation acts first, in the local frame.
        Matrix34 moved;
        moved.makeTranslation(Vector3(5, 0, 0));
        moved.rotate(c.axis, HalfPi);
        expectNear(moved * c.in, c.out + Vector3(5, 0, 0));
    }
    Matrix34 unchanged = generalMatrix();
    unchanged.rotate('w', 1.0f);
    expectMatrixNear(unchanged, generalMatrix(), 0);

    // A sequence applies to a point last change first.
    Matrix34 seq;
    seq.rotate('Z', HalfPi);
    seq.rotate('X', HalfPi);
    expectNear(seq * Vector3(0, 1, 0), Vector3(0, 0, 1));   // +Y to +Z by X, which Z leaves

    Matrix34 t;
    t.makeTranslation(Vector3(5, 0, 0));
    t.translate(Vector3(1, 0, 0));
    expectNear(t * Vector3(0, 0, 0), Vector3(6, 0, 0), 0);
    t.rotate('Z', HalfPi);
    t.translate(Vector3(1, 0, 0));
    expectNear(t * Vector3(0, 0, 0), Vector3(6, 1, 0));

    Matrix34 s;
    s.makeTranslation(Vector3(1, 1, 1));
    s.rotate('Z', HalfPi);
    s.scale(2, 3, 4);
    expectNear(s * Vector3(1, 1, 1), Vector3(1 - 3, 1 + 2, 1 + 4));
}

TEST(Matrix34Test, ConcatenateAppliesTheFirstArgumentFirst)
{
    Matrix34 move;
    move.makeTranslation(Vector3(1, 2, 3));
    Matrix34 turn;
    turn.rotate('Z', HalfPi);
    const Matrix34 general = generalMatrix();
    const Matrix34 skewed = fromRows({{1, 2, 0, 1}, {0, 1, 3, -1}, {2, 0, 1, 4}});

    const struct {
        const char* name;
        Matrix34 a, b;
        float product[3][4];   // a·b
    } cases[] = {
        {"move·turn", move, turn, {{0, -1, 0, 1}, {1, 0, 0, 2}, {0, 0, 1, 3}}},
        {"turn·move", turn, move, {{0, -1, 0, -2}, {1, 0, 0, 1}, {0, 0, 1, 3}}},
        {"skewed·skewed", skewed, skewed, {{1, 4, 6, 0}, {6, 1, 6, 10}, {4, 4, 1, 10}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix34 ab, ba;
        Matrix34::multiply(c.a, c.b, ab);
        Matrix34::concatenate(c.b, c.a, ba);
        expectMatrixNear(ab, c.product);
        expectMatrixNear(ba, c.product);
        // a·b transforms by b first.
        const Vector3 p(0.5f, -2, 3);
        expectNear(ab * p, c.a * (c.b * p), 1e-4f);
        // The output may be either input.
        Matrix34 inPlace = c.a;
        Matrix34::multiply(inPlace, c.b, inPlace);
        expectMatrixNear(inPlace, c.product);
        inPlace = c.b;
        Matrix34::concatenate(inPlace, c.a, inPlace);
        expectMatrixNear(inPlace, c.product);
    }
    Matrix34 g1, g2;
    Matrix34::concatenate(general, skewed, g1);
    Matrix34::multiply(skewed, general, g2);
    expectMatrixNear(g1, g2, 0);
}

TEST(Matrix34Test, DeterminantSnapsToOne)
{
    const struct {
        float sx, sy, sz;
        bool rotated;
        float det;
    } cases[] = {
        {1, 1, 1, true, 1},                {0.99995f, 1, 1, true, 1},       {1, 1.00005f, 1, true, 1},
        {0.9999f, 1, 1, false, 1},         {1.0001f, 1, 1, false, 1},       {0.9998f, 1, 1, true, 0.9998f},
        {1, 1, 1.0002f, true, 1.0002f},    {2, 3, 4, true, 24},             {-1, 1, 1, true, -1},
        {0, 1, 1, true, 0},
    };
    for (const auto& c : cases) {
        Matrix34 m;
        m.setScale(c.sx, c.sy, c.sz);
        if (c.rotated)
            m.rotate('Y', 0.4f);
        if (c.det == 1.0f) {
            EXPECT_EQ(m.determinant(), 1.0f) << c.sx << ", " << c.sy << ", " << c.sz;
        } else {
            EXPECT_NEAR(m.determinant(), c.det, 1e-6f * std::fabs(c.det) + 1e-6f) << c.sx << ", " << c.sz;
            EXPECT_NE(m.determinant(), 1.0f);
        }
    }
}

TEST(Matrix34Test, InversesUndoTheTransform)
{
    Matrix34 rigid;
    rigid.makeTranslation(Vector3(3, -4, 5));
    rigid.rotate('Z', 0.8f);
    rigid.rotate('X', -0.3f);
    const Matrix34 cases[] = {rigid, generalMatrix(), fromRows({{1, 2, 0, 1}, {0, 1, 3, -1}, {2, 0, 1, 4}})};
    const Matrix34 identity;
    for (const Matrix34& m : cases) {
        Matrix34 inverse, safe, product;
        EXPECT_TRUE(m.invert(inverse));
        Matrix34::concatenate(inverse, m, product);
        expectMatrixNear(product, identity);
        Matrix34::concatenate(m, inverse, product);
        expectMatrixNear(product, identity);
        EXPECT_TRUE(m.invertSafe(safe));
        expectMatrixNear(safe, inverse);
    }

    Matrix34 zeroRow = generalMatrix();
    for (int j = 0; j < 4; ++j)
        zeroRow.m[1][j] = 0;
    Matrix34 out = generalMatrix();
    EXPECT_FALSE(zeroRow.invertSafe(out));
    expectMatrixNear(out, identity, 0);
    // A determinant negligible against its own terms counts as singular; a small one alone does not.
    const Matrix34 cancelling = fromRows({{1e15f, 1e15f, 1e-5f, 0}, {1e15f, 1e15f, 0, 0}, {0, 1, 1, 0}});
    out = generalMatrix();
    EXPECT_FALSE(cancelling.invertSafe(out));
    expectMatrixNear(out, identity, 0);
    Matrix34 small;
    small.setUniformScale(1e-10f);
    EXPECT_TRUE(small.invertSafe(out));
    EXPECT_NEAR(out.m[1][1], 1e10f, 1e4f);
}

TEST(Matrix34Test, TransposeAndInverseRotation)
{
    const Matrix34 g = fromRows({{1, 2, 3, 10}, {4, 5, 6, 11}, {7, 8, 9, 12}});
    Matrix34 t;
    g.transposed(t);
    expectMatrixNear(t, {{1, 4, 7, 10}, {2, 5, 8, 11}, {3, 6, 9, 12}}, 0);

    Matrix34 rigid;
    rigid.makeTranslation(Vector3(3, -4, 5));
    rigid.rotate('Z', 0.8f);
    Matrix34 inverse;
    rigid.inverseRotation(inverse);
    Matrix34 expected;
    rigid.transposed(expected);   // the translation is copied unchanged
    expectMatrixNear(inverse, expected, 0);

    Matrix34 scaled;
    scaled.setScaleTranslation(Vector3(3, -4, 5), 2);
    scaled.rotate('X', 0.5f);
    scaled.inverseRotation(inverse);
    expectNear(Vector3(inverse.m[0][3], inverse.m[1][3], inverse.m[2][3]), Vector3(0, 0, 0), 0);
    Matrix34 rotationOnly = scaled;
    rotationOnly.setTranslation(Vector3(0, 0, 0));
    Matrix34 product;
    Matrix34::multiply(inverse, rotationOnly, product);
    expectMatrixNear(product, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}});
}

TEST(Matrix34Test, BasisFromTriangle)
{
    const struct {
        Vector3 p0, p1, p2;
        Vector3 row0, normal;
    } cases[] = {
        // Longest edge p0 − p2.
        {{0, 0, 0}, {0.5f, 1.5f, 0}, {0, 3, 0}, {0, -1, 0}, {0, 0, -1}},
        // Longest edge p2 − p1.
        {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {-RootHalf, RootHalf, 0}, {0, 0, -1}},
        // Longest edge p1 − p0.
        {{0, 0, 0}, {0, 0, 5}, {1, 0, 1}, {0, 0, 1}, {0, -1, 0}},
        // All three equal: p0 − p2 wins.
        {{0, 0, 0}, {1, 1, 0}, {1, 0, 1}, {-RootHalf, 0, -RootHalf}, {-RootThird, RootThird, RootThird}},
        // p2 − p1 ties with p1 − p0 and wins.
        {{-1, 0, 0}, {0, 3, 0}, {1, 0, 0}, {RootTenth, -3 * RootTenth, 0}, {0, 0, 1}},
        // p0 − p2 ties with p1 − p0 and wins.
        {{0, 3, 0}, {-1, 0, 0}, {1, 0, 0}, {-RootTenth, 3 * RootTenth, 0}, {0, 0, -1}},
    };
    for (const auto& c : cases) {
        Matrix34 m;
        m.setTranslation(Vector3(7, 8, 9));
        Vector3 normal;
        basisFromTriangle(c.p0, c.p1, c.p2, m, normal);
        SCOPED_TRACE(testing::Message() << c.p2.x << ", " << c.p2.y << ", " << c.p2.z);
        expectNear(normal, c.normal);
        const Vector3 row0(m.m[0][0], m.m[0][1], m.m[0][2]);
        const Vector3 row1(m.m[1][0], m.m[1][1], m.m[1][2]);
        const Vector3 row2(m.m[2][0], m.m[2][1], m.m[2][2]);
        expectNear(row0, c.row0);
        expectNear(row1, c.normal.cross(c.row0));
        expectNear(row2, c.normal);
        expectNear(Vector3(m.m[0][3], m.m[1][3], m.m[2][3]), Vector3(7, 8, 9), 0);
    }
}

} // namespace matrix34test
