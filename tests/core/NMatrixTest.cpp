#include "core/NMatrix.h"

#include "tests/core/MathTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

const float kHalfPi = 1.5707963f;

// Rows (0 1 2 3), (4 5 6 7), ... so every element names its own index.
NMatrix Counting()
{
    return NMatrix::FromRows(Vec4(0, 1, 2, 3), Vec4(4, 5, 6, 7), Vec4(8, 9, 10, 11), Vec4(12, 13, 14, 15));
}

// The row-vector transform p' = (p, 1) * M used by the camera builders.
Vec4 RowTransform(const Vec3& p, const NMatrix& matrix)
{
    return matrix.Transpose().TransformVec4(Vec4(p.x, p.y, p.z, 1.0f));
}

TEST(NMatrix, DefaultAndSetIdentityGiveTheIdentity)
{
    NMatrix matrix = Counting();
    matrix.SetIdentity();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(matrix.m[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
    EXPECT_EQ(NMatrix(), matrix);
}

TEST(NMatrix, ElementsAreStoredRowByRow)
{
    const NMatrix matrix = Counting();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(matrix.m[i], float(i));

    const NMatrix transposed = matrix.Transpose();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(transposed.m[4 * c + r], matrix.m[4 * r + c]);
    EXPECT_EQ(matrix.m[1], 1.0f); // Transpose leaves its source alone
}

TEST(NMatrix, AxesAndColumnsFillTheUpperBlock)
{
    const Vec3 a(1, 2, 3);
    const Vec3 b(4, 5, 6);
    const Vec3 c(7, 8, 9);
    const NMatrix rows = NMatrix::FromAxes(a, b, c);
    EXPECT_EQ(rows, NMatrix::FromRows(Vec4(1, 2, 3, 0), Vec4(4, 5, 6, 0), Vec4(7, 8, 9, 0), Vec4(0, 0, 0, 1)));
    EXPECT_EQ(NMatrix::FromColumns(a, b, c),
              NMatrix::FromRows(Vec4(1, 4, 7, 0), Vec4(2, 5, 8, 0), Vec4(3, 6, 9, 0), Vec4(0, 0, 0, 1)));

    Vec3 r0;
    Vec3 r1;
    Vec3 r2;
    Counting().GetAxes(r0, r1, r2);
    EXPECT_EQ(r0, Vec3(0, 1, 2));
    EXPECT_EQ(r1, Vec3(4, 5, 6));
    EXPECT_EQ(r2, Vec3(8, 9, 10));

    Vec3 scale;
    (NMatrix::Scaling(Vec3(2, 3, 4)) * NMatrix::RotationZ(0.7f)).GetScale(scale);
    ExpectVecNear(scale, Vec3(2, 3, 4));
}

TEST(NMatrix, ScalingBuilders)
{
    EXPECT_EQ(NMatrix::Scaling(Vec3(2, 3, 4)),
              NMatrix::FromRows(Vec4(2, 0, 0, 0), Vec4(0, 3, 0, 0), Vec4(0, 0, 4, 0), Vec4(0, 0, 0, 1)));
    EXPECT_EQ(NMatrix::UniformScaling(5), NMatrix::Scaling(Vec3(5, 5, 5)));
}

TEST(NMatrix, TransformPointReadsTranslationFromTheLastColumn)
{
    const NMatrix translation = NMatrix::Translation(Vec3(10, 0, 0));
    EXPECT_EQ(translation.m[12], 10.0f);
    EXPECT_EQ(translation.TransformPoint(Vec3(1, 2, 3)), Vec3(1, 2, 3));
    EXPECT_EQ(translation.Transpose().TransformPoint(Vec3(1, 2, 3)), Vec3(11, 2, 3));
    EXPECT_EQ(translation.Transpose().TransformCoord(Vec3(1, 2, 3)), Vec3(11, 2, 3));

    // Every element takes part: row i dotted with (x, y, z, 1) or (x, y, z, w).
    EXPECT_EQ(Counting().TransformPoint(Vec3(1, 2, 3)), Vec3(11, 39, 67));
    EXPECT_EQ(Counting().TransformVec4(Vec4(1, 2, 3, 4)), Vec4(20, 60, 100, 140));
}

TEST(NMatrix, ProductIsRowByColumnAndMayOverwriteAnOperand)
{
    const NMatrix counting = Counting();
    EXPECT_EQ(NMatrix() * counting, counting);
    EXPECT_EQ(counting * NMatrix(), counting);

    const NMatrix square = counting * counting;
    EXPECT_EQ(square.m[0], 56.0f);   // row 0 . column 0 = 0*0 + 1*4 + 2*8 + 3*12
    EXPECT_EQ(square.m[7], 218.0f);  // row 1 . column 3 = 4*3 + 5*7 + 6*11 + 7*15

    NMatrix inPlace = counting;
    inPlace = inPlace * inPlace;
    EXPECT_EQ(inPlace, square);

    // For row vectors the left factor applies first: scale, then move.
    const NMatrix scaleThenMove = NMatrix::UniformScaling(2) * NMatrix::Translation(Vec3(1, 0, 0));
    ExpectVecNear(RowTransform(Vec3(1, 1, 1), scaleThenMove), Vec4(3, 2, 2, 1));
}

TEST(NMatrix, RotationsTurnColumnVectorsCounterClockwise)
{
    const struct
    {
        NMatrix rotation;
        Vec3 in;
        Vec3 expected;
    } cases[] = {
        {NMatrix::RotationZ(kHalfPi), {1, 0, 0}, {0, 1, 0}},
        {NMatrix::RotationX(kHalfPi), {0, 1, 0}, {0, 0, 1}},
        {NMatrix::RotationY(kHalfPi), {0, 0, 1}, {1, 0, 0}},
        {NMatrix::RotationAxis(Vec3(0, 0, 5), kHalfPi), {1, 0, 0}, {0, 1, 0}},
        {NMatrix::RotationAxis(Vec3(1, 1, 1), 2.0943951f), {1, 0, 0}, {0, 1, 0}}, // a third of a turn cycles the axes
    };
    for (const auto& c : cases)
        ExpectVecNear(c.rotation.TransformPoint(c.in), c.expected);

    // As a row-vector transform the same matrix turns the other way.
    ExpectVecNear(RowTransform(Vec3(1, 0, 0), NMatrix::RotationZ(kHalfPi)), Vec4(0, -1, 0, 1));
}

TEST(NMatrix, RotationAxisAgreesWithTheAxisBuilders)
{
    for (float angle : {-2.0f, 0.3f, 1.0f, 3.0f})
    {
        ExpectMatrixNear(NMatrix::RotationAxis(Vec3(1, 0, 0), angle), NMatrix::RotationX(angle));
        ExpectMatrixNear(NMatrix::RotationAxis(Vec3(0, 2, 0), angle), NMatrix::RotationY(angle));
        ExpectMatrixNear(NMatrix::RotationAxis(Vec3(0, 0, 1), angle), NMatrix::RotationZ(angle));
    }
}

TEST(NMatrix, ViewPutsTheBasisInColumnsAndTheEyeInTheLastRow)
{
    const Vec3 eye(1, 2, 3);
    const Vec3 left(0, 1, 0);
    const Vec3 up(0, 0, 1);
    const Vec3 forward(1, 0, 0);
    const NMatrix view = NMatrix::View(eye, left, up, forward);
    EXPECT_EQ(view, NMatrix::FromRows(Vec4(0, 0, -1, 0), Vec4(-1, 0, 0, 0), Vec4(0, 1, 0, 0), Vec4(2, -3, 1, 1)));

    // The last row is added to every row-vector point.
    ExpectVecNear(RowTransform(Vec3(0, 0, 0), view), Vec4(2, -3, 1, 1));
}

TEST(NMatrix, PerspectiveMapsNearToZeroAndFarToOne)
{
    const float nearZ = 0.5f;
    const float farZ = 100.0f;
    const NMatrix projection = NMatrix::Perspective(kHalfPi, 2.0f, nearZ, farZ, 2.0f);
    // Reference aspect equal to the aspect: the field of view is vertical.
    EXPECT_NEAR(projection.m[5], 1.0f, 1e-6f);
    EXPECT_NEAR(projection.m[0], 0.5f, 1e-6f);
    EXPECT_EQ(projection.m[11], -1.0f);
    EXPECT_EQ(projection.m[15], 0.0f);

    const Vec4 atNear = RowTransform(Vec3(0, 0, -nearZ), projection);
    const Vec4 atFar = RowTransform(Vec3(0, 0, -farZ), projection);
    EXPECT_NEAR(atNear.z / atNear.w, 0.0f, 1e-6f);
    EXPECT_NEAR(atFar.z / atFar.w, 1.0f, 1e-6f);
}

TEST(NMatrix, PerspectiveKeepsTheReferenceWidthForNarrowWindows)
{
    const struct
    {
        float aspect;
        float referenceAspect;
        float xScale;
        float yScale;
    } cases[] = {
        {2.0f, -1.0f, 0.5f, 1.0f},  // no reference: vertical
        {2.0f, 1.5f, 0.5f, 1.0f},   // wider than the reference: vertical
        {1.0f, 2.0f, 0.5f, 0.5f},   // narrower: horizontal extent of the reference
        {1.5f, 2.0f, 0.5f, 0.75f},
    };
    for (const auto& c : cases)
    {
        const NMatrix projection = NMatrix::Perspective(kHalfPi, c.aspect, 1.0f, 10.0f, c.referenceAspect);
        EXPECT_NEAR(projection.m[0], c.xScale, 1e-6f) << c.aspect << " / " << c.referenceAspect;
        EXPECT_NEAR(projection.m[5], c.yScale, 1e-6f) << c.aspect << " / " << c.referenceAspect;
    }
}

TEST(NMatrix, OrthoMapsTheBoxToClipSpace)
{
    const NMatrix ortho = NMatrix::Ortho(-2, 2, 1, -1, 0, 10);
    EXPECT_EQ(ortho,
              NMatrix::FromRows(Vec4(0.5f, 0, 0, 0), Vec4(0, 1, 0, 0), Vec4(0, 0, -0.1f, 0), Vec4(0, 0, 0, 1)));
    ExpectVecNear(RowTransform(Vec3(2, 1, -10), ortho), Vec4(1, 1, 1, 1));
    ExpectVecNear(RowTransform(Vec3(-2, -1, 0), ortho), Vec4(-1, -1, 0, 1));

    // An off-centre box: top below bottom, as the camera's pixel rows run.
    const NMatrix pixels = NMatrix::Ortho(0, 640, 0, 480, 1, 2);
    ExpectVecNear(RowTransform(Vec3(0, 0, -1), pixels), Vec4(-1, 1, 0, 1));
    ExpectVecNear(RowTransform(Vec3(640, 480, -2), pixels), Vec4(1, -1, 1, 1));
}

TEST(NMatrix, FrustumPlanesCombineTheColumns)
{
    Vec4 planes[6];
    Counting().FrustumPlanes(planes);
    const Vec4 c0(0, 4, 8, 12);
    const Vec4 c1(1, 5, 9, 13);
    const Vec4 c2(2, 6, 10, 14);
    const Vec4 c3(3, 7, 11, 15);
    const Vec4 expected[6] = {c3 + c2, c3 - c2, c3 - c1, c3 + c1, c3 + c0, c3 - c0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(planes[i], expected[i]) << "plane " << i;

    // For an orthographic box each plane is 0 on its face; the first one is
    // clip depth -w, which lies behind the near face of a 0..1 depth range.
    NMatrix::Ortho(-2, 2, 1, -1, 0, 10).FrustumPlanes(planes);
    EXPECT_EQ(Vec4Dot(planes[0], Vec4(0, 0, 10, 1)), 0.0f);
    EXPECT_EQ(Vec4Dot(planes[1], Vec4(0, 0, -10, 1)), 0.0f);  // far
    EXPECT_EQ(Vec4Dot(planes[2], Vec4(0, 1, -5, 1)), 0.0f);   // top
    EXPECT_EQ(Vec4Dot(planes[3], Vec4(0, -1, -5, 1)), 0.0f);  // bottom
    EXPECT_EQ(Vec4Dot(planes[4], Vec4(-2, 0, -5, 1)), 0.0f);  // left
    EXPECT_EQ(Vec4Dot(planes[5], Vec4(2, 0, -5, 1)), 0.0f);   // right
}

} // namespace
