/*
 * Feeds the timer hand-picked counts so that its results can be worked out exactly, then runs it
 * once on the platform counter. ResetAt takes the starting count and the counts per second, and
 * later updates depend on it. Each UpdateAt measures the delta from the previous count and the
 * elapsed time from the reset count.
 */
#include "core/NTimer.h"

#include <gtest/gtest.h>

TEST(NTimer, UpdatesMeasureDeltasAndElapsedFromTheLastReset)
{
    NTimer timer;
    ASSERT_TRUE(timer.ResetAt(1000, 1000)); // counts of a millisecond
    const struct
    {
        int64_t count;
        double delta;
        double elapsed;
    } steps[] = {{1500, 0.5, 0.5}, {2000, 0.5, 1.0}, {2250, 0.25, 1.25}};
    for (const auto& step : steps)
    {
        timer.UpdateAt(step.count);
        EXPECT_DOUBLE_EQ(timer.GetLastDelta(), step.delta);
        EXPECT_DOUBLE_EQ(timer.GetElapsed(), step.elapsed);
    }
    ASSERT_TRUE(timer.ResetAt(5000, 1000));
    EXPECT_DOUBLE_EQ(timer.GetElapsed(), 0.0);
}

TEST(NTimer, PausedTimerReportsZeroDeltaWhileElapsedGrows)
{
    NTimer timer;
    ASSERT_TRUE(timer.ResetAt(0, 100));
    timer.SetPaused(true);
    for (int64_t count : {50, 100, 300})
    {
        timer.UpdateAt(count);
        EXPECT_EQ(timer.GetLastDelta(), 0.0);
        EXPECT_DOUBLE_EQ(timer.GetElapsed(), double(count) / 100.0);
    }
    timer.SetPaused(false);
    timer.UpdateAt(350);
    EXPECT_DOUBLE_EQ(timer.GetLastDelta(), 0.5); // measured from the last paused update
}

TEST(NTimer, ResetFailsWithoutACounterAndChangesNothing)
{
    NTimer timer;
    ASSERT_TRUE(timer.ResetAt(0, 10));
    timer.UpdateAt(20);
    // A frequency of 0 is refused and leaves the state alone, so elapsed is still 20 / 10 = 2.0.
    EXPECT_FALSE(timer.ResetAt(500, 0));
    EXPECT_DOUBLE_EQ(timer.GetElapsed(), 2.0);
}

TEST(NTimer, RunsOnThePlatformCounter)
{
    NTimer timer;
    ASSERT_TRUE(timer.Reset());
    timer.Update();
    timer.Update();
    EXPECT_GE(timer.GetLastDelta(), 0.0);
    EXPECT_GE(timer.GetElapsed(), timer.GetLastDelta());
}
