/*
 * Evaluates a cubic Bezier curve from precomputed coefficients.
 */
#include "core/NCubicCurve.h"

NCubicCurve::NCubicCurve(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3)
    : mP0(p0), mP1(p1), mP2(p2), mP3(p3)
{
    ComputeCoefficients();
}

void NCubicCurve::ComputeCoefficients()
{
    // The order matters: mC2 needs mC1, and mC3 needs both, so that all terms sum to mP3 at t = 1.
    mC1 = (mP1 - mP0) * 3.0f;
    mC2 = (mP2 - mP1) * 3.0f - mC1;
    mC3 = mP3 - mP0 - mC1 - mC2;
}

Vec3 NCubicCurve::Evaluate(float t) const
{
    return mP0 + (mC1 + (mC2 + mC3 * t) * t) * t;
}
