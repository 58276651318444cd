/*
 * Builds, multiplies and takes apart 4x4 matrices for object transforms, camera views and
 * projections. The default constructor leaves an identity, so the rotation, scaling, translation
 * and view builders write only the elements they change, while both projections start from Zero().
 * No state is shared between calls: the builders and the product return new matrices. For row
 * vectors the camera chain is View * Perspective, and FrustumPlanes reads that product by columns,
 * because each clip coordinate is the point's dot product with one column.
 */
#include "core/NMatrix.h"

#include <cmath>

namespace
{
// The projections cannot start from a default NMatrix: its m[15] = 1 would add 1 to the clip w
// that Perspective takes from z alone.
NMatrix Zero()
{
    NMatrix result;
    for (float& e : result.m)
        e = 0.0f;
    return result;
}

// Identity except for the turn that carries axis a toward axis b (column
// vectors): the X, Y and Z rotations are the planes (1, 2), (2, 0) and (0, 1).
NMatrix PlaneRotation(int a, int b, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    NMatrix result;
    // For the pair (2, 0) the sines land at m[8] = -s and m[2] = s, so a quarter turn about Y
    // carries the Z axis onto X.
    result.m[4 * a + a] = c;
    result.m[4 * a + b] = -s;
    result.m[4 * b + a] = s;
    result.m[4 * b + b] = c;
    return result;
}

Vec4 Column(const NMatrix& matrix, int k)
{
    return Vec4(matrix.m[k], matrix.m[4 + k], matrix.m[8 + k], matrix.m[12 + k]);
}
}

void NMatrix::SetIdentity()
{
    for (float& e : m)
        e = 0.0f;
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

NMatrix NMatrix::FromRows(const Vec4& row0, const Vec4& row1, const Vec4& row2, const Vec4& row3)
{
    NMatrix result;
    const Vec4* rows[4] = {&row0, &row1, &row2, &row3};
    for (int r = 0; r < 4; ++r)
    {
        result.m[4 * r + 0] = rows[r]->x;
        result.m[4 * r + 1] = rows[r]->y;
        result.m[4 * r + 2] = rows[r]->z;
        result.m[4 * r + 3] = rows[r]->w;
    }
    return result;
}

NMatrix NMatrix::FromAxes(const Vec3& row0, const Vec3& row1, const Vec3& row2)
{
    return FromRows(Vec4(row0.x, row0.y, row0.z, 0.0f), Vec4(row1.x, row1.y, row1.z, 0.0f),
                    Vec4(row2.x, row2.y, row2.z, 0.0f), Vec4(0.0f, 0.0f, 0.0f, 1.0f));
}

NMatrix NMatrix::FromColumns(const Vec3& column0, const Vec3& column1, const Vec3& column2)
{
    // The transpose leaves the fourth row and column as they are, since FromAxes sets both to (0,
    // 0, 0, 1).
    return FromAxes(column0, column1, column2).Transpose();
}

void NMatrix::GetAxes(Vec3& row0, Vec3& row1, Vec3& row2) const
{
    row0 = Vec3(m[0], m[1], m[2]);
    row1 = Vec3(m[4], m[5], m[6]);
    row2 = Vec3(m[8], m[9], m[10]);
}

void NMatrix::GetScale(Vec3& out) const
{
    Vec3 row0;
    Vec3 row1;
    Vec3 row2;
    GetAxes(row0, row1, row2);
    // Lengths carry no sign, so a mirroring scale is lost: Scaling((-2, 1, 1)) reads back as (2,
    // 1, 1).
    out = Vec3(Vec3Length(row0), Vec3Length(row1), Vec3Length(row2));
}

NMatrix NMatrix::Translation(const Vec3& v)
{
    NMatrix result;
    result.m[12] = v.x;
    result.m[13] = v.y;
    result.m[14] = v.z;
    return result;
}

NMatrix NMatrix::Scaling(const Vec3& v)
{
    NMatrix result;
    result.m[0] = v.x;
    result.m[5] = v.y;
    result.m[10] = v.z;
    return result;
}

NMatrix NMatrix::UniformScaling(float s)
{
    return Scaling(Vec3(s, s, s));
}

NMatrix NMatrix::RotationX(float angle)
{
    return PlaneRotation(1, 2, angle);
}

NMatrix NMatrix::RotationY(float angle)
{
    return PlaneRotation(2, 0, angle);
}

NMatrix NMatrix::RotationZ(float angle)
{
    return PlaneRotation(0, 1, angle);
}

// Rodrigues' formula: c on the diagonal, t times the products of the axis components, and s times
// the cross-product terms. It is a pure rotation only for a unit axis, hence the normalising. With
// n = (0, 0, 1) it reduces to RotationZ.
NMatrix NMatrix::RotationAxis(const Vec3& axis, float angle)
{
    Vec3 n;
    Vec3Normalize(axis, n);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    NMatrix result;
    result.m[0] = n.x * n.x * t + c;
    result.m[1] = n.x * n.y * t - n.z * s;
    result.m[2] = n.x * n.z * t + n.y * s;
    result.m[4] = n.x * n.y * t + n.z * s;
    result.m[5] = n.y * n.y * t + c;
    result.m[6] = n.y * n.z * t - n.x * s;
    result.m[8] = n.x * n.z * t - n.y * s;
    result.m[9] = n.y * n.z * t + n.x * s;
    result.m[10] = n.z * n.z * t + c;
    return result;
}

NMatrix NMatrix::View(const Vec3& eye, const Vec3& left, const Vec3& up, const Vec3& forward)
{
    NMatrix result;
    result.m[0] = -left.x;
    result.m[4] = -left.y;
    result.m[8] = -left.z;
    result.m[1] = up.x;
    result.m[5] = up.y;
    result.m[9] = up.z;
    result.m[2] = -forward.x;
    result.m[6] = -forward.y;
    result.m[10] = -forward.z;
    // The translation cancels the eye position along each basis vector, so the eye itself maps to
    // the origin. With the eye at (0, 0, 5) and forward (0, 0, -1), m[14] is -5 and the world
    // origin lands at z = -5: points ahead of the camera have negative z.
    result.m[12] = Vec3Dot(eye, left);
    result.m[13] = -Vec3Dot(eye, up);
    result.m[14] = Vec3Dot(eye, forward);
    return result;
}

NMatrix NMatrix::Perspective(float fov, float aspect, float nearZ, float farZ, float referenceAspect)
{
    const float halfTan = std::tan(fov / 2.0f);
    float xScale;
    float yScale;
    if (referenceAspect <= aspect)
    {
        yScale = 1.0f / halfTan;
        xScale = yScale / aspect;
    }
    else
    {
        // Fixes the horizontal scale at the reference aspect and derives the vertical one. With
        // halfTan = 1, a reference of 16/9 and an aspect of 4/3, xScale is 0.5625 and yScale 0.75.
        // At equal aspects both branches give the same scales, so resizing a window causes no
        // jump.
        xScale = 1.0f / std::tan(std::atan(halfTan * referenceAspect));
        yScale = xScale * aspect;
    }
    NMatrix result = Zero();
    result.m[0] = xScale;
    result.m[5] = yScale;
    result.m[10] = farZ / (nearZ - farZ);
    // Clip w becomes -z, the distance ahead of the camera. At z = -nearZ the terms in m[10] and
    // m[14] cancel to depth 0; at z = -farZ they sum to farZ, which divided by w gives 1. nearZ
    // and farZ must differ.
    result.m[11] = -1.0f;
    result.m[14] = nearZ * farZ / (nearZ - farZ);
    return result;
}

NMatrix NMatrix::Ortho(float left, float right, float top, float bottom, float nearZ, float farZ)
{
    NMatrix result = Zero();
    result.m[0] = 2.0f / (right - left);
    result.m[5] = 2.0f / (top - bottom);
    result.m[10] = 1.0f / (nearZ - farZ);
    // Shifts the range so that left maps to -1 and right to 1: for 0 to 800, m[0] is 0.0025 and
    // m[12] is -1, so x = 800 gives 2 - 1 = 1. Opposite edges must differ, or the scales divide by
    // zero.
    result.m[12] = (left + right) / (left - right);
    result.m[13] = (top + bottom) / (bottom - top);
    result.m[14] = nearZ / (nearZ - farZ);
    result.m[15] = 1.0f;
    return result;
}

NMatrix NMatrix::Transpose() const
{
    NMatrix result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result.m[4 * c + r] = m[4 * r + c];
    return result;
}

NMatrix NMatrix::operator*(const NMatrix& right) const
{
    NMatrix result;
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += m[4 * r + k] * right.m[4 * k + c];
            result.m[4 * r + c] = sum;
        }
    }
    return result;
}

bool NMatrix::operator==(const NMatrix& other) const
{
    for (int i = 0; i < 16; ++i)
    {
        // Exact comparison without a tolerance: matrices that differ only by rounding are unequal,
        // and one holding a NaN is unequal even to itself.
        if (m[i] != other.m[i])
            return false;
    }
    return true;
}

Vec3 NMatrix::TransformPoint(const Vec3& p) const
{
    // Row 3 is ignored and there is no divide by w, so this suits affine matrices; a projected
    // point needs TransformVec4 and its w.
    return Vec3(m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]);
}

Vec4 NMatrix::TransformVec4(const Vec4& v) const
{
    Vec4 result;
    float* const out[4] = {&result.x, &result.y, &result.z, &result.w};
    for (int i = 0; i < 4; ++i)
        *out[i] = m[4 * i] * v.x + m[4 * i + 1] * v.y + m[4 * i + 2] * v.z + m[4 * i + 3] * v.w;
    return result;
}

void NMatrix::FrustumPlanes(Vec4 planes[6]) const
{
    const Vec4 c0 = Column(*this, 0);
    const Vec4 c1 = Column(*this, 1);
    const Vec4 c2 = Column(*this, 2);
    const Vec4 c3 = Column(*this, 3);
    planes[0] = c3 + c2;
    planes[1] = c3 - c2;
    planes[2] = c3 - c1;
    planes[3] = c3 + c1;
    // The side planes follow from -w <= x <= w: c3 + c0 is x + w and c3 - c0 is w - x, both
    // non-negative for a point between the sides. Divide a plane by the length of (a, b, c) before
    // reading its result as a distance.
    planes[4] = c3 + c0;
    planes[5] = c3 - c0;
}
