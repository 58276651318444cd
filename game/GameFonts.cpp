/*
 * Sets up the fonts and materials for text, HUD glyphs and menu panels, mostly by choosing files,
 * ids and parameter handlers and leaving the work to the engine base classes. Fonts load their
 * faces while being constructed, whereas the glyph and font materials need a separate
 * LoadResources call, which the Create functions make before handing the material out.
 */
#include "game/GameFonts.h"

#include "game/HudGlyphs.h"
#include "render/NEffect.h"

namespace
{
NHashedString Id(const char* text)
{
    return NHashedString::FromText(text);
}

const NHashedString kItalic = Id("i");

// Both fonts: the regular face first, then the italic one.
void LoadFaces(NFont& font, NHashedString regularTexture, NHashedString italicTexture)
{
    // The regular face goes under the null id and the italic one under kItalic; those ids tell the
    // two faces of one font apart.
    font.Load("ArialRoundedMTBold_Regular_35_1024.dds", regularTexture, "ArialRoundedMTBold_Regular_35_1024.uv",
              gNullNameId);
    font.Load("ArialRoundedMTBold_Italic_35_1024.dds", italicTexture, "ArialRoundedMTBold_Italic_35_1024.uv", kItalic);
}

template <class T>
NMaterial* MakeLoaded()
{
    auto* material = new T();
    // Called on the finished object and not from a constructor, where the virtual call would not
    // reach an override in a derived class. The caller owns the result.
    material->LoadResources();
    return material;
}
} // namespace

PrimaryFont::PrimaryFont()
{
    LoadFaces(*this, FixedName<"FONT_ArialRoundedMTBold_Regular_35_1024">(),
              FixedName<"FONT_ArialRoundedMTBold_Regular_35_1024 (Italic)">());
}

GameFont::GameFont()
{
    LoadFaces(*this, FixedName<"Game Font Texture">(), FixedName<"Game Font Texture (Italic)">());
}

GameFontMaterial::GameFontMaterial()
{
    // The handler supplies the HUD screen parameters, so the class needs no SetShaderParam
    // override of its own.
    AddParamHandler(&SetHudScreenParams);
}

GameGlyphMaterial::GameGlyphMaterial()
{
    AddParamHandler(&SetHudScreenParams);
}

void GameGlyphMaterial::LoadResources()
{
    // The file and ids must be set before the base class loads, because it works from these
    // members.
    mEffectFile = "hudglyphs.fxo";
    mEffectId = FixedName<"HUD Glyph Shader">();
    mTechniqueId = FixedName<"HUD_WithAlpha">();
    NDefaultGlyphMaterial::LoadResources();
}

BrackwinUnderlayMaterial::BrackwinUnderlayMaterial()
{
    mElementTextureFile = "brackwin_underlay.dds";
}

bool BrackwinUnderlayMaterial::SetShaderParam(NEffectParam* parameter, NHashedString techniqueId,
                                              NShaderParamSource* origin)
{
    // Hashed once, on the first call, as this runs for every parameter the effect asks about.
    static const NHashedString kTexSize = Id("TexSize");
    static const NHashedString kTexSplit = Id("TexSplit");
    static const NHashedString kCenterScale = Id("CenterScale");

    const NHashedString name = parameter->mNameId;
    if (name == kTexSize)
        parameter->SetFloat(256.0f);
    else if (name == kTexSplit)
        parameter->SetFloat(0.125f);
    else if (name == kCenterScale)
        parameter->SetFloat(7.0f);
    else
        return NMenuUnderlayMaterial::SetShaderParam(parameter, techniqueId, origin);
    // True marks the parameter as set; names other than these three have already gone to the base
    // class.
    return true;
}

NMaterial* CreateMenuGlyphMaterialInstance()
{
    return MakeLoaded<NDefaultGlyphMaterial_Menu>();
}

NMaterial* CreateGameGlyphMaterialInstance()
{
    return MakeLoaded<GameGlyphMaterial>();
}

NMaterial* CreateGameFontMaterialInstance()
{
    return MakeLoaded<GameFontMaterial>();
}
