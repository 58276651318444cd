/*
 * Reads the monotonic clock in nanoseconds and works out the process's age: the start ticks parsed
 * from /proc/self/stat are taken from the time since boot. Both functions that can fail write
 * their output only on success.
 */
#include "platform/Platform.h"

#include <cstdio>
#include <time.h>
#include <unistd.h>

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

bool PlatformReadProcessStartTicks(const char* text, size_t size, uint64_t& ticks)
{
    if (!text)
        return false;
    // The name ends at the last ')': fields 3 on follow it, one blank apart.
    size_t at = size;
    while (at > 0 && text[at - 1] != ')')
        --at;
    if (at == 0)
        return false;
    // Each pass steps over one blank, then over the field behind it; the last pass stops on the
    // first character of field 22, the start time in clock ticks.
    for (int field = 2; field < 22; ++field)
    {
        if (at >= size || text[at] != ' ')
            return false;
        ++at;
        if (field == 21)
            break;
        while (at < size && text[at] != ' ')
            ++at;
    }
    uint64_t value = 0;
    size_t digits = 0;
    for (; at < size && text[at] >= '0' && text[at] <= '9'; ++at, ++digits)
    {
        const uint64_t digit = uint64_t(text[at] - '0');
        // Checked before multiplying, so that value never wraps: after 1844674407370955161 a digit
        // 5 still fits, a 6 is refused.
        if (value > (UINT64_MAX - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    if (digits == 0 || (at < size && text[at] != ' ' && text[at] != '\n'))
        return false;
    ticks = value;
    return true;
}

bool PlatformSecondsSinceProcessStart(double& seconds)
{
    char text[1024];
    FILE* file = fopen("/proc/self/stat", "rb");
    if (!file)
        return false;
    const size_t size = fread(text, 1, sizeof(text), file);
    fclose(file);
    uint64_t ticks = 0;
    const long perSecond = sysconf(_SC_CLK_TCK);
    timespec now;
    // Start ticks count from boot, suspended time included, which CLOCK_MONOTONIC would leave out.
    if (!PlatformReadProcessStartTicks(text, size, ticks) || perSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return false;
    const double since = double(now.tv_sec) + double(now.tv_nsec) * 1e-9 - double(ticks) / double(perSecond);
    if (!(since >= 0.0))
        return false;
    seconds = since;
    return true;
}
