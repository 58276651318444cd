#pragma once
// What menus and on-screen prompts need of a font: its size (menu texts are
// scaled by 56 / size), measuring a text and queuing it for this frame's
// drawing, plain or with a shadow. Positions are in the 1024 x 768 menu
// space, y downwards; colours are RGBA bytes. The renderer's bitmap fonts
// answer it; tests answer it with fixed-width glyphs.

#include "core/NColor.h"
#include "core/NString.h"

class NMenuFont
{
public:
    virtual ~NMenuFont() = default;

    // The font's character height in pixels.
    virtual float GetSize() const = 0;
    virtual void MeasureText(const NString& text, float scaleX, float scaleY, float& width, float& height) = 0;
    // The text with the blank before each word that would end past width
    // (at scale) turned into a line feed. A word wider than width alone on its
    // line ends the wrapping: the rest stays as it is.
    virtual NString WrapText(const NString& text, float scale, float width) = 0;
    // gradient: the bottom colour shades the glyphs' lower edge, else both
    // rows take the top colour.
    virtual void DrawText(const NString& text, float x, float y, float scaleX, float scaleY, NColor32 top,
                          NColor32 bottom, bool gradient) = 0;
    // The shadow (offset, its alpha scaled by the text's), then the text.
    virtual void DrawTextShadowed(const NString& text, float x, float y, float scaleX, float scaleY, NColor32 top,
                                  NColor32 bottom, bool gradient, float shadowX, float shadowY,
                                  NColor32 shadow) = 0;
};
