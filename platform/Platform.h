#pragma once
// Services the engine needs from the operating system, in the form the engine
// was written against. Everything here is implemented once per platform
// (platform/posix/ on Linux); no other folder calls the system directly.
//
// Threads: the counter and the mutex may be used from any thread; the random
// generator keeps one global state and belongs to the main thread.

#include <cstdint>

// Monotonic high-resolution counter. Ticks never go backwards and start at an
// arbitrary origin; divide by PlatformCounterFrequency() for seconds.
uint64_t PlatformCounter();
uint64_t PlatformCounterFrequency();

// The engine's own 15-bit generator: results 0..32767, which every
// "rand() / 32768" formula in the engine relies on. Never the C library's.
inline constexpr int kPlatformRandMax = 32767;
int PlatformRand();
void PlatformSrand(uint32_t seed);
