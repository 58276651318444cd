/*
 * Builds rotation quaternions from an axis or a matrix, combines and interpolates them, and turns
 * them back into matrices. FromMatrix reads the same element layout that ToMatrix writes without
 * its flag, so the two undo each other up to sign, q and -q being the same rotation. ToMatrix and
 * Normalize change the object they are called on; the other operations return a new value.
 */
#include "core/NQuat.h"

#include "core/MathUtil.h"

#include <cmath>

Quat Quat::FromAxisAngle(const Vec3& axis, float angle)
{
    Vec3 n;
    Vec3Normalize(axis, n);
    // A quaternion holds half the angle: a quarter turn about Z gives w = z = 0.7071.
    const float s = std::sin(angle / 2.0f);
    return Quat(std::cos(angle / 2.0f), n.x * s, n.y * s, n.z * s);
}

Quat Quat::FromMatrix(const NMatrix& matrix)
{
    const float* m = matrix.m;
    Quat q(0.0f, 0.0f, 0.0f, 0.0f);
    // For a pure rotation this is 4 * w * w; a scaled matrix breaks that relation. Near a half
    // turn w approaches zero and cannot be divided by, so the other branches solve first for the
    // component with the largest diagonal element. A half turn about X has the diagonal (1, -1,
    // -1), giving d = 0 and x = 1.
    const float d = m[0] + 1.0f + m[5] + m[10];
    if (d > 0.0001f)
    {
        q.w = std::sqrt(d) / 2.0f;
        const float k = 0.25f / q.w;
        q.x = (m[9] - m[6]) * k;
        q.y = (m[2] - m[8]) * k;
        q.z = (m[4] - m[1]) * k;
    }
    else if (m[0] >= m[5] && m[0] >= m[10])
    {
        q.x = std::sqrt(m[0] + 1.0f - m[5] - m[10]) / 2.0f;
        const float k = 0.25f / q.x;
        q.y = (m[4] + m[1]) * k;
        q.z = (m[8] + m[2]) * k;
        q.w = (m[9] - m[6]) * k;
    }
    else if (m[5] >= m[0] && m[5] >= m[10])
    {
        q.y = std::sqrt(m[5] + 1.0f - m[0] - m[10]) / 2.0f;
        const float k = 0.25f / q.y;
        q.x = (m[4] + m[1]) * k;
        q.z = (m[9] + m[6]) * k;
        q.w = (m[2] - m[8]) * k;
    }
    else
    {
        q.z = std::sqrt(m[10] + 1.0f - m[0] - m[5]) / 2.0f;
        const float k = 0.25f / q.z;
        q.x = (m[8] + m[2]) * k;
        q.y = (m[9] + m[6]) * k;
        q.w = (m[4] - m[1]) * k;
    }
    return q;
}

NMatrix Quat::ToMatrix(bool transposed)
{
    // The formulas below hold only for unit length. A zero quaternion stays zero here and so
    // yields the identity matrix.
    Normalize();
    const float xy = 2.0f * x * y;
    const float xz = 2.0f * x * z;
    const float yz = 2.0f * y * z;
    const float zw = 2.0f * z * w;
    const float yw = 2.0f * y * w;
    const float xw = 2.0f * x * w;
    const float sign = transposed ? -1.0f : 1.0f;
    NMatrix result;
    result.m[0] = 1.0f - 2.0f * y * y - 2.0f * z * z;
    result.m[1] = xy - sign * zw;
    result.m[2] = xz + sign * yw;
    result.m[4] = xy + sign * zw;
    result.m[5] = 1.0f - 2.0f * x * x - 2.0f * z * z;
    result.m[6] = yz - sign * xw;
    result.m[8] = xz - sign * yw;
    result.m[9] = yz + sign * xw;
    result.m[10] = 1.0f - 2.0f * x * x - 2.0f * y * y;
    return result;
}

void Quat::Normalize()
{
    const float inv = 1.0f / std::sqrt(w * w + x * x + y * y + z * z);
    // Testing the reciprocal catches both a zero length, where it is infinite, and a NaN
    // component.
    if (!std::isfinite(inv))
    {
        *this = Quat(0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    w *= inv;
    x *= inv;
    y *= inv;
    z *= inv;
}

Quat Quat::DivideScalar(float s) const
{
    const float inv = 1.0f / s;
    return Quat(w * inv, x * inv, y * inv, z * inv);
}

Quat Quat::operator*(const Quat& q) const
{
    return Quat(w * q.w - x * q.x - y * q.y - z * q.z, w * q.x + x * q.w + y * q.z - z * q.y,
                w * q.y + y * q.w + z * q.x - x * q.z, w * q.z + z * q.w + x * q.y - y * q.x);
}

Quat Quat::Inverse() const
{
    return Quat(w, -x, -y, -z).DivideScalar(std::sqrt(w * w + x * x + y * y + z * z));
}

Quat Quat::Slerp(const Quat& q1, const Quat& q2, float t)
{
    constexpr float kSame = 0.00001f;
    if (NearlyEqualRelative(q1.w, q2.w, kSame) && NearlyEqualRelative(q1.x, q2.x, kSame) &&
        NearlyEqualRelative(q1.y, q2.y, kSame) && NearlyEqualRelative(q1.z, q2.z, kSame))
        return q1;

    Quat from = q1;
    float d = from.w * q2.w + from.x * q2.x + from.y * q2.y + from.z * q2.z;
    // Negating a quaternion keeps its rotation, so flipping one end picks the shorter arc. At t =
    // 0 the result may therefore be -q1.
    if (d < 0.0f)
    {
        from = Quat(-from.w, -from.x, -from.y, -from.z);
        d = -d;
    }
    // Rounding can push the dot product of unit quaternions just above 1, where acos returns NaN.
    d = MinF(d, 1.0f);
    const float theta = std::acos(d);
    const float s = std::sin(theta);
    float w1 = 1.0f - t;
    float w2 = t;
    // For a tiny angle the linear weights stay, avoiding 0 / 0; this happens when q2 is -q1, which
    // the early test does not catch. At a theta of 90 degrees and t = 0.5 both weights are 0.7071,
    // not 0.5, which keeps the result at unit length.
    if (!(s < 0.00001f))
    {
        w1 = std::sin((1.0f - t) * theta) / s;
        w2 = std::sin(t * theta) / s;
    }
    return Quat(w1 * from.w + w2 * q2.w, w1 * from.x + w2 * q2.x, w1 * from.y + w2 * q2.y,
                w1 * from.z + w2 * q2.z);
}
