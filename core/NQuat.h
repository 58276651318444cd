#pragma once
// Rotation quaternion, stored w first. The matrices it converts to and from
// follow the column-vector rotation convention of NMatrix's rotation
// builders.

#include "core/NMatrix.h"
#include "core/NVector.h"

struct Quat
{
    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    // The identity rotation.
    constexpr Quat() = default;
    constexpr Quat(float inW, float inX, float inY, float inZ) : w(inW), x(inX), y(inY), z(inZ) {}

    // The axis is normalised first; angle in radians.
    static Quat FromAxisAngle(const Vec3& axis, float angle);
    // Rotation part of the upper 3x3 block.
    static Quat FromMatrix(const NMatrix& matrix);
    // Normalises this quaternion in place first. transposed gives the
    // transpose of the rotation block, the form used for row vectors.
    NMatrix ToMatrix(bool transposed = false);

    // In place; all zeros when the length is zero or not finite.
    void Normalize();
    Quat DivideScalar(float s) const;
    // Hamilton product: (p * q) applies q first, then p.
    Quat operator*(const Quat& q) const;
    // Conjugate divided by the length (not its square): the true inverse for
    // unit quaternions.
    Quat Inverse() const;
    // Shorter-arc interpolation; the result is not renormalised.
    static Quat Slerp(const Quat& q1, const Quat& q2, float t);

    constexpr bool operator==(const Quat&) const = default;
};
