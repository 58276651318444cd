// The HUD materials' screen parameters for the chosen resolution (1280 x 720):
// pixel positions map to clip space through 2 / width and 2 / height.

#include "render/NDefaultHUDMaterial.h"

#include "data/NStreamMgr.h"
#include "render/NEffect.h"
#include "render/NGLTechnique.h"
#include "render/NTexture.h"
#include "tests/render/ImageBytes.h"
#include "tests/render/RendererFixture.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kGLFloat = 0x1406;
constexpr uint32_t kGLFloatVec4 = 0x8B52;
constexpr uint32_t kGLSampler2D = 0x8B5E;

// Puts one question at a time to a material and reads the reply where the recording backend keeps
// it, so the tests compare the floats that reached the uniform rather than fields of the material.
class NDefaultHUDMaterialTest : public RendererFixture
{
protected:
    // The value the material gives the parameter, through a uniform at location.
    std::vector<float> Answer(NMaterial& material, const char* name, int32_t location, uint32_t glType)
    {
        // The backend keys its values by location, so each question in a test takes a location of
        // its own; with a shared one, an earlier answer could pass for a missing one.
        NGLUniform uniform(location, 0, 1, glType);
        NEffectParam parameter(&uniform, NHashedString::FromText(name), kParamTypeFloat, 1, nullptr);
        // Not an ASSERT: gtest's fatal macros return without a value, which a function returning a
        // vector cannot do.
        EXPECT_TRUE(material.SetShaderParam(&parameter, gNullNameId, &material)) << name;
        return mBackend.mUniformValues[location];
    }
};

TEST_F(NDefaultHUDMaterialTest, ScreenParametersFollowTheChosenResolution)
{
    NDefaultHUDMaterial material;
    // 2 / 1280 is 0.0015625 and 2 / 720 is 0.0027777778. Using at(0) throws on an empty answer
    // instead of reading past it.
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
        // One pointer type fits the three factories because they all return NDefaultHUDMaterial
        // pointers; the type id then tells which class was made.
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
        // Declared before the material that is handed its address, so it is destroyed after it.
        RecordingSource drawer;
        std::unique_ptr<NDefaultHUDMaterial> material(c.make(&drawer));
        EXPECT_TRUE(material->GetTypeId() == c.type);
        EXPECT_TRUE(material->mTechniqueId == NHashedString::FromText(c.technique));
        // No uniform is needed, as the recorder takes just the name id. The list must hold elemTex
        // exactly once, so the question reached the drawer a single time.
        NEffectParam elemTex(nullptr, NHashedString::FromText("elemTex"), kParamTypeTexture, 1, nullptr);
        EXPECT_TRUE(material->SetShaderParam(&elemTex, gNullNameId, material.get()));
        EXPECT_EQ(drawer.mSeen, std::vector<NHashedString>{NHashedString::FromText("elemTex")});
        std::unique_ptr<NDefaultHUDMaterial> alone(c.make(nullptr));
        EXPECT_EQ(alone->GetParamSources().GetCount(), 0u);
    }
}
// A menu quad's material going with the game's menus: its effect lets go of
// the element texture before the texture goes, so no parameter is found still
// holding it.
TEST_F(NDefaultHUDMaterialTest, AMaterialGoingReleasesItsEffectBeforeItsElementTexture)
{
    ScopedEnv unattended("VELK_UNATTENDED", "1");
    TempFolder data;
    NStreamMgr::GetInstance()->AddDirectorySource(data.Path().c_str());
    // Technique HUD and pass P0 supply the middle of the next file names, as in
    // __Test_Quad_HUD_P0_VS.glsl.
    data.WriteFile("__Test_Quad_GLSL.xml", "<technique name=\"HUD\"><pass name=\"P0\"/></technique>");
    data.WriteFile("__Test_Quad_HUD_P0_VS.glsl", "void main() {}");
    data.WriteFile("__Test_Quad_HUD_P0_PS.glsl", "void main() {}");
    // The elemSampler section ties the material-scope texture elemTex to the sampler uniform that
    // the backend is told to report.
    data.WriteFile("__Test_Quad_HUD_P0_State.ini", "[Uniforms]\nelemTex=texture,1,material\n[elemSampler]\nTexture=elemTex\n");
    const std::vector<uint8_t> dds = MakeDDS(4, 4, "DXT1", 0, 1, 8);
    data.WriteFile("__test_elem.dds", std::string(dds.begin(), dds.end()));
    // Has to be set before LoadResources, which builds the program these uniforms belong to.
    mBackend.mNextUniforms = {{"elemSampler", kGLSampler2D}};

    // A raw pointer, because the moment of deletion is what the test is about.
    auto* material = new NSingleHUDMaterial();
    material->mEffectFile = "__Test_Quad.fxo";
    material->mEffectId = NHashedString::FromText("__Test_Quad Shader");
    material->mTechniqueId = NHashedString::FromText("HUD");
    material->mElementTextureFile = "__test_elem.dds";
    material->mElementTextureId = NHashedString::FromText("__TEST_ELEMENT_TEXTURE");
    material->LoadResources();
    NEffect* effect = NShaderMgr::GetInstance()->FindEffect(material->mEffectId);
    ASSERT_NE(effect, nullptr);
    NGLTechniqueTable* table = effect->GetDeviceEffect();
    ASSERT_TRUE(table != nullptr && table->mTechniques.GetCount() == 1 && table->mTechniques[0]->mPasses.GetCount() == 1);
    NEffectParam* element = nullptr;
    for (NEffectParamList* list : effect->GetParamSet(table->mTechniques[0]->mPasses[0])->mLists)
    {
        if (list == nullptr)
            continue;
        for (NEffectParam* param : list->mParams)
        {
            // Parameters are stored under case-insensitive ids, so the name is converted before
            // comparing.
            if (param->mNameId == NHashedString::FromText("elemTex").MakeCaseInsensitive())
                element = param;
        }
    }
    ASSERT_NE(element, nullptr);
    element->SetTexture(material->mElementTextureId); // as the last draw left it
    // Unless the parameter really holds the texture here, the checks after the deletion would
    // prove nothing.
    ASSERT_NE(NTextureMgr::GetInstance()->GetBoundTexture(element), nullptr);

    delete material;
    // The ids are built from text again because the material that held them is gone.
    EXPECT_EQ(NShaderMgr::GetInstance()->FindEffect(NHashedString::FromText("__Test_Quad Shader")), nullptr);
    EXPECT_EQ(NTextureMgr::GetInstance()->Find(NHashedString::FromText("__TEST_ELEMENT_TEXTURE")), nullptr);
    // The registries show that effect and texture are gone but not in which order, so the log is
    // searched for the message.
    std::ifstream log(mHome.Path() + "/My Games/VELK Base Game/Logs/Log.txt");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("pending deletion"), std::string::npos) << text;
    // Drops the directory source while its folder still exists, and keeps it from later tests.
    NStreamMgr::DestroyInstance();
}
} // namespace
