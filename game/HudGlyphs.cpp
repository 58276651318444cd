/*
 * Fills the HUD's glyph set from the cell table and supplies the HUD materials' screen parameters.
 * The handler compares a parameter's name with four known ids and computes the two inverse sizes
 * from the chosen resolution at each call, so a changed resolution needs no reset here.
 */
#include "game/HudGlyphs.h"

#include "app/NAppScreen.h"
#include "render/NEffect.h"

#include <array>
#include <iterator>

HUDGlyphs::HUDGlyphs()
{
    SetTexture(kHudGlyphTextureFile, kHudGlyphTextureId());
    // The cells' names, looked up for the first set made.
    static const auto ids = [] {
        std::array<NHashedString, std::size(kHudGlyphCells)> names;
        for (size_t i = 0; i < names.size(); ++i)
            names[i] = NHashedString::FromText(kHudGlyphCells[i].mName);
        return names;
    }();
    // The ids and the cell table share their index, which puts each cell under its own name.
    for (size_t i = 0; i < ids.size(); ++i)
    {
        const NHudGlyphCell& cell = kHudGlyphCells[i];
        NGlyphCell glyph;
        glyph.mU = cell.mLeft;
        glyph.mV = cell.mTop;
        glyph.mDU = cell.mWidth;
        glyph.mDV = cell.mHeight;
        glyph.mWidthFactor = 1.0f;
        glyph.mHeightFactor = 1.0f;
        AddGlyph(ids[i], glyph);
    }
}

// At 1920 x 1080, s is 2 and the results are 2/1920 and 2/1080. At 3840 x 2160, s is 4 and the
// results are the same, so the HUD covers the same share of the screen. Both sizes are divisors
// and must be above 0.
NHudScreenParams ComputeHudScreenParams(int32_t width, int32_t height)
{
    const float s = static_cast<float>(height) / 1080.0f * 2.0f;
    return {s / static_cast<float>(width), s / static_cast<float>(height)};
}

bool SetHudScreenParams(NEffectParam* parameter, NHashedString, NShaderParamSource*, bool, bool)
{
    static const NHashedString invHalfScreenWidth = NHashedString::FromText("invHalfScreenWidth");
    static const NHashedString invHalfScreenHeight = NHashedString::FromText("invHalfScreenHeight");
    static const NHashedString xOffset = NHashedString::FromText("xOffset");
    static const NHashedString yOffset = NHashedString::FromText("yOffset");
    const NHashedString name = parameter->mNameId;
    // The offsets are constant, so they are answered without asking for the screen.
    if (name == xOffset || name == yOffset)
    {
        parameter->SetFloat(0.0f);
        return true;
    }
    if (name != invHalfScreenWidth && name != invHalfScreenHeight)
        return false;
    const NAppScreen* game = NAppScreen::Get();
    const NHudScreenParams params = ComputeHudScreenParams(game->GetChosenWidth(), game->GetChosenHeight());
    parameter->SetFloat(name == invHalfScreenWidth ? params.mInvHalfScreenWidth : params.mInvHalfScreenHeight);
    return true;
}
