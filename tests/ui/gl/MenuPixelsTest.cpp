// A menu drawn on the OpenGL device with the materials and font a program
// gives the menus: its item's text lands inside the box measured for it in
// the 1024 x 768 menu space (placed in the 4:3 area of a wide window), the
// menu fade dims it, and the underlay and backdrop are drawn behind it.

#include "render/NDefaultHUDMaterial.h"
#include "render/NFont.h"
#include "render/NRenderPass.h"
#include "render/NShaderMgr.h"
#include "render/gl/GLRenderStates.h"
#include "tests/render/gl/PixelTestSupport.h"
#include "audio/NAudioMgr.h"
#include "input/NControlMgr.h"
#include "input/NInputHandler.h"
#include "tests/support/ServiceFakes.h"
#include "ui/MenuServices.h"
#include "ui/NLogoSplashCinematic.h"
#include "ui/NMenu.h"
#include "ui/NMenuBackdrop.h"
#include "ui/NMenuFont.h"
#include "ui/NMenuItem.h"
#include "ui/NMenuMgr.h"
#include "ui/NMenuQuad.h"

#include <memory>
#include <vector>

namespace
{
constexpr float kFrame = 1.0f / 60.0f;

// A rectangle of screen pixels, y downwards.
struct PixelBox
{
    float left, top, right, bottom;

    bool Contains(float x, float y, float margin) const
    {
        return x >= left - margin && x <= right + margin && y >= top - margin && y <= bottom + margin;
    }
};

struct PixelCount
{
    int inside = 0;
    int outside = 0;
    long brightness = 0; // summed over the pixels inside
};

class MenuPixels : public GLPixelTest
{
protected:
    void SetUp() override
    {
        GLPixelTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        NStreamMgr::GetInstance()->AddPackageSource(VELK_PACKAGE_DIR "/Engine.npk");
        InstallGLStateAppliers(*mRenderer); // the effects blend
        mRoot = mRenderer->GetRootPass();
        mClear = ClearChild(mRoot, 0, 0, 0);
        mDraw = Child<NRenderPass_DrawGroups>(mRoot);
        // A game's menu font, whose material places its texts in menu space.
        auto* font = new NDefaultFont();
        auto* material = new NDefaultHUDMaterial_Menu();
        material->LoadResources();
        material->AddParamSource(font);
        font->mMaterial = material;
        mRenderer->FindOrAddRenderGroup(mGame->GetMenuGroupId())->Add(font);
        mGame->GetEngineAssets().mMenuFont = font;
        InstallMenus(mGame->GetServices(), nullptr, GetDrawnMenuEnvironment());
    }

    void TearDown() override
    {
        if (mGame)
        {
            NMenuMgr::DestroyInstance();
            NMenuMgr::SetEnvironment(NMenuEnvironment());
            NFont*& font = mGame->GetEngineAssets().mMenuFont;
            if (font)
            {
                mRenderer->RemoveFromAllRenderGroups(font);
                delete font->mMaterial;
                delete font;
                font = nullptr;
            }
            NShaderMgr::DestroyInstance();
        }
        GLPixelTest::TearDown();
    }

    // The groups of the engine's menu pass, those named drawn in that order.
    void DrawGroups(std::initializer_list<NBaseGame::EngineFixedName> names)
    {
        mDraw->mGroups.RemoveAll();
        for (NBaseGame::EngineFixedName name : names)
            mDraw->mGroups.Add(mRenderer->FindOrAddRenderGroup(NBaseGame::GetFixedNameId(name)));
    }

    // A menu of one entry at the centre of menu space, framed by an underlay,
    // opened and faded in.
    NMenu* OpenMenu()
    {
        auto* menu = new NMenu();
        mItem = menu->AddItem(new NMenuItem(NString("Quendle"), 512.0f, 384.0f, 0, NMenuMgr::GetMenuFont(),
                                            56.0f / NMenuMgr::GetMenuFont()->GetSize(), gNullNameId));
        menu->AddUnderlay(80.0f, 64.0f);
        NMenuMgr::GetInstance()->OpenMenu(menu);
        return menu;
    }

    // One menu update at the engine time given, then a frame drawn with the
    // texts it queued.
    void Frame(float time)
    {
        NFont* font = mGame->GetEngineAssets().mMenuFont;
        font->LateTick(0.0f, 1); // last frame's texts
        NMenuMgr::GetInstance()->Update(time);
        mRenderer->RenderFrame();
    }

    // A box of menu space in screen pixels: the 4:3 area is centred, as
    // high as the window.
    PixelBox ToScreen(float left, float top, float width, float height) const
    {
        const NVideoLayout& layout = mGame->GetLayout();
        const float x0 = -layout.offsetX, y0 = -layout.offsetY;
        const float perUnitX = 1.0f / layout.unitsPerPixelX, perUnitY = 1.0f / layout.unitsPerPixelY;
        return {x0 + left * perUnitX, y0 + top * perUnitY, x0 + (left + width) * perUnitX,
                y0 + (top + height) * perUnitY};
    }

    static PixelCount Count(const PixelBox& box, float margin)
    {
        std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        PixelCount count;
        for (int row = 0; row < kHeight; ++row)
        {
            const float y = float(kHeight - 1 - row);
            for (int column = 0; column < kWidth; ++column)
            {
                const uint8_t* p = &pixels[(size_t(row) * kWidth + column) * 4];
                const int sum = p[0] + p[1] + p[2];
                if (sum < 24)
                    continue;
                if (box.Contains(float(column), y, margin))
                {
                    ++count.inside;
                    count.brightness += sum;
                }
                else
                    ++count.outside;
            }
        }
        return count;
    }

    NRenderPass_Subpasses* mRoot = nullptr;
    NRenderPass_Clear* mClear = nullptr;
    NRenderPass_DrawGroups* mDraw = nullptr;
    NMenuItem* mItem = nullptr;
};

TEST_F(MenuPixels, ItemTextLandsInsideItsMeasuredBoxInTheMenuArea)
{
    ASSERT_GT(mGame->GetLayout().aspect, 1.34f) << "a wide window: the menu area has bars beside it";
    DrawGroups({NBaseGame::kMenuGroup});
    OpenMenu();
    Frame(0.0f);
    Frame(1.0f); // faded in
    ASSERT_GT(mItem->mWidth, 100.0f);
    // The shadow falls 2 units right of and below the text.
    const PixelBox box = ToScreen(mItem->mLeft, mItem->mTop, mItem->mWidth + 2.0f, mItem->mHeight + 2.0f);
    const PixelCount count = Count(box, 1.0f);
    EXPECT_GT(count.inside, 40);
    EXPECT_EQ(count.outside, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MenuPixels, FadingInDimsTheText)
{
    DrawGroups({NBaseGame::kMenuGroup});
    OpenMenu();
    Frame(0.0f);
    Frame(0.1f); // 0.1 of the 0.25 s fade-in
    ASSERT_EQ(NMenuMgr::GetInstance()->GetFadeState(), NMenuMgr::kFadingIn);
    const PixelBox box = ToScreen(mItem->mLeft, mItem->mTop, mItem->mWidth + 2.0f, mItem->mHeight + 2.0f);
    // The slide moves the entering menu; count anywhere on the screen.
    const PixelBox screen{-1e6f, -1e6f, 1e6f, 1e6f};
    const PixelCount fading = Count(screen, 0.0f);
    Frame(1.0f);
    ASSERT_EQ(NMenuMgr::GetInstance()->GetFadeState(), NMenuMgr::kNoFade);
    const PixelCount shown = Count(box, 1.0f);
    EXPECT_GT(fading.inside, 0);
    EXPECT_LT(fading.brightness * 2, shown.brightness);
}

TEST_F(MenuPixels, SlidingMenuIsDrawnRightOfItsPlaceWhileItEnters)
{
    DrawGroups({NBaseGame::kMenuGroup});
    NMenuMgr::GetInstance()->OpenMenu(new NMenu()); // the menu the next one slides over
    Frame(0.0f);
    Frame(1.0f);
    OpenMenu();
    Frame(1.0f + kFrame);  // the first fades out
    Frame(1.5f);           // the second is pushed and starts fading in
    Frame(1.5f + 0.05f);
    ASSERT_EQ(NMenuMgr::GetInstance()->GetFadeState(), NMenuMgr::kFadingIn);
    ASSERT_GT(NMenuMgr::GetInstance()->GetSlideOffset(), 0.0f);
    const PixelBox box = ToScreen(mItem->mLeft, mItem->mTop, mItem->mWidth + 2.0f, mItem->mHeight + 2.0f);
    const PixelBox rightOfIt{box.right + 2.0f, box.top - 1.0f, 1e6f, box.bottom + 1.0f};
    EXPECT_GT(Count(rightOfIt, 0.0f).inside, 0);
}

TEST_F(MenuPixels, UnderlayIsDrawnAroundTheItems)
{
    DrawGroups({NBaseGame::kMenuUnderlayGroup});
    NMenu* menu = OpenMenu();
    Frame(0.0f);
    Frame(1.0f);
    ASSERT_EQ(menu->GetUnderlays().GetCount(), 1u);
    const NMenuUnderlay* underlay = menu->GetUnderlays()[0];
    EXPECT_EQ(underlay->mWidth, mItem->mWidth + 160.0f);
    const PixelBox box = ToScreen(underlay->mLeft, underlay->mTop, underlay->mWidth, underlay->mHeight);
    const PixelCount count = Count(box, 1.0f);
    // The panel's middle is filled; nothing is drawn beyond it.
    EXPECT_GT(count.inside, int((box.right - box.left) * (box.bottom - box.top) / 2));
    EXPECT_EQ(count.outside, 0);
}

TEST_F(MenuPixels, BackdropDarkensTheScreenWhileAMenuIsOpen)
{
    mClear->mColor[0] = mClear->mColor[1] = mClear->mColor[2] = 200;
    DrawGroups({NBaseGame::kMenuBackdropGroup});
    ASSERT_NE(NMenuMgr::GetInstance()->GetBackdrop(), nullptr);
    Frame(0.0f);
    const std::array<int, 4> before = ReadPixel(kWidth / 2, kHeight / 2);
    OpenMenu();
    Frame(kFrame);
    Frame(1.0f);
    const std::array<int, 4> top = ReadPixel(kWidth / 2, kHeight - 2);
    const std::array<int, 4> bottom = ReadPixel(kWidth / 2, 1);
    EXPECT_NEAR(before[0], 200, 1);
    // Half opaque black at the top, three quarters at the bottom.
    EXPECT_NEAR(top[0], 200 * 127 / 255, 4);
    EXPECT_NEAR(bottom[0], 200 * 63 / 255, 4);
}

TEST_F(MenuPixels, TheLogoSplashShowsItsFlatLogoWhileItsColourFactorIsUp)
{
    DrawGroups({NBaseGame::kDefaultTitleScreenGroup});
    static FakeMenus titleHeld; // what the end of the splash opens
    mGame->GetServices().menus = titleHeld.Use(mGame->GetServices().menus);
    titleHeld.openTitle = [] { return false; };
    const PixelBox screen{-1e6f, -1e6f, 1e6f, 1e6f};
    {
        NLogoSplashCinematic splash;
        splash.Begin();
        ASSERT_NE(splash.GetLogoQuad(), nullptr);
        mRenderer->RenderFrame();
        EXPECT_EQ(Count(screen, 0.0f).inside, 0) << "not yet faded in";
        splash.Update(0.0f, 2.8f); // the flat logo at full colour
        ASSERT_EQ(splash.GetFrame().quadColor, 1.0f);
        mRenderer->RenderFrame();
        EXPECT_GT(Count(screen, 0.0f).inside, 100);
        splash.End(false);
        mRenderer->RenderFrame();
        EXPECT_EQ(Count(screen, 0.0f).inside, 0) << "gone with the splash";
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    NAudioMgr::DestroyInstance();
    NControlMgr::DestroyInstance();
    NInputHandler::DestroyInstance();
}
} // namespace
