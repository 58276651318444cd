/*
 * Checks the random pickers against exact draws of the shared platform generator. SeedBefore runs
 * the generator's step backwards, so PrimeNextRand can force the next draw and a boundary can be
 * hit exactly. Other tests seed twice with the same number: once to read the raw draws, once to
 * let the picker use them. That pins how many draws a picker takes and in which order. The last
 * test checks the distribution over many draws instead.
 */
#include "core/Random.h"

#include "core/MathUtil.h"
#include "platform/Platform.h"
#include "tests/core/MathTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace
{

// The seed whose next step yields `state`; the shared generator's step is
// x = x * 214013 + 2531011 with the result in bits 16..30.
uint32_t SeedBefore(uint32_t state)
{
    // For an odd number a, a * a is 1 modulo 8, so starting from a itself gives three correct low
    // bits. Each round doubles them: 6, 12, 24, then 48, which covers all 32.
    uint32_t inverse = 214013u; // Newton's iteration for the inverse modulo 2^32
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - 214013u * inverse;
    return (state - 2531011u) * inverse;
}

// The generator is shared by the whole program, so a seed left behind by one test would change the
// draws of the next.
class Random : public ::testing::Test
{
protected:
    // Back to the generator's start-up seed.
    void TearDown() override { PlatformSrand(1); }

    // Value must lie in 0..32767: shifted by 16 it then fills exactly the bits the generator
    // returns.
    static void PrimeNextRand(int value) { PlatformSrand(SeedBefore(uint32_t(value) << 16)); }

    // Numbers the entries by position, so the mValue of a chosen entry tells its index.
    static NArray<NWeightedEntry> Entries(std::initializer_list<float> weights)
    {
        NArray<NWeightedEntry> entries;
        uint32_t tag = 0;
        for (float weight : weights)
        {
            NWeightedEntry entry;
            entry.mValue = tag++;
            entry.mWeight = weight;
            entries.Add(entry);
        }
        return entries;
    }
};

TEST_F(Random, PrimingControlsTheNextDraw)
{
    for (int value : {0, 1, 8191, 8192, 32767})
    {
        PrimeNextRand(value);
        EXPECT_EQ(PlatformRand(), value);
    }
}

TEST_F(Random, WeightedPickFollowsTheRunningSums)
{
    // Weight 1 of a total of 4 owns a quarter of the 32768 draws, 0 to 8191. Draw 8192 lands
    // exactly on the running sum 1 and must go to the second entry.
    const struct
    {
        int draw;
        uint32_t chosen;
    } cases[] = {
        {0, 0}, {8191, 0}, {8192, 1}, {32767, 1}, // weights 1 and 3: the first below 8192
    };
    for (const auto& c : cases)
    {
        NArray<NWeightedEntry> entries = Entries({1.0f, 3.0f});
        PrimeNextRand(c.draw);
        const NWeightedEntry* chosen = PickWeightedRandom(entries);
        ASSERT_NE(chosen, nullptr) << c.draw;
        EXPECT_EQ(chosen->mValue, c.chosen) << c.draw;
        EXPECT_EQ(entries[0].mRunningSum, 1.0f);
        EXPECT_EQ(entries[1].mRunningSum, 4.0f);
    }
}

TEST_F(Random, WeightlessEntriesAreNeverChosen)
{
    // The two end draws matter: 0 must not stop at the leading entry with running sum 0, and 32767
    // must not run on to the last one.
    for (int draw : {0, 16384, 32767})
    {
        NArray<NWeightedEntry> entries = Entries({0.0f, 2.0f, 0.0f});
        PrimeNextRand(draw);
        const NWeightedEntry* chosen = PickWeightedRandom(entries);
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(chosen->mValue, 1u) << draw;
        EXPECT_EQ(entries[2].mRunningSum, 2.0f);
    }
}

TEST_F(Random, NothingToPickGivesNullButStillDraws)
{
    for (NArray<NWeightedEntry> entries : {Entries({}), Entries({0.0f, 0.0f})})
    {
        // Reads the second draw after seed 77. If the pick below takes exactly one draw, the next
        // one is this same number.
        PlatformSrand(77);
        PlatformRand();
        const int second = PlatformRand();

        PlatformSrand(77);
        EXPECT_EQ(PickWeightedRandom(entries), nullptr);
        EXPECT_EQ(PlatformRand(), second);
    }
}

TEST_F(Random, DirectionsUseTheDrawsInOrder)
{
    PrimeNextRand(8192); // a quarter turn
    Vec2 direction;
    RandomUnitVec2(direction);
    ExpectVecNear(direction, Vec2(0.0f, 1.0f));

    for (uint32_t seed : {3u, 1000u, 0xABCDEFu})
    {
        PlatformSrand(seed);
        // The first draw sets the angle, the second the radius or height. Dividing by 32768 keeps
        // the angle short of a full turn, while 32767 lets the other reach its end value.
        const float a = float(PlatformRand());
        const float b = float(PlatformRand());
        const float theta = a / 32768.0f * kTwoPi;

        PlatformSrand(seed);
        Vec2 disc;
        RandomInUnitDisc(disc);
        ExpectVecNear(disc, Vec2(std::cos(theta), std::sin(theta)) * std::sqrt(b / 32767.0f));

        PlatformSrand(seed);
        Vec3 sphere;
        RandomUnitVec3(sphere);
        EXPECT_NEAR(sphere.z, 2.0f * b / 32767.0f - 1.0f, 1e-5f); // cos of the polar angle
        // Theta runs up to a full turn but atan2 answers within half a turn either way, so both
        // sides go through atan2.
        EXPECT_NEAR(std::atan2(sphere.y, sphere.x), std::atan2(std::sin(theta), std::cos(theta)), 1e-4f);
    }
}

TEST_F(Random, DirectionsAreUnitAndPointsFillTheDisc)
{
    // A fixed seed makes the sampled shares below the same in each run.
    PlatformSrand(2024);
    const int draws = 20000;
    int inner = 0;
    Vec3 sum;
    for (int i = 0; i < draws; ++i)
    {
        Vec2 v2;
        RandomUnitVec2(v2);
        ASSERT_NEAR(Vec2Length(v2), 1.0f, 1e-5f);

        Vec3 v3;
        RandomUnitVec3(v3);
        ASSERT_NEAR(Vec3Length(v3), 1.0f, 1e-5f);
        sum += v3;

        Vec2 point;
        RandomInUnitDisc(point);
        ASSERT_LE(Vec2Length(point), 1.0f + 1e-6f);
        if (Vec2Length(point) < 0.5f)
            ++inner;
    }
    // A quarter of the disc's area lies within half its radius.
    EXPECT_NEAR(float(inner) / draws, 0.25f, 0.02f);
    ExpectVecNear(sum * (1.0f / draws), Vec3(), 0.03f);
}

} // namespace
