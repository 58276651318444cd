#include "app/NFramePacer.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
constexpr uint64_t kFrequency = 1000000000; // counts a second, as the platform's counter
} // namespace

TEST(NFramePacer, PeriodIsOneRefreshOrHalfOfOneWithVSync)
{
    const struct
    {
        int hertz;
        bool vsync;
        uint64_t period;
    } cases[] = {
        {60, false, 16666666}, {144, false, 6944444}, {60, true, 8333333},
        {0, false, 16666666},  // the display does not say: 60 Hz
        {-1, true, 8333333},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NFramePacer::PeriodFor(c.hertz, c.vsync, kFrequency), c.period) << c.hertz << " " << c.vsync;
}

// Frame ends (counter readings) and the due times they give with a period of
// 10: a steady beat while frames are short, a late frame followed at once
// without losing the beat, and a beat started anew after a frame more than a
// period late.
TEST(NFramePacer, KeepsABeatAndStartsItAnewWhenFarBehind)
{
    const struct
    {
        uint64_t ended;
        uint64_t due;
    } frames[] = {
        {1000, 1000}, // the first frame: the beat starts
        {1003, 1010}, {1012, 1020}, {1021, 1030},
        {1045, 1040}, // ended 5 after the next was due: that one starts at once
        {1048, 1050}, // and the beat holds
        {1075, 1075}, // 15 after 1060, more than a period: anew
        {1077, 1085},
    };
    NFramePacer pacer;
    for (const auto& f : frames)
        EXPECT_EQ(pacer.Schedule(f.ended, 10), f.due) << f.ended;
}
