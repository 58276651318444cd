#include "app/NFrameClock.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
struct StepCase
{
    const char* name;
    float engineDelta;
    float maxGameDelta;
    float timeScale;
    float slowMotion;
    bool fixed;
    float step;
    float startAccumulator;
    int32_t steps;
    float stepLength;
    float accumulator;
    float interpolation;
    float gameDelta;
};

TEST(NFrameClock, GameStepsFollowTheTable)
{
    const StepCase cases[] = {
        // FixedGameFPS 0: one step of the whole game delta.
        {"not fixed", 0.05f, 0.1f, 1.0f, 1.0f, false, 0.0f, 0.0f, 1, 0.05f, 0.0f, 1.0f, 0.05f},
        // FixedGameFPS 60 and 0.04 s: two steps, 0.00667 s left (fraction 0.4).
        {"two steps", 0.04f, 0.1f, 1.0f, 1.0f, true, 1.0f / 60.0f, 0.0f, 2, 1.0f / 60.0f, 0.04f - 2.0f / 60.0f,
         0.4f, 0.04f},
        // Left-over time adds up to one more step.
        {"carried", 0.01f, 0.1f, 1.0f, 1.0f, true, 1.0f / 60.0f, 0.01f, 1, 1.0f / 60.0f, 0.02f - 1.0f / 60.0f,
         (0.02f - 1.0f / 60.0f) * 60.0f, 0.01f},
        // Less than one step of game time: no step.
        {"short", 0.01f, 0.1f, 1.0f, 1.0f, true, 1.0f / 60.0f, 0.0f, 0, 1.0f / 60.0f, 0.01f, 0.6f, 0.01f},
        // Time scale 0 with fixed steps: one zero-length step.
        {"stopped", 0.05f, 0.1f, 0.0f, 1.0f, true, 1.0f / 60.0f, 0.0f, 1, 0.0f, 0.0f, 0.0f, 0.0f},
        // MinGameFPS 10 caps a 0.5 s frame at 0.1 s.
        {"capped", 0.5f, 0.1f, 1.0f, 1.0f, false, 0.0f, 0.0f, 1, 0.1f, 0.0f, 1.0f, 0.1f},
        // MinGameFPS 0: no cap.
        {"uncapped", 0.5f, 0.0f, 1.0f, 1.0f, false, 0.0f, 0.0f, 1, 0.5f, 0.0f, 1.0f, 0.5f},
        // Registered factors 0.5 x 0.2 and slow motion 0.5.
        {"scaled", 0.1f, 0.0f, 0.1f, 0.5f, false, 0.0f, 0.0f, 1, 0.005f, 0.0f, 1.0f, 0.005f},
        // A fixed step of length 0 (the recorder's start delay): one zero
        // step, and the accumulator gives back the frame's game time.
        {"zero step", 0.02f, 0.1f, 1.0f, 1.0f, true, 0.0f, 0.05f, 1, 0.0f, 0.03f, 0.0f, 0.02f},
    };
    for (const StepCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        NFrameClock clock;
        clock.mMaxGameDelta = c.maxGameDelta;
        clock.mSlowMotion = c.slowMotion;
        clock.mAccumulator = c.startAccumulator;
        clock.BeginFrame(1.0f, c.engineDelta);
        clock.RunGameTime(c.timeScale, c.fixed, c.step);
        EXPECT_EQ(clock.mStepCount, c.steps);
        EXPECT_NEAR(clock.mFixedStepLength, c.stepLength, 1e-6f);
        EXPECT_NEAR(clock.mAccumulator, c.accumulator, 1e-6f);
        EXPECT_NEAR(clock.mInterpolation, c.interpolation, 1e-4f);
        EXPECT_NEAR(clock.mGameDelta, c.gameDelta, 1e-6f);
        EXPECT_NEAR(clock.mGameTime, c.gameDelta, 1e-6f);
    }
}

TEST(NFrameClock, StepsEndWhenTheAccumulatorCannotBeUsedUp)
{
    const struct
    {
        const char* name;
        float engineDelta;
        float step;
    } cases[] = {
        // FixedGameFPS 2e9: the step is below the resolution of 0.016.
        {"step below resolution", 0.016f, 5e-10f},
        // MinGameFPS 0 and FixedEngineFPS 1e-45: an infinite game delta.
        {"infinite delta", std::numeric_limits<float>::infinity(), 1.0f / 60.0f},
        // A long stall at a fine step: the steps a frame stay bounded.
        {"long stall", 1000.0f, 1.0f / 1000.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        NFrameClock clock;
        clock.BeginFrame(1.0f, c.engineDelta);
        clock.RunGameTime(1.0f, true, c.step);
        EXPECT_EQ(clock.mStepCount, 1000);
        EXPECT_FLOAT_EQ(clock.mAccumulator, 0.0f);
        EXPECT_FLOAT_EQ(clock.mInterpolation, 0.0f);
    }
}

TEST(NFrameClock, FixedEngineDeltaReplacesTheMeasuredOne)
{
    NFrameClock clock;
    clock.mFixedEngineDelta = 1.0f / 60.0f;
    clock.BeginFrame(2.0f, 0.25f);
    EXPECT_FLOAT_EQ(clock.mEngineDelta, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(clock.mTrueDelta, 0.25f);

    // Throttling zeroed it: no engine time, and it stays 0.
    clock.mEngineDelta = 0.0f;
    clock.AdvanceEngineTime();
    EXPECT_FLOAT_EQ(clock.mEngineTime, 0.0f);
    EXPECT_FLOAT_EQ(clock.mEngineDelta, 0.0f);

    clock.BeginFrame(2.1f, 0.25f);
    clock.AdvanceEngineTime();
    EXPECT_FLOAT_EQ(clock.mEngineTime, 1.0f / 60.0f);
}

TEST(NFrameClock, HeldGameRunsOneEmptyStepAndKeepsTheAccumulator)
{
    NFrameClock clock;
    clock.mAccumulator = 0.01f;
    clock.mInterpolation = 0.6f;
    clock.BeginFrame(1.0f, 0.05f);
    clock.HoldGame();
    EXPECT_EQ(clock.mStepCount, 1);
    EXPECT_FLOAT_EQ(clock.mGameDelta, 0.0f);
    EXPECT_FLOAT_EQ(clock.mFixedStepLength, 0.0f);
    EXPECT_FLOAT_EQ(clock.mAccumulator, 0.01f);
    EXPECT_FLOAT_EQ(clock.mInterpolation, 0.6f);
}

TEST(NFrameClock, RenderTimeInterpolatesOnlyFixedSteps)
{
    NFrameClock clock;
    clock.mFixedTime = 2.0f;
    clock.mInterpolation = 0.4f;
    clock.ComputeRenderTime(true, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(clock.mRenderTime, 2.0f + 0.4f / 60.0f);
    clock.ComputeRenderTime(false, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(clock.mRenderTime, 2.0f);
}

TEST(NFrameClock, AverageRateCountsTheWholeHistory)
{
    NFrameClock clock;
    clock.ResetHistories(16, 32);
    // Zero deltas are not recorded; the first frames pull the average down.
    clock.BeginFrame(0.0f, 0.0f);
    clock.RecordFrameTime();
    EXPECT_FLOAT_EQ(clock.GetAverageRate(), 0.0f);
    for (int i = 0; i < 8; ++i)
    {
        clock.BeginFrame(0.0f, 0.02f);
        clock.RecordFrameTime();
    }
    EXPECT_NEAR(clock.GetAverageRate(), 25.0f, 1e-3f);
    for (int i = 0; i < 16; ++i)
    {
        clock.BeginFrame(0.0f, 0.01f);
        clock.RecordFrameTime();
    }
    EXPECT_NEAR(clock.GetAverageRate(), 100.0f, 1e-2f);
}
} // namespace
