#pragma once
// The engine's HUD materials: what fonts, glyph sets, menu items and the menu
// underlay draw with. Each names one effect, one technique and a "modTex"
// texture (and an "elemTex" element texture for the single-picture kinds)
// and answers the HUD effect's parameters at every draw:
//   modTex, elemTex       the textures by id;
//   modColor              (1, 1, 1, 1);
//   xOffset, yOffset      0;
//   invHalfScreenWidth    2 / the chosen resolution's width in pixels, and
//   invHalfScreenHeight   2 / its height.
// The HUD effect's vertex positions are pixels of the chosen resolution, x to
// the right and y up from the top-left corner (so y <= 0 on screen); a vertex
// lands at x' = (x - xOffset) * invHalfScreenWidth - 1 and
// y' = (y + yOffset) * invHalfScreenHeight + 1 in clip space.
//
// The menu variants (…_Menu) answer the last four through
// MenuScreenParamHandler instead: their vertex positions are units of the
// 1024 x 768 menu space (the 4:3 design area, kept whole and centred in the
// chosen resolution), so the half screen sizes are in design units and the
// offsets are the design area's corner, moved by the menu manager's slide.
// The underlay adds the nine-slice panel's parameters.
//
// Construction sets the names; LoadResources loads the effect (taking the
// technique) and the textures, shared by id, and the destructor releases what
// was loaded. Main thread only.

#include "core/NString.h"
#include "render/NMaterial.h"

class NDefaultHUDMaterial : public NRTTIClass<NMaterial, "NDefaultHUDMaterial">
{
public:
    NDefaultHUDMaterial();
    ~NDefaultHUDMaterial() override;

    // Loads the effect (its technique becomes the default binding when it has
    // it) and the texture. Called once, right after construction.
    virtual void LoadResources();

    bool SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin) override;

    NString mEffectFile;
    NHashedString mEffectId;
    NHashedString mTechniqueId;
    NString mTextureFile;
    NHashedString mTextureId; // bound to "modTex"

protected:
    // Releases what LoadResources loaded, once: the effect first, which lets
    // its parameters go of their textures, then the texture.
    void ReleaseResources();

    bool mLoaded = false; // LoadResources ran: the destructor releases
};

class NDefaultHUDMaterial_Menu : public NRTTIClass<NDefaultHUDMaterial, "NDefaultHUDMaterial_Menu">
{
public:
    NDefaultHUDMaterial_Menu();
};

class NSingleHUDMaterial : public NRTTIClass<NDefaultHUDMaterial, "NSingleHUDMaterial">
{
public:
    ~NSingleHUDMaterial() override;

    // The base's resources, then the element texture.
    void LoadResources() override;
    bool SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin) override;

    NString mElementTextureFile;
    NHashedString mElementTextureId; // bound to "elemTex"
};

class NSingleHUDMaterial_Menu : public NRTTIClass<NSingleHUDMaterial, "NSingleHUDMaterial_Menu">
{
public:
    NSingleHUDMaterial_Menu();
};

// The nine-slice panel behind a group of menu items: "menu_underlay.dds"
// stretched with fixed corners, faded with the menus.
class NMenuUnderlayMaterial : public NRTTIClass<NSingleHUDMaterial_Menu, "NMenuUnderlayMaterial">
{
public:
    NMenuUnderlayMaterial();

    // OpacityColor, TexSize 64, TexSplit 0.25, CenterScale 3; the rest as
    // the base.
    bool SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin) override;
};

class NDefaultGlyphMaterial : public NRTTIClass<NDefaultHUDMaterial, "NDefaultGlyphMaterial">
{
public:
    NDefaultGlyphMaterial();
};

class NDefaultGlyphMaterial_Menu : public NRTTIClass<NDefaultGlyphMaterial, "NDefaultGlyphMaterial_Menu">
{
public:
    NDefaultGlyphMaterial_Menu();
};

// The materials of the engine's fonts and glyph sets (NDefaultHUDMaterial,
// NDefaultGlyphMaterial, NDefaultGlyphMaterial_Menu), made with their
// resources loaded. source, when given, is the parameter source of the
// renderable that draws with the material: it is attached to the material's,
// so that the renderable's own texture reaches the effect. The caller owns the
// material.
NDefaultHUDMaterial* CreateDefaultHUDMaterial(NShaderParamSource* source);
NDefaultHUDMaterial* CreateDefaultGlyphMaterial(NShaderParamSource* source);
NDefaultHUDMaterial* CreateDefaultGlyphMenuMaterial(NShaderParamSource* source);

// The menu variants' handler: "invHalfScreenWidth" and "invHalfScreenHeight"
// (the layout's x and y scales: one over the half screen in design units),
// "xOffset" (the design area's x offset in design units, less the menu
// manager's slide, which the top menu may adjust, narrowed by 4/3 over the
// aspect on wide screens, as a clip-space distance) and "yOffset" (its y
// offset plus the top menu's adjustment of 0); false for any other parameter.
bool MenuScreenParamHandler(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin, bool, bool);

// The menu manager's packed opacity colour (red in the lowest byte) as four
// floats 0..1; opaque white without a menu manager.
void GetMenuOpacityColour(float rgba[4]);
