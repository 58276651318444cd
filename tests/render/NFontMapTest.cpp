/*
 * Checks the parsing of font maps from bytes built in memory, with and without the leading tag. A
 * test makes an image with MakeFontMap, passes it through Parse and reads the metrics and the
 * glyphs, which are keyed by character code. Some images are damaged on purpose, to show that a
 * refused map leaves no glyphs behind.
 */
#include "render/NFontMap.h"

#include "tests/render/FontMapBytes.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
bool Parse(const std::vector<uint8_t>& bytes, NFontMapFile& out)
{
    return ParseFontMap(bytes.data(), bytes.size(), out, "test.uv");
}

TEST(NFontMapTest, TaggedMapReadsMetricsAndGlyphs)
{
    // The values of an entry are the code, mB, the left, top, right and bottom texture
    // coordinates, then mA and mC. For 0x41 that makes mB 7, mA 1 and mC -2.
    const auto bytes =
        MakeFontMap(true, 13, 11, 2, {{0x41, 7, 0.25f, 0.5f, 0.3f, 0.75f, 1, -2}, {0x20AC, 8, 0, 0, 0, 0, -1, 3}});
    // 8 + 4 + 56 + 60 is 128 bytes, at 30 bytes an entry.
    ASSERT_EQ(bytes.size(), 8u + 4u + 56u + 2u * 30u);
    NFontMapFile map;
    ASSERT_TRUE(Parse(bytes, map));
    EXPECT_EQ(map.mMetrics.mHeight, 13);
    EXPECT_EQ(map.mMetrics.mAscent, 11);
    EXPECT_EQ(map.mMetrics.mDescent, 2);
    EXPECT_EQ(map.mMetrics.mExternalLeading, 2);
    EXPECT_EQ(map.mMetrics.mAspectY, 96);
    EXPECT_EQ(map.mMetrics.mLastChar, 126);
    EXPECT_EQ(map.mMetrics.mPitchAndFamily, 0x22);
    ASSERT_EQ(map.mGlyphs.GetCount(), 2u);
    const NFontMapGlyph& a = map.mGlyphs.Find(0x41);
    EXPECT_FLOAT_EQ(a.mB, 7.0f);
    EXPECT_FLOAT_EQ(a.mLeftU, 0.25f);
    EXPECT_FLOAT_EQ(a.mTopV, 0.5f);
    EXPECT_FLOAT_EQ(a.mRightU, 0.3f);
    EXPECT_FLOAT_EQ(a.mBottomV, 0.75f);
    EXPECT_FLOAT_EQ(a.mA, 1.0f);
    EXPECT_FLOAT_EQ(a.mC, -2.0f);
    EXPECT_TRUE(map.mGlyphs.Contains(0x20AC)) << "codes are 16 bits wide after the tag";
}

TEST(NFontMapTest, MapWithoutTagReadsOneByteCodesFromTheStart)
{
    const auto bytes = MakeFontMap(false, 9, 7, 0, {{0x61, 5, 0.5f, 0, 0.6f, 0.1f, 0, 1}});
    // Without the tag an entry is 29 bytes, one less, because its code takes one byte instead of
    // two.
    ASSERT_EQ(bytes.size(), 4u + 56u + 29u);
    NFontMapFile map;
    ASSERT_TRUE(Parse(bytes, map));
    EXPECT_EQ(map.mMetrics.mHeight, 9);
    EXPECT_EQ(map.mMetrics.mAscent, 7);
    ASSERT_EQ(map.mGlyphs.GetCount(), 1u);
    EXPECT_FLOAT_EQ(map.mGlyphs.Find(0x61).mB, 5.0f);
    EXPECT_FLOAT_EQ(map.mGlyphs.Find(0x61).mC, 1.0f);
}

TEST(NFontMapTest, LaterEntryOfACodeReplacesTheEarlierOne)
{
    const auto bytes = MakeFontMap(true, 10, 8, 0, {{0x41, 3, 0, 0, 0, 0, 0, 0}, {0x41, 9, 0, 0, 0, 0, 0, 0}});
    NFontMapFile map;
    ASSERT_TRUE(Parse(bytes, map));
    ASSERT_EQ(map.mGlyphs.GetCount(), 1u);
    EXPECT_FLOAT_EQ(map.mGlyphs.Find(0x41).mB, 9.0f);
}

TEST(NFontMapTest, CountsAreCheckedAgainstTheBytes)
{
    const std::vector<uint8_t> good = MakeFontMap(true, 10, 8, 0, {{0x41, 3, 0, 0, 0, 0, 0, 0}});
    struct Case
    {
        const char* mName;
        std::vector<uint8_t> mBytes;
        bool mAccepted;
    };
    // The good image is 8 + 4 + 56 + 30 = 98 bytes, so this one has 97 and its single entry is
    // incomplete.
    std::vector<uint8_t> cut = good;
    cut.pop_back();
    const Case cases[] = {
        {"exact", good, true},
        {"last entry cut by a byte", cut, false},
        {"count one more than present", MakeFontMap(true, 10, 8, 0, {{0x41, 3, 0, 0, 0, 0, 0, 0}}, 2), false},
        {"count 0xFFFFFFFF", MakeFontMap(true, 10, 8, 0, {}, 0xFFFFFFFFll), false},
        {"header only, no entries", MakeFontMap(true, 10, 8, 0, {}), true},
        {"shorter than the header", std::vector<uint8_t>(good.begin(), good.begin() + 40), false},
        {"tag alone", std::vector<uint8_t>{'f', 'o', 'n', 't'}, false},
        {"empty", {}, false},
    };
    for (const Case& c : cases)
    {
        // A new map for each case, so a glyph found after a refusal was put there by that very
        // parse.
        NFontMapFile map;
        EXPECT_EQ(Parse(c.mBytes, map), c.mAccepted) << c.mName;
        if (!c.mAccepted)
        {
            EXPECT_EQ(map.mGlyphs.GetCount(), 0u) << c.mName << ": nothing is kept of a refused map";
        }
    }
}

// Bad numbers do not refuse the map. The three that are not finite become 0 one by one, and the
// 0.5 beside them is kept.
TEST(NFontMapTest, NumbersThatAreNoNumbersReadAsZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const auto bytes = MakeFontMap(true, 10, 8, 0, {{0x41, 3, nan, inf, -inf, 0.5f, 0, 0}});
    NFontMapFile map;
    ASSERT_TRUE(Parse(bytes, map));
    const NFontMapGlyph& glyph = map.mGlyphs.Find(0x41);
    EXPECT_EQ(glyph.mLeftU, 0.0f);
    EXPECT_EQ(glyph.mTopV, 0.0f);
    EXPECT_EQ(glyph.mRightU, 0.0f);
    EXPECT_FLOAT_EQ(glyph.mBottomV, 0.5f);
}
} // namespace
