#pragma once
// The engine's own assets: glyph sets, fonts, console backdrop, the engine's
// camera and the overlay text. Main thread only.

#include "core/NHashedString.h"

#include <cstdint>

class NCamera;

class NEngineAssetServices
{
public:
    virtual void SetGlyphSetAlias(NHashedString glyphSet) = 0; // null name: remove
    // Whether glyph sets of that family are registered (controller glyphs
    // drawn from it show).
    virtual bool HasGlyphSet(NHashedString family) = 0;
    // The engine's glyph sets; then its fonts and console backdrop; then
    // their deletion (NEngineAssets of the application object).
    virtual void PreLoad() = 0;
    virtual void Load() = 0;
    virtual void Release() = 0;
    // The engine's camera, which follows the screen's aspect (field of view
    // in degrees, width / height, near and far), and its deletion.
    virtual NCamera* CreateCamera(float fieldOfView, float aspect, float nearZ, float farZ) = 0;
    virtual void DestroyCamera(NCamera* camera) = 0;
    // Draws one overlay line of the default font at line k.
    virtual void DrawOverlayText(int line, const char* text, const uint8_t rgba[4]) = 0;

protected:
    ~NEngineAssetServices() = default;
};
