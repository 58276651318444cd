// A shown dialog drawn on the OpenGL device: the dialog backdrop entity that
// the first drawing files draws its box with the engine's dialog effect
// exactly where the layout puts it, and the dialog's texts, queued into the
// HUD font, land inside the box with the selected option below the text. The
// font's technique here fills each glyph quad with its vertex colour (the HUD
// effect samples the atlas; that is the effects' own test).

#include "core/NColor.h"
#include "data/NStreamMgr.h"
#include "entity/ComponentAccess.h"
#include "entity/NRenderableComponent.h"
#include "render/NFont.h"
#include "render/NRenderPass.h"
#include "render/gl/GLRenderStates.h"
#include "tests/render/gl/PixelTestSupport.h"
#include "ui/DialogDrawing.h"
#include "ui/NDialogBackdrop.h"
#include "ui/NDialogConsumerComponent.h"

#include <cmath>
#include <memory>
#include <string>

namespace
{
class DialogPixels : public GLPixelTest
{
protected:
    void SetUp() override
    {
        GLPixelTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        NStreamMgr::GetInstance()->AddPackageSource((std::string(VELK_PACKAGE_DIR) + "/Engine.npk").c_str());
        // The dialog effect's render states (blending, no depth), as the
        // program applies them.
        InstallGLStateAppliers(*mRenderer);
        NRenderPass_Subpasses* root = mRenderer->GetRootPass();
        ClearChild(root, 0, 0, 255);
        // The engine path's order: the dialog's box, then the HUD font.
        auto* boxes = Child<NRenderPass_DrawGroups>(root);
        boxes->mGroups.Add(mRenderer->FindOrAddRenderGroup(NHashedString::FromText("__VELK_Dialog_Backdrop_Group")));
        NGLPass* pass = MakePass(mDevice, kVertexColourVertexShader, kVertexColourFragmentShader,
                                 {{kVertexUsagePosition, "position"}, {kVertexUsageColor, "colour"}});
        NRenderGroup* text = DrawGroupWith(root, pass);
        mFont = std::make_unique<NDefaultFont>();
        mFont->mMaterial = mMaterial.get();
        text->Add(mFont.get());
        mGame->GetEngineAssets().mHUDFont = mFont.get();
    }

    void TearDown() override
    {
        if (mGame)
        {
            delete mGame->FindTrackedObject(NHashedString::FromText("Dialog Backdrop"));
            mGame->GetEngineAssets().mHUDFont = nullptr;
        }
        if (mFont)
            mRenderer->RemoveFromAllRenderGroups(mFont.get());
        mFont.reset();
        GLPixelTest::TearDown();
    }

    // Red, green, blue of screen pixel (x, y), y downwards.
    std::array<int, 3> Pixel(int x, int y) const { return At(mScreen, kWidth, x, kHeight - 1 - y); }

    void Render()
    {
        mRenderer->RenderFrame();
        mScreen.assign(size_t(kWidth) * kHeight * 4, 0);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, mScreen.data());
    }

    std::unique_ptr<NDefaultFont> mFont;
    std::vector<uint8_t> mScreen;
};

TEST_F(DialogPixels, TheBoxStandsWhereTheLayoutSaysAndTheTextsInsideIt)
{
    ASSERT_GT(mFont->GetLineHeight(), 0.0f) << "the engine package's default font map";
    NDialogView view;
    view.text = "Quendle greets you";
    view.options.Add(NDialogView::Option{NString("Stay"), false});
    view.options.Add(NDialogView::Option{NString("Go"), true});
    view.x = 60.0f;
    view.y = 80.0f;
    view.width = 960.0f;
    DrawDialog(view);
    const NDialogLayout layout = LayOutDialog(view, *mFont, float(kHeight));
    NEntity* filed = mGame->FindTrackedObject(NHashedString::FromText("Dialog Backdrop"));
    ASSERT_NE(filed, nullptr) << "the first drawing files the backdrop";
    ASSERT_TRUE(filed->IsA(NDialogBackdrop::StaticTypeId()));
    ASSERT_TRUE(GetComponent<NRenderableComponent>(filed)->IsVisible());
    Render();

    const int left = int(std::lround(layout.mLeft)), top = int(std::lround(layout.mTop));
    const int right = int(std::lround(layout.mLeft + layout.mWidth));
    const int bottom = int(std::lround(layout.mTop + layout.mHeight));
    ASSERT_LT(right, kWidth);
    ASSERT_LT(bottom, kHeight);
    // The box: a light frame, a dark fill, the blue screen around it.
    const int middle = (left + right) / 2;
    EXPECT_GT(Pixel(middle, top + 1)[0], 150) << "frame";
    EXPECT_LT(Pixel(middle, (top + bottom) / 2)[2], 120) << "fill";
    EXPECT_GT(Pixel(right - 4, bottom - 4)[2], 0) << "the fill lets some blue through";
    EXPECT_EQ(Pixel(left - 2, top + 5), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(Pixel(right + 2, top + 5), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(Pixel(middle, top - 2), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(Pixel(middle, bottom + 2), (std::array<int, 3>{0, 0, 255}));

    // The texts: white (the line, the grey option is dimmer) and amber (the
    // selected option and its marker), all inside the box.
    int white = 0, amber = 0, outside = 0;
    int lowestWhite = -1, highestAmber = kHeight;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const std::array<int, 3> p = Pixel(x, y);
            const bool isWhite = p == std::array<int, 3>{255, 255, 255};
            const bool isAmber = p == std::array<int, 3>{255, 214, 64};
            if (!isWhite && !isAmber)
                continue;
            if (x < left || x > right || y < top || y > bottom)
                ++outside;
            if (isWhite)
            {
                ++white;
                lowestWhite = std::max(lowestWhite, y);
            }
            else
            {
                ++amber;
                highestAmber = std::min(highestAmber, y);
            }
        }
    EXPECT_GT(white, 30);
    EXPECT_GT(amber, 10);
    EXPECT_EQ(outside, 0);
    EXPECT_LT(lowestWhite, highestAmber) << "the options stand below the text";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DialogPixels, HidingTheBackdropLeavesTheScreenClear)
{
    NDialogView view;
    view.text = "Bye";
    DrawDialog(view);
    NEntity* filed = mGame->FindTrackedObject(NHashedString::FromText("Dialog Backdrop"));
    ASSERT_NE(filed, nullptr);
    GetComponent<NRenderableComponent>(filed)->SetVisible(false);
    mFont->LateTick(0.0f, 1); // the frame's queue is gone
    Render();
    for (int y = 0; y < kHeight; y += 7)
        for (int x = 0; x < kWidth; x += 7)
            ASSERT_EQ(Pixel(x, y), (std::array<int, 3>{0, 0, 255})) << x << "," << y;
}
} // namespace
