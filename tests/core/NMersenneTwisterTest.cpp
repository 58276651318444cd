/*
 * Checks a 32-bit Mersenne Twister against fixed outputs and against std::mt19937, then checks the
 * position it reports as seed, block count and index. Those three values are enough to rebuild a
 * generator that goes on with the same draws, so the restore tests depend on the counting that the
 * position test pins down. Each test builds its own generators, so no state passes between them.
 */
#include "core/NMersenneTwister.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace
{

TEST(NMersenneTwister, MatchesThePublishedSequence)
{
    NMersenneTwister generator;
    generator.Seed(5489);
    EXPECT_EQ(generator.Next(), 3499211612u);
    EXPECT_EQ(generator.Next(), 581869302u);

    // The standard library's MT19937 is an independent reference over many blocks.
    for (uint32_t seed : {0u, 1u, 5489u, 0xDEADBEEFu, 0xFFFFFFFFu})
    {
        // Seeding the same object again must drop the position left by the previous 2000 draws.
        // Each run crosses three block boundaries, after draws 624, 1248 and 1872.
        generator.Seed(seed);
        std::mt19937 reference(seed);
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(generator.Next(), reference()) << "seed " << seed << " draw " << i;
    }
}

TEST(NMersenneTwister, DefaultGeneratorIsSeededWithZero)
{
    NMersenneTwister generator;
    EXPECT_EQ(generator.GetSeed(), 0u);
    EXPECT_EQ(generator.GetBlockCount(), 0u);
    EXPECT_EQ(generator.GetIndex(), 0u);
    EXPECT_EQ(generator.Next(), 2357136044u); // first MT19937 output for seed 0
}

TEST(NMersenneTwister, PositionCountsBlocksAndIndex)
{
    NMersenneTwister generator;
    generator.Seed(42);
    generator.Next();
    EXPECT_EQ(generator.GetBlockCount(), 1u);
    EXPECT_EQ(generator.GetIndex(), 1u);
    // Starts at 1 because one draw is already made, so the loop ends after 624 draws in total, one
    // full block.
    for (int i = 1; i < 624; ++i)
        generator.Next();
    EXPECT_EQ(generator.GetBlockCount(), 1u);
    EXPECT_EQ(generator.GetIndex(), 0u); // wrapped; the next draw twists
    generator.Next();
    EXPECT_EQ(generator.GetBlockCount(), 2u);

    generator.Seed(7);
    EXPECT_EQ(generator.GetSeed(), 7u);
    EXPECT_EQ(generator.GetBlockCount(), 0u);
    EXPECT_EQ(generator.GetIndex(), 0u);
}

TEST(NMersenneTwister, RestoredGeneratorContinuesIdentically)
{
    // Stop mid-block, at a block boundary, and before the first draw.
    for (int drawn : {0, 1, 623, 624, 625, 1500})
    {
        NMersenneTwister original;
        original.Seed(123456789);
        for (int i = 0; i < drawn; ++i)
            original.Next();

        // After 1500 draws the position is block 3, index 252, since 1500 - 2 * 624 = 252. After 0
        // and after 624 draws the index is 0 both times, and only the block count (0 or 1) tells
        // them apart.
        NMersenneTwister restored(original.GetSeed(), original.GetBlockCount(), original.GetIndex());
        EXPECT_EQ(restored.GetBlockCount(), original.GetBlockCount()) << drawn;
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(restored.Next(), original.Next()) << "after " << drawn << " draws, draw " << i;
    }
}

TEST(NMersenneTwister, RestoredIndexStaysInsideTheState)
{
    // The index is reduced modulo 624, so 629 becomes 5.
    NMersenneTwister wrapped(99, 1, 624 + 5);
    NMersenneTwister plain(99, 1, 5);
    EXPECT_EQ(wrapped.GetIndex(), 5u);
    for (int i = 0; i < 700; ++i)
        ASSERT_EQ(wrapped.Next(), plain.Next()) << i;
}

TEST(NMersenneTwister, ClearZeroesStateAndIndex)
{
    NMersenneTwister generator;
    generator.Seed(5489);
    generator.Next();
    generator.Clear();
    EXPECT_EQ(generator.GetIndex(), 0u);
    EXPECT_EQ(generator.Next(), 0u); // an all-zero state twists to zeros
}

} // namespace
