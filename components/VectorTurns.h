#pragma once
// Vector helpers of the camera and the screen markers.

#include "core/NMatrix.h"
#include "core/NVector.h"

// The unit vector of v; the zero vector for a zero or non-finite length.
inline Vec3 Normalized(const Vec3& v)
{
    Vec3 out;
    Vec3Normalize(v, out);
    return out;
}

// v turned counter-clockwise about axis by angle (radians).
inline Vec3 TurnedAbout(const Vec3& v, const Vec3& axis, float angle)
{
    return NMatrix::RotationAxis(axis, angle).TransformPoint(v);
}
