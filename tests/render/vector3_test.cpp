// Vector3 arithmetic and the fast normalisation.
#include "render/vector3.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vesk::render {
namespace {

// One Newton step after the bit trick leaves the result at most about 0.18 % short of 1/√s
// and never above it, over the whole range of magnitudes.
TEST(FastInverseSqrt, StaysWithinItsErrorBoundEverywhere) {
    // Multiplying s by 1.0137 each step gives about ten thousand samples spread evenly over 60
    // decades.
    for (float s = 1e-30f; s < 1e30f; s *= 1.0137f) {
        // The product is the approximation divided by the exact 1/√s. It is computed in double so
        // that float rounding does not blur the 1e-6 margin.
        const double ratio = FastInverseSqrt(s) * std::sqrt(static_cast<double>(s));
        ASSERT_LE(ratio, 1.0 + 1e-6) << "s = " << s;
        ASSERT_GE(ratio, 1.0 - 0.0018) << "s = " << s;
    }
}

// An input of zero must not give infinity; the result is only required to be finite and above
// 1e19.
TEST(FastInverseSqrt, OfZeroIsLargeButFinite) {
    const float y = FastInverseSqrt(0.0f);
    EXPECT_TRUE(std::isfinite(y));
    EXPECT_GT(y, 1e19f);
}

TEST(NormalizeFast, KeepsDirectionAndShortensSlightly) {
    Vector3 v{3.0f, 4.0f, 0.0f};
    NormalizeFast(v);
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    EXPECT_NEAR(v.x / v.y, 0.75f, 1e-6f);
    EXPECT_EQ(v.z, 0.0f);
    // Because the estimate never exceeds 1/√s, a normalised length comes out just under 1. Here it
    // is 5 · (1/5)(1 − 0.0016).
    EXPECT_LT(length, 1.0f);
    EXPECT_NEAR(length, 1.0f - 0.0016f, 0.0002f);  // about 0.16 % short
}

// A zero vector has no direction, so it must come back as zero rather than as NaN.
TEST(NormalizeFast, LeavesZeroVectorZero) {
    Vector3 v{0.0f, 0.0f, 0.0f};
    NormalizeFast(v);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
}

TEST(Vector3, CrossFollowsTheRowFormula) {
    struct Case {
        Vector3 a, b, expected;
    };
    // The fourth case traced: (2·6 − 3·5, 3·4 − 1·6, 1·5 − 2·4) = (−3, 6, −3).
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
    };
    for (const Case& c : cases) {
        const Vector3 r = Cross(c.a, c.b);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.z, c.expected.z);
        // Exact equality holds because every product here is a small integer, and those are exact
        // in float.
        EXPECT_EQ(Dot(r, c.a), 0.0f);
        EXPECT_EQ(Dot(r, c.b), 0.0f);
    }
}

TEST(Vector3, LengthScaleDivideNegate) {
    Vector3 v{2.0f, -3.0f, 6.0f};
    // The components 2, 3 and 6 give 4 + 9 + 36 = 49, so the length is exactly 7.
    EXPECT_EQ(Length(v), 7.0f);
    const Vector3 d = DivideBy(v, 7.0f);
    EXPECT_NEAR(Length(d), 1.0f, 1e-6f);
    // Scaling gives (−1, 1.5, −3), and negating that gives the values checked below.
    Scale(v, -0.5f);
    const Vector3 n = Negate(v);
    EXPECT_EQ(n.x, 1.0f);
    EXPECT_EQ(n.y, -1.5f);
    EXPECT_EQ(n.z, 3.0f);
}

}  // namespace
}  // namespace vesk::render
