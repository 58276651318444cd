/*
 * Turns a camera's position, axes and lens into matrices and frustum planes, rebuilt lazily. The
 * movers and setters write their value and set mDirty; UpdateMatrices then derives left and up
 * from the forward axis and rebuilds the rest. The matrix getters do not rebuild, so
 * UpdateMatrices must run before they are read after a change.
 */
#include "components/NCamera.h"

#include "components/GameplayAppServices.h"
#include "components/VectorTurns.h"
#include "physics/NCollisionMgr.h"

#include <cmath>
#include <numbers>

namespace
{
constexpr float kDegreesToRadians = std::numbers::pi_v<float> / 180.0f;
} // namespace

NCamera::NCamera(float fieldOfViewDegrees, float aspect, float nearZ, float farZ)
    : mFieldOfView(fieldOfViewDegrees * kDegreesToRadians), mAspect(aspect), mNear(nearZ), mFar(farZ),
      mPitchLimitUp(89.0f * kDegreesToRadians), mPitchLimitDown(89.0f * kDegreesToRadians)
{
    UpdateMatrices();
}

Vec3 NCamera::GetBasisUp() const
{
    return mWorldUpLock ? gUpVector : mUp;
}

void NCamera::UpdateMatrices()
{
    if (!mDirty)
        return;
    mDirty = false;
    const Vec3 u = GetBasisUp();
    // With up (0, 0, 1) and forward (1, 0, 0), left comes out as (0, 1, 0) and up as (0, 0, 1).
    // The order of the cross products fixes the handedness.
    mLeft = Normalized(Vec3Cross(u, mForward));
    mUp = Normalized(Vec3Cross(mForward, mLeft));

    Vec3 eye = mPosition;
    if (mOrthographic && mPixelSnap)
    {
        // An x of 2.3 snaps to 2, and to 2.5 with Direct3D conventions. Only the local eye is
        // rounded, so small moves still add up in mPosition.
        eye.x = std::floor(eye.x + 0.5f);
        eye.y = std::floor(eye.y + 0.5f);
        // Direct3D's pixel centres sit on whole units: the eye on a centre.
        if (GameplayUsesDirect3DConventions())
        {
            eye.x += 0.5f;
            eye.y += 0.5f;
        }
    }
    mView = NMatrix::View(eye, mLeft, mUp, mForward);
    if (mOrthographic)
    {
        const float h = mFieldOfView;
        // The camera's up points down the screen, as pixel rows do.
        mProjection = NMatrix::Ortho(-mAspect * h / 2.0f, mAspect * h / 2.0f, -h / 2.0f, h / 2.0f, mNear, mFar);
    }
    else
    {
        mProjection = NMatrix::Perspective(mFieldOfView, mAspect, mNear, mFar, mReferenceAspect);
    }
    mViewProjection = mView * mProjection;
    mViewProjection.FrustumPlanes(mFrustumPlanes);
}

void NCamera::Pitch(float angle)
{
    // Left is rebuilt first because a yaw changes mForward alone.
    const Vec3 u = GetBasisUp();
    mLeft = Normalized(Vec3Cross(u, mForward));
    const Vec3 f = Normalized(TurnedAbout(mForward, mLeft, -angle));
    const float d = Vec3Dot(u, f);
    const float limit = std::sin(d > 0.0f ? mPitchLimitUp : mPitchLimitDown);
    // This is the part of u perpendicular to f: the up an upright camera looking along f would
    // have.
    const Vec3 w = -Vec3Cross(f, Vec3Cross(f, u));
    // The camera's up turned with the view: past the pole it points away from w.
    const Vec3 up = TurnedAbout(Normalized(Vec3Cross(mForward, mLeft)), mLeft, -angle);
    // The angle alone is not enough: from 80 degrees a pitch of 30 reaches 110, whose sine of 0.94
    // is within the limit. The turned up then points away from w, and the view stops at 89.
    if (std::fabs(d) <= limit && Vec3Dot(up, w) >= 0.0f)
    {
        mForward = f;
    }
    else
    {
        // Stop exactly at the limit instead of turning over the pole.
        const Vec3 level = Normalized(Vec3Cross(mLeft, u));
        mForward = Normalized(d > 0.0f ? TurnedAbout(level, mLeft, -mPitchLimitUp) : TurnedAbout(level, mLeft, mPitchLimitDown));
    }
    mDirty = true;
}

void NCamera::Yaw(float angle)
{
    mForward = Normalized(TurnedAbout(mForward, GetBasisUp(), angle));
    mDirty = true;
}

void NCamera::Roll(float angle)
{
    // With the world-up lock, the next UpdateMatrices replaces this up, so a roll lasts only
    // without the lock.
    mUp = Normalized(TurnedAbout(mUp, mForward, angle));
    mDirty = true;
}

void NCamera::MoveForward(float distance)
{
    mPosition += mForward * distance;
    mDirty = true;
}

void NCamera::MoveLeft(float distance)
{
    mPosition += mLeft * distance;
    mDirty = true;
}

void NCamera::MoveUp(float distance)
{
    mPosition += mUp * distance;
    mDirty = true;
}

void NCamera::SetFieldOfView(float value)
{
    // The mode at the time of the call decides the unit. SetOrthographic does not convert the
    // stored value, so set it again after switching.
    mFieldOfView = mOrthographic ? value : value * kDegreesToRadians;
    mDirty = true;
}

void NCamera::SetOrthographic(bool orthographic)
{
    mOrthographic = orthographic;
    mDirty = true;
}

Vec3 NCamera::ProjectToScreen(const Vec3& point)
{
    UpdateMatrices();
    // Row vector times view x projection: the transposed product on a column vector.
    const Vec4 clip = mViewProjection.Transpose().TransformVec4(Vec4(point.x, point.y, point.z, 1.0f));
    return Vec3(clip.x / clip.w, clip.y / clip.w, clip.z / clip.w);
}

void NCamera::GetOrthoBounds(float out[4]) const
{
    if (!mOrthographic)
    {
        out[0] = out[1] = out[2] = out[3] = 0.0f;
        return;
    }
    const float h = mFieldOfView;
    // At position (100, 50) with height 20 and aspect 2 the result is 40, 60, 80, 120.
    out[0] = mPosition.y - h / 2.0f;
    out[1] = mPosition.y + h / 2.0f;
    out[2] = mPosition.x - h * mAspect / 2.0f;
    out[3] = mPosition.x + h * mAspect / 2.0f;
}
