#include "platform/Platform.h"

namespace
{
// Seeded with 1 like the classic C library generator, so an unseeded run
// draws the same sequence every time.
uint32_t gRandState = 1;
}

int PlatformRand()
{
    gRandState = gRandState * 214013u + 2531011u;
    return int((gRandState >> 16) & 0x7FFF);
}

void PlatformSrand(uint32_t seed)
{
    gRandState = seed;
}
