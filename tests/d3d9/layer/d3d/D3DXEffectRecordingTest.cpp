// Our D3DX effect on the recording device: the technique and pass brackets
// and the setters are recorded, a pass puts its render states and its
// samplers' textures on the device, brackets out of order are refused, and a
// pass's vertex shader function declares the pass's vertex inputs.

#include "d3d9/layer/d3d/D3D9Layer.h"
#include "d3d9/layer/d3d/D3DX.h"
#include "d3d9/layer/fxo/FxoFile.h"
#include "tests/d3d9/layer/d3d/D3D9TestDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
// Runs an effect built in memory on a recorded device and compares the calls it makes with those
// expected. The fixture describes two techniques, turns them into bytes with WriteFxo and hands
// these to D3DXCreateEffect, so the writer and the reader of the format are tested together. The
// tests then take the effect through its Begin, BeginPass, EndPass and End brackets, in order and
// out of order, and read the vertex inputs back from a pass description. The effect has to be
// released before the device.
class D3DXEffectRecordingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        D3D9InstallRecorder(&mRecorder);
        mInterface = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(mInterface, nullptr);
        ASSERT_EQ(CreateTestDevice(mInterface, 64, 64, &mDevice), D3D_OK);

        // Technique "A": one pass that turns culling off, samples
        // "DiffuseMap" and reads positions, second texture coordinates and an
        // input of a usage no shader token holds; technique "B": two passes
        // without states or inputs.
        NFxoFile file;
        NFxoParameter texture;
        texture.mName = "DiffuseMap";
        texture.mClass = kFxoClassObject;
        texture.mType = kFxoTypeTexture;
        NFxoParameter opacity;
        opacity.mName = "Opacity";
        file.mParameters = {texture, opacity};
        NFxoPass pass;
        pass.mName = "P0";
        // This state is what the first test sees as SetRenderState(22, 1): D3DRS_CULLMODE is 22
        // and D3DCULL_NONE is 1.
        pass.mRenderStates = {{D3DRS_CULLMODE, D3DCULL_NONE}};
        pass.mSamplers = {{"diffuseSampler", "DiffuseMap", {}}};
        // The input that cannot be stored stands between two that can, so the test of the inputs
        // also shows that dropping it does not disturb the one after it.
        pass.mInputs = {{"inPosition", D3DDECLUSAGE_POSITION, 0}, {"inOther", 40, 0},
                        {"inTexCoord1", D3DDECLUSAGE_TEXCOORD, 1}};
        NFxoPass plain;
        plain.mName = "P1";
        // Both passes of "B" are the same and share a name, so they can be told apart only by
        // index.
        file.mTechniques = {{"A", {pass}}, {"B", {plain, plain}}};
        // The bytes last only until SetUp returns, while the tests use the effect after that, so
        // it must not need them any more.
        const std::vector<uint8_t> bytes = WriteFxo(file);
        ASSERT_EQ(D3DXCreateEffect(mDevice, bytes.data(), UINT(bytes.size()), nullptr, nullptr, 0, nullptr, &mEffect,
                                   nullptr),
                  D3D_OK);
    }

    void TearDown() override
    {
        if (mEffect)
        {
            EXPECT_EQ(mEffect->Release(), 0u);
        }
        if (mDevice)
        {
            // A pass leaves its sampler's texture bound to stage 0 after it ends. Unbinding it
            // lets go of the device's hold on the texture before the last release is expected to
            // return 0.
            mDevice->SetTexture(0, nullptr);
            EXPECT_EQ(mDevice->Release(), 0u);
        }
        mInterface->Release();
        D3D9InstallRecorder(nullptr);
    }

    D3D9Recorder mRecorder;
    IDirect3D9* mInterface = nullptr;
    IDirect3DDevice9* mDevice = nullptr;
    ID3DXEffect* mEffect = nullptr;
};

TEST_F(D3DXEffectRecordingTest, BracketsSettersStatesAndSamplerTexturesAreRecordedInOrder)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    // Drops the calls made by the set-up and the texture's creation, because the whole list is
    // compared below.
    mRecorder.Clear();
    UINT passes = 0;
    EXPECT_EQ(mEffect->SetTexture(mEffect->GetParameterByName(nullptr, "DiffuseMap"), texture), D3D_OK);
    // The technique is named "A" in the file: the lookup ignores case, and the recorder shows the
    // stored name.
    EXPECT_EQ(mEffect->SetTechnique(mEffect->GetTechniqueByName("a")), D3D_OK);
    // With this flag the effect neither saves nor restores device state, so no such calls appear
    // in the list.
    EXPECT_EQ(mEffect->Begin(&passes, D3DXFX_DONOTSAVESTATE), D3D_OK);
    EXPECT_EQ(passes, 1u);
    EXPECT_EQ(mEffect->BeginPass(0), D3D_OK);
    EXPECT_EQ(mEffect->SetFloat(mEffect->GetParameterByName(nullptr, "Opacity"), 0.5f), D3D_OK);
    EXPECT_EQ(mEffect->CommitChanges(), D3D_OK);
    EXPECT_EQ(mEffect->EndPass(), D3D_OK);
    EXPECT_EQ(mEffect->End(), D3D_OK);
    // The render state and the texture are put on the device by BeginPass, after its own line. The
    // later CommitChanges adds only its own line, as the texture is still the same.
    EXPECT_EQ(mRecorder.mCalls,
              (std::vector<std::string>{"effect#1.SetTexture(DiffuseMap, texture#1)", "effect#1.SetTechnique(A)",
                                        "effect#1.Begin(1)", "effect#1.BeginPass(0)", "SetRenderState(22, 1)",
                                        "SetTexture(0, texture#1)", "effect#1.SetFloat(Opacity)",
                                        "effect#1.CommitChanges()", "effect#1.EndPass()", "effect#1.End()"}));
    // The sampler's texture is bound again only when it changed.
    EXPECT_EQ(mRecorder.Count("SetTexture(0"), 1u);
    texture->Release();
}

// Tries each call in a state where it is not allowed, between the calls that move the effect on. A
// refused call must leave that state as it was, since the valid calls after it still have to
// succeed.
TEST_F(D3DXEffectRecordingTest, BracketsOutOfOrderAreRefused)
{
    UINT passes = 0;
    EXPECT_EQ(mEffect->Begin(&passes, 0), D3DERR_INVALIDCALL) << "no technique set";
    EXPECT_EQ(mEffect->SetTechnique(mEffect->GetTechniqueByName("B")), D3D_OK);
    EXPECT_EQ(mEffect->BeginPass(0), D3DERR_INVALIDCALL) << "not begun";
    EXPECT_EQ(mEffect->End(), D3DERR_INVALIDCALL) << "not begun";
    ASSERT_EQ(mEffect->Begin(&passes, D3DXFX_DONOTSAVESTATE), D3D_OK);
    EXPECT_EQ(passes, 2u);
    EXPECT_EQ(mEffect->SetTechnique(mEffect->GetTechniqueByName("A")), D3DERR_INVALIDCALL) << "while begun";
    EXPECT_EQ(mEffect->CommitChanges(), D3DERR_INVALIDCALL) << "outside a pass";
    EXPECT_EQ(mEffect->BeginPass(2), D3DERR_INVALIDCALL) << "past the last pass";
    // Passes need not start at 0 or follow one another: the second is begun without the first.
    ASSERT_EQ(mEffect->BeginPass(1), D3D_OK);
    EXPECT_EQ(mEffect->BeginPass(0), D3DERR_INVALIDCALL) << "a pass is begun";
    EXPECT_EQ(mEffect->EndPass(), D3D_OK);
    EXPECT_EQ(mEffect->EndPass(), D3DERR_INVALIDCALL);
    EXPECT_EQ(mEffect->End(), D3D_OK);
    EXPECT_EQ(mEffect->OnLostDevice(), D3D_OK);
    EXPECT_EQ(mEffect->OnResetDevice(), D3D_OK);
    EXPECT_EQ(mRecorder.Count("effect#1.OnLostDevice()"), 1u);
    EXPECT_EQ(mRecorder.Count("effect#1.OnResetDevice()"), 1u);
}

TEST_F(D3DXEffectRecordingTest, APassesVertexShaderDeclaresTheInputsItReads)
{
    // Asks for the inputs twice, first for the count alone and then for the list, and returns them
    // as pairs of usage and usage index.
    const auto inputs = [&](const char* technique, UINT pass) {
        D3DXPASS_DESC desc{};
        EXPECT_EQ(mEffect->GetPassDesc(mEffect->GetPass(mEffect->GetTechniqueByName(technique), pass), &desc), D3D_OK);
        // Starts at a count that no pass here has, so a call that left it unwritten would differ
        // from the length of the list.
        UINT count = 99;
        EXPECT_EQ(D3DXGetShaderInputSemantics(desc.pVertexShaderFunction, nullptr, &count), D3D_OK);
        // The function is not told how large the array is, so the array has room for the longest
        // declaration Direct3D allows.
        std::vector<D3DXSEMANTIC> semantics(MAXD3DDECLLENGTH);
        UINT listed = 0;
        EXPECT_EQ(D3DXGetShaderInputSemantics(desc.pVertexShaderFunction, semantics.data(), &listed), D3D_OK);
        EXPECT_EQ(listed, count) << "the count alone is the count of the list";
        std::vector<std::pair<UINT, UINT>> out;
        for (UINT i = 0; i < listed; ++i)
            out.emplace_back(semantics[i].Usage, semantics[i].UsageIndex);
        return out;
    };
    EXPECT_EQ(inputs("A", 0), (std::vector<std::pair<UINT, UINT>>{{D3DDECLUSAGE_POSITION, 0},
                                                                   {D3DDECLUSAGE_TEXCOORD, 1}}));
    // A pass without inputs still has a vertex shader function: a null one would be refused, as
    // the next check shows, and fail inside the helper.
    EXPECT_TRUE(inputs("B", 1).empty());

    UINT count = 0;
    EXPECT_EQ(D3DXGetShaderInputSemantics(nullptr, nullptr, &count), D3DERR_INVALIDCALL);
    D3DXPASS_DESC desc{};
    ASSERT_EQ(mEffect->GetPassDesc(mEffect->GetPass(mEffect->GetTechniqueByName("A"), 0), &desc), D3D_OK);
    EXPECT_EQ(D3DXGetShaderInputSemantics(desc.pVertexShaderFunction, nullptr, nullptr), D3DERR_INVALIDCALL);
}
} // namespace
