#pragma once
// The beat of the frame loop. Between frames the main thread sleeps until the
// next frame is due instead of spinning: frames are due one period apart, a
// frame that ends late is followed at once, and one that ends more than a
// period late starts the beat anew rather than rushing to catch up. Times and
// periods are counter readings (PlatformCounter). Main thread only.

#include <cstdint>

class NFramePacer
{
public:
    static constexpr int kDefaultRefreshRate = 60; // hertz, when the display does not say

    // The period between frames on a display refreshing hertz times a second.
    // With VSync the presentation keeps the beat and the period is half a
    // refresh: a floor that only a presentation that does not wait (a virtual
    // display, some compositors) ever reaches.
    static uint64_t PeriodFor(int hertz, bool vsync, uint64_t frequency);

    // When the next frame is due, for a frame that ended at now.
    uint64_t Schedule(uint64_t now, uint64_t period);

    // Waits until the counter reads due: a sleep to just before it, then
    // yields to the end; yields once when due has passed already.
    static void WaitUntil(uint64_t due);

private:
    uint64_t mDue = 0;     // when the last scheduled frame was due
    bool mStarted = false; // a frame has been scheduled
};
