#pragma once
// The HUD's pictures: cells of "hud_glyphs.dds" (an eighth wide and a quarter
// high in the upper half, two full-width bars an eighth high below), and the
// screen parameters of the game's HUD materials, which place the HUD in a
// virtual screen 1080 units high so that it keeps its size relative to the
// height of the chosen resolution, which the HUD is drawn at, whatever the
// window or display it is shown in. Main thread only.

#include "core/NHashedString.h"
#include "render/NGlyphSet.h"

#include <cstdint>

class NEffectParam;
class NShaderParamSource;

inline constexpr const char* kHudGlyphTextureFile = "hud_glyphs.dds";
inline constexpr NFixedNameGetter kHudGlyphTextureId = FixedName<"HUD_GLYPHS_TEXTURE">;

// One cell: edges and size as fractions of the texture. Width and height
// factors are 1 and offsets 0 for every cell of this set.
struct NHudGlyphCell
{
    const char* mName;
    float mLeft;
    float mTop;
    float mWidth;
    float mHeight;
};

// In the order the glyph set adds them.
inline constexpr NHudGlyphCell kHudGlyphCells[] = {
    {"Cherry", 0.0f, 0.0f, 0.125f, 0.25f},        {"Strawberry", 0.125f, 0.0f, 0.125f, 0.25f},
    {"Bomb1", 0.25f, 0.0f, 0.125f, 0.25f},        {"Battery", 0.375f, 0.0f, 0.125f, 0.25f},
    {"Strike_empty", 0.0f, 0.25f, 0.125f, 0.25f}, {"Strike_filled", 0.125f, 0.25f, 0.125f, 0.25f},
    {"Bomb2", 0.25f, 0.25f, 0.125f, 0.25f},       {"Bomb3", 0.375f, 0.25f, 0.125f, 0.25f},
    {"1Up", 0.5f, 0.0f, 0.125f, 0.25f},           {"BossBarOutline", 0.0f, 0.5f, 1.0f, 0.125f},
    {"BossBarFiller", 0.0f, 0.625f, 1.0f, 0.125f},
};

// The HUD's glyph set: "hud_glyphs.dds" with the cells above under the ids of
// their names. The game makes one at start-up and deletes it at shutdown.
class HUDGlyphs : public NRTTIClass<NGlyphSet, "HUDGlyphs">
{
public:
    HUDGlyphs();
};

struct NHudScreenParams
{
    float mInvHalfScreenWidth;  // "invHalfScreenWidth"
    float mInvHalfScreenHeight; // "invHalfScreenHeight"
};

// For a screen of width x height pixels: s = height / 1080 * 2, then s / width
// and s / height (2 / 1080 up to float precision).
NHudScreenParams ComputeHudScreenParams(int32_t width, int32_t height);

// Parameter handler of the HUD materials: sets "invHalfScreenWidth" and
// "invHalfScreenHeight" for the game's current screen size, and "xOffset" and
// "yOffset" to 0; any other parameter is left to the material.
bool SetHudScreenParams(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin, bool, bool);
