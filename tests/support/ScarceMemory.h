#pragma once
// Gives the calling process at most bytes more address space than it holds
// now, so that a larger allocation fails as it would on a machine short of
// memory. For death tests: the child that calls it ends with the test.
// AddressSanitizer's allocator ends the program on an allocation it cannot
// make instead of failing it, so such tests skip under it.

#include <sys/resource.h>

#include <cstddef>
#include <cstdio>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define VELK_ALLOCATIONS_END_THE_PROGRAM 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELK_ALLOCATIONS_END_THE_PROGRAM 1
#endif
#endif

inline bool LimitAddressSpaceToMore(size_t bytes)
{
    FILE* statm = fopen("/proc/self/statm", "r");
    if (!statm)
        return false;
    unsigned long pages = 0;
    const bool read = fscanf(statm, "%lu", &pages) == 1;
    fclose(statm);
    if (!read)
        return false;
    const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + bytes;
    const rlimit both{limit, limit};
    return setrlimit(RLIMIT_AS, &both) == 0;
}
