// The engine's render path as the build packs it, loaded on a real device:
// changing [Video] Brightness or HighPerfMode at run time selects the final
// pass's technique and points the Pre-HUD target setter at the Pre-HUD
// texture, or in high-performance mode straight at the final texture with
// the Pre-HUD pass off.

#include "data/NConfigVar.h"
#include "data/NStreamMgr.h"
#include "entity/CreatorChains.h"
#include "render/NEffect.h"
#include "render/NGLTechnique.h"
#include "render/NPassMaterials.h"
#include "render/NRenderGroup.h"
#include "render/NRenderPathLoader.h"
#include "render/NTexture.h"
#include "tests/render/gl/PixelTestSupport.h"

#include <string>

namespace
{
class EnginePathSettings : public GLPixelTest
{
protected:
    void SetUp() override
    {
        GLPixelTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        NStreamMgr::GetInstance()->AddPackageSource((std::string(VELK_PACKAGE_DIR) + "/Engine.npk").c_str());
        // The engine's entries of the chains the path's elements and materials go through.
        RenderPathParserList.AddUnique(&NRenderPathLoader::ParseElement);
        MaterialCreatorList.AddUnique(&CreateEnginePassMaterial);
        mGame->CreateRenderPasses();
        const NRenderGroup* group = mRenderer->FindRenderGroup(mGame->GetFinalGroupId());
        ASSERT_NE(group, nullptr);
        ASSERT_GT(group->GetRenderables().GetCount(), 0u);
        mFinal = DynamicCast<NFinalPassMaterial>(group->GetRenderables()[0]->mMaterial);
        ASSERT_NE(mFinal, nullptr);
        mSetter = mRenderer->GetRenderPass<NRenderPass_SetTarget>(mGame->GetPreHUDRTSetterId());
        mPreHUDPass = mRenderer->GetRenderPass<NRenderPass_Subpasses>(mGame->GetPreHUDPassId());
        ASSERT_NE(mSetter, nullptr);
        ASSERT_NE(mPreHUDPass, nullptr);
    }

    void Set(const char* section, const char* key, const char* text)
    {
        const NHashedString sectionId = section ? NHashedString::FromText(section) : gNullNameId;
        ASSERT_TRUE(NConfigVarMgr::GetInstance().SetFromText(sectionId, NHashedString::FromText(key), text));
    }

    std::string FinalTechnique() const
    {
        const NTechniqueBinding* binding = mFinal->mDefaultBinding;
        return binding && binding->mTechnique ? binding->mTechnique->mName.GetText() : "";
    }

    static NRenderTarget* TargetOf(const char* texture)
    {
        const NTexture* found = NTextureMgr::GetInstance()->Find(NHashedString::FromText(texture));
        return found ? found->GetRenderTarget() : nullptr;
    }

    NFinalPassMaterial* mFinal = nullptr;
    NRenderPass_SetTarget* mSetter = nullptr;
    NRenderPass_Subpasses* mPreHUDPass = nullptr;
};

TEST_F(EnginePathSettings, BrightnessAndHighPerfModeRetargetThePathAtRunTime)
{
    NRenderTarget* preHUD = TargetOf("__VELK_PreHUD_Pass_Texture");
    NRenderTarget* finalTarget = TargetOf("__VELK_Final_Pass_Texture");
    ASSERT_NE(preHUD, nullptr);
    ASSERT_NE(finalTarget, nullptr);
    EXPECT_EQ(FinalTechnique(), "FinalPassTechnique_NoEffects") << "the material's first technique";

    const struct
    {
        const char* mSection;
        const char* mKey;
        const char* mValue;
        const char* mTechnique;
        bool mHighPerf;
    } steps[] = {
        {"Video", "Brightness", "0.5", "FinalPassTechnique", false},
        {"Video", "Brightness", "-0.25", "FinalPassTechnique", false},
        {nullptr, "HighPerfMode", "true", "FinalPassTechnique_Fast", true},
        {"Video", "Brightness", "0", "FinalPassTechnique_Fast", true},
        {nullptr, "HighPerfMode", "false", "FinalPassTechnique_NoEffects", false},
        {"Video", "Brightness", "1", "FinalPassTechnique", false},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(std::string(step.mKey) + " " + step.mValue);
        Set(step.mSection, step.mKey, step.mValue);
        EXPECT_EQ(FinalTechnique(), step.mTechnique);
        // The targets are looked up again: a reset may make them anew.
        EXPECT_EQ(mSetter->mTarget, TargetOf(step.mHighPerf ? "__VELK_Final_Pass_Texture"
                                                            : "__VELK_PreHUD_Pass_Texture"));
        EXPECT_EQ(mPreHUDPass->mEnabled, !step.mHighPerf);
        mRenderer->RenderFrame();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}
} // namespace
