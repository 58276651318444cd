#pragma once
// The render objects the engine draws with itself, made at start-up by the
// renderer's asset loading (NAppServices) and deleted again at shutdown: the
// ten button glyph sets in creation order (Xbox-style, PlayStation-style and
// generic, each for the HUD, the menus and the console, then the menus' UI
// set), the HUD, menu and console fonts and the console backdrop. The
// application object keeps them (NAppDrawing::GetEngineAssets).

class NConsoleBackdrop;
class NFont;
class NGlyphSet;

struct NEngineAssets
{
    static constexpr int kGlyphSetCount = 10;
    NGlyphSet* mGlyphSets[kGlyphSetCount] = {};
    NFont* mHUDFont = nullptr;
    NFont* mMenuFont = nullptr;
    NConsoleBackdrop* mConsoleBackdrop = nullptr;
    NFont* mConsoleFont = nullptr;
};
