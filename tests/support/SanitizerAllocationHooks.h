#pragma once
// AddressSanitizer's malloc and free hooks, for code that counts the heap
// allocations of some work (every allocation, malloc and operator new alike).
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
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));
#endif
