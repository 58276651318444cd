/*
 * Checks the font baking tool in two steps: recipe text is parsed into font recipes, and a recipe
 * built by hand is baked into a glyph map and an atlas. The map is read back at fixed byte
 * offsets, so a change to its layout fails here. Both tests also give input that must be refused
 * and compare the error text.
 */
#include "data/LittleEndian.h"
#include "tools/FontBake.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
TEST(FontBakeTest, RecipeLinesAreCheckedWithTheirLineNumbers)
{
    std::vector<NFontRecipe> recipes;
    std::string error;
    ASSERT_TRUE(ParseFontRecipes("# comment\n\nF DejaVuSans.ttf 11 256 20-7E A0 # trailing\n", recipes, error));
    ASSERT_EQ(recipes.size(), 1u);
    EXPECT_EQ(recipes[0].mName, "F");
    EXPECT_EQ(recipes[0].mPixelHeight, 11);
    ASSERT_EQ(recipes[0].mRanges.size(), 2u);
    EXPECT_EQ(recipes[0].mRanges[0], (std::pair<uint32_t, uint32_t>(0x20, 0x7E)));
    EXPECT_EQ(recipes[0].mRanges[1], (std::pair<uint32_t, uint32_t>(0xA0, 0xA0)));

    const struct
    {
        const char* mText;
        const char* mError;
    } bad[] = {
        {"F DejaVuSans.ttf 11", "line 1: expected <name> <font file> <pixel size> <atlas size> <ranges>..."},
        {"\nF DejaVuSans.ttf 2 256 20", "line 2: pixel size 4 to 256 and atlas size 16 to 4096 expected"},
        {"F DejaVuSans.ttf 11 256", "line 1: no characters named"},
        {"F DejaVuSans.ttf 11 256 7E-20", "line 1: \"7E-20\" is no hexadecimal code or range of codes"},
        {"F DejaVuSans.ttf 11 256 10000", "line 1: \"10000\" is no hexadecimal code or range of codes"},
        {"F DejaVuSans.ttf 11 256 2x", "line 1: \"2x\" is no hexadecimal code or range of codes"},
    };
    for (const auto& c : bad)
    {
        EXPECT_FALSE(ParseFontRecipes(c.mText, recipes, error)) << c.mText;
        EXPECT_EQ(error, c.mError);
    }
}

TEST(FontBakeTest, BakedMapHasTheTaggedLayoutAndTheAtlasHoldsTheGlyphs)
{
    NFontRecipe recipe;
    recipe.mName = "Small";
    recipe.mFontFile = "DejaVuSans.ttf";
    recipe.mPixelHeight = 11;
    recipe.mAtlasSize = 64;
    recipe.mRanges = {{'A', 'C'}, {' ', ' '}, {0xE000, 0xE000}}; // the last has no glyph in the font
    NBakedFont baked;
    std::string error;
    ASSERT_TRUE(BakeFont(recipe, VELK_FONT_DIR, baked, error)) << error;
    EXPECT_EQ(baked.mGlyphCount, 4);
    // Code E000 adds nothing, so A, B, C and the blank make 4 glyphs of 30 bytes after 8 + 4 + 56
    // = 68 bytes: 188 in all.
    ASSERT_EQ(baked.mMap.size(), 8u + 4u + 56u + 4u * 30u);
    EXPECT_EQ(memcmp(baked.mMap.data(), "font", 4), 0);
    EXPECT_EQ(LoadLE32(baked.mMap.data() + 8), 4u);
    const int32_t height = int32_t(LoadLE32(baked.mMap.data() + 12));
    const int32_t ascent = int32_t(LoadLE32(baked.mMap.data() + 16));
    const int32_t descent = int32_t(LoadLE32(baked.mMap.data() + 20));
    EXPECT_EQ(height, ascent + descent);
    EXPECT_GE(height, 11);
    EXPECT_EQ(LoadLE16(baked.mMap.data() + 68), 'A') << "glyphs in the order named";
    // Offset 90 is three glyph records of 30 bytes, so this is the fourth glyph, the blank.
    EXPECT_EQ(LoadLE16(baked.mMap.data() + 68 + 90), ' ');
    EXPECT_EQ(LoadLE32(baked.mMap.data() + 68 + 90 + 2), 0u) << "a blank has no black box";

    ASSERT_EQ(baked.mAtlas.size(), 128u + 64u * 64u * 4u);
    int ink = 0;
    for (size_t i = 128; i < baked.mAtlas.size(); i += 4)
        ink += baked.mAtlas[i + 3] > 128 ? 1 : 0;
    EXPECT_GT(ink, 30);

    recipe.mAtlasSize = 16;
    recipe.mRanges = {{'A', 'Z'}};
    EXPECT_FALSE(BakeFont(recipe, VELK_FONT_DIR, baked, error));
    EXPECT_NE(error.find("do not fit an atlas of 16 pixels"), std::string::npos) << error;
    // The atlas is still too small here, yet the font error is expected: an unreadable font has to
    // be reported ahead of the fit.
    recipe.mFontFile = "NoSuchFont.ttf";
    EXPECT_FALSE(BakeFont(recipe, VELK_FONT_DIR, baked, error));
    EXPECT_NE(error.find("cannot open the font"), std::string::npos) << error;
}
} // namespace
