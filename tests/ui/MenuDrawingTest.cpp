// What a drawing program gives the menus, on the recording device: the item
// quads, underlays and backdrop get their materials, the backdrop follows the
// menus and covers the screen's height, the menu materials read the menu
// manager's fade, slide and opacity through the application's service table,
// and the menu variants of the HUD materials place menu space in the 4:3 area
// of the chosen resolution (1280 x 720).

#include "data/NStreamMgr.h"
#include "render/NDefaultHUDMaterial.h"
#include "render/NEffect.h"
#include "render/NFont.h"
#include "render/NGLTechnique.h"
#include "render/NPictureMaterials.h"
#include "render/NRenderGroup.h"
#include "tests/render/RendererFixture.h"
#include "tests/support/ServiceFakes.h"
#include "ui/MenuServices.h"
#include "audio/NAudioMgr.h"
#include "ui/NConsoleBackdrop.h"
#include "ui/NLogoSplashCinematic.h"
#include "ui/NMenu.h"
#include "ui/NMenuBackdrop.h"
#include "ui/NMenuItem.h"
#include "ui/NMenuMgr.h"
#include "ui/NMenuQuad.h"
#include "ui/NMenuQuadMaterial.h"
#include "ui/NMenuTextFont.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// OpenGL's type codes for a float and a four-float vector, given to the uniforms that the helpers
// below make by hand.
constexpr uint32_t kGLFloat = 0x1406;
constexpr uint32_t kGLFloatVec4 = 0x8B52;

// Adds nothing to its base; its distinct type lets a dynamic_cast prove that the underlay's
// material came from the application's factory.
struct MadeUnderlayMaterial : NMaterial
{
};

// A menu that moves the slide it is given by a fixed amount.
class OffsetMenu : public NMenu
{
public:
    // This one adds to the value passed in, while the title override below replaces it. The plain
    // vertical offset is left to the base class.
    void AdjustXOffset(float& offset) const override { offset += 0.25f; }
    void AdjustTitleOffset(float& offset) const override { offset = -0.5f; }
};

class MenuDrawingTest : public RendererFixture
{
protected:
    // The render groups come first, so they exist when menu objects are added to them. The
    // material factory must be in the service table before the menus are installed. The fake is
    // static because the service table keeps using it after the constructor returns.
    MenuDrawingTest()
    {
        for (auto name : {NBaseGame::kMenuBackdropGroup, NBaseGame::kMenuUnderlayGroup,
                          NBaseGame::kDefaultTitleScreenGroup, NBaseGame::kMenuGroup})
            mRenderer->FindOrAddRenderGroup(NBaseGame::GetFixedNameId(name));
        static FakeMaterials materials;
        mGame->GetServices().materials = materials.Use(mGame->GetServices().materials);
        materials.createMenuUnderlayMaterial = []() -> NMaterial* { return new MadeUnderlayMaterial(); };
        InstallMenus(mGame->GetServices(), nullptr, GetDrawnMenuEnvironment());
    }

    // Runs before the base fixture's destructor, so the menus are released while the renderer
    // still exists. The environment goes back to its default so that later tests do not inherit
    // the drawing one.
    ~MenuDrawingTest() override
    {
        NMenuMgr::DestroyInstance();
        NMenuMgr::SetEnvironment(NMenuEnvironment());
        NStreamMgr::DestroyInstance();
    }

    NRenderGroup* Group(NBaseGame::EngineFixedName name) const
    {
        return mRenderer->FindRenderGroup(NBaseGame::GetFixedNameId(name));
    }

    // The value a material binds for the parameter through its handlers.
    float Bound(NMaterial& material, const char* name)
    {
        // The first argument is the location under which the recording device stores the value,
        // hence index 1 below. If nothing was bound, at(0) throws instead of returning a stale
        // number.
        NGLUniform uniform(1, 0, 1, kGLFloat);
        NEffectParam parameter(&uniform, NHashedString::FromText(name), kParamTypeFloat, 1, nullptr);
        EXPECT_TRUE(material.BindShaderParam(&parameter, gNullNameId, &material)) << name;
        return mBackend.mUniformValues[1].at(0);
    }

    std::vector<float> BoundVector(NMaterialInterface& material, const char* name)
    {
        // Uses location 2, so its values stay apart from those read by Bound.
        NGLUniform uniform(2, 0, 1, kGLFloatVec4);
        NEffectParam parameter(&uniform, NHashedString::FromText(name), kParamTypeFloat, 1, nullptr);
        EXPECT_TRUE(material.BindShaderParam(&parameter, gNullNameId, &material)) << name;
        return mBackend.mUniformValues[2];
    }

    static NMenuMgr& Menus() { return *NMenuMgr::GetInstance(); }
};

TEST_F(MenuDrawingTest, ItemQuadsUnderlaysAndTheBackdropGetTheirMaterials)
{
    // This menu is not opened. Adding an item and an underlay is enough to create the shared quads
    // checked below, and the test must delete the menu itself.
    auto* menu = new NMenu();
    menu->AddItem(new NMenuItem(NString("Item"), 512.0f, 384.0f, 0, nullptr, 1.0f, gNullNameId));
    menu->AddUnderlay(80.0f, 64.0f);
    ASSERT_NE(NMenuItemQuad::Get(), nullptr);
    EXPECT_TRUE(NMenuItemQuad::Get()->mMaterial->IsA(NMenuQuadMaterial::StaticTypeId()));
    EXPECT_TRUE(NMenuItemQuad::Get()->mMaterial->IsA(NSingleHUDMaterial_Menu::StaticTypeId()));
    // The application's underlay material (the game's own in the program).
    ASSERT_NE(NMenuUnderlay::GetSharedQuad(), nullptr);
    EXPECT_NE(dynamic_cast<MadeUnderlayMaterial*>(NMenuUnderlay::GetSharedQuad()->mMaterial), nullptr);
    EXPECT_EQ(Group(NBaseGame::kMenuUnderlayGroup)->GetRenderables().GetCount(), 1u);

    NMenuBackdrop* backdrop = Menus().GetBackdrop();
    ASSERT_NE(backdrop, nullptr);
    auto* material = dynamic_cast<NConsoleBackdropMaterial*>(backdrop->mMaterial);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->mUseMenuOpacity, 1);
    EXPECT_TRUE(Group(NBaseGame::kMenuBackdropGroup)->GetRenderables().Contains(backdrop));
    // The backdrop exists and sits in its group from the start, but stays hidden while no menu is
    // open.
    EXPECT_FALSE(backdrop->IsVisible());
    delete menu;
}

TEST_F(MenuDrawingTest, TheBackdropShowsWhileMenusAreOpenAndCoversTheScreensHeight)
{
    NMenuBackdrop* backdrop = Menus().GetBackdrop();
    ASSERT_NE(backdrop, nullptr);
    const NAppServices& services = mGame->GetServices();
    ASSERT_NE(services.menus, nullptr);
    EXPECT_EQ(services.menus->BackdropOpacity(), 0.0f);
    Menus().OpenMenu(new NMenu());
    // Opening only takes effect in the next update, which also shows the backdrop.
    Menus().Update(0.0f);
    EXPECT_TRUE(backdrop->IsVisible());
    EXPECT_EQ(backdrop->mMatrix.m[0], 1.0f);
    // The vertical scale is the full screen height, negated to flip the y axis.
    EXPECT_EQ(backdrop->mMatrix.m[5], -float(kHeight));
    EXPECT_EQ(backdrop->mMatrix.m[10], 0.0f);
    EXPECT_EQ(services.menus->BackdropOpacity(), 1.0f);
    Menus().CloseAll(NMenuMgr::kBack);
    // The times are absolute, not steps. The second update lies a full second after the first,
    // which leaves the closing fade ample time to finish.
    Menus().Update(1.0f);
    Menus().Update(2.0f);
    EXPECT_FALSE(backdrop->IsVisible());
    EXPECT_EQ(services.menus->BackdropOpacity(), 0.0f);
}

TEST_F(MenuDrawingTest, TheMaterialsReadTheFadeSlideAndOffsetsOfTheMenus)
{
    const NAppServices& services = mGame->GetServices();
    ASSERT_NE(services.menus, nullptr);
    // With no menu open the colour is opaque white, so materials draw unchanged.
    EXPECT_EQ(services.menus->OpacityColor(), 0xFFFFFFFFu);
    Menus().OpenMenu(new NMenu());
    Menus().Update(0.0f);
    Menus().Update(1.0f);
    Menus().OpenMenu(new OffsetMenu());
    Menus().Update(1.0f);  // the first fades out
    Menus().Update(1.3f);  // the second is pushed and fades in
    Menus().Update(1.4f);  // 0.1 of its 0.25 s
    ASSERT_EQ(Menus().GetFadeState(), NMenuMgr::kFadingIn);
    const uint32_t colour = services.menus->OpacityColor();
    EXPECT_EQ(colour & 0x00FFFFFFu, 0x00FFFFFFu);
    // Only the alpha byte carries the fade, cut to a whole number: a fade of 0.5 would give 127.
    EXPECT_EQ(colour >> 24, uint32_t(Menus().GetFade() * 255.0f));
    EXPECT_EQ(services.menus->SlideOffset(), Menus().GetSlideOffset());
    EXPECT_GT(services.menus->SlideOffset(), 0.0f) << "a forward transition enters from the right";
    // The open OffsetMenu turns 0.5 into 0.75 and sets the title offset to -0.5. It has no
    // vertical override, so y comes back as it went in.
    float x = 0.5f;
    services.menus->AdjustOffset(NMenuServices::kMenuOffsetX, x);
    EXPECT_EQ(x, 0.75f);
    float title = 0.0f;
    services.menus->AdjustOffset(NMenuServices::kMenuOffsetTitleY, title);
    EXPECT_EQ(title, -0.5f);
    float y = 0.0f;
    services.menus->AdjustOffset(NMenuServices::kMenuOffsetY, y);
    EXPECT_EQ(y, 0.0f);
}

TEST_F(MenuDrawingTest, MenuMaterialsPlaceMenuSpaceInTheFourThirdsArea)
{
    NDefaultHUDMaterial_Menu material;
    // 1280 x 720: the 4:3 area is 960 pixels wide, 160 beside it on each
    // side; a menu unit is 720 / 768 pixel.
    const float halfWidth = 0.75f * (1280.0f / 720.0f) * 512.0f;
    // The half width is 0.75 * 1.7778 * 512 = 682.67 menu units: half the screen's width, side
    // areas included. Half the height is 384 of 768 units.
    EXPECT_FLOAT_EQ(Bound(material, "invHalfScreenWidth"), 1.0f / halfWidth);
    EXPECT_FLOAT_EQ(Bound(material, "invHalfScreenHeight"), 1.0f / 384.0f);
    // The 160 pixels beside the area are 170.67 menu units, negative because the offset is
    // subtracted from x.
    const float offset = -160.0f * 768.0f / 720.0f;
    EXPECT_NEAR(Bound(material, "xOffset"), offset, 0.01f);
    EXPECT_FLOAT_EQ(Bound(material, "yOffset"), 0.0f);
    // x 0 of menu space lands on the 4:3 area's left edge, x 512 in the middle.
    EXPECT_NEAR((0.0f - offset) / halfWidth - 1.0f, -960.0f / 1280.0f, 1e-5f);
    // Worked through, x 0 gives 170.67 / 682.67 - 1 = -0.75, and x 512 gives 682.67 / 682.67 - 1 =
    // 0.
    EXPECT_NEAR((512.0f - offset) / halfWidth - 1.0f, 0.0f, 1e-5f);

    // A slide of 1 moves the menus by half the 4:3 area to the right.
    auto* menu = new NMenu();
    Menus().OpenMenu(menu);
    Menus().Update(0.0f);
    Menus().Update(0.2f);
    const float slide = Menus().GetSlideOffset();
    // Without a slide under way the last check would pass even if the material ignored it.
    ASSERT_GT(slide, 0.0f);
    // The offset is subtracted from x, so making it smaller moves the menu right. 512 is half of
    // the 1024 units of menu width.
    EXPECT_NEAR(Bound(material, "xOffset"), offset - 512.0f * slide, 0.01f);
}

TEST_F(MenuDrawingTest, TheMenuFontIsTheApplicationsAndMeasuresNothingWithoutOne)
{
    EXPECT_EQ(NMenuMgr::GetMenuFont(), nullptr) << "no font made yet";
    NStreamMgr::GetInstance()->AddPackageSource(VELK_PACKAGE_DIR "/Engine.npk");
    NDefaultFont font;
    ASSERT_GT(font.GetMetrics().mHeight, 0) << "the engine package's font map";
    // The assets only point at this local font, so the pointer is cleared at the end of the test,
    // before the font is destroyed.
    mGame->GetEngineAssets().mMenuFont = &font;
    NMenuFont* menuFont = NMenuMgr::GetMenuFont();
    ASSERT_NE(menuFont, nullptr);
    EXPECT_EQ(menuFont->GetSize(), float(font.GetMetrics().mHeight));
    // Starting at -1 shows that both results are really written.
    float width = -1.0f, height = -1.0f;
    menuFont->MeasureText(NString("Quendle"), 2.0f, 2.0f, width, height);
    float fontWidth = 0.0f, fontHeight = 0.0f;
    // The menu font must give the same size as the font it wraps; 7 is the number of characters in
    // the text.
    font.MeasureText("Quendle", 7, fontWidth, fontHeight, 2.0f, 2.0f);
    EXPECT_EQ(width, fontWidth);
    EXPECT_EQ(height, fontHeight);
    menuFont->DrawTextShadowed(NString("Quendle"), 10.0f, 20.0f, 2.0f, 2.0f, NColor32(255, 255, 255, 128),
                               NColor32(255, 255, 255, 128), false, 2.0f, 2.0f, NColor32(0, 0, 0, 255));
    ASSERT_EQ(font.GetQueue().GetCount(), 2u) << "the shadow, then the text";
    // The second entry is the text itself, which must stay at the given position; only the shadow
    // may be shifted.
    EXPECT_EQ(font.GetQueue()[1].mX, 10.0f);
    EXPECT_EQ(font.GetQueue()[1].mY, 20.0f);
    EXPECT_EQ(font.GetQueue()[1].mTopColor, PackRGBA(255, 255, 255, 128));
    mGame->GetEngineAssets().mMenuFont = nullptr;
}

TEST_F(MenuDrawingTest, TheLogoSplashShowsItsFlatLogoWithItsColourFactorUntilItEnds)
{
    NStreamMgr::GetInstance()->AddPackageSource(VELK_PACKAGE_DIR "/Engine.npk");
    // Static, so the table placed in the services outlives the test body. Its openTitle returns
    // false, so ending the splash opens no title menu here.
    static FakeMenus titleHeld; // what the end of the splash opens
    mGame->GetServices().menus = titleHeld.Use(mGame->GetServices().menus);
    titleHeld.openTitle = [] { return false; };
    NLogoSplashCinematic splash;
    EXPECT_EQ(splash.GetLogoQuad(), nullptr) << "nothing before it begins";
    splash.Begin();
    NMesh* quad = splash.GetLogoQuad();
    ASSERT_NE(quad, nullptr);
    EXPECT_TRUE(Group(NBaseGame::kDefaultTitleScreenGroup)->GetRenderables().Contains(quad));
    ASSERT_NE(dynamic_cast<NVUXMaterial*>(quad->mMaterial), nullptr);
    // At its start the flat logo is not shown yet.
    EXPECT_EQ(splash.GetFrame().quadColor, 0.0f);
    // The frame's factor fills red, green and blue, while alpha stays 1: a factor of 0 draws the
    // logo black, not transparent.
    EXPECT_EQ(BoundVector(*quad->mMaterial, "ModColor"), (std::vector<float>{0.0f, 0.0f, 0.0f, 1.0f}));
    splash.End(false);
    // Ending the splash must both drop the quad and take it out of its render group.
    EXPECT_EQ(splash.GetLogoQuad(), nullptr);
    EXPECT_EQ(Group(NBaseGame::kDefaultTitleScreenGroup)->GetRenderables().GetCount(), 0u);
    // The MenuDrawingTest destructor does not destroy the audio manager, so this test does it
    // itself.
    NAudioMgr::DestroyInstance();
}
} // namespace
