#pragma once
// The menus' text through one of the renderer's bitmap fonts: menu items,
// labels, sliders, text boxes and prompts measure and queue their texts in
// menu space, and the font's menu material places that space on the screen.
// The font is looked up at every call, so a font made or replaced after the
// menus were built is the one that draws. Main thread only.

#include "ui/NMenuFont.h"

class NFont;

class NMenuTextFont : public NMenuFont
{
public:
    // lookUp answers the font to draw with, or null (then nothing is
    // measured or drawn).
    explicit NMenuTextFont(NFont* (*lookUp)()) : mLookUp(lookUp) {}

    // The default style's character height.
    float GetSize() const override;
    void MeasureText(const NString& text, float scaleX, float scaleY, float& width, float& height) override;
    NString WrapText(const NString& text, float scale, float width) override;
    void DrawText(const NString& text, float x, float y, float scaleX, float scaleY, NColor32 top, NColor32 bottom,
                  bool gradient) override;
    void DrawTextShadowed(const NString& text, float x, float y, float scaleX, float scaleY, NColor32 top,
                          NColor32 bottom, bool gradient, float shadowX, float shadowY, NColor32 shadow) override;

private:
    NFont* (*mLookUp)();
};

// The application's menu font (NBaseGame::GetMenuFont), else the engine's
// own menu font; null before either exists.
NFont* FindApplicationMenuFont();
