// Text of the engine's default font drawn on the OpenGL device: every glyph
// quad lands inside the box the font measures for the text, and the box is
// not empty; and a batch maps only what it draws. The technique here fills
// each quad with its vertex colour (the engine's HUD effect samples the
// atlas; that is the effects' own test).

#include "core/NColor.h"
#include "data/NStreamMgr.h"
#include "render/NFont.h"
#include "render/NRenderGroup.h"
#include "render/NRenderPass.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/render/gl/GLTestSupport.h"
#include "tests/support/GLCallCounter.h"

#include <cstring>
#include <memory>
#include <vector>

namespace
{
class NFontPixels : public GLRendererTest
{
protected:
    void SetUp() override
    {
        GLRendererTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        NStreamMgr::GetInstance()->AddPackageSource(VELK_PACKAGE_DIR "/Engine.npk");
        NRenderPass_Subpasses* root = mRenderer->GetRootPass();
        auto* clear = mRenderer->FindOrAddPass<NRenderPass_Clear>(gNullNameId);
        clear->mClearColor = true;
        clear->mClearDepth = true;
        clear->mColor[3] = 255;
        root->mChildren.Add(clear);
        auto* draw = mRenderer->FindOrAddPass<NRenderPass_DrawGroups>(gNullNameId);
        root->mChildren.Add(draw);
        NGLPass* pass = MakePass(mDevice, kVertexColourVertexShader, kVertexColourFragmentShader,
                                 {{kVertexUsagePosition, "position"}, {kVertexUsageColor, "colour"}});
        mEffect = std::make_unique<NEffect>(NHashedString::FromText("Text"), MakeTable({MakeTechnique("Text", {pass})}));
        mMaterial.reset(MakeMaterial(*mEffect, "Text"));
        mFont = std::make_unique<NDefaultFont>();
        mFont->mMaterial = mMaterial.get();
        NRenderGroup* group = mRenderer->FindOrAddRenderGroup(NHashedString::FromText("Text"));
        group->Add(mFont.get());
        draw->mGroups.Add(group);
    }

    void TearDown() override
    {
        if (mFont)
            mRenderer->RemoveFromAllRenderGroups(mFont.get());
        mFont.reset();
        mMaterial.reset();
        mEffect.reset();
        GLRendererTest::TearDown();
        NStreamMgr::DestroyInstance();
    }

    // The back buffer as red, green, blue, alpha, bottom row first.
    static std::vector<uint8_t> ReadScreen()
    {
        std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    std::unique_ptr<NEffect> mEffect;
    std::unique_ptr<NMaterial> mMaterial;
    std::unique_ptr<NDefaultFont> mFont;
};

TEST_F(NFontPixels, TextDrawsInsideItsMeasuredBoxAndNowhereElse)
{
    ASSERT_GT(mFont->GetLineHeight(), 0.0f) << "the engine package's default font map";
    const char* text = "Quendle 0.1\n> help_";
    const int32_t length = int32_t(strlen(text));
    float width = 0.0f, height = 0.0f;
    mFont->MeasureText(text, length, width, height);
    const float x = 20.0f, y = 30.0f;
    mFont->DrawText(text, length, x, y, 1.0f, 1.0f, PackRGBA(255, 255, 0, 255), PackRGBA(255, 255, 0, 255));
    mRenderer->RenderFrame();

    const std::vector<uint8_t> pixels = ReadScreen();
    int inside = 0, outside = 0;
    for (int row = 0; row < kHeight; ++row)
    {
        const float top = float(kHeight - 1 - row); // screen y, downwards
        for (int column = 0; column < kWidth; ++column)
        {
            const uint8_t* p = &pixels[(size_t(row) * kWidth + column) * 4];
            if (p[0] == 0 && p[1] == 0 && p[2] == 0)
                continue;
            // A pixel of the box's border may take either side.
            const bool inBox = column >= x - 1 && column <= x + width + 1 && top >= y - 1 && top <= y + height + 1;
            ++(inBox ? inside : outside);
        }
    }
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A text's batch maps the streams the pass reads (positions and colours: 16
// bytes a vertex) for the glyph quads laid out alone, and draws them all.
TEST_F(NFontPixels, TextMapsOnlyTheQuadsItDraws)
{
    const char* text = "Quendle";
    mFont->DrawText(text, int32_t(strlen(text)), 20.0f, 30.0f, 1.0f, 1.0f, PackRGBA(255, 255, 0, 255),
                    PackRGBA(255, 255, 0, 255));
    GLCallCounter counter(mDevice);
    mRenderer->RenderFrame();
    ASSERT_EQ(counter.GetDraws(), 1u) << counter.Describe();
    EXPECT_EQ(counter.GetMappedBytes(), 7u * 4 * 16) << "seven glyph quads";
    EXPECT_EQ(counter.GetDrawnBytes(), counter.GetMappedBytes());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
} // namespace
