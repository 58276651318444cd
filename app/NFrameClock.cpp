#include "app/NFrameClock.h"

namespace
{
// A step below the accumulator's float resolution, or an infinite game delta
// (from the settings or the time scales), would never use the accumulator up,
// and a frame's steps are what keeps it from its events: at most one second
// of play at 1000 steps a second; a higher rate plays slower than it asks.
constexpr int32_t kMaxStepsPerFrame = 1000;
} // namespace

void NFrameClock::BeginFrame(float absoluteTime, float trueDelta)
{
    mAbsoluteTime = absoluteTime;
    mTrueDelta = trueDelta;
    mEngineDelta = mFixedEngineDelta > 0.0f ? mFixedEngineDelta : trueDelta;
}

void NFrameClock::AdvanceEngineTime()
{
    mEngineTime += mEngineDelta;
    if (mFixedEngineDelta > 0.0f && mEngineDelta > 0.0f)
        mEngineDelta = mFixedEngineDelta;
}

void NFrameClock::HoldGame()
{
    mStepCount = 1;
    mGameDelta = 0.0f;
    mFixedStepLength = 0.0f;
}

void NFrameClock::RunGameTime(float timeScale, bool fixed, float step)
{
    float d = mEngineDelta;
    if (mMaxGameDelta > 0.0f && mMaxGameDelta <= d)
        d = mMaxGameDelta;
    mGameDelta = timeScale * d * mSlowMotion;
    mGameTime += mGameDelta;

    if (!fixed)
    {
        mStepCount = 1;
        mFixedStepLength = mGameDelta;
        mAccumulator = 0.0f;
        mInterpolation = 1.0f;
        return;
    }
    if (step > 0.0f)
    {
        mStepCount = 0;
        mFixedStepLength = step;
        mAccumulator += mGameDelta;
        // Repeated subtraction, as stored accumulators are replayed exactly.
        while (mAccumulator >= step && mStepCount < kMaxStepsPerFrame)
        {
            ++mStepCount;
            mAccumulator -= step;
        }
        if (mAccumulator >= step)
            mAccumulator = 0.0f;
        mInterpolation = mAccumulator / step;
        if (mStepCount == 0 && !(mGameDelta > 0.0f))
        {
            mFixedStepLength = 0.0f;
            mStepCount = 1;
        }
        return;
    }
    mFixedStepLength = 0.0f;
    mStepCount = 1;
    mAccumulator -= mGameDelta;
    if (mAccumulator < 0.0f)
        mAccumulator = 0.0f;
    mInterpolation = 0.0f;
}

void NFrameClock::ComputeRenderTime(bool fixed, float step)
{
    mRenderTime = fixed ? mFixedTime + mInterpolation * step : mFixedTime;
}

void NFrameClock::History::Record(float value)
{
    if (values.empty())
        return;
    sum -= values[next];
    values[next] = value;
    sum += value;
    next = (next + 1) % static_cast<uint32_t>(values.size());
}

void NFrameClock::ResetHistories(uint32_t frameLength, uint32_t stepLength)
{
    mFrameRates = History{std::vector<float>(frameLength, 0.0f), 0, 0.0f};
    mStepCounts = History{std::vector<float>(stepLength, 0.0f), 0, 0.0f};
}

void NFrameClock::RecordFrameTime()
{
    if (mTrueDelta > 0.0f)
        mFrameRates.Record(1.0f / mTrueDelta);
}

void NFrameClock::RecordStepCount()
{
    mStepCounts.Record(static_cast<float>(mStepCount));
}

float NFrameClock::GetAverageRate() const
{
    if (mFrameRates.values.empty())
        return 0.0f;
    return mFrameRates.sum / static_cast<float>(mFrameRates.values.size());
}

void NFrameClock::FreeHistories()
{
    mFrameRates = History{};
    mStepCounts = History{};
}

void NFrameClock::ResetTiming()
{
    mAbsoluteTime = mTrueDelta = mEngineTime = mEngineDelta = mGameTime = 0.0f;
    mGameDelta = mFixedTime = mFixedStepLength = mAccumulator = mInterpolation = 0.0f;
    mStepCount = 0;
    mRenderTime = 0.0f;
}
