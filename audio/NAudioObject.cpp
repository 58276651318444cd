/*
 * Keeps each audio object registered with the manager for its lifetime, and computes the linear
 * ramps that voices use for volume and pan.
 */
#include "audio/NAudioObject.h"

#include "audio/NAudioMgr.h"
#include "core/MathUtil.h"

#include <cmath>

NAudioObject::NAudioObject() : mHandle(NAudioMgr::GetInstance()->RegisterObject(this))
{
}

NAudioObject::~NAudioObject()
{
    NAudioMgr::GetInstance()->UnregisterObject(this);
}

float NAudioRamp::GetValue() const
{
    if (mDuration > 0.0f)
        return mStart + Clamp01(mElapsed / mDuration) * (mTarget - mStart);
    return mTarget;
}

bool NAudioRamp::Advance(float dt, bool* fadedOut)
{
    // Ends this close count as arrived: nothing moves, so the result is false and fadedOut stays
    // untouched.
    if (std::fabs(mStart - mTarget) < 0.0001f)
    {
        mStart = mTarget;
        mElapsed = mDuration;
    }
    bool advanced = false;
    if (mDuration > mElapsed && mStart != mTarget)
    {
        mElapsed += dt;
        advanced = true;
    }
    if (advanced && mElapsed >= mDuration && mTarget == 0.0f && fadedOut)
        *fadedOut = true;
    return advanced;
}

void NAudioRamp::SetTarget(float target, float time)
{
    // Must precede the new mTarget: a ramp from 1 to 0, half done, restarts from 0.5.
    mStart = GetValue();
    mTarget = target;
    if (time > 0.0f)
    {
        mElapsed = 0.0f;
        mDuration = time;
    }
}
