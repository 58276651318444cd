/*
 * Checks conversion between float colours and packed bytes, plus the defaults and byte order of
 * the packed form. Packing scales by 256 and unpacking divides by 255, so the two are not exact
 * inverses.
 */
#include "core/NColor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

TEST(NColor, ToRGBA8TruncatesTimes256AndClamps)
{
    // 1.0 scales to 256 and is clamped to 255. 0.0039 * 256 = 0.998 truncates to 0, while 0.004 *
    // 256 = 1.024 gives 1. NaN becomes 0.
    const struct
    {
        NColor in;
        NColor32 expected;
    } cases[] = {
        {{1.0f, 0.5f, 0.0f, -1.0f}, {255, 128, 0, 0}},
        {{0.999f, 0.25f, 0.0039f, 0.004f}, {255, 64, 0, 1}}, // 255.74 truncates to 255
        {{2.0f, 1e30f, -1e30f, NAN}, {255, 255, 0, 0}},
        {{INFINITY, -INFINITY, 0.1f, 0.75f}, {255, 0, 25, 192}},
    };
    for (const auto& c : cases)
    {
        const NColor32 packed = c.in.ToRGBA8();
        EXPECT_EQ(packed, c.expected) << int(packed.r) << " " << int(packed.g) << " " << int(packed.b) << " "
                                      << int(packed.a);
    }
}

TEST(NColor, FromRGBA8DividesBy255)
{
    const NColor color = NColor::FromRGBA8(NColor32(255, 0, 51, 128));
    EXPECT_FLOAT_EQ(color.r, 1.0f);
    EXPECT_EQ(color.g, 0.0f);
    EXPECT_FLOAT_EQ(color.b, 0.2f);
    EXPECT_FLOAT_EQ(color.a, 128.0f / 255.0f);
}

TEST(NColor, PackedColoursStartOpaqueBlackInBytesRGBA)
{
    EXPECT_EQ(NColor32(), NColor32(0, 0, 0, 255));

    // The array form of make_unique value-initialises, so each element must still come out with
    // alpha 255.
    const auto many = std::make_unique<NColor32[]>(3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(many[i], NColor32(0, 0, 0, 255));

    const NColor32 packed(1, 2, 3, 4);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&packed);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[3], 4);
}

} // namespace
