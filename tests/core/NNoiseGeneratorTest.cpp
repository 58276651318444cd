/*
 * Checks a noise source that adds three octaves, each moving through one table of 32 directions
 * and blending neighbouring entries into a smooth 2D value. Construction draws the octave starts
 * from the shared platform random generator, Tick advances positions and phases, and Sample reads
 * the current value. Tests that need repeatable starts call PlatformSrand just before
 * constructing. The tick manager is shared too, so each test holds a guard that resets both on
 * exit.
 */
#include "core/NNoiseGenerator.h"

#include "core/NTickMgr.h"
#include "platform/Platform.h"
#include "tests/core/MathTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{

// Declared first in each test so it runs last: puts back the shared
// generator's start-up seed and leaves a fresh tick manager.
struct SharedStateGuard
{
    // Locals are destroyed in reverse order, so the generators of a test are gone before the
    // manager that ticks them.
    ~SharedStateGuard()
    {
        PlatformSrand(1);
        NTickMgr::DestroyInstance();
    }
};

// Takes a snapshot by value, so later ticks on the generator do not change it.
void CopyState(const NNoiseGenerator& noise, NNoiseOctave (&out)[3])
{
    for (uint32_t i = 0; i < 3; ++i)
        out[i] = noise.GetOctaves()[i];
}

// Phases are compared exactly, so this suits states that were left alone or reached by the same
// arithmetic. A NaN phase fails as well, because NaN is not equal to itself.
void ExpectSameState(const NNoiseGenerator& actual, const NNoiseOctave (&expected)[3])
{
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(actual.GetOctaves()[i].mPosition, expected[i].mPosition) << "octave " << i;
        EXPECT_EQ(actual.GetOctaves()[i].mPhase, expected[i].mPhase) << "octave " << i;
    }
}

TEST(NNoiseGenerator, DefaultsAndTheFixedDirectionTable)
{
    const SharedStateGuard guard;
    const NNoiseGenerator noise;
    EXPECT_FLOAT_EQ(noise.GetNormalizer(), 0.5f); // 1 / (1 + 0.618034 + 0.381966)
    ASSERT_EQ(noise.GetOctaves().GetCount(), 3u);
    ASSERT_EQ(noise.GetDirections().GetCount(), 32u);
    EXPECT_EQ(noise.GetDirections()[0], Vec2(0.032832f, -0.966995f));
    EXPECT_EQ(noise.GetDirections()[13], Vec2(0.925003f, 0.127618f));
    EXPECT_EQ(noise.GetDirections()[31], Vec2(0.634867f, 0.159026f));
}

TEST(NNoiseGenerator, OctavesStartWhereTheSharedDrawsPlaceThem)
{
    const SharedStateGuard guard;
    PlatformSrand(4242);
    NNoiseOctave expected[3];
    for (NNoiseOctave& octave : expected)
    {
        // The draw order matters: position then phase, one octave after the other. A draw of 16384
        // gives 16384.5 / 32768 * 32 = 16.0005, so position 16; a draw of 32767 gives 31.9995, so
        // position 31, the last table entry.
        octave.mPosition = int((float(PlatformRand()) + 0.5f) / 32768.0f * 32.0f);
        octave.mPhase = float(PlatformRand()) / 32768.0f;
    }
    // Seeding again replays the same draws for the constructor, so nothing else may draw between
    // this line and the construction.
    PlatformSrand(4242);
    const NNoiseGenerator noise;
    ExpectSameState(noise, expected);
}

TEST(NNoiseGenerator, ZeroStepChangesNothing)
{
    const SharedStateGuard guard;
    NNoiseGenerator noise;
    NNoiseOctave before[3];
    CopyState(noise, before);
    Vec2 sampleBefore;
    noise.Sample(sampleBefore);

    noise.Tick(0.0f, 1);
    ExpectSameState(noise, before);
    Vec2 sampleAfter;
    noise.Sample(sampleAfter);
    EXPECT_EQ(sampleAfter, sampleBefore);
}

TEST(NNoiseGenerator, PhasesCarryIntoPositionsAndWrapAtTheTableSize)
{
    const SharedStateGuard guard;
    PlatformSrand(11);
    NNoiseGenerator noise;
    NNoiseOctave before[3];
    CopyState(noise, before);

    // 33 whole steps for the first octave: one past a full lap of the table.
    const float step = 33.0f;
    noise.Tick(step, 1);
    for (uint32_t i = 0; i < 3; ++i)
    {
        // Each octave runs 1 / 0.618034, about 1.618 times, as fast as the one before. A step of
        // 33 moves the octaves by about 33, 53.4 and 86.4 entries; the whole part of phase plus
        // movement goes into the position and the fraction stays as the phase.
        const float moved = before[i].mPhase + std::pow(1.0f / 0.618034f, float(i)) * step;
        const NNoiseOctave& octave = noise.GetOctaves()[i];
        EXPECT_EQ(octave.mPosition, (before[i].mPosition + int(std::floor(moved))) % 32) << "octave " << i;
        EXPECT_NEAR(octave.mPhase, moved - std::floor(moved), 1e-5f) << "octave " << i;
        EXPECT_GE(octave.mPhase, 0.0f);
        EXPECT_LT(octave.mPhase, 1.0f);
    }
    EXPECT_EQ(noise.GetOctaves()[0].mPosition, (before[0].mPosition + 1) % 32);
}

TEST(NNoiseGenerator, RateFactorScalesTheStep)
{
    const SharedStateGuard guard;
    PlatformSrand(7);
    NNoiseGenerator slow;
    // Both generators need the same starts, or their phases could not be compared.
    PlatformSrand(7);
    NNoiseGenerator fast;
    fast.SetRateFactor(2.0f);
    slow.Tick(0.02f, 1);
    slow.Tick(0.02f, 1);
    // One step at rate 2 covers the same 0.04 as two steps at rate 1. The additions round
    // differently, so the phases are compared with a tolerance.
    fast.Tick(0.02f, 1);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_NEAR(fast.GetOctaves()[i].mPhase, slow.GetOctaves()[i].mPhase, 1e-6f) << i;
}

TEST(NNoiseGenerator, BrokenStepsNeitherHangNorPoisonTheValue)
{
    const SharedStateGuard guard;
    NNoiseGenerator noise;
    NNoiseOctave before[3];
    CopyState(noise, before);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A step that is not finite is ignored as a whole. Adding it would leave a phase that no later
    // tick could bring back into 0..1.
    noise.Tick(nan, 1);
    noise.Tick(inf, 1);
    ExpectSameState(noise, before);

    // The step is above the largest 32-bit int, and floats of this size are 256 apart, so no exact
    // position is expected. The state only has to stay within its ranges.
    noise.Tick(3.0e9f, 1); // a stalled clock: finishes at once
    for (const NNoiseOctave& octave : noise.GetOctaves())
    {
        EXPECT_GE(octave.mPosition, 0);
        EXPECT_LT(octave.mPosition, 32);
        EXPECT_GE(octave.mPhase, 0.0f);
        EXPECT_LT(octave.mPhase, 1.0f);
    }
}

TEST(NNoiseGenerator, SampleFollowsTheCurvesBetweenTableDirections)
{
    const SharedStateGuard guard;
    PlatformSrand(99);
    NNoiseGenerator noise;
    Vec2 expected;
    float amplitude = 1.0f;
    for (const NNoiseOctave& octave : noise.GetOctaves())
    {
        // Bernstein form of the curve from A to B with averaged tangents.
        const NArray<Vec2>& d = noise.GetDirections();
        const int p = octave.mPosition;
        const Vec2 a = d[uint32_t(p)];
        const Vec2 b = d[uint32_t((p + 1) % 32)];
        // Adding 31 steps back by one without going negative: p = 0 gives 31, whereas (0 - 1) % 32
        // is -1 in C++ and would turn into a huge unsigned index.
        const Vec2 before = d[uint32_t((p + 31) % 32)];
        const Vec2 after = d[uint32_t((p + 2) % 32)];
        // The curve starts at a when t = 0 and ends at b when t = 1. The offset (after - a) * 0.5
        // used at b is the one the next segment uses at its start, so the slope is continuous when
        // the position moves on by one.
        const Vec2 c1 = a + (b - before) * 0.5f;
        const Vec2 c2 = b - (after - a) * 0.5f;
        const float t = octave.mPhase;
        const float s = 1.0f - t;
        expected += (a * (s * s * s) + c1 * (3 * s * s * t) + c2 * (3 * s * t * t) + b * (t * t * t)) * amplitude;
        amplitude *= 0.618034f;
    }
    Vec2 sample;
    noise.Sample(sample);
    // The amplitudes 1, 0.618034 and 0.381966 add up to 2, and the normalizer 0.5 scales that back
    // to 1.
    ExpectVecNear(sample, expected * 0.5f);
}

TEST(NNoiseGenerator, TicksWithTheFirstGroupUntilDestroyed)
{
    const SharedStateGuard guard;
    PlatformSrand(5);
    NNoiseGenerator reference;
    reference.SetPaused(true); // advanced by hand only
    // A direct Tick advances a generator even while it is paused. The pause keeps the manager
    // ticks below from moving the reference a second time.
    reference.Tick(0.25f, 1);

    PlatformSrand(5);
    auto noise = std::make_unique<NNoiseGenerator>();
    EXPECT_EQ(noise->GetGroupMask(), 1);
    // The masks 2 and 4 share no bit with group mask 1, so of the three manager ticks only the
    // last one counts, and the state matches a single step of 0.25.
    NTickMgr::GetInstance()->Tick(0.25f, 2); // other groups leave it alone
    NTickMgr::GetInstance()->Tick(0.25f, 4);
    NTickMgr::GetInstance()->Tick(0.25f, 1);
    NNoiseOctave expected[3];
    CopyState(reference, expected);
    ExpectSameState(*noise, expected);

    // Destroyed generators leave the group: the next tick must not reach it.
    noise.reset();
    NTickMgr::GetInstance()->Tick(0.25f, 1);
}

TEST(NNoiseGenerator, ValueWandersWithinAboutTheUnitSquare)
{
    const SharedStateGuard guard;
    PlatformSrand(12);
    NNoiseGenerator noise;
    Vec2 previous;
    noise.Sample(previous);
    for (int frame = 0; frame < 2000; ++frame)
    {
        noise.Tick(1.0f / 60.0f, 1);
        Vec2 sample;
        noise.Sample(sample);
        // The curve can overshoot the table entries it joins, so the bound sits a little above 1.
        ASSERT_LE(std::fabs(sample.x), 1.2f) << frame;
        ASSERT_LE(std::fabs(sample.y), 1.2f) << frame;
        ASSERT_LT(Vec2Length(sample - previous), 0.2f) << frame; // smooth from frame to frame
        previous = sample;
    }
}

} // namespace
