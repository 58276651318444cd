#pragma once
// High-resolution stopwatch on the platform's performance counter.
//
// A timer's elapsed time is the span from its last reset to its last update,
// not to now: read it after Update. gTimer is the engine's frame timer; the
// platform start resets it, every frame updates it, and every log line stamps
// its elapsed time. Only the main thread resets or updates gTimer; other
// threads read it through log lines, so the readings are kept in atomics.
// Other NTimer objects are local stopwatches owned by their user.

#include <atomic>
#include <cstdint>

class NTimer
{
public:
    // Restarts the timer at the current count; false when the counter is not
    // available (frequency 0), leaving the timer as it was.
    bool Reset();
    // Measures the time since the previous update into the last delta.
    void Update();

    // The same with a counter reading taken elsewhere, for replays and tests.
    bool ResetAt(int64_t count, uint64_t frequency);
    void UpdateAt(int64_t count);

    double GetElapsed() const; // seconds from the last reset to the last update
    double GetLastDelta() const { return mLastDelta; }
    bool IsPaused() const { return mPaused; }
    // While paused, updates report a zero delta but the elapsed time still grows.
    void SetPaused(bool paused) { mPaused = paused; }

private:
    std::atomic<int64_t> mStartCount = 0;      // counter value at the last reset
    std::atomic<int64_t> mLastCount = 0;       // counter value at the last update
    std::atomic<double> mSecondsPerCount = 0.0; // 1 / counter frequency
    double mLastDelta = 0.0;                   // seconds between the last two updates
    bool mPaused = false;
};

// The engine's frame timer; starts zeroed and not paused.
extern NTimer gTimer;
