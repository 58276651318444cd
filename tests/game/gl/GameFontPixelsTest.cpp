// The game font drawn on the OpenGL device with its own material and the
// engine's HUD effect: the text lands inside the box the font measures for
// it, scaled from the HUD's virtual screen 1080 units high to the window.

#include "core/NColor.h"
#include "game/GameFonts.h"
#include "render/NRenderPass.h"
#include "render/NShaderMgr.h"
#include "tests/render/gl/PixelTestSupport.h"

#include <cstring>
#include <memory>
#include <vector>

namespace
{
// The fixture builds a small render tree, a black clear followed by a group holding the font, so a
// test only has to queue text, render one frame and read the pixels back.
class GameFontPixels : public GLPixelTest
{
protected:
    void SetUp() override
    {
        GLPixelTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that call, so it is checked
        // here; TearDown still runs then, with mFont null.
        if (IsSkipped() || HasFatalFailure())
            return;
        NStreamMgr* streams = NStreamMgr::GetInstance();
        streams->AddPackageSource(VELK_PACKAGE_DIR "/Engine.npk");
        streams->AddPackageSource(VELK_PACKAGE_DIR "/BrackwinHeavy.npk");
        NRenderPass_Subpasses* root = mRenderer->GetRootPass();
        ClearChild(root, 0, 0, 0);
        auto* draw = Child<NRenderPass_DrawGroups>(root);
        NRenderGroup* group = mRenderer->FindOrAddRenderGroup(NHashedString::FromText("Font Group"));
        draw->mGroups.Add(group);
        mFont = std::make_unique<GameFont>();
        mFont->mMaterial = CreateGameFontMaterialInstance();
        group->Add(mFont.get());
    }

    void TearDown() override
    {
        if (mFont)
        {
            // The group holds a plain pointer to the font, so it is taken out before the font
            // dies. The material is deleted through the font, hence before the reset.
            mRenderer->RemoveFromAllRenderGroups(mFont.get());
            delete mFont->mMaterial;
            mFont.reset();
        }
        NShaderMgr::DestroyInstance();
        GLPixelTest::TearDown();
    }

    std::unique_ptr<GameFont> mFont;
};

TEST_F(GameFontPixels, TextDrawsInsideItsMeasuredBoxScaledToTheWindow)
{
    ASSERT_GT(mFont->GetLineHeight(), 30.0f) << "the heavy package's font map";
    ASSERT_NE(mFont->mMaterial->AsMaterial()->mDefaultBinding, nullptr) << "the engine's HUD effect";
    const char* text = "Quendle 1Up";
    const int32_t length = int32_t(strlen(text));
    float width = 0.0f, height = 0.0f;
    mFont->MeasureText(text, length, width, height);
    const float x = 200.0f, y = 300.0f; // virtual units
    mFont->DrawText(text, length, x, y, 1.0f, 1.0f, kFontWhite, kFontWhite);
    mRenderer->RenderFrame();

    // One virtual unit is height / 1080 pixels.
    const float scale = float(kHeight) / 1080.0f;
    // In a window 540 pixels high the scale would be 0.5, putting the text's corner at pixel (100,
    // 150).
    const float left = x * scale, top = y * scale, right = (x + width) * scale, bottom = (y + height) * scale;
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    int inside = 0, outside = 0;
    for (int row = 0; row < kHeight; ++row)
    {
        // glReadPixels returns the bottom row first, while the text's y runs down: row 0 becomes
        // kHeight - 1.
        const float screenY = float(kHeight - 1 - row); // downwards
        for (int column = 0; column < kWidth; ++column)
        {
            const uint8_t* p = &pixels[(size_t(row) * kWidth + column) * 4];
            // Near-black counts as background: (15, 15, 15) is passed over, (16, 0, 0) is counted.
            if (p[0] < 16 && p[1] < 16 && p[2] < 16)
                continue;
            // One pixel of slack on each side allows for rounding and soft glyph edges.
            const bool inBox = column >= left - 1 && column <= right + 1 && screenY >= top - 1 && screenY <= bottom + 1;
            ++(inBox ? inside : outside);
        }
    }
    // Without this minimum a blank frame would pass, since it has nothing outside the box either.
    EXPECT_GT(inside, 40);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
} // namespace
