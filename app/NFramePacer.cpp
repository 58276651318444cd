#include "app/NFramePacer.h"

#include "platform/Platform.h"

uint64_t NFramePacer::PeriodFor(int hertz, bool vsync, uint64_t frequency)
{
    const uint64_t period = frequency / uint64_t(hertz > 0 ? hertz : kDefaultRefreshRate);
    return vsync ? period / 2 : period;
}

uint64_t NFramePacer::Schedule(uint64_t now, uint64_t period)
{
    mDue = mStarted ? mDue + period : now;
    mStarted = true;
    if (now > mDue && now - mDue > period)
        mDue = now;
    return mDue;
}

void NFramePacer::WaitUntil(uint64_t due)
{
    // The sleep may end late by the system's timer slack and wake-up time;
    // the yields cover that last stretch.
    const uint64_t margin = PlatformCounterFrequency() / 5000; // 0.2 ms
    if (PlatformCounter() + margin < due)
        PlatformSleepUntil(due - margin);
    do
        PlatformYield();
    while (PlatformCounter() < due);
}
