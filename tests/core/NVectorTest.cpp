/*
 * Checks the vector functions against values worked out by hand, from lengths and normalizing to
 * cross products, interpolation and projection. Results that are exact in float are compared with
 * ==, the rest through ExpectVecNear. Inputs with no usable direction have a defined result, which
 * these tests fix.
 */
#include "core/NVector.h"

#include "tests/core/MathTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

TEST(NVector, DefaultVectorsAreZero)
{
    EXPECT_EQ(Vec2(), Vec2(0.0f, 0.0f));
    EXPECT_EQ(Vec3(), Vec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(Vec4(), Vec4(0.0f, 0.0f, 0.0f, 0.0f));
}

TEST(NVector, LengthsAreRootsOfSquareSums)
{
    EXPECT_FLOAT_EQ(Vec2Length(Vec2(3.0f, 4.0f)), 5.0f);
    EXPECT_FLOAT_EQ(Vec3Length(Vec3(2.0f, 3.0f, 6.0f)), 7.0f);
    EXPECT_FLOAT_EQ(Vec3LengthSq(Vec3(2.0f, 3.0f, 6.0f)), 49.0f);
}

TEST(NVector, Vec3NormalizeGivesUnitOrZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = std::numeric_limits<float>::max();
    const struct
    {
        Vec3 in;
        Vec3 expected;
    } cases[] = {
        {{3.0f, 0.0f, 4.0f}, {0.6f, 0.0f, 0.8f}},
        {{0.0f, -2.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {{nan, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {{1e-30f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}}, // the square underflows to 0
        {{huge, huge, 0.0f}, {0.0f, 0.0f, 0.0f}},  // the length overflows
    };
    for (const auto& c : cases)
    {
        // Starts at 9 so that a zero result has to be written and cannot be left over.
        Vec3 out(9.0f, 9.0f, 9.0f);
        Vec3Normalize(c.in, out);
        ExpectVecNear(out, c.expected);
    }
}

TEST(NVector, NormalizeMayWriteOverItsInput)
{
    Vec3 v(3.0f, 0.0f, 4.0f);
    // Input and output are the same object, so the length must be taken before any component is
    // overwritten.
    Vec3Normalize(v, v);
    ExpectVecNear(v, Vec3(0.6f, 0.0f, 0.8f));

    Vec2 w(0.0f, -5.0f);
    Vec2Normalize(w, w);
    ExpectVecNear(w, Vec2(0.0f, -1.0f));

    Vec2 zero;
    Vec2Normalize(zero, zero);
    EXPECT_EQ(zero, Vec2());
}

TEST(NVector, CrossFollowsTheRightHandRule)
{
    const Vec3 x(1.0f, 0.0f, 0.0f);
    const Vec3 y(0.0f, 1.0f, 0.0f);
    EXPECT_EQ(Vec3Cross(x, y), Vec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(Vec3Cross(y, x), Vec3(0.0f, 0.0f, -1.0f));
    // By components: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6, 1*5 - 2*4 = -3.
    EXPECT_EQ(Vec3Cross(Vec3(1.0f, 2.0f, 3.0f), Vec3(4.0f, 5.0f, 6.0f)), Vec3(-3.0f, 6.0f, -3.0f));
}

TEST(NVector, LerpMovesAlongTheSegment)
{
    const Vec3 a(1.0f, 2.0f, 3.0f);
    const Vec3 b(3.0f, -2.0f, 7.0f);
    EXPECT_EQ(Vec3Lerp(a, b, 0.0f), a);
    EXPECT_EQ(Vec3Lerp(a, b, 1.0f), b);
    EXPECT_EQ(Vec3Lerp(a, b, 0.25f), Vec3(1.5f, 1.0f, 4.0f));
    EXPECT_EQ(Vec3Lerp(a, b, 2.0f), Vec3(5.0f, -6.0f, 11.0f)); // no clamping
}

TEST(NVector, ProjectOntoAxisOrKeepWhenAxisIsZero)
{
    // The axis comes first and need not be unit length: the dot product 2 over the squared length
    // 4 scales (2, 0, 0) by 0.5.
    ExpectVecNear(Vec3Project(Vec3(2.0f, 0.0f, 0.0f), Vec3(1.0f, 1.0f, 5.0f)), Vec3(1.0f, 0.0f, 0.0f));
    ExpectVecNear(Vec3Project(Vec3(0.0f, 3.0f, 3.0f), Vec3(0.0f, 2.0f, 0.0f)), Vec3(0.0f, 1.0f, 1.0f));
    EXPECT_EQ(Vec3Project(Vec3(), Vec3(1.0f, 2.0f, 3.0f)), Vec3(1.0f, 2.0f, 3.0f));
}

} // namespace
