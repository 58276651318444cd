#pragma once
// The game's text and HUD resources: its two fonts (menus, and the HUD and
// in-world texts), built from the same glyph maps but each with its own
// textures; the materials they and the HUD glyphs draw with, which place the
// HUD in a virtual screen 1080 units high; and the menus' underlay panel.
// The application makes them at start-up (PreLoadEngineAssets) and deletes
// them with their materials at shutdown. Main thread only.

#include "render/NDefaultHUDMaterial.h"
#include "render/NFont.h"

// The menus' font: the regular and italic ("i") faces under the textures
// "FONT_ArialRoundedMTBold_Regular_35_1024" and "… (Italic)".
class PrimaryFont : public NRTTIClass<NFont, "PrimaryFont">
{
public:
    PrimaryFont();
};

// The HUD's font: the same faces under "Game Font Texture" and "Game Font
// Texture (Italic)", so its textures are resources apart from the menus'.
class GameFont : public NRTTIClass<NFont, "GameFont">
{
public:
    GameFont();
};

// The engine's HUD material with the game's HUD screen parameters.
class GameFontMaterial : public NRTTIClass<NDefaultHUDMaterial, "GameFontMaterial">
{
public:
    GameFontMaterial();
};

// The engine's glyph material on "hudglyphs.fxo" with the game's HUD screen
// parameters.
class GameGlyphMaterial : public NRTTIClass<NDefaultGlyphMaterial, "GameGlyphMaterial">
{
public:
    GameGlyphMaterial();
    void LoadResources() override;
};

// The engine's menu underlay on "brackwin_underlay.dds": a 256-pixel panel
// with corners of an eighth and a centre stretched sevenfold.
class BrackwinUnderlayMaterial : public NRTTIClass<NMenuUnderlayMaterial, "BrackwinUnderlayMaterial">
{
public:
    BrackwinUnderlayMaterial();
    bool SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin) override;
};

// Each makes a loaded material for one font or glyph set to own.
NMaterial* CreateMenuGlyphMaterialInstance();
NMaterial* CreateGameGlyphMaterialInstance();
NMaterial* CreateGameFontMaterialInstance();
