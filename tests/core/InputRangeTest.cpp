/*
 * Checks how raw stick and trigger readings turn into analog values: flat at both ends with a
 * linear ramp between, mirrored for negative stick readings. Tables pair each reading with its
 * result.
 */
#include "core/InputRange.h"

#include <gtest/gtest.h>

namespace
{

struct AxisCase
{
    int reading;
    float value;
};

TEST(InputRange, StickReadingsScaleBetweenDeadZoneAndFullDeflection)
{
    // Halfway is (19456 - 8192) / (30720 - 8192) = 11264 / 22528 = 0.5.
    const AxisCase cases[] = {
        {0, 0.0f},     {8192, 0.0f},   {-8192, 0.0f},  {4000, 0.0f},     // dead zone
        {19456, 0.5f}, {-19456, -0.5f},                                    // halfway
        {30720, 1.0f}, {-30720, -1.0f}, {32767, 1.0f}, {-32768, -1.0f},   // full and beyond
    };
    for (const AxisCase& c : cases)
    {
        EXPECT_FLOAT_EQ(ScaleStickAxis(c.reading), c.value) << c.reading;
    }
}

TEST(InputRange, TriggerReadingsScaleBetweenDeadZoneAndFullPull)
{
    // The ramp runs from 64 to 240, so 152 gives 88 / 176 = 0.5.
    const AxisCase cases[] = {
        {0, 0.0f}, {64, 0.0f}, {152, 0.5f}, {240, 1.0f}, {255, 1.0f},
    };
    for (const AxisCase& c : cases)
    {
        EXPECT_FLOAT_EQ(ScaleTriggerAxis(c.reading), c.value) << c.reading;
    }
}

} // namespace
