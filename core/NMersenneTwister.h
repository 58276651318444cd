#pragma once
// MT19937 generator whose position in its sequence can be saved and restored:
// the seed, the number of 624-word blocks generated since seeding and the
// index of the next word together rebuild an identical generator. Script
// components keep them by name; main thread only.

#include <cstdint>

class NMersenneTwister
{
public:
    static constexpr uint32_t kStateSize = 624;

    // Seeded with 0.
    NMersenneTwister();
    // Rebuilds a saved position: Seed(seed), then blocks Twists, then the
    // index (taken modulo the state size, so a bad saved index stays inside
    // the state).
    NMersenneTwister(uint32_t seed, uint32_t blocks, uint32_t index);
    virtual ~NMersenneTwister();

    // Zeroes the state and the index.
    void Clear();
    // Standard MT19937 initialisation; index and block count restart at 0.
    void Seed(uint32_t seed);
    // Generates the next block of 624 words and counts it.
    void Twist();
    // The next tempered 32-bit value; twists first when the index is 0.
    uint32_t Next();

    uint32_t GetSeed() const { return mSeed; }
    uint32_t GetBlockCount() const { return mBlockCount; }
    uint32_t GetIndex() const { return mIndex; }

private:
    uint32_t mState[kStateSize];
    uint32_t mIndex;      // next state word to use, 0..623
    uint32_t mSeed;       // the last seed
    uint32_t mBlockCount; // blocks generated since seeding
};
