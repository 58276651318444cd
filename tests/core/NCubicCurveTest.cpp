/*
 * Compares curve evaluation with independently written polynomials: the Bernstein form for general
 * points, and a falloff formula for one fixed set.
 */
#include "core/NCubicCurve.h"

#include "tests/core/MathTestUtil.h"

#include <gtest/gtest.h>

namespace
{

TEST(NCubicCurve, EvaluatesTheBezierOfItsPoints)
{
    const Vec3 p0(0, 0, 0);
    const Vec3 p1(1, 2, 0);
    const Vec3 p2(3, 2, 1);
    const Vec3 p3(4, 0, -1);
    const NCubicCurve curve(p0, p1, p2, p3);
    EXPECT_EQ(curve.Evaluate(0.0f), p0);
    ExpectVecNear(curve.Evaluate(1.0f), p3);
    for (float t : {0.25f, 0.5f, 0.8f})
    {
        const float s = 1.0f - t;
        // At t = 0.5 the weights are 1/8, 3/8, 3/8 and 1/8, so x is (0 + 3 + 9 + 4) / 8 = 2.
        const Vec3 bernstein = p0 * (s * s * s) + p1 * (3 * s * s * t) + p2 * (3 * s * t * t) + p3 * (t * t * t);
        ExpectVecNear(curve.Evaluate(t), bernstein);
    }
}

TEST(NCubicCurve, EaseCurveGivesTheVolumeFalloff)
{
    // Control x values 0, 0, 0.1, 1 give 0.3 t^2 (1 - t) + t^3.
    const NCubicCurve curve(Vec3(0, 0, 0), Vec3(0, 0, 0), Vec3(0.1f, 0, 0), Vec3(1, 0, 0));
    for (float t : {0.0f, 0.2f, 0.5f, 0.9f, 1.0f})
        EXPECT_NEAR(curve.Evaluate(t).x, 0.3f * t * t * (1 - t) + t * t * t, 1e-6f) << t;
}

} // namespace
