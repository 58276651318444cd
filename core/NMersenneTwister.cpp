/*
 * Produces a repeatable stream of 32-bit numbers from a block of state words. Next hands out one
 * word per call, and an index of 0 means a new block is due, both after Seed and once the last
 * word is used. A saved position is rebuilt by replaying its Twists, so restoring costs time in
 * proportion to the block count.
 */
#include "core/NMersenneTwister.h"

NMersenneTwister::NMersenneTwister() : mState{}, mIndex(0), mSeed(0), mBlockCount(0)
{
    Seed(0);
}

NMersenneTwister::NMersenneTwister(uint32_t seed, uint32_t blocks, uint32_t index)
    : mState{}, mIndex(0), mSeed(0), mBlockCount(0)
{
    Seed(seed);
    for (uint32_t i = 0; i < blocks; ++i)
        Twist();
    mIndex = index % kStateSize;
}

NMersenneTwister::~NMersenneTwister()
{
    Clear();
}

void NMersenneTwister::Clear()
{
    for (uint32_t& word : mState)
        word = 0;
    mIndex = 0;
}

void NMersenneTwister::Seed(uint32_t seed)
{
    mState[0] = seed;
    for (uint32_t i = 1; i < kStateSize; ++i)
        mState[i] = 1812433253u * (mState[i - 1] ^ (mState[i - 1] >> 30)) + i;
    mIndex = 0;
    mBlockCount = 0;
    mSeed = seed;
}

void NMersenneTwister::Twist()
{
    // Works in place and in ascending order: from i = 227 on, (i + 397) % 624 wraps to words this
    // pass has already replaced, and the sequence depends on that.
    for (uint32_t i = 0; i < kStateSize; ++i)
    {
        const uint32_t y = (mState[i] & 0x80000000u) | (mState[(i + 1) % kStateSize] & 0x7FFFFFFFu);
        uint32_t next = mState[(i + 397) % kStateSize] ^ (y >> 1);
        if (y & 1u)
            next ^= 0x9908B0DFu;
        mState[i] = next;
    }
    ++mBlockCount;
}

uint32_t NMersenneTwister::Next()
{
    if (mIndex == 0)
        Twist();
    uint32_t y = mState[mIndex];
    mIndex = (mIndex + 1) % kStateSize;
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}
