/*
 * Creates, registers and deletes the fonts, button glyph sets and console backdrop, and gives the
 * console and the overlays a way to draw with them. NEngineAssetSystem is a thin front: its
 * methods forward to the free functions here, which keep the objects in the application's
 * NEngineAssets slots. Its constructor must run before PreLoad and Load, because it fills the
 * material table they read. PreLoad makes the glyph sets, Load the fonts and backdrop, and Release
 * undoes both. The console reaches its font and backdrop through ConsoleView.
 */
#include "ui/EngineAssetServices.h"

#include "app/NBaseGame.h"
#include "app/NConsole.h"
#include "components/NResSensCamera.h"
#include "core/NColor.h"
#include "render/NDefaultHUDMaterial.h"
#include "render/NFont.h"
#include "render/NGlyphAliasMap.h"
#include "render/NMaterial.h"
#include "render/NRenderer.h"
#include "render/NXboxGlyphs.h"
#include "ui/NConsoleBackdrop.h"
#include "ui/NGenGlyphs.h"
#include "ui/NPSGlyphs.h"
#include "ui/NUIGlyphs.h"

#include <cstring>

namespace
{
// Shared by the loading functions; set by the constructor of NEngineAssetSystem and emptied by its
// destructor. An empty entry gives objects without a material.
NEngineAssetMaterials gMaterials;

uint32_t Pack(const uint8_t rgba[4])
{
    return PackRGBA(rgba[0], rgba[1], rgba[2], rgba[3]);
}

// Gives each glyph set class a plain function of one signature, so the table below can hold it.
// The caller owns the new object.
template <class T>
NGlyphSet* Make()
{
    return new T();
}

using GroupGetter = NHashedString (NBaseGame::*)() const;

// What differs between the glyph sets: how to make one, which of the two glyph materials it takes,
// the application's getter for its render group, and the names it is registered under.
struct GlyphSetRow
{
    NGlyphSet* (*mMake)();
    bool mMenuMaterial;
    GroupGetter mGroup;
    NFixedNameGetter mFamily;
    NFixedNameGetter mUsage;
};

// In creation order, which is the order of NEngineAssets::mGlyphSets.
const GlyphSetRow kGlyphSetRows[NEngineAssets::kGlyphSetCount] = {
    {&Make<NXboxGlyphs>, false, &NBaseGame::GetHUDGlyphGroupId, FixedName<"xbox">, FixedName<"xbox_hud">},
    {&Make<NXboxGlyphs>, true, &NBaseGame::GetMenuGlyphGroupId, FixedName<"xbox">, FixedName<"xbox_menu">},
    {&Make<NXboxGlyphs>, false, &NBaseGame::GetConsoleGlyphGroupId, FixedName<"xbox">, FixedName<"xbox_console">},
    {&Make<NPSGlyphs>, false, &NBaseGame::GetHUDGlyphGroupId, FixedName<"ps">, FixedName<"ps_hud">},
    {&Make<NPSGlyphs>, true, &NBaseGame::GetMenuGlyphGroupId, FixedName<"ps">, FixedName<"ps_menu">},
    {&Make<NPSGlyphs>, false, &NBaseGame::GetConsoleGlyphGroupId, FixedName<"ps">, FixedName<"ps_console">},
    {&Make<NGenGlyphs>, false, &NBaseGame::GetHUDGlyphGroupId, FixedName<"gen">, FixedName<"gen_hud">},
    {&Make<NGenGlyphs>, true, &NBaseGame::GetMenuGlyphGroupId, FixedName<"gen">, FixedName<"gen_menu">},
    {&Make<NGenGlyphs>, false, &NBaseGame::GetConsoleGlyphGroupId, FixedName<"gen">, FixedName<"gen_console">},
    {&Make<NUIGlyphs>, true, &NBaseGame::GetMenuGlyphGroupId, FixedName<"ui">, FixedName<"ui_menu">},
};

// The values index mUsage in the font table below, so their order must match its columns: HUD,
// menu, console.
enum FontUse
{
    kHUDFont,
    kMenuFont,
    kConsoleFont,
};

// The controller families a font resolves images of, with the usage each
// font takes of them.
const struct
{
    NFixedNameGetter mFamily;
    NFixedNameGetter mUsage[3]; // by FontUse
} kFontFamilies[3] = {
    {FixedName<"xbox">, {FixedName<"xbox_hud">, FixedName<"xbox_menu">, FixedName<"xbox_console">}},
    {FixedName<"gen">, {FixedName<"gen_hud">, FixedName<"gen_menu">, FixedName<"gen_console">}},
    {FixedName<"ps">, {FixedName<"ps_hud">, FixedName<"ps_menu">, FixedName<"ps_console">}},
};

// Here a missing maker becomes a null material, so the callers need no test of their own.
NMaterialInterface* MakeMaterial(NMaterialInterface* (*make)(NShaderParamSource*), NShaderParamSource* source)
{
    return make ? make(source) : nullptr;
}

NFont* MakeFont(NHashedString groupId, FontUse use, NMaterialInterface* (*makeMaterial)(NShaderParamSource*))
{
    auto* font = new NDefaultFont();
    // The font is its own material's parameter source, so it has to exist before the material is
    // made.
    font->mMaterial = MakeMaterial(makeMaterial, font);
    NRenderer::GetInstance()->AddToRenderGroup(font, groupId);
    // Gives the font one usage per controller family; the menu font, for instance, takes
    // "xbox_menu", "gen_menu" and "ps_menu".
    for (const auto& family : kFontFamilies)
        font->SetGlyphUsage(family.mFamily(), family.mUsage[use]());
    return font;
}

void PreLoadEngineAssets(NBaseGame& app)
{
    NEngineAssets& assets = app.GetEngineAssets();
    NGlyphAliasMap* registry = NGlyphAliasMap::GetInstance();
    // Row i fills slot i. Row 4, for example, makes an NPSGlyphs with the menu material, adds it
    // to the menu glyph group, registers it as "ps" with usage "ps_menu" and stores it in
    // mGlyphSets[4].
    for (int i = 0; i < NEngineAssets::kGlyphSetCount; ++i)
    {
        const GlyphSetRow& row = kGlyphSetRows[i];
        NGlyphSet* set = row.mMake();
        set->mMaterial = MakeMaterial(row.mMenuMaterial ? gMaterials.mGlyphMenu : gMaterials.mGlyph, set);
        NRenderer::GetInstance()->AddToRenderGroup(set, (app.*row.mGroup)());
        registry->Register(row.mFamily(), row.mUsage(), set);
        assets.mGlyphSets[i] = set;
    }
}

void LoadEngineAssets(NBaseGame& app)
{
    NEngineAssets& assets = app.GetEngineAssets();
    // All three fonts use the same maker, but each call makes a material of its own, which Release
    // later deletes with the font.
    assets.mHUDFont = MakeFont(app.GetHUDGroupId(), kHUDFont, gMaterials.mHUD);
    assets.mMenuFont = MakeFont(app.GetMenuGroupId(), kMenuFont, gMaterials.mHUD);
    auto* backdrop = new NConsoleBackdrop();
    backdrop->mMaterial = gMaterials.mConsoleBackdrop ? gMaterials.mConsoleBackdrop() : nullptr;
    NRenderer::GetInstance()->AddToRenderGroup(backdrop, app.GetConsoleBackdropGroupId());
    // The console shows it while it is open.
    backdrop->SetVisible(false);
    assets.mConsoleBackdrop = backdrop;
    assets.mConsoleFont = MakeFont(app.GetConsoleGroupId(), kConsoleFont, gMaterials.mHUD);
}

// Takes the slot by reference and clears it, so an empty slot or a second call does nothing. The
// object leaves its render groups before it is deleted, otherwise they would keep a pointer to
// freed memory. The material belongs to the object and goes with it.
template <class T>
void Release(T*& object)
{
    if (!object)
        return;
    NRenderer::GetInstance()->RemoveFromAllRenderGroups(object);
    delete object->mMaterial;
    delete object;
    object = nullptr;
}

void ReleaseEngineAssets(NBaseGame& app)
{
    NEngineAssets& assets = app.GetEngineAssets();
    Release(assets.mHUDFont);
    Release(assets.mMenuFont);
    for (NGlyphSet*& set : assets.mGlyphSets)
        Release(set);
    Release(assets.mConsoleFont);
    // The slot is empty if Load has not run, and the mesh buffers must be released while the
    // backdrop still exists.
    if (NConsoleBackdrop* backdrop = assets.mConsoleBackdrop)
    {
        // Its buffers live as long as it does: its owner releases them.
        NRenderer::GetInstance()->ReleaseMeshBuffers(*backdrop);
        Release(assets.mConsoleBackdrop);
    }
}

void DrawOverlayText(const NBaseGame& app, int line, const char* text, const uint8_t rgba[4])
{
    NFont* font = app.GetDefaultFont();
    if (!font || !text)
        return;
    const uint32_t colour = Pack(rgba);
    font->DrawTextShadowed(text, int32_t(strlen(text)), 8.0f, 8.0f + float(line) * font->GetLineHeight(), 1.0f, 1.0f,
                           colour, colour, false, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, PackRGBA(0, 0, 0, 255));
}

void SetGlyphSetAlias(NHashedString glyphSet)
{
    NGlyphAliasMap* registry = NGlyphAliasMap::GetInstance();
    // Covers the xbox, gen and ps families; "ui" is not in the table, so its images are
    // unaffected. The null name removes the aliases, and any other name points all three families
    // at that one set.
    for (const auto& family : kFontFamilies)
    {
        if (glyphSet == gNullNameId)
            registry->RemoveAlias(family.mFamily());
        else
            registry->SetAlias(family.mFamily(), glyphSet);
    }
}

// Images of a controller family show the buttons of the pad in use.
void ResolveFamilyByInput(NHashedString& family)
{
    // This is a plain callback with no application passed in, so it goes through the global
    // service table. Without controller services the family stays as it was.
    const NAppServices* services = NAppServices::Get();
    if (services && services->controllers)
        services->controllers->ResolveGlyphSetFamily(family);
}

// The console queues its text in the console font; its texts are plain
// zero-terminated lines of its own buffers.
class ConsoleView : public NConsoleView
{
public:
    explicit ConsoleView(NBaseGame& app) : mApp(app) {}

    // The measuring and drawing methods below use the font without a test, so a caller must ask
    // here first. The view is installed before Load makes the console font.
    bool HasFont() const override { return mApp.GetConsoleFont() != nullptr; }
    float GetLineHeight() const override { return mApp.GetConsoleFont()->GetLineHeight(); }
    void MeasureText(const char* text, float& width, float& height) const override
    {
        // The length is counted here, so text must not be null.
        mApp.GetConsoleFont()->MeasureText(text, int32_t(strlen(text)), width, height);
    }
    void DrawText(const char* text, float x, float y, const uint8_t rgba[4]) override
    {
        const uint32_t colour = Pack(rgba);
        mApp.GetConsoleFont()->DrawText(text, int32_t(strlen(text)), x, y, 1.0f, 1.0f, colour, colour);
    }
    void DrawTextShadowed(const char* text, float x, float y, const uint8_t rgba[4], float shadowX, float shadowY,
                          const uint8_t shadowRgba[4]) override
    {
        const uint32_t colour = Pack(rgba);
        mApp.GetConsoleFont()->DrawTextShadowed(text, int32_t(strlen(text)), x, y, 1.0f, 1.0f, colour, colour, false,
                                                0.0f, 0.0f, 0.0f, 1.0f, shadowX, shadowY, Pack(shadowRgba));
    }
    void SetBackdropVisible(bool visible) override
    {
        // The slot is empty before Load and after Release; the call is then ignored.
        if (NConsoleBackdrop* backdrop = mApp.GetEngineAssets().mConsoleBackdrop)
            backdrop->SetVisible(visible);
    }
    void SetBackdropTransform(const NMatrix& transform) override
    {
        if (NConsoleBackdrop* backdrop = mApp.GetEngineAssets().mConsoleBackdrop)
            backdrop->mMatrix = transform;
    }

private:
    // The font and backdrop are looked up through it on each call and not stored, so the view can
    // outlive them.
    NBaseGame& mApp;
};

} // namespace

NEngineAssetMaterials GetEngineAssetMaterials()
{
    NEngineAssetMaterials materials;
    // Lambdas without captures convert to the plain function pointers of the table. The written
    // return type makes each one return the interface pointer that those entries expect.
    materials.mGlyph = [](NShaderParamSource* source) -> NMaterialInterface* {
        return CreateDefaultGlyphMaterial(source);
    };
    materials.mGlyphMenu = [](NShaderParamSource* source) -> NMaterialInterface* {
        return CreateDefaultGlyphMenuMaterial(source);
    };
    materials.mHUD = [](NShaderParamSource* source) -> NMaterialInterface* { return CreateDefaultHUDMaterial(source); };
    materials.mConsoleBackdrop = []() -> NMaterialInterface* { return new NConsoleBackdropMaterial(0); };
    return materials;
}

NEngineAssetSystem::NEngineAssetSystem(NBaseGame& app, NConsole* console, const NEngineAssetMaterials& materials)
    : mApp(app), mConsole(console), mView(std::make_unique<ConsoleView>(app))
{
    // Copied before the object is published in the service table, so PreLoad and Load find the
    // makers in place.
    gMaterials = materials;
    app.GetServices().assets = this;
    NGlyphAliasMap::SetFamilyResolver(&ResolveFamilyByInput);
    // The view stays owned by mView; the console is only lent the pointer.
    if (mConsole)
        mConsole->SetView(mView.get());
}

// The console must still exist here. It gives up the view first, because mView frees it after this
// body. The fonts, glyph sets and backdrop are not deleted here; that is the work of Release,
// which has to be called beforehand.
NEngineAssetSystem::~NEngineAssetSystem()
{
    if (mConsole)
        mConsole->SetView(nullptr);
    mApp.GetServices().assets = nullptr;
    NGlyphAliasMap::SetFamilyResolver(nullptr);
    gMaterials = NEngineAssetMaterials();
}

// The leading :: selects the free function; without it the method would call itself.
void NEngineAssetSystem::SetGlyphSetAlias(NHashedString glyphSet)
{
    ::SetGlyphSetAlias(glyphSet);
}

// Asks the glyph-set registry, so the families made here are found only after PreLoad has
// registered them.
bool NEngineAssetSystem::HasGlyphSet(NHashedString family)
{
    return NGlyphAliasMap::GetInstance()->GetSets().Contains(family);
}

void NEngineAssetSystem::PreLoad()
{
    PreLoadEngineAssets(mApp);
}

void NEngineAssetSystem::Load()
{
    LoadEngineAssets(mApp);
}

void NEngineAssetSystem::Release()
{
    ReleaseEngineAssets(mApp);
}

// The caller owns the camera and hands it back through DestroyCamera.
NCamera* NEngineAssetSystem::CreateCamera(float fieldOfView, float aspect, float nearZ, float farZ)
{
    return new NResSensCamera(fieldOfView, aspect, nearZ, farZ);
}

void NEngineAssetSystem::DestroyCamera(NCamera* camera)
{
    delete camera;
}

// Here too :: is needed, since the method's own name hides the free function that takes the
// application.
void NEngineAssetSystem::DrawOverlayText(int line, const char* text, const uint8_t rgba[4])
{
    ::DrawOverlayText(mApp, line, text, rgba);
}
