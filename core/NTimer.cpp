/*
 * Turns raw platform counter readings into seconds: a reset stores scale and start, updates move
 * the last reading, and elapsed time is derived from those on demand.
 */
#include "core/NTimer.h"

#include "platform/Platform.h"

NTimer gTimer;

bool NTimer::Reset()
{
    return ResetAt(int64_t(PlatformCounter()), PlatformCounterFrequency());
}

void NTimer::Update()
{
    UpdateAt(int64_t(PlatformCounter()));
}

bool NTimer::ResetAt(int64_t count, uint64_t frequency)
{
    if (frequency == 0)
        return false;
    mSecondsPerCount.store(1.0 / double(frequency), std::memory_order_relaxed);
    mStartCount.store(count, std::memory_order_relaxed);
    // Equal start and last counts make elapsed time zero until the next update.
    mLastCount.store(count, std::memory_order_relaxed);
    return true;
}

void NTimer::UpdateAt(int64_t count)
{
    const int64_t last = mLastCount.load(std::memory_order_relaxed);
    // Subtracting as integers first keeps precision; at 1000 counts per second, 5016 - 5000 gives
    // 0.016.
    mLastDelta = mPaused ? 0.0 : double(count - last) * mSecondsPerCount.load(std::memory_order_relaxed);
    // Stored even while paused, so the first delta after resuming excludes the pause.
    mLastCount.store(count, std::memory_order_relaxed);
}

double NTimer::GetElapsed() const
{
    const int64_t span = mLastCount.load(std::memory_order_relaxed) - mStartCount.load(std::memory_order_relaxed);
    return double(span) * mSecondsPerCount.load(std::memory_order_relaxed);
}
