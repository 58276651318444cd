/*
 * Feeds a running average with known samples and compares its sum, fill count and mean with values
 * worked out separately. The window holds 32 samples, and an empty one averages to zero instead of
 * dividing by zero.
 */
#include "core/NMovingAverage.h"

#include <gtest/gtest.h>

namespace
{

TEST(NMovingAverage, StartsEmpty)
{
    const NMovingAverage average;
    EXPECT_EQ(average.GetFilledCount(), 0u);
    EXPECT_EQ(average.GetSum(), 0.0f);
    EXPECT_EQ(average.GetAverage(), 0.0f);
}

TEST(NMovingAverage, KeepsTheSumOfTheLast32Samples)
{
    NMovingAverage average;
    for (int i = 1; i <= 40; ++i)
    {
        average.Push(float(i));
        // The oldest sample drops out from the 33rd push on: i = 33 gives first = 2. Whole numbers
        // this small are exact in float, so the sums can be compared exactly.
        const int first = i > 32 ? i - 31 : 1;
        float expected = 0.0f;
        for (int k = first; k <= i; ++k)
            expected += float(k);
        ASSERT_EQ(average.GetSum(), expected) << i;
        ASSERT_EQ(average.GetFilledCount(), uint32_t(i - first + 1)) << i;
    }
    EXPECT_EQ(average.GetFilledCount(), 32u);
    EXPECT_EQ(average.GetSum(), (9.0f + 40.0f) * 32 / 2); // 9 + ... + 40
    EXPECT_EQ(average.GetAverage(), 24.5f);
}

} // namespace
