// Compiled effect files through our D3DX effect and the Direct3D build's
// parameter scan: the annotation table ("Scope", "AutoGen", the last one
// winning, struct members scanned on their own), the kinds registered, the
// technique map, and files that are not whole effects.

#include "d3d9/backend/render/ND3D9Effect.h"
#include "d3d9/layer/d3d/D3D9Layer.h"
#include "d3d9/layer/fxo/FxoFile.h"
#include "tests/d3d9/layer/d3d/D3D9TestDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Builds a string annotation the way a compiled file carries it: object class, string type, text
// in mString. The scan reads the text to pick one of four lists, so the spelling passed in is part
// of the test.
NFxoAnnotation ScopeAnnotation(const char* value)
{
    NFxoAnnotation annotation;
    annotation.mName = "Scope";
    annotation.mClass = kFxoClassObject;
    annotation.mType = kFxoTypeString;
    annotation.mString = value;
    return annotation;
}

// The value goes in mValue as 1 or 0 under scalar class and bool type. The name is a parameter so
// that tests can vary its case and also add annotations other than AutoGen.
NFxoAnnotation BoolAnnotation(const char* name, bool value)
{
    NFxoAnnotation annotation;
    annotation.mName = name;
    annotation.mClass = kFxoClassScalar;
    annotation.mType = kFxoTypeBool;
    annotation.mValue = value ? 1 : 0;
    return annotation;
}

// An element count of 0 means the parameter is not an array. Struct members are not set here; the
// caller adds them to mMembers afterwards.
NFxoParameter Parameter(const char* name, uint32_t parameterClass, uint32_t type, uint32_t elements = 0,
                        std::vector<NFxoAnnotation> annotations = {})
{
    NFxoParameter parameter;
    parameter.mName = name;
    parameter.mClass = parameterClass;
    parameter.mType = type;
    parameter.mElements = elements;
    parameter.mAnnotations = std::move(annotations);
    return parameter;
}

// One parameter of each case the scan tells apart, and two techniques.
NFxoFile MakeFile()
{
    // Declaration order matters: the scope test walks each list by position, so a parameter added
    // or moved here needs the same change in its expected table.
    NFxoFile file;
    auto& parameters = file.mParameters;
    parameters.push_back(Parameter("weights", kFxoClassScalar, kFxoTypeFloat, 3));
    parameters.push_back(Parameter("offset", kFxoClassVector, kFxoTypeFloat, 0, {ScopeAnnotation("INSTANCE")}));
    // The two scopes name different lists, 1 and then 2, so the parameter's final place shows
    // which annotation was used.
    parameters.push_back(Parameter("tint", kFxoClassVector, kFxoTypeFloat, 0,
                                   {ScopeAnnotation("MatInst"), ScopeAnnotation("Renderable")}));
    // The lower-case name checks that annotation names match without regard to case; if they did
    // not, this parameter would be registered and the final list counts would be off by one.
    parameters.push_back(Parameter("hidden", kFxoClassScalar, kFxoTypeFloat, 0, {BoolAnnotation("autogen", false)}));
    // DefVal is also a false bool, so this parameter stays registered only if the scan looks at
    // the annotation's name and not just its value.
    parameters.push_back(Parameter("shown", kFxoClassScalar, kFxoTypeInt, 0,
                                   {BoolAnnotation("AutoGen", true), ScopeAnnotation("elsewhere"),
                                    BoolAnnotation("DefVal", false)}));
    parameters.push_back(Parameter("flag", kFxoClassScalar, kFxoTypeBool, 0, {ScopeAnnotation("RendInst")}));
    parameters.push_back(Parameter("text", kFxoClassScalar, kFxoTypeString));
    parameters.push_back(Parameter("wvpMat", kFxoClassMatrixRows, kFxoTypeFloat, 0, {ScopeAnnotation("renderable")}));
    parameters.push_back(Parameter("bones", kFxoClassMatrixColumns, kFxoTypeFloat, 4));
    // Declared with two elements, yet the table expects 0 for it, because a texture's count is not
    // carried into the registered parameter.
    parameters.push_back(Parameter("elemTex", kFxoClassObject, kFxoTypeTexture, 2));
    parameters.push_back(Parameter("typedTex", kFxoClassObject, kFxoTypeTexture2D));
    parameters.push_back(Parameter("elemSampler", kFxoClassObject, kFxoTypeSampler2D));
    // AutoGen FALSE keeps only the struct itself out. Its members are judged by their own
    // annotations, so lightColour goes to list 1 and lightRange to list 0.
    NFxoParameter light = Parameter("light", kFxoClassStruct, kFxoTypeVoid, 0, {BoolAnnotation("AutoGen", false)});
    light.mMembers.push_back(Parameter("lightColour", kFxoClassVector, kFxoTypeFloat, 0, {ScopeAnnotation("MatInst")}));
    light.mMembers.push_back(Parameter("lightRange", kFxoClassScalar, kFxoTypeFloat));
    parameters.push_back(light);
    for (const char* name : {"Plain", "Glow"})
    {
        NFxoTechnique technique;
        technique.mName = name;
        // The pass is filled by position, so a change to the field order of NFxoPass affects this
        // line.
        technique.mPasses.push_back(NFxoPass{"P0", "void main() {}", "void main() {}", {}, {}, {}});
        file.mTechniques.push_back(technique);
    }
    return file;
}

class ND3D9EffectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The recorder goes in before the interface is created and comes out after the last
        // Release, so it is in place for every device call. It is a fixture member, so the
        // installed pointer must be cleared before the fixture dies.
        D3D9InstallRecorder(&mRecorder);
        mInterface = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(mInterface, nullptr);
        ASSERT_EQ(CreateTestDevice(mInterface, 640, 360, &mDevice), D3D_OK);
    }

    void TearDown() override
    {
        // GoogleTest still runs TearDown after a failed assertion in SetUp, so the device may be
        // null here.
        if (mDevice)
            mDevice->Release();
        mInterface->Release();
        D3D9InstallRecorder(nullptr);
    }

    // An effect from bytes as the renderer hands them: a zero byte after them.
    ID3DXEffect* Create(std::vector<uint8_t> bytes, std::string* errorText = nullptr, HRESULT* result = nullptr)
    {
        // The vector was taken by value, so the extra byte does not reach the caller's copy. The
        // size passed below includes it.
        bytes.push_back(0);
        ID3DXEffect* effect = nullptr;
        ID3DXBuffer* errors = nullptr;
        const HRESULT made = D3DXCreateEffect(mDevice, bytes.data(), UINT(bytes.size()), nullptr, nullptr, 0,
                                              nullptr, &effect, &errors);
        if (result)
            *result = made;
        if (errors)
        {
            // The text is copied out before the buffer is released. Without a buffer, errorText
            // keeps whatever it held before the call.
            if (errorText)
                *errorText = static_cast<const char*>(errors->GetBufferPointer());
            errors->Release();
        }
        return effect;
    }

    D3D9Recorder mRecorder;
    IDirect3D9* mInterface = nullptr;
    IDirect3DDevice9* mDevice = nullptr;
};

// One registered parameter as the scan should leave it. mScope indexes mLists: 0 is material, 1
// MatInst, 2 Renderable and 3 Instance or RendInst.
struct Expected
{
    const char* mName;
    int32_t mScope;
    int32_t mKind;
    int32_t mElements;
};

TEST_F(ND3D9EffectTest, AnnotationsSortTheRegisteredParametersIntoTheirScopes)
{
    ND3D9Effect effect(NHashedString::FromText("scan.fxo"), Create(WriteFxo(MakeFile())));
    ASSERT_NE(effect.GetEffect(), nullptr);
    const Expected expected[] = {
        {"weights", 0, ND3D9Effect::kFloat, 3},     // no annotation: material scope, its element count
        {"offset", 3, ND3D9Effect::kVector, 0},     // "Instance" in any case
        {"tint", 2, ND3D9Effect::kVector, 0},       // the last "Scope" wins
        {"shown", 0, ND3D9Effect::kInt, 0},         // AutoGen TRUE; an unknown scope changes nothing
        {"flag", 3, ND3D9Effect::kBool, 0},         //
        {"wvpMat", 2, ND3D9Effect::kMatrix, 0},     //
        {"bones", 0, ND3D9Effect::kMatrix, 4},      // column matrices too
        {"elemTex", 0, ND3D9Effect::kTexture, 0},   // a plain texture: no element count
        {"lightColour", 1, ND3D9Effect::kVector, 0}, // members of a struct not registered itself
        {"lightRange", 0, ND3D9Effect::kFloat, 0},  // members inherit nothing
    };
    // Counts the rows seen so far per scope, which is also the next position to check in that
    // list. For scope 0, weights is at 0, shown at 1, bones at 2, elemTex at 3 and lightRange at
    // 4. The totals end as 5, 1, 2 and 2, and the last loop compares them with the real list sizes
    // to catch extra parameters.
    int32_t counts[4] = {};
    for (const Expected& entry : expected)
    {
        const NArray<NEffectParam*>& params = effect.GetParamSet(nullptr)->mLists[entry.mScope]->mParams;
        const int32_t at = counts[entry.mScope]++;
        // Ends the test before a short list is indexed past its end.
        ASSERT_LT(at, params.GetCount()) << entry.mName;
        const auto* param = static_cast<const ND3D9EffectParam*>(params[at]);
        EXPECT_EQ(param->mNameId, NHashedString::FromText(entry.mName)) << entry.mName;
        EXPECT_EQ(param->mTypeCode, entry.mKind) << entry.mName;
        EXPECT_EQ(param->mElementCount, entry.mElements) << entry.mName;
        // Struct members are looked up by their bare names with no parent, just like top-level
        // parameters.
        EXPECT_EQ(param->mHandle, effect.GetEffect()->GetParameterByName(nullptr, entry.mName)) << entry.mName;
    }
    // "hidden" (AutoGen FALSE), the string, the typed texture, the sampler and
    // the struct are in no list.
    for (int32_t scope = 0; scope < 4; ++scope)
        EXPECT_EQ(effect.GetParamSet(nullptr)->mLists[scope]->mParams.GetCount(), counts[scope]) << "scope " << scope;
}

TEST_F(ND3D9EffectTest, TechniquesAreFoundByTheirNamesWithoutRegardToCase)
{
    ND3D9Effect effect(NHashedString::FromText("scan.fxo"), Create(WriteFxo(MakeFile())));
    ID3DXEffect* d3dx = effect.GetEffect();
    ASSERT_NE(d3dx, nullptr);
    const D3DXHANDLE glow = effect.FindTechnique(NHashedString::FromText("GLOW"));
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow, d3dx->GetTechniqueByName("glow"));
    EXPECT_EQ(effect.FindTechnique(NHashedString::FromText("Missing")), nullptr);

    // One technique begun at a time, its passes bracketed.
    UINT passes = 0;
    EXPECT_EQ(d3dx->SetTechnique(glow), D3D_OK);
    EXPECT_EQ(d3dx->Begin(&passes, D3DXFX_DONOTSAVESTATE), D3D_OK);
    EXPECT_EQ(passes, 1u);
    // The refused second Begin must leave the first one open, since BeginPass, EndPass and End
    // below still have to succeed.
    EXPECT_EQ(d3dx->Begin(&passes, D3DXFX_DONOTSAVESTATE), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3dx->BeginPass(0), D3D_OK);
    const float value[3] = {1.0f, 2.0f, 3.0f};
    EXPECT_EQ(d3dx->SetFloatArray(d3dx->GetParameterByName(nullptr, "weights"), value, 3), D3D_OK);
    // D3DX needs CommitChanges for values set inside an active pass to reach the device before a
    // draw.
    EXPECT_EQ(d3dx->CommitChanges(), D3D_OK);
    float read[3] = {};
    EXPECT_EQ(d3dx->GetValue(d3dx->GetParameterByName(nullptr, "weights"), read, sizeof(read)), D3D_OK);
    EXPECT_EQ(std::memcmp(read, value, sizeof(read)), 0);
    EXPECT_EQ(d3dx->EndPass(), D3D_OK);
    EXPECT_EQ(d3dx->End(), D3D_OK);
}

TEST_F(ND3D9EffectTest, BytesThatAreNoWholeEffectMakeNoEffectAndSayWhy)
{
    const std::vector<uint8_t> whole = WriteFxo(MakeFile());
    // Every shorter prefix is refused with a reason.
    for (size_t length = 0; length < whole.size(); length += 7)
    {
        // Fresh for each length, so a reason left from an earlier prefix cannot hide a missing
        // one.
        std::string reason;
        HRESULT result = D3D_OK;
        ID3DXEffect* effect = Create(std::vector<uint8_t>(whole.begin(), whole.begin() + length), &reason, &result);
        EXPECT_EQ(effect, nullptr) << length;
        EXPECT_EQ(result, D3DXERR_INVALIDDATA) << length;
        EXPECT_FALSE(reason.empty()) << length;
    }
    std::vector<uint8_t> trailing = whole;
    trailing.push_back('x');
    std::string reason;
    EXPECT_EQ(Create(trailing, &reason), nullptr);
    EXPECT_EQ(reason, "bytes follow the last technique");

    // A garbage count cannot ask for more records than the file holds.
    std::vector<uint8_t> huge = {'V', 'F', 'X', 'O', 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F};
    // The data stops right after the count, so no record could follow. The string still holds the
    // previous reason, but the texts differ, so a stale one would fail the comparison.
    EXPECT_EQ(Create(huge, &reason), nullptr);
    EXPECT_EQ(reason, "a count is larger than the file");
}

TEST_F(ND3D9EffectTest, StructMembersNestOnlySoDeep)
{
    // A chain of structs whose innermost parameter sits at depth.
    const auto chain = [](int depth) {
        NFxoFile file;
        NFxoParameter parameter = Parameter("leaf", kFxoClassScalar, kFxoTypeFloat);
        // Each round wraps the result so far in one more struct, so depth counts the structs
        // around the leaf: 0 gives the bare leaf and 2 gives outer, outer, leaf.
        for (int level = 0; level < depth; ++level)
        {
            NFxoParameter outer = Parameter("outer", kFxoClassStruct, kFxoTypeVoid);
            outer.mMembers.push_back(parameter);
            parameter = outer;
        }
        file.mParameters.push_back(parameter);
        return WriteFxo(file);
    };
    NFxoFile read;
    std::string error;
    const std::vector<uint8_t> deepest = chain(kFxoMaxDepth);
    // Calls the reader directly with the exact size, without the zero byte that Create adds. The
    // pair of calls pins the limit from both sides: kFxoMaxDepth structs are accepted and one more
    // is refused.
    EXPECT_TRUE(ReadFxo(deepest.data(), deepest.size(), read, error)) << error;
    const std::vector<uint8_t> tooDeep = chain(kFxoMaxDepth + 1);
    EXPECT_FALSE(ReadFxo(tooDeep.data(), tooDeep.size(), read, error));
    EXPECT_EQ(error, "struct members nest too deep");
}

} // namespace
