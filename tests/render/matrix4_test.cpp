// Matrix4: the row-vector convention, products, rotations, projection and view.
#include "render/matrix4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vesk::render {
namespace {

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void ExpectSame(const Matrix4& a, const Matrix4& b) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(a.m[r][c], b.m[r][c]) << r << "," << c;
    }
}

// A rotation with a translation in row 3: every element is different and non-zero.
Matrix4 Placed(float ax, float ay, float az, Vector3 at) {
    Matrix4 m = EulerRotation(ax, ay, az);
    m.m[3][0] = at.x;
    m.m[3][1] = at.y;
    m.m[3][2] = at.z;
    return m;
}

TEST(Matrix4, IdentityOverwritesEverything) {
    Matrix4 m;
    for (auto& row : m.m) {
        for (float& e : row)
            e = 7.0f;
    }
    Identity(m);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m.m[r][c], r == c ? 1.0f : 0.0f);
    }
}

TEST(Matrix4, TranslationLivesInRowThree) {
    Matrix4 m;
    Identity(m);
    m.m[3][0] = 5.0f;
    m.m[3][1] = -2.0f;
    m.m[3][2] = 1.0f;
    ExpectNear(TransformPoint({1, 2, 3}, m), {6, 0, 4}, 0);
}

// p · (A · B) applies A first: the product of row-vector matrices composes left to right.
TEST(Matrix4, ProductAppliesLeftOperandFirst) {
    const Matrix4 a = Placed(0.3f, -1.1f, 0.7f, {1, 2, 3});
    const Matrix4 b = Placed(-0.4f, 0.9f, 2.0f, {-5, 0.5f, 4});
    Matrix4 ab;
    Multiply(ab, a, b);
    const Vector3 p{0.25f, -3.0f, 1.5f};
    ExpectNear(TransformPoint(p, ab), TransformPoint(TransformPoint(p, a), b), 1e-5f);
}

TEST(Matrix4, ProductMayWriteIntoEitherOperand) {
    const Matrix4 a = Placed(0.3f, -1.1f, 0.7f, {1, 2, 3});
    const Matrix4 b = Placed(-0.4f, 0.9f, 2.0f, {-5, 0.5f, 4});
    Matrix4 separate;
    Multiply(separate, a, b);

    Matrix4 intoA = a;
    Multiply(intoA, intoA, b);
    ExpectSame(intoA, separate);

    Matrix4 intoB = b;
    Multiply(intoB, a, intoB);
    ExpectSame(intoB, separate);

    Matrix4 square;
    Multiply(square, a, a);
    Matrix4 squareInPlace = a;
    Multiply(squareInPlace, squareInPlace, squareInPlace);
    ExpectSame(squareInPlace, square);
}

TEST(Matrix4, QuarterTurnsAboutEachAxis) {
    struct Case {
        const char* name;
        Matrix4 rotation;
        Vector3 in, out;
    };
    const Case cases[] = {
        {"Y", RotationY(HalfPi), {1, 0, 0}, {0, 0, -1}},
        {"X", RotationX(HalfPi), {0, 0, 1}, {0, -1, 0}},
        {"Z", RotationZ(HalfPi), {1, 0, 0}, {0, 1, 0}},
        {"Y back", RotationY(HalfPi), {0, 0, 1}, {1, 0, 0}},
        {"X back", RotationX(HalfPi), {0, 1, 0}, {0, 0, 1}},
        {"Z back", RotationZ(HalfPi), {0, 1, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(TransformPoint(c.in, c.rotation), c.out, 1e-6f);
        EXPECT_EQ(c.rotation.m[3][3], 1.0f);
    }
}

// The angles arrive as x, y, z but a row vector is turned about Y, then X, then Z.
TEST(Matrix4, EulerRotationTurnsAboutYThenXThenZ) {
    const float ax = 0.4f, ay = 1.3f, az = -0.8f;
    const Matrix4 euler = EulerRotation(ax, ay, az);
    const Vector3 p{1.0f, 2.0f, -0.5f};
    const Vector3 stepwise = TransformPoint(
        TransformPoint(TransformPoint(p, RotationY(ay)), RotationX(ax)), RotationZ(az));
    ExpectNear(TransformPoint(p, euler), stepwise, 1e-5f);
    // The tubes rely on a pure y turn matching RotationY.
    ExpectSame(EulerRotation(0, ay, 0), RotationY(ay));
}

TEST(Matrix4, PerspectiveUsesHorizontalFieldAndScaledHalfAngle) {
    const Matrix4 p = PerspectiveFov(0.3f, 700.0f, HalfPi, 0.75f);
    EXPECT_NEAR(p.m[0][0], 1.0f, 1e-6f);
    EXPECT_NEAR(p.m[1][1], 1.0 / std::tan(0.75 * M_PI / 4), 1e-5);
    EXPECT_NEAR(p.m[1][1], 1.49661f, 1e-5f);
    EXPECT_NEAR(p.m[2][2], 1.000429f, 1e-6f);
    EXPECT_EQ(p.m[2][3], 1.0f);
    EXPECT_NEAR(p.m[3][2], -0.300129f, 1e-6f);
    EXPECT_EQ(p.m[3][3], 0.0f);
    // Depth after the divide by w (= view z): near → 0, far → 1.
    for (float z : {0.3f, 700.0f}) {
        const float depth = (z * p.m[2][2] + p.m[3][2]) / z;
        EXPECT_NEAR(depth, z < 1 ? 0.0f : 1.0f, 1e-6f);
    }
}

TEST(Matrix4, LookAtMapsTheTargetOntoThePositiveZAxis) {
    Matrix4 view;
    ASSERT_TRUE(LookAt(view, {10, -3, 3}, {0, 0, 0}, {0, 1, 0}));
    const Vector3 target = TransformPoint({0, 0, 0}, view);
    EXPECT_NEAR(target.x, 0.0f, 1e-4f);
    EXPECT_NEAR(target.y, 0.006f, 0.002f);  // the residual of the approximate normalisation
    EXPECT_NEAR(target.z, 10.85f, 0.01f);   // 10.86 exactly, shortened the same way
    // The eye itself sits at the view-space origin.
    ExpectNear(TransformPoint({10, -3, 3}, view), {0, 0, 0}, 1e-5f);
    // Left-handed: +x of view space is to the right of the line of sight, +y up.
    const Vector3 up = TransformPoint({0, 5, 0}, view);
    EXPECT_GT(up.y, 0.0f);
    EXPECT_EQ(view.m[0][3], 0.0f);
    EXPECT_EQ(view.m[3][3], 1.0f);
}

TEST(Matrix4, LookAtFallsBackToYWhenTheUpHintIsZero) {
    Matrix4 withZero, withY;
    ASSERT_TRUE(LookAt(withZero, {0, 0, 0}, {4, 0, 0}, {0, 0, 0}));
    ASSERT_TRUE(LookAt(withY, {0, 0, 0}, {4, 0, 0}, {0, 1, 0}));
    ExpectSame(withZero, withY);
    EXPECT_NEAR(withZero.m[1][1], 1.0f, 0.002f);  // view up is world up
}

// With the up hint exactly along the line of sight, the approximate normalisation leaves a
// residual of about 0.003: no fallback is taken and the first column degenerates to zero.
TEST(Matrix4, LookAtAlongTheUpHintTakesNoFallback) {
    Matrix4 view;
    Identity(view);
    ASSERT_TRUE(LookAt(view, {0, 0, 0}, {0, 5, 0}, {0, 1, 0}));
    EXPECT_EQ(view.m[0][0], 0.0f);
    EXPECT_EQ(view.m[1][0], 0.0f);
    EXPECT_EQ(view.m[2][0], 0.0f);
    EXPECT_NEAR(view.m[1][2], 1.0f, 0.002f);  // still looking along +y
}

}  // namespace
}  // namespace vesk::render
