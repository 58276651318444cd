// The effect compiler over the game's own technique files: the HUD glyphs'
// effect becomes a compiled effect whose technique, pass texts and parameter
// table (types, scopes as annotations, samplers) are the technique files'.

#include "d3d9/layer/fxo/FxoFile.h"
#include "tools/FxoCompile.h"
#include "tools/ToolFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
// The game's technique files, and those the data build copies into its
// package from the one file they repeat, as fxoc reads them.
const std::filesystem::path kFolders[] = {
    std::filesystem::path(VELK_ASSET_SOURCE_DIR) / "Brackwin",
    std::filesystem::path(VELK_PACKAGE_DIR) / "assets" / "generated" / "shaders" / "Brackwin"};

// Tries the folders in order and takes the first file that can be read, so a source file wins over
// a generated one of the same name. When neither has it, text is left as it was and the result is
// false; the error of each folder is dropped because a miss in the first one is normal.
bool ReadSource(const std::string& name, std::string& text)
{
    for (const std::filesystem::path& folder : kFolders)
    {
        std::vector<uint8_t> bytes;
        std::string error;
        if (ReadToolFile(folder / name, bytes, error))
        {
            text.assign(bytes.begin(), bytes.end());
            return true;
        }
    }
    return false;
}

TEST(FxoCompile, TheHudGlyphsEffectCarriesItsTechniqueFilesAndParameterTable)
{
    // The technique list is read here, while CompileEffect asks for the files of the passes
    // itself, through ReadSource, by names built from effect, technique and pass.
    std::string list;
    ASSERT_TRUE(ReadSource("hudglyphs_GLSL.xml", list));
    NFxoFile file;
    std::string error;
    ASSERT_TRUE(CompileEffect("hudglyphs", list, &ReadSource, file, error)) << error;
    ASSERT_EQ(file.mTechniques.size(), 1u);
    EXPECT_EQ(file.mTechniques[0].mName, "HUD_WithAlpha");
    ASSERT_EQ(file.mTechniques[0].mPasses.size(), 1u);
    // Refers into file, so file must stay unchanged while the checks below use it.
    const NFxoPass& pass = file.mTechniques[0].mPasses[0];
    EXPECT_EQ(pass.mName, "P0");
    std::string vertex;
    ASSERT_TRUE(ReadSource("hudglyphs_HUD_WithAlpha_P0_VS.glsl", vertex));
    EXPECT_EQ(pass.mVertexProgram, vertex);

    // Inputs by declaration usage and index, render and sampler states by
    // Direct3D's numbers, in the state file's order.
    const std::vector<std::tuple<std::string, uint32_t, uint32_t>> inputs = {
        {"color", 10, 0}, {"position", 0, 0}, {"texcoord", 5, 0}, {"texcoord1", 5, 1}};
    // The sizes are asserted before the loop because it indexes both lists; a shorter list in the
    // pass would be read past its end.
    ASSERT_EQ(pass.mInputs.size(), inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        // The name texcoord1 splits into usage 5 and index 1, while texcoord is the same usage
        // with index 0.
        EXPECT_EQ(pass.mInputs[i].mName, std::get<0>(inputs[i]));
        EXPECT_EQ(pass.mInputs[i].mUsage, std::get<1>(inputs[i])) << pass.mInputs[i].mName;
        EXPECT_EQ(pass.mInputs[i].mUsageIndex, std::get<2>(inputs[i])) << pass.mInputs[i].mName;
    }
    // Turns states into plain pairs so that whole lists can be compared at once, order included.
    const auto pairs = [](const std::vector<NFxoState>& states) {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const NFxoState& state : states)
            out.emplace_back(state.mType, state.mValue);
        return out;
    };
    using States = std::vector<std::pair<uint32_t, uint32_t>>;
    EXPECT_EQ(pairs(pass.mRenderStates),
              (States{{27, 1}, {19, 5}, {20, 6}, {15, 0}, {7, 0}, {14, 0}, {22, 1}, {8, 3}, {195, 0}}));
    ASSERT_EQ(pass.mSamplers.size(), 2u);
    EXPECT_EQ(pass.mSamplers[0].mName, "elemSampler");
    EXPECT_EQ(pass.mSamplers[0].mTexture, "elemTex");
    EXPECT_EQ(pairs(pass.mSamplers[0].mStates), (States{{1, 3}, {2, 3}, {5, 2}, {6, 2}, {7, 0}}));
    EXPECT_EQ(pass.mSamplers[1].mName, "modSampler");
    EXPECT_EQ(pass.mSamplers[1].mTexture, "modTex");
    EXPECT_EQ(pairs(pass.mSamplers[1].mStates), (States{{1, 1}, {2, 1}, {5, 1}, {6, 1}, {7, 0}}));

    // The table is compared by position, so its order is part of the check: the material uniforms
    // first, then the scoped texture, then the samplers.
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
        // Only elemTex has a scope, and it must carry a single Scope annotation with that text;
        // for the others any annotation is a failure.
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
    // Reads into a fresh object so that nothing can be left over from file, then compares counts,
    // the fragment text and the second sampler's states.
    NFxoFile read;
    ASSERT_TRUE(ReadFxo(bytes.data(), bytes.size(), read, error)) << error;
    EXPECT_EQ(read.mParameters.size(), file.mParameters.size());
    EXPECT_EQ(read.mTechniques[0].mPasses[0].mFragmentProgram, pass.mFragmentProgram);
    EXPECT_EQ(pairs(read.mTechniques[0].mPasses[0].mSamplers[1].mStates), pairs(pass.mSamplers[1].mStates));
    EXPECT_EQ(read.mTechniques[0].mPasses[0].mInputs.size(), inputs.size());
}

TEST(FxoCompile, AMissingPassFileOrAnUnknownUniformTypeIsAnError)
{
    // With a reader that finds nothing, the compile has to stop with the name of the vertex file,
    // put together from effect fx, technique T, pass P and the suffix VS.
    const auto none = [](const std::string&, std::string&) { return false; };
    NFxoFile file;
    std::string error;
    EXPECT_FALSE(CompileEffect("fx", "<technique name=\"T\"><pass name=\"P\"/></technique>", none, file, error));
    EXPECT_EQ(error, "fx_T_P_VS.glsl is missing");

    // Finds every file but leaves all except the state file empty, so the compile gets past the
    // missing-file check and fails on the uniform. The type word colour is not one it knows, and
    // the message quotes the whole value.
    const auto states = [](const std::string& name, std::string& text) {
        text = name.ends_with("_State.ini") ? "[Uniforms]\nodd: colour,1,material\n" : "";
        return true;
    };
    EXPECT_FALSE(CompileEffect("fx", "<technique name=\"T\"><pass name=\"P\"/></technique>", states, file, error));
    EXPECT_EQ(error, "uniform odd has an unknown type: colour,1,material");
}

} // namespace
