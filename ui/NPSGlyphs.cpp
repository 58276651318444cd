/*
 * Fills a glyph set from one texture, taking the shared controller cells first and then four cells
 * of its own, placed in fractions of the atlas.
 */
#include "ui/NPSGlyphs.h"

#include "render/NXboxGlyphs.h"

NPSGlyphs::NPSGlyphs()
{
    SetTexture("ps_dxt5.dds", FixedName<"PS_BUTTONS_GLYPHS">());
    AddControllerGlyphs(*this, false);
    struct Own
    {
        NKeptName mName;
        float mU, mV, mWidth, mWidthFactor;
    };
    static const Own kOwn[] = {
        {"back", 0.0f, 0.875f, 0.5f, 2.0f},
        {"start", 0.5f, 0.875f, 0.5f, 2.0f},
        {"touchpad", 0.0f, 0.75f, 0.5f, 2.0f},
        {"home", 0.5f, 0.75f, 0.25f, 1.0f},
    };
    // The cells share a height of 0.125: "back" and "start" run from 0.875 down to 1.0, "touchpad"
    // and "home" from 0.75 to 0.875.
    for (const Own& own : kOwn)
    {
        NGlyphCell cell;
        cell.mU = own.mU;
        cell.mV = own.mV;
        cell.mDU = own.mWidth;
        cell.mDV = 0.125f;
        cell.mWidthFactor = own.mWidthFactor;
        cell.mHeightFactor = 1.0f;
        AddGlyph(own.mName.Id(), cell);
    }
}
