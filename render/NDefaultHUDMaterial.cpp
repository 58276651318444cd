/*
 * Supplies the shader parameters, effects and textures for drawing HUD elements, glyphs and menus.
 * Constructors only choose file names and ids; LoadResources then fetches them from the shader
 * manager and the renderer, and the destructors give them back. SetShaderParam answers the names a
 * class knows and passes the rest to its base, ending at NMaterial. The menu variants also
 * register MenuScreenParamHandler, which works out screen scale and offsets from the video layout
 * and the menu's slide instead of the plain resolution.
 */
#include "render/NDefaultHUDMaterial.h"

#include "app/NAppScreen.h"
#include "app/NAppServices.h"
#include "render/NEffect.h"
#include "render/NRenderer.h"
#include "render/NShaderMgr.h"

namespace
{
// Callers keep the results in function-local statics, so each of those names is hashed once, on
// first use.
NHashedString Id(const char* text)
{
    return NHashedString::FromText(text);
}

// The application's chosen resolution, at least one pixel each way.
void ChosenSize(float& width, float& height)
{
    NAppScreen* app = NAppScreen::Get();
    // The fallback of 1 covers a missing application screen and a size not yet chosen, and keeps
    // the divisions by width and height away from zero.
    width = app && app->GetChosenWidth() > 0 ? static_cast<float>(app->GetChosenWidth()) : 1.0f;
    height = app && app->GetChosenHeight() > 0 ? static_cast<float>(app->GetChosenHeight()) : 1.0f;
}

// The top menu's adjustment of an offset; none without menus.
float AdjustedMenuOffset(NMenuServices::MenuOffset which, float offset)
{
    NAppServices* services = NAppServices::Get();
    // Changes the local copy, which is returned as it came when there are no menus.
    if (services && services->menus)
        services->menus->AdjustOffset(which, offset);
    return offset;
}
// Loads after the constructors have finished, so the technique a derived constructor picked is the
// one looked up. The source may be null, and then none is added.
NDefaultHUDMaterial* Loaded(NDefaultHUDMaterial* material, NShaderParamSource* source)
{
    material->LoadResources();
    if (source)
        material->AddParamSource(source);
    return material;
}
} // namespace

NDefaultHUDMaterial* CreateDefaultHUDMaterial(NShaderParamSource* source)
{
    return Loaded(new NDefaultHUDMaterial(), source);
}

NDefaultHUDMaterial* CreateDefaultGlyphMaterial(NShaderParamSource* source)
{
    return Loaded(new NDefaultGlyphMaterial(), source);
}

NDefaultHUDMaterial* CreateDefaultGlyphMenuMaterial(NShaderParamSource* source)
{
    return Loaded(new NDefaultGlyphMaterial_Menu(), source);
}

void GetMenuOpacityColour(float rgba[4])
{
    NAppServices* services = NAppServices::Get();
    // Without menus the colour is opaque white, which leaves all four parts at 1.
    const uint32_t colour = services && services->menus ? services->menus->OpacityColor() : 0xFFFFFFFFu;
    // Takes the lowest byte first and scales by about 1/255: 0x80FFFFFF gives 1, 1, 1 and roughly
    // 0.5.
    for (int i = 0; i < 4; ++i)
        rgba[i] = static_cast<float>((colour >> (8 * i)) & 255u) * 0.003921569f;
}

// Only names are set here. Derived constructors run afterwards and may replace them, as long as
// that happens before LoadResources.
NDefaultHUDMaterial::NDefaultHUDMaterial()
    : mEffectFile("__VELK_Default_HUD.fxo"), mEffectId(FixedName<"__Default_HUD Shader">()),
      mTechniqueId(FixedName<"HUD_WithoutAlpha">()), mTextureFile("mod_white.dds"),
      mTextureId(FixedName<"__Default_Mod">())
{
}

NDefaultHUDMaterial::~NDefaultHUDMaterial()
{
    ReleaseResources();
}

void NDefaultHUDMaterial::ReleaseResources()
{
    // Only what LoadResources loaded: a release of someone else's shared
    // reference would delete it under them.
    if (!mLoaded)
        return;
    // Cleared first, so a second call, such as the one from the base destructor, releases nothing
    // twice.
    mLoaded = false;
    // Asks for the existing manager and skips the release when there is none, rather than making
    // one during shutdown.
    if (NShaderMgr* shaders = NShaderMgr::GetExisting())
        shaders->ReleaseEffect(mEffectId);
    if (NRenderer* renderer = NRenderer::GetExisting())
        renderer->ReleaseTexture(mTextureId);
}

void NDefaultHUDMaterial::LoadResources()
{
    mLoaded = true;
    // The default binding changes only when both the effect and its technique are found; otherwise
    // it keeps its earlier value.
    if (NEffect* effect = NShaderMgr::GetInstance()->LoadEffect(mEffectId, mEffectFile.GetText()))
    {
        if (NTechniqueBinding* binding = effect->FindParameter(mTechniqueId))
            mDefaultBinding = binding;
    }
    NRenderer::GetInstance()->LoadTexture(mTextureFile.GetText(), mTextureId, nullptr);
}

bool NDefaultHUDMaterial::SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin)
{
    static const NHashedString kModTex = Id("modTex");
    static const NHashedString kModColor = Id("modColor");
    static const NHashedString kXOffset = Id("xOffset");
    static const NHashedString kYOffset = Id("yOffset");
    static const NHashedString kInvHalfWidth = Id("invHalfScreenWidth");
    static const NHashedString kInvHalfHeight = Id("invHalfScreenHeight");

    const NHashedString name = parameter->mNameId;
    float width = 1.0f;
    float height = 1.0f;
    ChosenSize(width, height);
    // The inverse half sizes are 2 / size: a width of 1024 gives 1/512. The offsets are zero here;
    // the menu handler is what moves things.
    if (name == kModTex)
        parameter->SetTexture(mTextureId);
    else if (name == kModColor)
        parameter->SetVector(1.0f, 1.0f, 1.0f, 1.0f);
    else if (name == kXOffset || name == kYOffset)
        parameter->SetFloat(0.0f);
    else if (name == kInvHalfWidth)
        parameter->SetFloat(2.0f / width);
    else if (name == kInvHalfHeight)
        parameter->SetFloat(2.0f / height);
    else
        return NMaterial::SetShaderParam(parameter, techniqueId, origin);
    return true;
}

NDefaultHUDMaterial_Menu::NDefaultHUDMaterial_Menu()
{
    // The handler is all that sets this variant apart from its base: it answers the same four
    // offset and scale names from the layout.
    AddParamHandler(&MenuScreenParamHandler);
}

NSingleHUDMaterial::~NSingleHUDMaterial()
{
    // The effect goes first: released before it, the element texture would
    // go while the effect's parameter still held it.
    const bool loaded = mLoaded;
    // This clears mLoaded, which is why the flag was copied beforehand; the base destructor's own
    // call then does nothing.
    ReleaseResources();
    if (!loaded)
        return;
    if (NRenderer* renderer = NRenderer::GetExisting())
        renderer->ReleaseTexture(mElementTextureId);
}

void NSingleHUDMaterial::LoadResources()
{
    // The base sets mLoaded, which the destructor consults before it releases the element texture
    // loaded next.
    NDefaultHUDMaterial::LoadResources();
    NRenderer::GetInstance()->LoadTexture(mElementTextureFile.GetText(), mElementTextureId, nullptr);
}

bool NSingleHUDMaterial::SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin)
{
    static const NHashedString kElemTex = Id("elemTex");
    // Only the element texture is answered here; all other names go to the base.
    if (parameter->mNameId != kElemTex)
        return NDefaultHUDMaterial::SetShaderParam(parameter, techniqueId, origin);
    parameter->SetTexture(mElementTextureId);
    return true;
}

NSingleHUDMaterial_Menu::NSingleHUDMaterial_Menu()
{
    AddParamHandler(&MenuScreenParamHandler);
}

NMenuUnderlayMaterial::NMenuUnderlayMaterial()
{
    // Overwrites the names the base constructors chose; LoadResources has not run yet, so nothing
    // already loaded is lost track of.
    mEffectFile = "__VELK_Default_Menu_Underlay.fxo";
    mEffectId = FixedName<"__Default_Menu_Underlay Shader">();
    mTechniqueId = FixedName<"HUD">();
    mElementTextureFile = "menu_underlay.dds";
    mElementTextureId = FixedName<"MENU_UNDERLAY_TEXTURE">();
}

bool NMenuUnderlayMaterial::SetShaderParam(NEffectParam* parameter, NHashedString techniqueId,
                                           NShaderParamSource* origin)
{
    static const NHashedString kOpacityColor = Id("OpacityColor");
    static const NHashedString kTexSize = Id("TexSize");
    static const NHashedString kTexSplit = Id("TexSplit");
    static const NHashedString kCenterScale = Id("CenterScale");

    const NHashedString name = parameter->mNameId;
    if (name == kOpacityColor)
    {
        float rgba[4];
        // Read again each time the parameter is set, so a change of the menu's opacity colour
        // reaches the shader.
        GetMenuOpacityColour(rgba);
        parameter->SetVector(rgba[0], rgba[1], rgba[2], rgba[3]);
    }
    else if (name == kTexSize)
        parameter->SetFloat(64.0f);
    else if (name == kTexSplit)
        parameter->SetFloat(0.25f);
    else if (name == kCenterScale)
        parameter->SetFloat(3.0f);
    else
        return NSingleHUDMaterial::SetShaderParam(parameter, techniqueId, origin);
    return true;
}

NDefaultGlyphMaterial::NDefaultGlyphMaterial()
{
    // Glyphs share everything with the default material except the technique.
    mTechniqueId = FixedName<"HUD_WithAlpha">();
}

NDefaultGlyphMaterial_Menu::NDefaultGlyphMaterial_Menu()
{
    AddParamHandler(&MenuScreenParamHandler);
}

// Returns true when it has set the parameter and false for any name it does not know, leaving that
// one untouched.
bool MenuScreenParamHandler(NEffectParam* parameter, NHashedString, NShaderParamSource*, bool, bool)
{
    static const NHashedString kXOffset = Id("xOffset");
    static const NHashedString kYOffset = Id("yOffset");
    static const NHashedString kInvHalfWidth = Id("invHalfScreenWidth");
    static const NHashedString kInvHalfHeight = Id("invHalfScreenHeight");

    const NHashedString name = parameter->mNameId;
    NAppScreen* app = NAppScreen::Get();
    const NVideoLayout layout = app ? app->GetLayout() : NVideoLayout();
    // Before a resolution is chosen the design area is the screen.
    const bool laidOut = layout.aspect > 0.0f;
    // The fallbacks are 2 / 1024 and 2 / 768, the same 2 / size rule as in
    // NDefaultHUDMaterial::SetShaderParam, for a 1024 x 768 design area.
    const float invHalfWidth = laidOut ? layout.scaleX : 1.0f / 512.0f;
    const float invHalfHeight = laidOut ? layout.scaleY : 1.0f / 384.0f;
    if (name == kInvHalfWidth)
        parameter->SetFloat(invHalfWidth);
    else if (name == kInvHalfHeight)
        parameter->SetFloat(invHalfHeight);
    else if (name == kXOffset)
    {
        const NAppServices* services = app ? NAppServices::Get() : nullptr;
        // The slide is 0 without menus. It is adjusted first, then narrowed on wide screens, then
        // divided by invHalfWidth to undo the scale. At 16:9 an adjusted slide of 0.5 becomes
        // 0.375; with a scale of 1/512 that takes 192 off the offset.
        float slide = services && services->menus ? services->menus->SlideOffset() : 0.0f;
        slide = AdjustedMenuOffset(NMenuServices::kMenuOffsetX, slide);
        // On wide screens the slide covers the 4:3 design area, not the screen.
        if (layout.aspect > 1.3333334f)
            slide = static_cast<float>(1.3333333730697632 / layout.aspect * slide);
        // The slide is a distance in clip space, positive to the right, as
        // the title picture moves.
        parameter->SetFloat(layout.offsetX * layout.unitsPerPixelX - slide / invHalfWidth);
    }
    else if (name == kYOffset)
        parameter->SetFloat(layout.offsetY * layout.unitsPerPixelY +
                            AdjustedMenuOffset(NMenuServices::kMenuOffsetY, 0.0f));
    else
        return false;
    return true;
}
