// The effect compiler over the game's own technique files: the HUD glyphs'
// effect becomes a compiled effect whose technique, pass texts and parameter
// table (types, scopes as annotations, samplers) are the technique files'.

#include "platform/d3d9/fxo/FxoFile.h"
#include "tools/FxoCompile.h"
#include "tools/ToolFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
const std::filesystem::path kFolder = std::filesystem::path(VELK_ASSET_SOURCE_DIR) / "Brackwin";

bool ReadSource(const std::string& name, std::string& text)
{
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadToolFile(kFolder / name, bytes, error))
        return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

TEST(FxoCompile, TheHudGlyphsEffectCarriesItsTechniqueFilesAndParameterTable)
{
    std::string list;
    ASSERT_TRUE(ReadSource("hudglyphs_GLSL.xml", list));
    NFxoFile file;
    std::string error;
    ASSERT_TRUE(CompileEffect("hudglyphs", list, &ReadSource, file, error)) << error;
    ASSERT_EQ(file.mTechniques.size(), 1u);
    EXPECT_EQ(file.mTechniques[0].mName, "HUD_WithAlpha");
    ASSERT_EQ(file.mTechniques[0].mPasses.size(), 1u);
    const NFxoPass& pass = file.mTechniques[0].mPasses[0];
    EXPECT_EQ(pass.mName, "P0");
    std::string vertex;
    ASSERT_TRUE(ReadSource("hudglyphs_HUD_WithAlpha_P0_VS.glsl", vertex));
    EXPECT_EQ(pass.mVertexProgram, vertex);
    EXPECT_NE(pass.mStates.find("[Uniforms]"), std::string::npos);

    const struct
    {
        const char* mName;
        uint32_t mClass;
        uint32_t mType;
        const char* mScope; // null: material, no annotation
    } expected[] = {
        {"invHalfScreenHeight", kFxoClassScalar, kFxoTypeFloat, nullptr},
        {"invHalfScreenWidth", kFxoClassScalar, kFxoTypeFloat, nullptr},
        {"modColor", kFxoClassVector, kFxoTypeFloat, nullptr},
        {"modTex", kFxoClassObject, kFxoTypeTexture, nullptr},
        {"xOffset", kFxoClassScalar, kFxoTypeFloat, nullptr},
        {"yOffset", kFxoClassScalar, kFxoTypeFloat, nullptr},
        {"elemTex", kFxoClassObject, kFxoTypeTexture, "Renderable"},
        {"elemSampler", kFxoClassObject, kFxoTypeSampler2D, nullptr},
        {"modSampler", kFxoClassObject, kFxoTypeSampler2D, nullptr},
    };
    ASSERT_EQ(file.mParameters.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        const NFxoParameter& parameter = file.mParameters[i];
        EXPECT_EQ(parameter.mName, expected[i].mName);
        EXPECT_EQ(parameter.mClass, expected[i].mClass) << expected[i].mName;
        EXPECT_EQ(parameter.mType, expected[i].mType) << expected[i].mName;
        EXPECT_EQ(parameter.mElements, 0u) << expected[i].mName;
        if (expected[i].mScope)
        {
            ASSERT_EQ(parameter.mAnnotations.size(), 1u) << expected[i].mName;
            EXPECT_EQ(parameter.mAnnotations[0].mName, "Scope");
            EXPECT_EQ(parameter.mAnnotations[0].mString, expected[i].mScope);
        }
        else
        {
            EXPECT_TRUE(parameter.mAnnotations.empty()) << expected[i].mName;
        }
    }

    // The written file reads back whole.
    const std::vector<uint8_t> bytes = WriteFxo(file);
    NFxoFile read;
    ASSERT_TRUE(ReadFxo(bytes.data(), bytes.size(), read, error)) << error;
    EXPECT_EQ(read.mParameters.size(), file.mParameters.size());
    EXPECT_EQ(read.mTechniques[0].mPasses[0].mFragmentProgram, pass.mFragmentProgram);
}

TEST(FxoCompile, AMissingPassFileOrAnUnknownUniformTypeIsAnError)
{
    const auto none = [](const std::string&, std::string&) { return false; };
    NFxoFile file;
    std::string error;
    EXPECT_FALSE(CompileEffect("fx", "<technique name=\"T\"><pass name=\"P\"/></technique>", none, file, error));
    EXPECT_EQ(error, "fx_T_P_VS.glsl is missing");

    const auto states = [](const std::string& name, std::string& text) {
        text = name.ends_with("_State.ini") ? "[Uniforms]\nodd: colour,1,material\n" : "";
        return true;
    };
    EXPECT_FALSE(CompileEffect("fx", "<technique name=\"T\"><pass name=\"P\"/></technique>", states, file, error));
    EXPECT_EQ(error, "uniform odd has an unknown type: colour,1,material");
}

} // namespace
