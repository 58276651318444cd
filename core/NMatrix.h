#pragma once
// 4x4 float matrix stored row by row: element (r, c) is m[4 * r + c].
//
// Two conventions live side by side and must not be mixed up:
// - Translation, View, Perspective, Ortho and FrustumPlanes treat a point as
//   a row vector multiplied from the left (p' = p * M): the translation sits
//   in m[12..14] and A * B applies A first.
// - The rotation builders (and Quat::ToMatrix without its flag) give the
//   right-handed rotation for column vectors (v' = R * v turns v
//   counter-clockwise about the axis); used on row vectors they turn by the
//   negative angle. TransformPoint, TransformCoord and TransformVec4 also
//   multiply by a column vector and read the translation from m[3], m[7],
//   m[11], so a Translation matrix moves a point through them only after
//   Transpose.

#include "core/NVector.h"

class NMatrix
{
public:
    // Identity.
    NMatrix() { SetIdentity(); }

    void SetIdentity();

    static NMatrix FromRows(const Vec4& row0, const Vec4& row1, const Vec4& row2, const Vec4& row3);
    // Rows 0-2 from the three vectors, row 3 = (0, 0, 0, 1).
    static NMatrix FromAxes(const Vec3& row0, const Vec3& row1, const Vec3& row2);
    // Columns 0-2 of the upper 3x3 block from the three vectors, row 3 = (0, 0, 0, 1).
    static NMatrix FromColumns(const Vec3& column0, const Vec3& column1, const Vec3& column2);
    // The first three elements of rows 0, 1 and 2.
    void GetAxes(Vec3& row0, Vec3& row1, Vec3& row2) const;
    // Lengths of the first three elements of rows 0, 1 and 2.
    void GetScale(Vec3& out) const;

    static NMatrix Translation(const Vec3& v);
    static NMatrix Scaling(const Vec3& v);
    static NMatrix UniformScaling(float s);
    // Angles in radians.
    static NMatrix RotationX(float angle);
    static NMatrix RotationY(float angle);
    static NMatrix RotationZ(float angle);
    static NMatrix RotationAxis(const Vec3& axis, float angle);

    // Camera view from the eye and its three basis vectors (left, up, forward):
    // columns 0-2 are -left, up and -forward.
    static NMatrix View(const Vec3& eye, const Vec3& left, const Vec3& up, const Vec3& forward);
    // Right-handed projection, depth 0 at nearZ and 1 at farZ; fov in radians.
    // The fov is vertical while referenceAspect <= aspect; a narrower window
    // keeps the horizontal extent the reference aspect would have.
    static NMatrix Perspective(float fov, float aspect, float nearZ, float farZ, float referenceAspect);
    // Note the order: top before bottom. A camera whose y runs down the screen
    // passes a top below its bottom.
    static NMatrix Ortho(float left, float right, float top, float bottom, float nearZ, float farZ);

    // The transposed copy; this matrix is unchanged.
    NMatrix Transpose() const;
    // Row-by-column product; safe when the result is assigned to an operand.
    NMatrix operator*(const NMatrix& right) const;
    bool operator==(const NMatrix& other) const;

    // Matrix times the column vector (p, 1); TransformCoord is the same operation.
    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 TransformCoord(const Vec3& p) const { return TransformPoint(p); }
    Vec4 TransformVec4(const Vec4& v) const;

    // Six unnormalised clip planes (a, b, c, d) of a view-projection product:
    // near, far, then the four sides, from its columns.
    void FrustumPlanes(Vec4 planes[6]) const;

    float m[16];
};
