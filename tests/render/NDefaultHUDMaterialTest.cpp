// The HUD materials' screen parameters for the chosen resolution (1280 x 720):
// pixel positions map to clip space through 2 / width and 2 / height.

#include "render/NDefaultHUDMaterial.h"
#include "render/NEffect.h"
#include "render/NGLTechnique.h"
#include "tests/render/RendererFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
constexpr uint32_t kGLFloat = 0x1406;
constexpr uint32_t kGLFloatVec4 = 0x8B52;

class NDefaultHUDMaterialTest : public RendererFixture
{
protected:
    // The value the material gives the parameter, through a uniform at location.
    std::vector<float> Answer(NMaterial& material, const char* name, int32_t location, uint32_t glType)
    {
        NGLUniform uniform(location, 0, 1, glType);
        NEffectParam parameter(&uniform, NHashedString::FromText(name), kParamTypeFloat, 1, nullptr);
        EXPECT_TRUE(material.SetShaderParam(&parameter, gNullNameId, &material)) << name;
        return mBackend.mUniformValues[location];
    }
};

TEST_F(NDefaultHUDMaterialTest, ScreenParametersFollowTheChosenResolution)
{
    NDefaultHUDMaterial material;
    EXPECT_FLOAT_EQ(Answer(material, "invHalfScreenWidth", 1, kGLFloat).at(0), 0.0015625f);
    EXPECT_FLOAT_EQ(Answer(material, "invHalfScreenHeight", 2, kGLFloat).at(0), 0.0027777778f);
    EXPECT_FLOAT_EQ(Answer(material, "xOffset", 3, kGLFloat).at(0), 0.0f);
    EXPECT_EQ(Answer(material, "modColor", 4, kGLFloatVec4), (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f}));
}
// Answers every parameter it is offered by recording its name.
class RecordingSource : public NShaderParamSource
{
public:
    NRTTIBase* GetOwner() override { return nullptr; }
    bool SetShaderParam(NEffectParam* parameter, NHashedString, NShaderParamSource*) override
    {
        mSeen.push_back(parameter->mNameId);
        return true;
    }
    std::vector<NHashedString> mSeen;
};

TEST_F(NDefaultHUDMaterialTest, TheEnginesMaterialsAreMadeWithTheDrawingObjectsParameters)
{
    const struct
    {
        NDefaultHUDMaterial* (*make)(NShaderParamSource*);
        NHashedString type;
        const char* technique;
    } cases[] = {
        {&CreateDefaultHUDMaterial, NDefaultHUDMaterial::StaticTypeId(), "HUD_WithoutAlpha"},
        {&CreateDefaultGlyphMaterial, NDefaultGlyphMaterial::StaticTypeId(), "HUD_WithAlpha"},
        {&CreateDefaultGlyphMenuMaterial, NDefaultGlyphMaterial_Menu::StaticTypeId(), "HUD_WithAlpha"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.technique);
        RecordingSource drawer;
        std::unique_ptr<NDefaultHUDMaterial> material(c.make(&drawer));
        EXPECT_TRUE(material->GetTypeId() == c.type);
        EXPECT_TRUE(material->mTechniqueId == NHashedString::FromText(c.technique));
        NEffectParam elemTex(nullptr, NHashedString::FromText("elemTex"), kParamTypeTexture, 1, nullptr);
        EXPECT_TRUE(material->SetShaderParam(&elemTex, gNullNameId, material.get()));
        EXPECT_EQ(drawer.mSeen, std::vector<NHashedString>{NHashedString::FromText("elemTex")});
        std::unique_ptr<NDefaultHUDMaterial> alone(c.make(nullptr));
        EXPECT_EQ(alone->GetParamSources().GetCount(), 0u);
    }
}
} // namespace
