/*
 * Compares vectors, quaternions and matrices one component at a time, so a failed check shows
 * which component is off and the rest are still compared. The tolerance is absolute and does not
 * grow with the values, so large numbers need a wider one passed in. A NaN component fails
 * whatever the tolerance.
 */
#pragma once
// Component-wise near-equality checks for the math tests.

#include "core/NMatrix.h"
#include "core/NQuat.h"
#include "core/NVector.h"

#include <gtest/gtest.h>

inline void ExpectVecNear(const Vec2& actual, const Vec2& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

inline void ExpectVecNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void ExpectVecNear(const Vec4& actual, const Vec4& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

// Signs count: q and -q describe the same rotation, yet they fail against each other here.
inline void ExpectQuatNear(const Quat& actual, const Quat& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.w, expected.w, tolerance);
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void ExpectMatrixNear(const NMatrix& actual, const NMatrix& expected, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
}
