#pragma once
// AddressSanitizer's malloc and free hooks, for code that counts the heap
// allocations of some work (every allocation, malloc and operator new alike),
// and AllocationsLeftBy, which counts what some work leaves allocated.
// VELK_COUNT_ALLOCATIONS is defined when the program is built with
// AddressSanitizer, by clang or GCC. GCC ships no header for the hooks, so the
// runtime's function is declared here.

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define VELK_COUNT_ALLOCATIONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELK_COUNT_ALLOCATIONS 1
#endif
#endif

#ifdef VELK_COUNT_ALLOCATIONS
#include <atomic>
#include <cstdint>

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));

inline std::atomic<bool> gCountingAllocations{false};
inline std::atomic<int64_t> gAllocationsLeft{0}; // allocations minus frees while counting

inline void CountLeftAllocation(const volatile void*, size_t)
{
    if (gCountingAllocations)
        ++gAllocationsLeft;
}

inline void CountLeftFree(const volatile void*)
{
    if (gCountingAllocations)
        --gAllocationsLeft;
}

// Once per program, whichever work is counted first.
inline void InstallLeftAllocationCount()
{
    static const int installed = __sanitizer_install_malloc_and_free_hooks(&CountLeftAllocation, &CountLeftFree);
    (void)installed;
}

// Allocations work leaves behind, the frees of older ones taken off: what
// libFuzzer weighs after every input before it scans the heap for leaks.
template <typename Work>
int64_t AllocationsLeftBy(Work&& work)
{
    InstallLeftAllocationCount();
    gAllocationsLeft = 0;
    gCountingAllocations = true;
    work();
    gCountingAllocations = false;
    return gAllocationsLeft;
}
#endif
