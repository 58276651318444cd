/*
 * Checks three glyph sets against their texture name, texture id, cell count and the position of
 * chosen cells. Positions and sizes are fractions of the texture: the two button sets use a grid
 * four columns wide and eight rows high, the UI set one of four by four. ExpectCells does the
 * comparison for all three, and the cell count covers cells that a list leaves out.
 */
#include "tests/render/RendererFixture.h"
#include "ui/NGenGlyphs.h"
#include "ui/NPSGlyphs.h"
#include "ui/NUIGlyphs.h"

namespace
{
NHashedString Name(const char* text)
{
    return NHashedString::FromText(text);
}

struct CellCase
{
    const char* mName;
    float mU, mV, mDU, mDV, mWidthFactor;
};

// Height factor and offsets are not part of a case because the listed cells all share the values
// 1, 0 and 0.
void ExpectCells(const NGlyphSet& set, std::initializer_list<CellCase> cells)
{
    for (const CellCase& c : cells)
    {
        const NGlyphCell cell = set.GetCell(Name(c.mName));
        EXPECT_FLOAT_EQ(cell.mU, c.mU) << c.mName;
        EXPECT_FLOAT_EQ(cell.mV, c.mV) << c.mName;
        EXPECT_FLOAT_EQ(cell.mDU, c.mDU) << c.mName;
        EXPECT_FLOAT_EQ(cell.mDV, c.mDV) << c.mName;
        EXPECT_FLOAT_EQ(cell.mWidthFactor, c.mWidthFactor) << c.mName;
        EXPECT_FLOAT_EQ(cell.mHeightFactor, 1.0f) << c.mName;
        EXPECT_FLOAT_EQ(cell.mXOffsetFactor, 0.0f) << c.mName;
        EXPECT_FLOAT_EQ(cell.mYOffsetFactor, 0.0f) << c.mName;
    }
}

using ButtonGlyphSetsTest = RendererFixture;

// Cells follow from column and row: rsx+ is in column 3 of row 3, giving 3 * 0.25 = 0.75 and 3 *
// 0.125 = 0.375.
TEST_F(ButtonGlyphSetsTest, GenericSetHasTheTwentyFourControllerCells)
{
    NGenGlyphs set;
    EXPECT_EQ(set.GetTextureName(), "gen_dxt5.dds");
    EXPECT_EQ(set.GetTextureId(), Name("GEN_BUTTONS_GLYPHS"));
    EXPECT_EQ(set.GetCellCount(), 24u);
    ExpectCells(set, {{"a", 0, 0, 0.25f, 0.125f, 1},
                      {"dp_left", 0.5f, 0.125f, 0.25f, 0.125f, 1},
                      {"lsy+", 0.25f, 0.25f, 0.25f, 0.125f, 1},
                      {"rsx+", 0.75f, 0.375f, 0.25f, 0.125f, 1},
                      {"back", 0.5f, 0.5f, 0.25f, 0.125f, 1},
                      {"start", 0.75f, 0.5f, 0.25f, 0.125f, 1},
                      {"lt", 0.5f, 0.625f, 0.25f, 0.125f, 1}});
}

// The double-width cells take two columns, so back and start fill the row at 0.875 between them.
TEST_F(ButtonGlyphSetsTest, PlayStationSetHasDoubleWidthBackAndStartAndNoCellsWhereTheOthersHaveThem)
{
    NPSGlyphs set;
    EXPECT_EQ(set.GetTextureName(), "ps_dxt5.dds");
    EXPECT_EQ(set.GetTextureId(), Name("PS_BUTTONS_GLYPHS"));
    EXPECT_EQ(set.GetCellCount(), 26u);
    ExpectCells(set, {{"x", 0.5f, 0, 0.25f, 0.125f, 1},
                      {"lsb", 0, 0.5f, 0.25f, 0.125f, 1},
                      {"rsb", 0.25f, 0.5f, 0.25f, 0.125f, 1},
                      {"rb", 0.25f, 0.625f, 0.25f, 0.125f, 1},
                      {"back", 0, 0.875f, 0.5f, 0.125f, 2},
                      {"start", 0.5f, 0.875f, 0.5f, 0.125f, 2},
                      {"touchpad", 0, 0.75f, 0.5f, 0.125f, 2},
                      {"home", 0.5f, 0.75f, 0.25f, 0.125f, 1}});
}

// The list names all six cells. The narrow s_b is centred in the fourth column: 0.75 + (0.25 -
// 0.125) / 2 = 0.8125.
TEST_F(ButtonGlyphSetsTest, UISetHoldsTheSliderPiecesAndCheckBoxes)
{
    NUIGlyphs set;
    EXPECT_EQ(set.GetTextureName(), "uiglyphs.dds");
    EXPECT_EQ(set.GetTextureId(), Name("UI_GLYPHS"));
    EXPECT_EQ(set.GetCellCount(), 6u);
    ExpectCells(set, {{"s_l", 0, 0, 0.25f, 0.25f, 1},
                      {"s_m", 0.25f, 0, 0.25f, 0.25f, 1},
                      {"s_r", 0.5f, 0, 0.25f, 0.25f, 1},
                      {"s_b", 0.8125f, 0, 0.125f, 0.25f, 0.5f},
                      {"c_0", 0, 0.25f, 0.25f, 0.25f, 1},
                      {"c_1", 0.25f, 0.25f, 0.25f, 0.25f, 1}});
    float width = 0.0f;
    // The measured width is the size times the width factor, 16 * 0.5 = 8.
    set.MeasureGlyph(Name("s_b"), 16.0f, width, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(width, 8.0f) << "the marker advances half a glyph";
}
} // namespace
