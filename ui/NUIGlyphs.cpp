/*
 * Fills a glyph set with six menu pieces cut from one texture, each given by its rectangle in
 * fractions of the atlas.
 */
#include "ui/NUIGlyphs.h"

NUIGlyphs::NUIGlyphs()
{
    SetTexture("uiglyphs.dds", FixedName<"UI_GLYPHS">());
    struct Piece
    {
        NKeptName mName;
        float mU, mV, mWidth, mHeight, mWidthFactor;
    };
    // The width factor is the cell's width over its height: "s_b" has 0.125 / 0.25 = 0.5, and the
    // square cells have 1.
    static const Piece kPieces[] = {
        {"s_l", 0.0f, 0.0f, 0.25f, 0.25f, 1.0f},     {"s_m", 0.25f, 0.0f, 0.25f, 0.25f, 1.0f},
        {"s_r", 0.5f, 0.0f, 0.25f, 0.25f, 1.0f},     {"s_b", 0.8125f, 0.0f, 0.125f, 0.25f, 0.5f},
        {"c_0", 0.0f, 0.25f, 0.25f, 0.25f, 1.0f},    {"c_1", 0.25f, 0.25f, 0.25f, 0.25f, 1.0f},
    };
    for (const Piece& piece : kPieces)
    {
        NGlyphCell cell;
        cell.mU = piece.mU;
        cell.mV = piece.mV;
        cell.mDU = piece.mWidth;
        cell.mDV = piece.mHeight;
        cell.mWidthFactor = piece.mWidthFactor;
        cell.mHeightFactor = 1.0f;
        AddGlyph(piece.mName.Id(), cell);
    }
}
