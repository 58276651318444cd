/*
 * Slices an evenly spaced atlas into named glyph cells; the Xbox set binds its texture first and
 * then takes every cell.
 */
#include "render/NXboxGlyphs.h"

void AddControllerGlyphs(NGlyphSet& set, bool backAndStart)
{
    static const NKeptName kRows[6][4] = {
        {"a", "b", "x", "y"},
        {"dp_up", "dp_down", "dp_left", "dp_right"},
        {"lsy-", "lsy+", "lsx-", "lsx+"},
        {"rsy-", "rsy+", "rsx-", "rsx+"},
        {"lsb", "rsb", "back", "start"},
        {"lb", "rb", "lt", "rt"},
    };
    for (int row = 0; row < 6; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            // Columns 2 and 3 of row 4 are "back" and "start"; skipping them leaves the other
            // cells where they are.
            if (!backAndStart && row == 4 && column >= 2)
                continue;
            NGlyphCell cell;
            cell.mU = 0.25f * float(column);
            // Row 4 starts at v = 0.5.
            cell.mV = 0.125f * float(row);
            cell.mDU = 0.25f;
            cell.mDV = 0.125f;
            cell.mWidthFactor = 1.0f;
            cell.mHeightFactor = 1.0f;
            set.AddGlyph(kRows[row][column].Id(), cell);
        }
    }
}

NXboxGlyphs::NXboxGlyphs()
{
    SetTexture("xbox_dxt5.dds", FixedName<"XBOX_BUTTONS_GLYPHS">());
    AddControllerGlyphs(*this, true);
}
