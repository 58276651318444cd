/*
 * Keeps a running sum over a ring of samples; slots not yet filled hold zero, so subtracting them
 * is harmless.
 */
#include "core/NMovingAverage.h"

NMovingAverage::NMovingAverage()
    : mFilled(0), mCapacity(kCapacity), mSamples(std::make_unique<float[]>(kCapacity)), mIndex(0), mSum(0.0f)
{
}

void NMovingAverage::Push(float value)
{
    if (mFilled < mCapacity)
        ++mFilled;
    mSum -= mSamples[mIndex];
    mSamples[mIndex] = value;
    mSum += value;
    mIndex = (mIndex + 1) % mCapacity;
}
