// The engine's own render objects made at start-up from the built package:
// the ten glyph sets in their groups and the registry, the three fonts with
// their glyph usages, the hidden console backdrop, the materials given the
// drawing object's parameters, the console drawing through its font and
// backdrop, the camera that follows the chosen resolution's aspect, and all
// of it deleted again at shutdown.

#include "app/EngineSettings.h"
#include "app/NConsole.h"
#include "components/NResSensCamera.h"
#include "core/NInlineTextRecord.h"
#include "data/NStreamMgr.h"
#include "render/NDefaultHUDMaterial.h"
#include "render/NFont.h"
#include "render/NGlyphAliasMap.h"
#include "render/NMaterial.h"
#include "render/NRenderGroup.h"
#include "render/NXboxGlyphs.h"
#include "tests/render/RendererFixture.h"
#include "ui/EngineAssetServices.h"
#include "ui/NConsoleBackdrop.h"
#include "ui/NGenGlyphs.h"
#include "ui/NPSGlyphs.h"
#include "ui/NUIGlyphs.h"

#include <cstring>
#include <vector>

namespace
{
// A material that remembers what it was made for and counts deletions.
struct MadeMaterial : NMaterial
{
    // The source is the drawing object the material was asked for, or null for the backdrop, whose
    // maker is given none. KindOf reads both fields back.
    explicit MadeMaterial(const char* kind, NShaderParamSource* source) : mKind(kind), mSource(source) {}
    // Reached through the base class's virtual destructor, so deletions are counted even when the
    // deleting code knows nothing of this type.
    ~MadeMaterial() override { ++sDeleted; }
    const char* mKind;
    NShaderParamSource* mSource;
    // Static because the material itself is gone by the time a test asks. The fixture sets it back
    // to 0, or the deletions of an earlier test would be counted too.
    static int sDeleted;
};
int MadeMaterial::sDeleted = 0;

// The makers have the signatures that NEngineAssetMaterials stores as function pointers. The kind
// string is what later tells a test which maker an object's material came from.
NMaterialInterface* MakeGlyph(NShaderParamSource* source) { return new MadeMaterial("glyph", source); }
NMaterialInterface* MakeGlyphMenu(NShaderParamSource* source) { return new MadeMaterial("glyph_menu", source); }
NMaterialInterface* MakeHUD(NShaderParamSource* source) { return new MadeMaterial("hud", source); }
NMaterialInterface* MakeBackdrop() { return new MadeMaterial("backdrop", nullptr); }

NHashedString Id(const char* text)
{
    return NHashedString::FromText(text);
}

class EngineAssetServicesTest : public RendererFixture
{
protected:
    EngineAssetServicesTest()
    {
        // Registered before Load runs below, since the fonts take their metrics from a baked map
        // in this package.
        NStreamMgr::GetInstance()->AddPackageSource(VELK_PACKAGE_DIR "/Engine.npk");
        // The groups are made up front because Group only looks them up and the tests use its
        // result without a null check.
        for (int name = NBaseGame::kPreHUDRTSetter; name < NBaseGame::kFixedNameCount; ++name)
            mRenderer->FindOrAddRenderGroup(NBaseGame::GetFixedNameId(NBaseGame::EngineFixedName(name)));
        MadeMaterial::sDeleted = 0;
        NEngineAssetMaterials materials;
        materials.mGlyph = &MakeGlyph;
        materials.mGlyphMenu = &MakeGlyphMenu;
        materials.mHUD = &MakeHUD;
        materials.mConsoleBackdrop = &MakeBackdrop;
        mServices = std::make_unique<NEngineAssetSystem>(*mGame, &mConsole, materials);
        // The services object has to exist by now. PreLoadEngineAssets comes first, then Load on
        // the game's assets service, and after that the tests can read finished objects from
        // GetEngineAssets.
        mGame->PreLoadEngineAssets();
        mGame->GetServices().assets->Load();
    }

    ~EngineAssetServicesTest() override
    {
        // Released while the services still exist. Tests that already called ReleaseEngineAssets
        // reach this line too, so a second call must cope with having nothing left to release.
        mGame->ReleaseEngineAssets();
        mServices.reset();
        // The alias map and the stream manager are shared by the whole process. Left alone, glyph
        // sets and packages of this test would still be there for the next one.
        NGlyphAliasMap::Clear();
        NStreamMgr::DestroyInstance();
    }

    NRenderGroup* Group(NBaseGame::EngineFixedName name)
    {
        return mRenderer->FindRenderGroup(NBaseGame::GetFixedNameId(name));
    }

    static const char* KindOf(NRenderableInterface* renderable)
    {
        // The cast is unchecked and holds because this fixture hands the engine nothing but
        // MadeMaterial makers. It must not be used on objects made with the engine's own
        // materials.
        auto* material = static_cast<MadeMaterial*>(renderable->mMaterial);
        EXPECT_NE(material, nullptr);
        // Passes for a null material, already reported above, and for the backdrop's null source.
        // Otherwise the source must be this very object; the cast brings it to the same base type,
        // so the two addresses can be compared.
        EXPECT_TRUE(material == nullptr || material->mSource == nullptr ||
                    material->mSource == static_cast<NShaderParamSource*>(renderable));
        // An empty kind makes the caller's string comparison fail in the ordinary way instead of
        // reading through a null pointer.
        return material ? material->mKind : "";
    }

    // Declared before mServices, which is given its address, so the console is destroyed after the
    // services.
    NConsole mConsole;
    std::unique_ptr<NEngineAssetSystem> mServices;
};

TEST_F(EngineAssetServicesTest, TenGlyphSetsGoToTheirGroupsAndTheRegistryWithTheirMaterials)
{
    struct Row
    {
        NHashedString type;
        const char* material;
        NBaseGame::EngineFixedName group;
        const char* family;
        const char* usage;
    };
    // The order is that of mGlyphSets, as row i is compared with set i: xbox at 0 to 2, ps at 3 to
    // 5, gen at 6 to 8, each as HUD, menu, console, and the single ui set at 9.
    const Row rows[NEngineAssets::kGlyphSetCount] = {
        {NXboxGlyphs::StaticTypeId(), "glyph", NBaseGame::kHUDGlyphGroup, "xbox", "xbox_hud"},
        {NXboxGlyphs::StaticTypeId(), "glyph_menu", NBaseGame::kMenuGlyphGroup, "xbox", "xbox_menu"},
        {NXboxGlyphs::StaticTypeId(), "glyph", NBaseGame::kConsoleGlyphGroup, "xbox", "xbox_console"},
        {NPSGlyphs::StaticTypeId(), "glyph", NBaseGame::kHUDGlyphGroup, "ps", "ps_hud"},
        {NPSGlyphs::StaticTypeId(), "glyph_menu", NBaseGame::kMenuGlyphGroup, "ps", "ps_menu"},
        {NPSGlyphs::StaticTypeId(), "glyph", NBaseGame::kConsoleGlyphGroup, "ps", "ps_console"},
        {NGenGlyphs::StaticTypeId(), "glyph", NBaseGame::kHUDGlyphGroup, "gen", "gen_hud"},
        {NGenGlyphs::StaticTypeId(), "glyph_menu", NBaseGame::kMenuGlyphGroup, "gen", "gen_menu"},
        {NGenGlyphs::StaticTypeId(), "glyph", NBaseGame::kConsoleGlyphGroup, "gen", "gen_console"},
        {NUIGlyphs::StaticTypeId(), "glyph_menu", NBaseGame::kMenuGlyphGroup, "ui", "ui_menu"},
    };
    const NEngineAssets& assets = mGame->GetEngineAssets();
    for (int i = 0; i < NEngineAssets::kGlyphSetCount; ++i)
    {
        // Names the row in the failure output, since all ten passes share the same expectation
        // lines.
        SCOPED_TRACE(rows[i].usage);
        NGlyphSet* set = assets.mGlyphSets[i];
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->GetTypeId(), rows[i].type);
        EXPECT_STREQ(KindOf(set), rows[i].material);
        EXPECT_TRUE(Group(rows[i].group)->GetRenderables().Contains(set));
        // Comparing the pointer, not just testing for a result, catches two sets registered under
        // one family and usage: one of them would find the other.
        EXPECT_EQ(NGlyphAliasMap::GetInstance()->FindGlyphSet(Id(rows[i].family), Id(rows[i].usage)), set);
    }
}

TEST_F(EngineAssetServicesTest, FontsAndBackdropGoToTheirGroupsAndTheBackdropStartsHidden)
{
    const NEngineAssets& assets = mGame->GetEngineAssets();
    const struct
    {
        NFont* font;
        NBaseGame::EngineFixedName group;
    } fonts[] = {{assets.mHUDFont, NBaseGame::kHUDGroup},
                 {assets.mMenuFont, NBaseGame::kMenuGroup},
                 {assets.mConsoleFont, NBaseGame::kConsoleGroup}};
    for (const auto& row : fonts)
    {
        ASSERT_NE(row.font, nullptr);
        EXPECT_TRUE(row.font->IsA(NDefaultFont::StaticTypeId()));
        EXPECT_STREQ(KindOf(row.font), "hud");
        EXPECT_TRUE(Group(row.group)->GetRenderables().Contains(row.font));
        // The baked map of the package gives the font its metrics.
        EXPECT_GT(row.font->GetLineHeight(), 0.0f);
    }
    // The default font is the HUD font and not a fourth object, which is why the shutdown test
    // counts three fonts.
    EXPECT_EQ(mGame->GetDefaultFont(), assets.mHUDFont);
    EXPECT_EQ(mGame->GetConsoleFont(), assets.mConsoleFont);
    ASSERT_NE(assets.mConsoleBackdrop, nullptr);
    EXPECT_STREQ(KindOf(assets.mConsoleBackdrop), "backdrop");
    EXPECT_FALSE(assets.mConsoleBackdrop->IsVisible());
    EXPECT_TRUE(Group(NBaseGame::kConsoleBackdropGroup)->GetRenderables().Contains(assets.mConsoleBackdrop));
}

TEST_F(EngineAssetServicesTest, ImagesInTheConsoleFontDrawWithTheConsoleGlyphSetOfTheirFamily)
{
    NFont* font = mGame->GetConsoleFont();
    NString text;
    // The record names a family and a glyph but no usage. Three sets belong to "ps", so the choice
    // among them has to come from the font that draws the text.
    text.AppendImageRecord(uint32_t(Id("ps").GetId()), uint32_t(Id("a").GetId()), false);
    font->DrawText(text.GetText(), text.GetByteLength(), 10.0f, 10.0f);
    // The glyph queues are read after this call, because drawing the font is what should pass the
    // image on to a glyph set.
    font->Draw(*mRenderer, nullptr);
    const NEngineAssets& assets = mGame->GetEngineAssets();
    // Only the console's PlayStation-style set (row 6) has an image queued.
    for (int i = 0; i < NEngineAssets::kGlyphSetCount; ++i)
        EXPECT_EQ(assets.mGlyphSets[i]->GetQueue().GetCount(), i == 5 ? 1u : 0u) << i;
}

TEST_F(EngineAssetServicesTest, OpenConsoleShowsTheBackdropAndQueuesItsTextInTheConsoleFont)
{
    const NEngineAssets& assets = mGame->GetEngineAssets();
    mConsole.Print("hello");
    mConsole.Toggle();
    EXPECT_TRUE(assets.mConsoleBackdrop->IsVisible());
    mConsole.Draw();
    const NArray<NQueuedText>& queue = assets.mConsoleFont->GetQueue();
    // Stops the test before the two entries are indexed. More than two are allowed.
    ASSERT_GE(queue.GetCount(), 2u);
    EXPECT_STREQ(queue[0].mText, "hello\n");
    EXPECT_STREQ(queue[1].mText, "> ");
    const float line = assets.mConsoleFont->GetLineHeight();
    // With one printed line the prompt sits two line heights down. Were the line height 13, that
    // would be 26, inside a backdrop 52 high.
    EXPECT_EQ(queue[1].mY, 2.0f * line);
    // One printed line: the backdrop is scaled to (1 + 3) lines.
    const NMatrix& matrix = assets.mConsoleBackdrop->mMatrix;
    // These four are the matrix diagonal: x unscaled, y scaled by four line heights with its sign
    // turned, z flattened to 0, w left at 1.
    EXPECT_EQ(matrix.m[0], 1.0f);
    EXPECT_EQ(matrix.m[5], -4.0f * line);
    EXPECT_EQ(matrix.m[10], 0.0f);
    EXPECT_EQ(matrix.m[15], 1.0f);
    // The HUD font is also the game's default font, so console text sent to the default would show
    // up here.
    EXPECT_EQ(assets.mHUDFont->GetQueue().GetCount(), 0u);
    mConsole.Toggle();
    EXPECT_FALSE(assets.mConsoleBackdrop->IsVisible());
}

// With the engine's own materials the three fonts, the menu font among them,
// draw with NDefaultHUDMaterial; a game that draws its menus in menu space
// gives them a menu font of its own.
class EngineAssetMaterialsTest : public RendererFixture
{
};

TEST_F(EngineAssetMaterialsTest, EveryFontDrawsWithTheDefaultHUDMaterial)
{
    NStreamMgr::GetInstance()->AddPackageSource(VELK_PACKAGE_DIR "/Engine.npk");
    NConsole console;
    {
        // The inner block destroys the services before the alias map is cleared and the stream
        // manager destroyed, the same order as in the other fixture's destructor.
        NEngineAssetSystem services(*mGame, &console, GetEngineAssetMaterials());
        mGame->PreLoadEngineAssets();
        mGame->GetServices().assets->Load();
        const NEngineAssets& assets = mGame->GetEngineAssets();
        for (NFont* font : {assets.mHUDFont, assets.mMenuFont, assets.mConsoleFont})
        {
            ASSERT_NE(font, nullptr);
            ASSERT_NE(font->mMaterial, nullptr);
            EXPECT_EQ(font->mMaterial->GetTypeId(), NDefaultHUDMaterial::StaticTypeId());
        }
        // Set 1 is the xbox menu set, one of those that take the menu glyph material.
        EXPECT_EQ(assets.mGlyphSets[1]->mMaterial->GetTypeId(), NDefaultGlyphMaterial_Menu::StaticTypeId());
        mGame->ReleaseEngineAssets();
    }
    NGlyphAliasMap::Clear();
    NStreamMgr::DestroyInstance();
}

TEST_F(EngineAssetServicesTest, TheCameraFollowsTheChosenResolutionsAspectUntilItIsReleased)
{
    NCamera* camera = mGame->CreateCamera();
    ASSERT_NE(dynamic_cast<NResSensCamera*>(camera), nullptr);
    EXPECT_EQ(mGame->GetCamera(), camera);
    // The engine's "FOV" of 75 degrees, the 1280 x 720 resolution, 0.01 to 1000.
    EXPECT_FLOAT_EQ(EngineSettings::kFOV.Get(), 75.0f);
    // The setting is in degrees and the camera keeps radians: 75 becomes about 1.309.
    EXPECT_FLOAT_EQ(camera->mFieldOfView, 75.0f * 3.14159265f / 180.0f);
    EXPECT_FLOAT_EQ(camera->mAspect, 1280.0f / 720.0f);
    EXPECT_FLOAT_EQ(camera->mNear, 0.01f);
    EXPECT_FLOAT_EQ(camera->mFar, 1000.0f);

    // A new resolution gives a new aspect, and the next request a projection
    // that keeps the vertical field of view.
    camera->UpdateMatrices();
    // Element 5 is the vertical scale and element 0 that scale divided by the aspect. At 1024 x
    // 768 the first must stay as it is and the second become 0.75 of it.
    const float yScale = camera->GetProjection().m[5];
    mGame->Choose(1024, 768);
    // The aspect changes within Choose itself, while the projection is read again after another
    // UpdateMatrices.
    EXPECT_FLOAT_EQ(camera->mAspect, 1024.0f / 768.0f);
    camera->UpdateMatrices();
    EXPECT_FLOAT_EQ(camera->GetProjection().m[5], yScale);
    EXPECT_FLOAT_EQ(camera->GetProjection().m[0], yScale * 768.0f / 1024.0f);

    // The Choose that ends this test has no expectation after it: it passes by returning without
    // reaching the camera deleted here.
    mGame->ReleaseEngineAssets();
    EXPECT_EQ(mGame->GetCamera(), nullptr);
    // The deleted camera no longer listens.
    mGame->Choose(800, 600);
}

TEST_F(EngineAssetServicesTest, ShutdownDeletesEveryObjectAndMaterialAndEmptiesTheGroups)
{
    mGame->ReleaseEngineAssets();
    // The structure outlives the objects, so release has to set its pointers to null and not
    // merely delete what they point to.
    const NEngineAssets& assets = mGame->GetEngineAssets();
    for (NGlyphSet* set : assets.mGlyphSets)
        EXPECT_EQ(set, nullptr);
    EXPECT_EQ(assets.mHUDFont, nullptr);
    EXPECT_EQ(assets.mMenuFont, nullptr);
    EXPECT_EQ(assets.mConsoleFont, nullptr);
    EXPECT_EQ(assets.mConsoleBackdrop, nullptr);
    // Ten glyph sets, three fonts and one backdrop make 14. Each owns a material of its own, so a
    // shared, leaked or twice deleted one would change the count.
    EXPECT_EQ(MadeMaterial::sDeleted, NEngineAssets::kGlyphSetCount + 4);
    // A group that kept an entry would hold a pointer to a deleted object.
    for (int name = NBaseGame::kPreHUDRTSetter; name < NBaseGame::kFixedNameCount; ++name)
        EXPECT_EQ(Group(NBaseGame::EngineFixedName(name))->GetRenderables().GetCount(), 0u) << name;
    // The console goes on without its font.
    mConsole.Toggle();
    mConsole.Draw();
}
} // namespace
