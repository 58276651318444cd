/*
 * Checks quaternion maths against independent forms: half-angle values, the NMatrix rotation
 * builders and products worked out by hand. Components are given w first, and rotations are
 * compared as column-vector matrices. ToMatrix normalises the quaternion it is called on, so tests
 * that need the earlier value copy it first. A quaternion and its negative stand for the same
 * rotation, which is why the Slerp tests look at the sign of the result as well as the angle.
 */
#include "core/NQuat.h"

#include "tests/core/MathTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

const float kPiF = 3.14159265f;

TEST(NQuat, DefaultIsTheIdentityStoredWFirst)
{
    const Quat q;
    EXPECT_EQ(q, Quat(1, 0, 0, 0));
    const Quat stored(1, 2, 3, 4);
    const float* raw = &stored.w;
    EXPECT_EQ(raw[0], 1.0f);
    EXPECT_EQ(raw[3], 4.0f);
}

TEST(NQuat, FromAxisAngleNormalisesTheAxis)
{
    const float angle = 1.2f;
    ExpectQuatNear(Quat::FromAxisAngle(Vec3(0, 0, 7), angle), Quat(std::cos(0.6f), 0, 0, std::sin(0.6f)));
    // A zero axis has no direction to normalise and stays zero. Only w = cos(0.6), about 0.825, is
    // left, so the result is not a unit quaternion.
    ExpectQuatNear(Quat::FromAxisAngle(Vec3(), angle), Quat(std::cos(0.6f), 0, 0, 0));
}

TEST(NQuat, ToMatrixOfTheIdentityIsTheIdentityEitherWay)
{
    for (bool transposed : {false, true})
    {
        // Not const, because ToMatrix writes the normalised value back.
        Quat q(1, 0, 0, 0);
        EXPECT_EQ(q.ToMatrix(transposed), NMatrix()) << transposed;
    }
}

TEST(NQuat, ToMatrixNormalisesTheCallersQuaternion)
{
    Quat unit = Quat::FromAxisAngle(Vec3(1, 2, 3), 0.8f);
    const Quat expected = unit;
    Quat doubled(unit.w * 2, unit.x * 2, unit.y * 2, unit.z * 2);
    ExpectMatrixNear(doubled.ToMatrix(false), unit.ToMatrix(false));
    // The caller's object itself has changed: all four components were halved back to unit length.
    ExpectQuatNear(doubled, expected);
}

TEST(NQuat, ToMatrixMatchesTheAxisRotationAndItsTranspose)
{
    const Vec3 axis(1, -2, 0.5f);
    for (float angle : {-2.5f, 0.4f, 3.0f})
    {
        Quat q = Quat::FromAxisAngle(axis, angle);
        const NMatrix plain = q.ToMatrix(false);
        ExpectMatrixNear(plain, NMatrix::RotationAxis(axis, angle));
        ExpectMatrixNear(q.ToMatrix(true), plain.Transpose());
    }
}

TEST(NQuat, FromMatrixOfRotationZGivesHalfAngles)
{
    // For a Z rotation m[0] + m[5] + m[10] is 1 + 2 * cos(angle). That is 3 at angle 0, still
    // about 0.17 at 2.0, but about -0.98 at 3.0, where w is only cos(1.5), about 0.07.
    for (float angle : {0.0f, 0.5f, -1.0f, 2.0f, 3.0f})
    {
        ExpectQuatNear(Quat::FromMatrix(NMatrix::RotationZ(angle)),
                       Quat(std::cos(angle / 2), 0, 0, std::sin(angle / 2)));
    }
}

TEST(NQuat, FromMatrixOfHalfTurnsPicksTheLargestDiagonal)
{
    // A half turn leaves m[0] + m[5] + m[10] = -1, so w cannot be the pivot.
    const struct
    {
        NMatrix matrix;
        Quat expected;
    } cases[] = {
        {NMatrix::RotationX(kPiF), {0, 1, 0, 0}},
        {NMatrix::RotationY(kPiF), {0, 0, 1, 0}},
        {NMatrix::RotationZ(kPiF), {0, 0, 0, 1}},
    };
    for (const auto& c : cases)
        ExpectQuatNear(Quat::FromMatrix(c.matrix), c.expected);
}

TEST(NQuat, FromMatrixUndoesToMatrix)
{
    for (const Vec3& axis : {Vec3(1, 0, 0), Vec3(0, 1, 1), Vec3(-1, 2, 3)})
    {
        Quat q = Quat::FromAxisAngle(axis, 1.3f);
        const Quat expected = q;
        ExpectQuatNear(Quat::FromMatrix(q.ToMatrix(false)), expected);
    }
}

TEST(NQuat, HamiltonProductComposesRotations)
{
    const Quat i(0, 1, 0, 0);
    const Quat j(0, 0, 1, 0);
    // Swapping the factors flips the sign, so this pair of checks fixes the order of
    // multiplication.
    EXPECT_EQ(i * j, Quat(0, 0, 0, 1));
    EXPECT_EQ(j * i, Quat(0, 0, 0, -1));

    const Vec3 up(0, 0, 1);
    // Rotations about the same axis add their angles: 0.3 + 0.5 = 0.8.
    ExpectQuatNear(Quat::FromAxisAngle(up, 0.3f) * Quat::FromAxisAngle(up, 0.5f), Quat::FromAxisAngle(up, 0.8f));

    // p * q rotates by q first: its matrix is P * Q for column vectors.
    Quat p = Quat::FromAxisAngle(Vec3(1, 0, 0), 0.7f);
    Quat q = Quat::FromAxisAngle(Vec3(0, 1, 0), 0.4f);
    Quat pq = p * q;
    ExpectMatrixNear(pq.ToMatrix(false), p.ToMatrix(false) * q.ToMatrix(false));
}

TEST(NQuat, InverseDividesTheConjugateByTheLength)
{
    const Quat q = Quat::FromAxisAngle(Vec3(1, 1, 0), 1.1f);
    ExpectQuatNear(q * q.Inverse(), Quat(1, 0, 0, 0));
    ExpectQuatNear(Quat(2, 0, 0, 0).Inverse(), Quat(1, 0, 0, 0));
    // The length is 5, so the conjugate (0, 0, -3, -4) becomes (0, 0, -0.6, -0.8). The result has
    // unit length, and q * q.Inverse() gives the identity when q is itself a unit quaternion, as
    // in the first check.
    ExpectQuatNear(Quat(0, 0, 3, 4).Inverse(), Quat(0, 0, -0.6f, -0.8f));
}

TEST(NQuat, NormalizeAndDivideScalar)
{
    Quat q(0, 3, 0, 4);
    q.Normalize();
    ExpectQuatNear(q, Quat(0, 0.6f, 0, 0.8f));

    // A zero length cannot be divided by, so the zeros stay as they are.
    Quat zero(0, 0, 0, 0);
    zero.Normalize();
    EXPECT_EQ(zero, Quat(0, 0, 0, 0));

    // One NaN component makes the length NaN. The whole quaternion is then cleared, including the
    // finite x, so the NaN does not spread into later maths.
    Quat broken(NAN, 1, 0, 0);
    broken.Normalize();
    EXPECT_EQ(broken, Quat(0, 0, 0, 0));

    EXPECT_EQ(Quat(2, 4, 6, 8).DivideScalar(2), Quat(1, 2, 3, 4));
}

TEST(NQuat, SlerpOfEqualOrOppositeInputs)
{
    const Quat q = Quat::FromAxisAngle(Vec3(0, 1, 1), 0.9f);
    const Quat negated(-q.w, -q.x, -q.y, -q.z);
    // 1.7 lies outside 0..1 on purpose: when both inputs are the same rotation, t must make no
    // difference.
    for (float t : {0.0f, 0.3f, 1.0f, 1.7f})
    {
        EXPECT_EQ(Quat::Slerp(q, q, t), q) << t;
        // The inputs have opposite signs, so the start is flipped to match the target. The result
        // carries the target's sign even at t = 0.
        ExpectQuatNear(Quat::Slerp(q, negated, t), negated);
    }
}

TEST(NQuat, SlerpFollowsTheShorterArc)
{
    const Vec3 up(0, 0, 1);
    const Quat from;
    const Quat to = Quat::FromAxisAngle(up, kPiF / 2);
    ExpectQuatNear(Quat::Slerp(from, to, 0.0f), from);
    ExpectQuatNear(Quat::Slerp(from, to, 1.0f), to);
    ExpectQuatNear(Quat::Slerp(from, to, 0.5f), Quat::FromAxisAngle(up, kPiF / 4));

    // The same target written with the opposite sign: the start is negated
    // instead of going the long way, so the result is the negated eighth turn.
    const Quat toNegated(-to.w, -to.x, -to.y, -to.z);
    const Quat eighth = Quat::FromAxisAngle(up, kPiF / 4);
    ExpectQuatNear(Quat::Slerp(from, toNegated, 0.5f), Quat(-eighth.w, -eighth.x, -eighth.y, -eighth.z));
}

} // namespace
