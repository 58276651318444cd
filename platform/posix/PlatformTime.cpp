#include "platform/Platform.h"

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
