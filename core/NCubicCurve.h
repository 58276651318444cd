#pragma once
// Cubic Bezier curve of four control points, kept in polynomial form so an
// evaluation costs three multiply-adds per component.

#include "core/NVector.h"

class NCubicCurve
{
public:
    NCubicCurve(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3);

    // Refreshes the polynomial from the control points.
    void ComputeCoefficients();
    // P0 at t = 0, P3 at t = 1.
    Vec3 Evaluate(float t) const;

private:
    Vec3 mP0;
    Vec3 mP1;
    Vec3 mP2;
    Vec3 mP3;
    Vec3 mC3; // cubic coefficient
    Vec3 mC2;
    Vec3 mC1; // the constant term is mP0
};
