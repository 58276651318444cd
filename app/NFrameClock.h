#pragma once
// The frame clock of the application: engine time and delta, game time and
// delta, the fixed steps with their accumulator and interpolation fraction,
// the render time, and the histories of frame rates and step counts. The
// application fills it once a frame from the frame timer (NBaseGame::
// UpdateTiming); the arithmetic lives here so it can be checked on its own.
// All times in seconds, all floats 32-bit. Main thread only.

#include <cstdint>
#include <vector>

class NFrameClock
{
public:
    // Engine delta of a frame: the fixed engine delta when it is positive,
    // else the measured one.
    void BeginFrame(float absoluteTime, float trueDelta);
    // Adds the engine delta to the engine time; a fixed engine delta that
    // throttling left positive is put back exactly.
    void AdvanceEngineTime();
    // While a menu or the console blocks: one zero-length step, no game time.
    void HoldGame();
    // The game delta (capped by the maximum game delta, then scaled) and the
    // fixed steps it gives; step 0 with fixed set runs one zero-length step.
    // At most 1000 steps a frame: the time beyond them is dropped.
    void RunGameTime(float timeScale, bool fixed, float step);
    // fixed time + interpolation × step when steps are fixed, else fixed time.
    void ComputeRenderTime(bool fixed, float step);

    // Rolling histories (sum kept alongside): 1 / true delta when positive,
    // and the step count of every frame.
    void ResetHistories(uint32_t frameLength, uint32_t stepLength);
    void RecordFrameTime();
    void RecordStepCount();
    float GetAverageRate() const; // frame-rate history sum / its length
    void FreeHistories();

    // Zeroes the ten timing floats and the step count.
    void ResetTiming();

    float mAbsoluteTime = 0.0f;   // since gTimer's last reset
    float mTrueDelta = 0.0f;      // the last measured frame
    float mEngineTime = 0.0f;
    float mEngineDelta = 0.0f;
    float mGameTime = 0.0f;
    float mGameDelta = 0.0f;      // 0 while a menu or the console blocks
    float mFixedTime = 0.0f;      // sum of the fixed steps run so far
    float mFixedStepLength = 0.0f;
    float mAccumulator = 0.0f;    // game time not yet run as steps
    float mInterpolation = 0.0f;  // accumulator / step after the frame's steps
    int32_t mStepCount = 0;
    float mRenderTime = 0.0f;

    float mFixedEngineDelta = 0.0f; // 1 / FixedEngineFPS or 0
    float mFixedGameStep = 0.0f;    // 1 / FixedGameFPS or 0
    float mMaxGameDelta = 0.0f;     // 1 / MinGameFPS or 0
    float mRecordStep = 0.0f;       // 1 / RecGameFPS or 0
    float mSlowMotion = 1.0f;       // console "slomo", 0..10

private:
    struct History
    {
        std::vector<float> values;
        uint32_t next = 0;
        float sum = 0.0f;
        void Record(float value);
    };

    History mFrameRates; // per-frame rates
    History mStepCounts; // steps per frame
};
