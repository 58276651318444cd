/*
 * Checks the glyph atlas tool from its text form to the finished DDS bytes. The text names an
 * atlas, then its cells, then the shapes of each cell, and a line out of that order or with bad
 * numbers is refused with its line number. A good text is parsed and drawn, and the alpha of
 * single pixels shows where the shapes landed.
 */
#include "tools/GlyphArt.h"

#include <gtest/gtest.h>

namespace
{
// Alpha of a pixel of a 32-bit DDS file made by DrawGlyphAtlas.
int AlphaAt(const std::vector<uint8_t>& dds, int width, int x, int y)
{
    // Skips the 128 bytes of header and reads the fourth byte of the pixel: for width 64, pixel
    // (16, 16) is at 128 + 1040 * 4 + 3 = 4291.
    return dds[128 + (size_t(y) * width + x) * 4 + 3];
}

TEST(GlyphArtTest, RecipeLinesAreCheckedWithTheirLineNumbers)
{
    std::vector<NGlyphAtlasArt> atlases;
    std::string error;
    const struct
    {
        const char* mText;
        const char* mError;
    } bad[] = {
        {"cell a 0 0 0.5 0.5", "line 1: \"cell\" before the first atlas"},
        {"atlas a.dds 0 16", "line 1: expected atlas <file> <width> <height> of 1 to 4096 pixels"},
        {"atlas a.dds 16 16\ncell a 0.75 0 0.5 0.5", "line 2: expected cell <name> <u> <v> <du> <dv> inside the atlas"},
        {"atlas a.dds 16 16\ndisc 0.5 0.5 0.4 ffffff", "line 2: a shape before the atlas's first cell"},
        {"atlas a.dds 16 16\ncell a 0 0 1 1\nblob 1 2 3", "line 3: unknown shape \"blob\""},
        {"atlas a.dds 16 16\ncell a 0 0 1 1\ndisc 0.5 0.5 ffffff", "line 3: disc takes 3 numbers"},
        {"atlas a.dds 16 16\ncell a 0 0 1 1\ndisc 0.5 0.5 0.4 fffff", "line 3: expected a colour RRGGBB or RRGGBBAA"},
        {"atlas a.dds 16 16\ncell a 0 0 1 1\ndisc 0.5 0.5 0.4 ffgfff", "line 3: expected a colour RRGGBB or RRGGBBAA"},
        {"atlas a.dds 16 16\ncell a 0 0 1 1\ndisc 0.5 nan 0.4 ffffff", "line 3: disc takes 3 numbers"},
    };
    // The third cell would reach 0.75 + 0.5 = 1.25, past the atlas edge. The last case shows that
    // the word nan is not taken as a number.
    for (const auto& c : bad)
    {
        EXPECT_FALSE(ParseGlyphArt(c.mText, atlases, error)) << c.mText;
        EXPECT_EQ(error, c.mError);
    }
}

TEST(GlyphArtTest, ShapesAndLabelsStayInsideTheirCells)
{
    std::vector<NGlyphAtlasArt> atlases;
    std::string error;
    ASSERT_TRUE(ParseGlyphArt("atlas a.dds 64 32\n"
                              "cell left 0 0 0.5 1\n"
                              "  disc 0.5 0.5 0.3 ff0000\n"
                              "  text W 0.5 0.5 2 ffffff   # far larger than the cell\n"
                              "cell right 0.5 0 0.5 1\n"
                              "  box 0 0 1 1 0 00ff0080\n",
                              atlases, error))
        << error;
    ASSERT_EQ(atlases.size(), 1u);
    ASSERT_EQ(atlases[0].mCells.size(), 2u);
    std::vector<uint8_t> dds;
    ASSERT_TRUE(DrawGlyphAtlas(atlases[0], VELK_FONT_DIR "/DejaVuSans-Bold.ttf", dds, error)) << error;
    ASSERT_EQ(dds.size(), 128u + 64u * 32u * 4u);
    EXPECT_EQ(AlphaAt(dds, 64, 16, 16), 255) << "the disc's centre";
    // The box colour 00ff0080 ends in alpha 80 hexadecimal, which is 128. The label in the left
    // cell is opaque, so a part of it spilling over would break the exact 128 wanted in the loop
    // below.
    EXPECT_EQ(AlphaAt(dds, 64, 48, 16), 128) << "the half-transparent box";
    // The oversized label is cut at its cell: the right cell holds only the box.
    for (int y = 0; y < 32; ++y)
    {
        for (int x = 32; x < 64; ++x)
            ASSERT_EQ(AlphaAt(dds, 64, x, y), 128) << x << "," << y;
    }
}
} // namespace
