#include "platform/Platform.h"

#include <cerrno>
#include <time.h>

uint64_t PlatformCounter()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000000ull + uint64_t(now.tv_nsec);
}

uint64_t PlatformCounterFrequency()
{
    return 1000000000ull;
}

void PlatformSleepUntil(uint64_t counter)
{
    // The counter is CLOCK_MONOTONIC in nanoseconds: sleep to that reading.
    const timespec until{time_t(counter / 1000000000ull), long(counter % 1000000000ull)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR)
    {
    }
}
