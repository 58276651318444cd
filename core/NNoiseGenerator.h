#pragma once
// A smoothly wandering 2-D value: a few octaves walk along a fixed table of 32
// directions on cubic curves, each octave faster and fainter than the one
// before. The generator ticks itself in kFrameGroup from construction to
// destruction, so it belongs to the main thread. With the defaults the value
// stays within about the unit square.

#include "core/NArray.h"
#include "core/NTickMgr.h"
#include "core/NVector.h"

#include <cstdint>

// Where one octave is on the direction table: between entries position and
// position + 1, phase (0..1) of the way along.
struct NNoiseOctave
{
    int mPosition = 0;
    float mPhase = 0.0f;
};

class NNoiseGenerator : public NTickable
{
public:
    static constexpr int kTableSize = 32;
    static constexpr int kOctaveCount = 3;
    static constexpr float kPersistence = 0.618034f;

    NNoiseGenerator();
    ~NNoiseGenerator() override;
    NNoiseGenerator(const NNoiseGenerator&) = delete;
    NNoiseGenerator& operator=(const NNoiseGenerator&) = delete;

    // Back to the defaults, with octaves at random places on the table.
    void Setup();
    // Each octave to a random table position and phase (two PlatformRand draws
    // per octave).
    void Randomize();

    // Advances the octaves; octave i moves (1 / persistence)^i times as fast.
    void Tick(float dt, uint8_t mask) override;
    void LateTick(float dt, uint8_t mask) override;

    // The current value.
    void Sample(Vec2& out) const;

    // Speed multiplier, 1 by default (Setup resets it).
    void SetRateFactor(float rate) { mRateFactorA = rate; }
    float GetNormalizer() const { return mNormalizer; }
    const NArray<Vec2>& GetDirections() const { return mDirections; }
    const NArray<NNoiseOctave>& GetOctaves() const { return mOctaves; }

private:
    float mRateFactorA;              // caller's speed multiplier
    int mTableSize;                  // direction table entries
    int mOctaveCount;
    float mPersistence;              // amplitude ratio between octaves
    float mRateFactorB;
    float mNormalizer;               // 1 / sum of the octave amplitudes
    NArray<Vec2> mDirections;        // mTableSize entries
    NArray<NNoiseOctave> mOctaves;   // mOctaveCount entries
};
