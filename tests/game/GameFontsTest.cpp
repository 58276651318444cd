// The game's fonts, HUD glyphs and their materials, loaded from the built
// packages on the recording device: the faces and cells the game names, the
// render groups and glyph registry they are hooked into, and the parameters
// the materials answer; and the explosion emitter made with them.

#include "game/GameFonts.h"
#include "game/Explosion.h"
#include "game/GameMaterials.h"
#include "game/HudGlyphs.h"
#include "app/NEngineAssets.h"
#include "render/NEffect.h"
#include "render/NFont.h"
#include "render/NGLResource.h"
#include "render/NGlyphAliasMap.h"
#include "render/NGlyphSet.h"
#include "render/NParticleEmitter.h"
#include "render/NRenderer.h"
#include "render/NShaderMgr.h"
#include "render/NTexture.h"
#include "tests/game/BrackwinAppFixture.h"
#include "tests/render/FakeRenderBackend.h"
#include "tests/render/NullWindow.h"
#include "ui/EngineAssetServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

namespace
{
// A parameter that keeps the value it is given.
class RecordedParam : public NEffectParam
{
public:
    explicit RecordedParam(const char* name) : NEffectParam(nullptr, Id(name), kParamTypeFloat, 1, nullptr) {}
    void SetFloat(float value) override { mValue = value; }
    // Starts at -1, which none of the tests expects, so a parameter that was never set can't pass
    // for one set to 0.
    float mValue = -1.0f;
};

// Asks a material for one parameter by name, as a draw would, and returns the number it answers
// with. If the material doesn't know the name, the check fails but the test goes on, with -1 as
// the value.
float Bound(NShaderParamSource& source, const char* name)
{
    RecordedParam parameter(name);
    EXPECT_TRUE(source.BindShaderParam(&parameter, gNullNameId, &source)) << name;
    return parameter.mValue;
}

class GameFontsTest : public BrackwinAppTest
{
protected:
    GameFontsTest()
    {
        // The HUD materials work out their scale from the window's size, so the numbers expected
        // of them below hold for 1280 by 720.
        mApp->SetWindowSize(1280, 720);
        mRenderer = NRenderer::GetInstance();
        // The backend has to be in place before Init, which already makes use of the device.
        mRenderer->SetBackend(&mBackend);
        EXPECT_TRUE(mRenderer->Init(&mWindow, 1280, 720));
        NStreamMgr* streams = NStreamMgr::GetInstance();
        // All three are needed: the HUD glyphs and the menu panel, for example, have their
        // textures in the heavy package.
        for (const char* package : {"Engine", "Brackwin", "BrackwinHeavy"})
            streams->AddPackageSource((std::string(VELK_PACKAGE_DIR) + "/" + package + ".npk").c_str());
    }

    ~GameFontsTest() override
    {
        // The game's fonts, glyphs and emitter go before the managers they were loaded through,
        // and the renderer goes last. Some tests have released the assets already, so this call
        // must also work a second time.
        mApp->ReleaseGameAssets();
        NGlyphAliasMap::Clear();
        NShaderMgr::DestroyInstance();
        NTextureMgr::DestroyInstance();
        NRenderer::DestroyInstance();
        // Checked after everything is gone, so any test that leaves a buffer, texture or shader on
        // the device fails here. Objects made in a test's body have been destroyed by then.
        EXPECT_EQ(GetGLResourceList().GetCount(), 0u) << "device objects left behind";
    }

    // The groups the game's render path gives them.
    void AddGameGroups()
    {
        for (const char* group : {"Glyph Group", "Font Group"})
            mRenderer->FindOrAddRenderGroup(Id(group));
        // The menu font's group is looked up by the application's own id, so it can't drift from
        // the one the preload uses.
        mRenderer->FindOrAddRenderGroup(mApp->GetMenuGroupId());
    }

    // False as well when there is no such group, so a true answer shows both that the group exists
    // and that the renderable is in it.
    bool InGroup(const char* group, NRenderableInterface* renderable) const
    {
        const NRenderGroup* found = mRenderer->FindRenderGroup(Id(group));
        return found && found->GetRenderables().Contains(renderable);
    }

    // The backend and the window are members, and so are destroyed after the destructor's body, in
    // which the renderer that uses them is taken down.
    FakeRenderBackend mBackend;
    NullWindow mWindow;
    // Not owned: it points at the singleton, which the destructor removes with DestroyInstance.
    NRenderer* mRenderer = nullptr;
};

TEST_F(GameFontsTest, BothFontsLoadBothFacesFromThePackagesUnderTexturesOfTheirOwn)
{
    PrimaryFont menu;
    GameFont game;
    const struct
    {
        NFont* font;
        const char* regular;
        const char* italic;
    } cases[] = {
        {&menu, "FONT_ArialRoundedMTBold_Regular_35_1024", "FONT_ArialRoundedMTBold_Regular_35_1024 (Italic)"},
        {&game, "Game Font Texture", "Game Font Texture (Italic)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.regular);
        // The null id finds the regular face, and "i" the italic one.
        const NFontStyle* regular = c.font->FindStyle(gNullNameId);
        const NFontStyle* italic = c.font->FindStyle(Id("i"));
        ASSERT_NE(regular, nullptr);
        ASSERT_NE(italic, nullptr);
        EXPECT_EQ(regular->mTextureName, "ArialRoundedMTBold_Regular_35_1024.dds");
        EXPECT_EQ(italic->mTextureName, "ArialRoundedMTBold_Italic_35_1024.dds");
        // Both fonts read the same two files but register them under different ids. With a shared
        // id the second font would get the first one's texture, which the check at the end of the
        // test rules out.
        EXPECT_EQ(regular->mTextureId, Id(c.regular));
        EXPECT_EQ(italic->mTextureId, Id(c.italic));
        // Printable ASCII and Latin-1 from the baked maps.
        for (uint16_t code : {uint16_t('A'), uint16_t('z'), uint16_t(0xE9)})
        {
            // 0xE9 is a small e with an acute accent, and stands for the Latin-1 half of the map.
            EXPECT_TRUE(regular->mGlyphs.Contains(code)) << code;
            EXPECT_TRUE(italic->mGlyphs.Contains(code)) << code;
        }
        EXPECT_GE(c.font->GetLineHeight(), 35.0f);
        for (const char* texture : {c.regular, c.italic})
        {
            const NTexture* loaded = NTextureMgr::GetInstance()->Find(Id(texture));
            ASSERT_NE(loaded, nullptr) << texture;
            EXPECT_EQ(loaded->mWidth, 1024) << texture;
        }
    }
    // Equal heights are expected because only the texture ids differ between the two fonts.
    EXPECT_EQ(menu.GetLineHeight(), game.GetLineHeight()) << "the same glyph maps";
    EXPECT_NE(NTextureMgr::GetInstance()->Find(Id(cases[0].regular)),
              NTextureMgr::GetInstance()->Find(Id(cases[1].regular)));
}

TEST_F(GameFontsTest, HudGlyphsHoldTheElevenCellsOfTheirTexture)
{
    HUDGlyphs glyphs;
    EXPECT_TRUE(glyphs.IsA(Id("HUDGlyphs")));
    EXPECT_TRUE(glyphs.IsA(Id("NGlyphSet")));
    EXPECT_EQ(glyphs.GetTextureName(), "hud_glyphs.dds");
    EXPECT_EQ(glyphs.GetTextureId(), Id("HUD_GLYPHS_TEXTURE"));
    // Along with the loop over the table this shows that no cell is missing and that no two names
    // fell together, which would leave fewer than eleven.
    ASSERT_EQ(glyphs.GetCellCount(), 11u);
    for (const NHudGlyphCell& expected : kHudGlyphCells)
    {
        const NGlyphCell cell = glyphs.GetCell(Id(expected.mName));
        EXPECT_FLOAT_EQ(cell.mU, expected.mLeft) << expected.mName;
        EXPECT_FLOAT_EQ(cell.mV, expected.mTop) << expected.mName;
        EXPECT_FLOAT_EQ(cell.mDU, expected.mWidth) << expected.mName;
        EXPECT_FLOAT_EQ(cell.mDV, expected.mHeight) << expected.mName;
        // Factors of 1 and offsets of 0 leave a glyph at the size and place the text layout gives
        // it.
        EXPECT_EQ(cell.mWidthFactor, 1.0f) << expected.mName;
        EXPECT_EQ(cell.mHeightFactor, 1.0f) << expected.mName;
        EXPECT_EQ(cell.mXOffsetFactor, 0.0f) << expected.mName;
        EXPECT_EQ(cell.mYOffsetFactor, 0.0f) << expected.mName;
    }
    // A name already present keeps its first rectangle.
    NGlyphCell other;
    // A rectangle that can be told from the real one, whose left edge is at 0.
    other.mU = 0.9f;
    glyphs.AddGlyph(Id("Cherry"), other);
    // Still 0 and not 0.9, so adding a name a second time changes nothing and raises no error.
    EXPECT_EQ(glyphs.GetCell(Id("Cherry")).mU, 0.0f);
    // The texture is in the heavy package, a grid of 128-pixel squares.
    const NTexture* texture = NTextureMgr::GetInstance()->Find(Id("HUD_GLYPHS_TEXTURE"));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->mWidth, 1024);
    // 1024 by 512 gives 8 by 4 squares, room for 32 cells, of which eleven are named.
    EXPECT_EQ(texture->mHeight, 512);
}

TEST_F(GameFontsTest, HudMaterialsPlaceTheHudInAVirtualScreen1080High)
{
    GameFontMaterial font;
    GameGlyphMaterial glyphs;
    // The effect and its default binding are checked below, so the glyph material has to load them
    // first. The font material is asked just for its technique id and parameters, which it has
    // without loading.
    glyphs.LoadResources();
    EXPECT_EQ(glyphs.mEffectFile, "hudglyphs.fxo");
    EXPECT_EQ(glyphs.mEffectId, Id("HUD Glyph Shader"));
    EXPECT_EQ(glyphs.mTechniqueId, Id("HUD_WithAlpha"));
    EXPECT_NE(glyphs.mDefaultBinding, nullptr) << "the technique of the game's glyph effect";
    EXPECT_EQ(font.mTechniqueId, Id("HUD_WithoutAlpha"));
    // The casts give the list one element type; two pointers to different classes would not form
    // one.
    for (NShaderParamSource* material : {static_cast<NShaderParamSource*>(&font), static_cast<NShaderParamSource*>(&glyphs)})
    {
        // 1280 x 720: s = 4/3, so the same fraction of the screen as at 1920 x 1080.
        EXPECT_FLOAT_EQ(Bound(*material, "invHalfScreenWidth"), 2.0f / 1920.0f);
        // The virtual screen is 1080 high whatever the window's height, and its width follows the
        // window's shape: 1080 * 1280 / 720 = 1920.
        EXPECT_FLOAT_EQ(Bound(*material, "invHalfScreenHeight"), 2.0f / 1080.0f);
        EXPECT_EQ(Bound(*material, "xOffset"), 0.0f);
        EXPECT_EQ(Bound(*material, "yOffset"), 0.0f);
    }
}

TEST_F(GameFontsTest, UnderlayIsTheGamesPanelWithItsOwnSlices)
{
    // The caller owns the material that comes back, which is why the test deletes it at the end.
    NMaterial* made = mApp->CreateMenuUnderlayMaterial();
    ASSERT_NE(made, nullptr);
    // An assertion and not an expectation, because the static_cast below is valid only for this
    // class.
    ASSERT_TRUE(made->IsA(Id("BrackwinUnderlayMaterial")));
    auto* underlay = static_cast<BrackwinUnderlayMaterial*>(made);
    EXPECT_EQ(underlay->mElementTextureFile, "brackwin_underlay.dds");
    EXPECT_EQ(underlay->mElementTextureId, Id("MENU_UNDERLAY_TEXTURE"));
    EXPECT_EQ(underlay->mEffectFile, "__VELK_Default_Menu_Underlay.fxo");
    EXPECT_EQ(underlay->mTechniqueId, Id("HUD"));
    EXPECT_EQ(Bound(*underlay, "TexSize"), 256.0f);
    // An eighth of the 256-pixel texture, so the outer slices are 32 pixels wide.
    EXPECT_EQ(Bound(*underlay, "TexSplit"), 0.125f);
    EXPECT_EQ(Bound(*underlay, "CenterScale"), 7.0f);
    // No load is asked for in this test: making the material has already put its texture into the
    // manager.
    const NTexture* panel = NTextureMgr::GetInstance()->Find(Id("MENU_UNDERLAY_TEXTURE"));
    ASSERT_NE(panel, nullptr) << "brackwin_underlay.dds from the heavy package";
    EXPECT_EQ(panel->mWidth, 256);
    delete made;
}

TEST_F(GameFontsTest, PreloadHooksTheFontsAndGlyphsIntoTheirGroupsAndTheRegistry)
{
    // The groups have to exist before the preload, which looks them up but doesn't add them; the
    // next test shows what happens without them.
    AddGameGroups();
    mApp->PreLoadEngineAssets();
    NFont* menu = mApp->GetMenuFont();
    NFont* game = mApp->GetGameFont();
    HUDGlyphs* glyphs = mApp->GetHudGlyphs();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(game, nullptr);
    ASSERT_NE(glyphs, nullptr);
    EXPECT_TRUE(menu->IsA(Id("PrimaryFont")));
    EXPECT_TRUE(game->IsA(Id("GameFont")));
    ASSERT_NE(menu->mMaterial, nullptr);
    ASSERT_NE(game->mMaterial, nullptr);
    ASSERT_NE(glyphs->mMaterial, nullptr);
    // The menu font draws with the engine's menu material, while the game font and the HUD glyphs
    // each have one of the game's own.
    EXPECT_TRUE(menu->mMaterial->IsA(Id("NDefaultGlyphMaterial_Menu")));
    EXPECT_TRUE(game->mMaterial->IsA(Id("GameFontMaterial")));
    EXPECT_TRUE(glyphs->mMaterial->IsA(Id("GameGlyphMaterial")));
    EXPECT_TRUE(InGroup("__VELK_Menu_Group", menu));
    EXPECT_TRUE(InGroup("Glyph Group", glyphs));
    EXPECT_TRUE(InGroup("Font Group", game));
    // Text refers to the HUD glyphs by this pair of names, so the registry has to lead to the very
    // set the application holds.
    EXPECT_EQ(NGlyphAliasMap::GetInstance()->FindGlyphSet(Id("hud"), Id("hud_glyphs")), glyphs);

    mApp->ReleaseGameAssets();
    EXPECT_EQ(mApp->GetMenuFont(), nullptr);
    EXPECT_EQ(mApp->GetGameFont(), nullptr);
    EXPECT_EQ(mApp->GetHudGlyphs(), nullptr);
    // The release has to take the font out of its group as well, or the renderer would be left
    // holding a pointer to a font that is gone.
    EXPECT_FALSE(InGroup("Font Group", game));
    EXPECT_EQ(NGlyphAliasMap::GetInstance()->FindGlyphSet(Id("hud"), Id("hud_glyphs")), nullptr);
}

TEST_F(GameFontsTest, WithoutTheGamesGroupsTheFontAndGlyphsAreMadeButNotDrawn)
{
    mApp->PreLoadEngineAssets();
    ASSERT_NE(mApp->GetGameFont(), nullptr);
    ASSERT_NE(mApp->GetHudGlyphs(), nullptr);
    // The missing groups were not made on the way, and their absence didn't stop the assets from
    // being made.
    EXPECT_EQ(mRenderer->FindRenderGroup(Id("Font Group")), nullptr);
    EXPECT_EQ(mRenderer->FindRenderGroup(Id("Glyph Group")), nullptr);
}
// Init makes the game's fonts and HUD glyphs before the engine loads its own
// assets, after the engine's glyph sets: the menu font (its regular face,
// then its italic one), the game font (the same), then the HUD glyphs; the
// engine's fonts come after all of them. The device names its textures in the
// order they are made.
TEST_F(GameFontsTest, InitMakesTheGamesFontsAndGlyphsInOrderBeforeTheEnginesOwnAssets)
{
    AddGameGroups();
    NEngineAssetSystem engineAssets(*mApp, nullptr, GetEngineAssetMaterials());
    mApp->PreLoadEngineAssets();
    mApp->LoadEngineAssets();
    // Returns the device's name for a texture, which serves as its place in the order of creation.
    // A texture that isn't found or has no device texture gives 0, and so fails the strictly
    // rising comparison below.
    const auto made = [](NHashedString textureId) -> uint32_t {
        const NTexture* texture = NTextureMgr::GetInstance()->Find(textureId);
        return texture != nullptr && texture->mDeviceTexture != nullptr ? texture->mDeviceTexture->mName : 0;
    };
    const NEngineAssets& engine = mApp->GetEngineAssets();
    uint32_t lastGlyphSet = 0;
    for (const NGlyphSet* set : engine.mGlyphSets)
    {
        ASSERT_NE(set, nullptr);
        ASSERT_NE(made(set->GetTextureId()), 0u);
        // The highest name among the engine's glyph sets: if the menu font comes after this one,
        // it comes after all of them.
        lastGlyphSet = std::max(lastGlyphSet, made(set->GetTextureId()));
    }
    ASSERT_NE(engine.mHUDFont, nullptr);
    const NFontStyle* engineFont = engine.mHUDFont->FindStyle(gNullNameId);
    ASSERT_NE(engineFont, nullptr);
    const std::pair<const char*, uint32_t> order[] = {
        {"the engine's glyph sets", lastGlyphSet},
        {"the menu font", made(Id("FONT_ArialRoundedMTBold_Regular_35_1024"))},
        {"the menu font's italic face", made(Id("FONT_ArialRoundedMTBold_Regular_35_1024 (Italic)"))},
        {"the game font", made(Id("Game Font Texture"))},
        {"the game font's italic face", made(Id("Game Font Texture (Italic)"))},
        {"the HUD glyphs", made(Id("HUD_GLYPHS_TEXTURE"))},
        {"the engine's fonts", made(engineFont->mTextureId)},
    };
    // Comparing neighbours is enough, since a list in which each entry is greater than the one
    // before is in order as a whole.
    for (size_t i = 1; i < std::size(order); ++i)
        EXPECT_GT(order[i].second, order[i - 1].second) << order[i].first << " after " << order[i - 1].first;
    EXPECT_EQ(NGlyphAliasMap::GetInstance()->FindGlyphSet(Id("hud"), Id("hud_glyphs")), mApp->GetHudGlyphs());
    // The fixture's destructor releases the game's assets but not the engine's, so these have to
    // be released here to leave no device objects behind.
    mApp->ReleaseEngineAssets();
}

// The explosion draws with an emitter the assets made: buffers, material and
// particle room ready before the first bomb, handed from explosion to explosion.
TEST_F(GameFontsTest, TheExplosionEmitterIsMadeWithTheAssetsAndPassedFromExplosionToExplosion)
{
    mApp->PreLoadEngineAssets();
    // Taking the emitter hands it over: the application no longer has it, and a second take gives
    // null until it is kept again.
    NParticleEmitter* emitter = mApp->TakeExplosionEmitter();
    ASSERT_NE(emitter, nullptr);
    ASSERT_NE(emitter->mMaterial, nullptr);
    EXPECT_TRUE(emitter->mMaterial->IsA(ExplosionMaterial::StaticTypeId()));
    EXPECT_GE(emitter->mParticles.GetCapacity(), static_cast<uint32_t>(Explosion::kParticleCount));
    // A fixed array doesn't grow, so the room for all of an explosion's particles has to be there
    // from the start.
    EXPECT_TRUE(emitter->mParticles.IsFixed());
    EXPECT_EQ(mApp->TakeExplosionEmitter(), nullptr) << "one explosion has it";

    NParticleEmitter* second = MakeExplosionEmitter();
    EXPECT_TRUE(mApp->KeepExplosionEmitter(emitter));
    // Refusing leaves the emitter with the caller, who still has to delete it; the end of the test
    // does so.
    EXPECT_FALSE(mApp->KeepExplosionEmitter(second)) << "one is kept already";
    EXPECT_EQ(mApp->TakeExplosionEmitter(), emitter);
    EXPECT_TRUE(mApp->KeepExplosionEmitter(emitter));

    // The emitter was given back just before, so it is destroyed along with the assets. One still
    // taken out would be its holder's to delete.
    mApp->ReleaseGameAssets();
    EXPECT_EQ(mApp->TakeExplosionEmitter(), nullptr);
    EXPECT_FALSE(mApp->KeepExplosionEmitter(second)) << "the assets are gone";
    // The emitter doesn't delete its material, so that goes first, while it can still be reached
    // through the emitter.
    delete second->mMaterial;
    delete second;
}
} // namespace
