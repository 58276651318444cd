// The renderer's Direct3D device against the recording device: what the
// adapter lacks, the presentation parameters, the square depth surface, and
// a forced loss through the lost, reset and post-reset callbacks, the
// renderer's buffers as Direct3D buffers, its draws, targets, viewports and
// clears as Direct3D calls, whole frames inside their scene with the
// effect's technique and pass calls, and the saved render targets of a
// captured frame.

#include "app/NRenderSettingsSource.h"
#include "app/NWindow.h"
#include "core/NLog.h"
#include "d3d9/backend/render/ND3D9Device.h"
#include "d3d9/backend/render/ND3D9Effect.h"
#include "d3d9/layer/d3d/D3D9Layer.h"
#include "d3d9/layer/fxo/FxoFile.h"
#include "data/NConfigVar.h"
#include "data/NStreamMgr.h"
#include "platform/Platform.h"
#include "render/NBmpImage.h"
#include "render/NGLResource.h"
#include "render/NGLTechnique.h"
#include "render/NGlyphSet.h"
#include "render/NMaterial.h"
#include "render/NParticleEmitter.h"
#include "render/NQuadBatch.h"
#include "render/NRenderBackend.h"
#include "render/NRenderGroup.h"
#include "render/NRenderPass.h"
#include "render/NRenderTarget.h"
#include "render/NRenderable.h"
#include "render/NRenderer.h"
#include "render/NTexture.h"
#include "render/NVertexBuffer.h"
#include "render/ProceduralMesh.h"
#include "tests/render/ImageBytes.h"
#include "tests/support/LoggingApp.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
class SizedWindow : public NWindow
{
public:
    void Show() override {}
    void Hide() override {}
    void Raise() override {}
    void SetSize(int, int) override {}
    void GetSize(int& width, int& height) const override
    {
        width = 1280;
        height = 720;
    }
    void SetPosition(int, int) override {}
    void GetPosition(int& x, int& y) const override { x = y = 0; }
    int GetDisplayIndex() const override { return 0; }
    bool SetFullscreenDesktop(bool) override { return true; }
    void SetGrab(bool) override {}
    void* GetNativeHandle() const override { return nullptr; }
};

std::vector<std::string> Names(const NArray<NString>& keys)
{
    std::vector<std::string> names;
    for (const NString& key : keys)
        names.emplace_back(key.GetText());
    return names;
}

D3DCAPS9 CapableAdapter()
{
    D3DCAPS9 caps{};
    caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    caps.PrimitiveMiscCaps = D3DPMISCCAPS_MRTINDEPENDENTBITDEPTHS | D3DPMISCCAPS_MRTPOSTPIXELSHADERBLENDING;
    caps.VertexShaderVersion = D3DVS_VERSION(3, 0);
    caps.PixelShaderVersion = D3DPS_VERSION(3, 0);
    caps.PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
    return caps;
}

TEST(ND3D9DeviceCaps, EachMissingCapabilityAppendsItsNameInOrder)
{
    struct Case
    {
        void (*change)(D3DCAPS9&);
        std::vector<std::string> warnings;
        DWORD behaviour;
    };
    const Case cases[] = {
        {[](D3DCAPS9&) {}, {}, D3DCREATE_HARDWARE_VERTEXPROCESSING},
        {[](D3DCAPS9& c) { c.DevCaps = 0; }, {"HWVert"}, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
        {[](D3DCAPS9& c) { c.PrimitiveMiscCaps = 0; }, {"MRTBits", "MRTBlend"}, D3DCREATE_HARDWARE_VERTEXPROCESSING},
        {[](D3DCAPS9& c) { c.VertexShaderVersion = D3DVS_VERSION(1, 1); }, {"VS20"}, D3DCREATE_HARDWARE_VERTEXPROCESSING},
        {[](D3DCAPS9& c) { c.PixelShaderVersion = D3DPS_VERSION(1, 4); }, {"PS20"}, D3DCREATE_HARDWARE_VERTEXPROCESSING},
        {[](D3DCAPS9& c) { c.PresentationIntervals = D3DPRESENT_INTERVAL_ONE; }, {"PresInt"},
         D3DCREATE_HARDWARE_VERTEXPROCESSING},
        {[](D3DCAPS9& c) { c.TextureCaps = D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_NONPOW2CONDITIONAL; }, {"NonP2Cond"},
         D3DCREATE_HARDWARE_VERTEXPROCESSING},
        {[](D3DCAPS9& c) { c.TextureCaps = D3DPTEXTURECAPS_POW2; }, {"NonP2"}, D3DCREATE_HARDWARE_VERTEXPROCESSING},
        {[](D3DCAPS9& c) { c.TextureCaps = D3DPTEXTURECAPS_SQUAREONLY; }, {"NonSq"},
         D3DCREATE_HARDWARE_VERTEXPROCESSING},
        {[](D3DCAPS9& c) { c = D3DCAPS9{}; c.TextureCaps = D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY; },
         {"HWVert", "MRTBits", "MRTBlend", "VS20", "PS20", "PresInt", "NonP2", "NonSq"},
         D3DCREATE_SOFTWARE_VERTEXPROCESSING},
    };
    for (const Case& test : cases)
    {
        D3DCAPS9 caps = CapableAdapter();
        test.change(caps);
        NArray<NString> warnings;
        DWORD behaviour = 0;
        ND3D9Device::CheckCaps(caps, warnings, behaviour);
        EXPECT_EQ(Names(warnings), test.warnings);
        EXPECT_EQ(behaviour, test.behaviour);
    }
}

TEST(ND3D9DevicePresentParams, AlwaysWindowedWithTheIntervalOfVSync)
{
    D3DPRESENT_PARAMETERS on{};
    ND3D9Device::InitPresentParams(on, true, nullptr, 1280, 720);
    EXPECT_EQ(on.PresentationInterval, D3DPRESENT_INTERVAL_ONE);
    D3DPRESENT_PARAMETERS off{};
    ND3D9Device::InitPresentParams(off, false, nullptr, 1280, 720);
    EXPECT_EQ(off.PresentationInterval, 0x80000000u);
    for (const D3DPRESENT_PARAMETERS* p : {&on, &off})
    {
        EXPECT_EQ(p->BackBufferWidth, 1280u);
        EXPECT_EQ(p->BackBufferHeight, 720u);
        EXPECT_EQ(p->BackBufferFormat, D3DFMT_X8R8G8B8);
        EXPECT_EQ(p->BackBufferCount, 1u);
        EXPECT_EQ(p->SwapEffect, D3DSWAPEFFECT_COPY);
        EXPECT_EQ(p->Windowed, TRUE);
        EXPECT_EQ(p->EnableAutoDepthStencil, FALSE);
        EXPECT_EQ(p->AutoDepthStencilFormat, D3DFMT_D24S8);
        EXPECT_EQ(p->FullScreen_RefreshRateInHz, 0u);
    }
}

class VideoSettings : public NRenderSettingsSource
{
public:
    bool UsesHighPerfMode() const override { return false; }
    bool WantsVSync() const override { return mVSync; }

    bool mVSync = true;
};

int gLost = 0;
int gPreReset = 0;
int gPostReset = 0;

class ND3D9RendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gLost = gPreReset = gPostReset = 0;
        D3D9InstallRecorder(&mRecorder);
        mRenderer = NRenderer::GetInstance();
        mRenderer->SetBackend(&mDevice);
    }

    void TearDown() override
    {
        NRenderer::DestroyInstance();
        D3D9InstallRecorder(nullptr);
        NConfigVarMgr::DestroyInstance();
    }

    bool Start(bool vsync)
    {
        mSettings.mVSync = vsync;
        mRenderer->SetRenderSettingsSource(&mSettings);
        if (!mRenderer->Init(&mWindow, 1280, 720))
            return false;
        mRenderer->AddResetCallbacks([] { ++gPreReset; }, [] { ++gPostReset; }, [] { ++gLost; });
        return true;
    }

    D3D9Recorder mRecorder;
    ND3D9Device mDevice;
    VideoSettings mSettings;
    SizedWindow mWindow;
    NRenderer* mRenderer = nullptr;
};

// An effect of a colour and a texture parameter and two one-pass techniques,
// as the effect compiler writes it; the pass's third sampler reads the
// texture, and its vertex program reads inputs.
std::unique_ptr<ND3D9Effect> MakeEffect(ND3D9Device& device, const std::vector<NFxoInput>& inputs = {})
{
    NFxoFile file;
    NFxoParameter colour;
    colour.mName = "color";
    colour.mClass = kFxoClassVector;
    colour.mType = kFxoTypeFloat;
    NFxoParameter texture;
    texture.mName = "elemTex";
    texture.mClass = kFxoClassObject;
    texture.mType = kFxoTypeTexture;
    file.mParameters = {colour, texture};
    for (const char* name : {"Plain", "Glow"})
    {
        NFxoTechnique technique;
        technique.mName = name;
        technique.mPasses.push_back(NFxoPass{"P0",
                                             "void main() {}",
                                             "void main() {}",
                                             inputs,
                                             {},
                                             {{"glowSampler", "glowTex", {}},
                                              {"maskSampler", "maskTex", {}},
                                              {"elemSampler", "elemTex", {}}}});
        file.mTechniques.push_back(technique);
    }
    std::vector<uint8_t> bytes = WriteFxo(file);
    bytes.push_back(0);
    ID3DXEffect* effect = nullptr;
    EXPECT_EQ(D3DXCreateEffect(device.GetDevice(), bytes.data(), UINT(bytes.size()), nullptr, nullptr, 0, nullptr,
                               &effect, nullptr),
              D3D_OK);
    return std::make_unique<ND3D9Effect>(NHashedString::FromText("effect.fxo"), effect);
}

// The effect calls recorded, each without the effect's name.
std::vector<std::string> EffectCalls(const D3D9Recorder& recorder)
{
    std::vector<std::string> out;
    for (const std::string& call : recorder.Find("effect#"))
        out.push_back(call.substr(call.find('.') + 1));
    return out;
}

TEST_F(ND3D9RendererTest, TheRenderersBracketsAreTheEffectsTechniqueAndPassCalls)
{
    ASSERT_TRUE(Start(true));
    std::unique_ptr<ND3D9Effect> effect = MakeEffect(mDevice);
    const NTechniqueBinding* glow = effect->FindParameter(NHashedString::FromText("GLOW"));
    ASSERT_NE(glow, nullptr);
    mRecorder.Clear();
    mDevice.BeginTechnique(*effect, *glow);
    mDevice.BeginPass(0);
    mDevice.CommitChanges();
    mDevice.EndPass();
    mDevice.EndTechnique(*effect);
    // Begin saves and restores no device state.
    EXPECT_EQ(EffectCalls(mRecorder), (std::vector<std::string>{"SetTechnique(Glow)", "Begin(1)", "BeginPass(0)",
                                                                "CommitChanges()", "EndPass()", "End()"}));
}

TEST_F(ND3D9RendererTest, ParameterSettersWithoutACurrentEffectDoNothing)
{
    ASSERT_TRUE(Start(true));
    std::unique_ptr<ND3D9Effect> effect = MakeEffect(mDevice);
    ASSERT_EQ(mRenderer->GetCurrentDeviceEffect(), nullptr);
    NEffectParamSet* set = effect->GetParamSet(nullptr);
    ASSERT_EQ(set->mLists[kScopeMaterial]->mParams.GetCount(), 2u);
    mRecorder.Clear();
    NEffectParam* colour = set->mLists[kScopeMaterial]->mParams[0];
    NEffectParam* texture = set->mLists[kScopeMaterial]->mParams[1];
    colour->SetVector(1.0f, 0.5f, 0.25f, 1.0f);
    const float values[4] = {};
    colour->SetFloatArray(values, 4);
    texture->SetTexture(gNullNameId);
    texture->SetTexture(NHashedString::FromText("missing.dds"));
    texture->ClearTexture();
    colour->ClearTexture();
    EXPECT_TRUE(EffectCalls(mRecorder).empty());
}

TEST_F(ND3D9RendererTest, StartsWithASquareDepthSurfaceOfTheLargerSide)
{
    ASSERT_TRUE(Start(true));
    EXPECT_EQ(mRecorder.Count("CreateDevice(1280, 720, 1)"), 1u);
    const auto depth = mRecorder.Find("CreateDepthStencilSurface(");
    ASSERT_EQ(depth.size(), 1u);
    EXPECT_EQ(depth[0].rfind("CreateDepthStencilSurface(1280, 1280, 75", 0), 0u) << depth[0];
    EXPECT_EQ(mRecorder.Count("SetRenderState(137, 0)"), 1u); // lighting off
    EXPECT_EQ(mRecorder.Count("SetRenderState(22, 2)"), 1u);  // clockwise culling
    EXPECT_EQ(mRecorder.Count("CreateQuery(8)"), 1u);
    EXPECT_EQ(mDevice.GetBehaviourFlags(), D3DCREATE_HARDWARE_VERTEXPROCESSING);
    NArray<NString> warnings;
    mRenderer->GetInitWarnings(warnings);
    EXPECT_EQ(warnings.GetCount(), 0u);
}

TEST_F(ND3D9RendererTest, WithoutVSyncPresentsImmediately)
{
    ASSERT_TRUE(Start(false));
    EXPECT_EQ(mRecorder.Count("CreateDevice(1280, 720, 2147483648)"), 1u);
}

// Direct3D takes VSync with its presentation parameters, from the settings at
// each reset (below); the OpenGL swap interval neither resets nor changes them.
TEST_F(ND3D9RendererTest, TheSwapIntervalLeavesThePresentationAlone)
{
    ASSERT_TRUE(Start(true));
    mSettings.mVSync = false;
    mRecorder.Clear();
    mRenderer->SetSwapInterval(0);
    EXPECT_EQ(mRecorder.Count("Reset("), 0u);
    EXPECT_EQ(mDevice.GetPresentParams().PresentationInterval, UINT(D3DPRESENT_INTERVAL_ONE));
    EXPECT_FALSE(mDevice.IsLost());
}

TEST_F(ND3D9RendererTest, TheRenderersResetsPresentAsTheSettingsSay)
{
    ASSERT_TRUE(Start(true));
    mSettings.mVSync = false;
    mRecorder.Clear();
    mRenderer->Reset(&mWindow, 1280, 720);
    EXPECT_EQ(mRecorder.Find("Reset("), std::vector<std::string>{"Reset(1280, 720, 2147483648)"});
}

TEST_F(ND3D9RendererTest, AnAdapterWithoutTransformAndLightingWarnsAndProcessesVerticesInSoftware)
{
    mRecorder.mCaps.DevCaps &= ~D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    ASSERT_TRUE(Start(true));
    EXPECT_EQ(mDevice.GetBehaviourFlags(), D3DCREATE_SOFTWARE_VERTEXPROCESSING);
    NArray<NString> warnings;
    mRenderer->GetInitWarnings(warnings);
    EXPECT_EQ(Names(warnings), std::vector<std::string>{"HWVert"});
}

std::string gBoxTitle;
std::string gBoxText;

// The box is shown and the start ends without a device: the application then
// ends its start-up in order.
TEST_F(ND3D9RendererTest, AFailedCreationShowsTheErrorBoxAndLeavesNoDevice)
{
    // Boxes are shown (through the hook) only in an attended run.
    const ScopedEnv attendedCi{"CI", nullptr};
    const ScopedEnv attended{"VELK_UNATTENDED", nullptr};
    PlatformSetMessageBoxHook([](PlatformBoxIcon, const char* title, const char* text) {
        gBoxTitle = title;
        gBoxText = text;
    });
    mRecorder.mCreateDeviceResult = D3DERR_NOTAVAILABLE;
    EXPECT_FALSE(Start(true));
    PlatformSetMessageBoxHook(nullptr);
    EXPECT_EQ(mDevice.GetDevice(), nullptr);
    EXPECT_FALSE(mRenderer->IsInitialised());
    EXPECT_EQ(gBoxTitle, "Direct3D Initialization Error");
    EXPECT_EQ(gBoxText.rfind("Direct3D Initialization Error: D3DERR_NOTAVAILABLE\r\n\r\n", 0), 0u) << gBoxText;
    EXPECT_NE(gBoxText.find("\r\n\r\nUnable to proceed.\r\n\r\nFile: .\\src\\NRenderer.cpp\r\nLine: 347"),
              std::string::npos)
        << gBoxText;
}

TEST_F(ND3D9RendererTest, AForcedLossRunsTheLostCallbacksOnceThenResetsAndRunsThePostResetCallbacks)
{
    ASSERT_TRUE(Start(true));
    mRenderer->Present();
    EXPECT_FALSE(mRenderer->IsDeviceLost());

    D3D9SimulateDeviceLoss(mDevice.GetDevice(), 1);
    mRenderer->Present();
    mRenderer->Present();
    EXPECT_TRUE(mRenderer->IsDeviceLost());
    EXPECT_EQ(gLost, 1);

    // The first check still finds the device lost: that attempt fails, and
    // a failed attempt reports the loss again; no pre-reset callback runs.
    mRecorder.Clear();
    mRenderer->Reset(&mWindow, 1280, 720);
    EXPECT_TRUE(mRenderer->IsDeviceLost());
    EXPECT_EQ(gLost, 2);
    EXPECT_EQ(gPreReset, 0);
    EXPECT_EQ(gPostReset, 0);
    EXPECT_EQ(mRecorder.Count("Reset("), 0u);

    mRecorder.Clear();
    mRenderer->Reset(&mWindow, 1280, 720);
    EXPECT_FALSE(mRenderer->IsDeviceLost());
    EXPECT_EQ(mRecorder.Count("Reset(1280, 720, 1)"), 1u);
    EXPECT_EQ(mRecorder.Find("CreateDepthStencilSurface(1280, 1280").size(), 1u);
    EXPECT_EQ(gLost, 2);
    EXPECT_EQ(gPreReset, 0);
    EXPECT_EQ(gPostReset, 1);

    // A reset of a running device runs the pre-reset callbacks first.
    mRenderer->Reset(&mWindow, 1024, 768);
    EXPECT_EQ(gPreReset, 1);
    EXPECT_EQ(gPostReset, 2);
    EXPECT_EQ(mRenderer->GetBackBufferWidth(), 1024);
}
// What a font does with its quads, which it rewrites every frame: a dynamic
// buffer, let go before every reset and made again after it.
class DynamicQuads final : public NDeviceResourceListener
{
public:
    explicit DynamicQuads(ND3D9Device& device) : mDevice(device)
    {
        CreateDeviceResources();
        NRenderer::GetInstance()->AddDeviceResourceListener(this);
    }
    ~DynamicQuads()
    {
        NRenderer::GetInstance()->RemoveDeviceResourceListener(this);
        ReleaseDeviceResources();
    }

    void CreateDeviceResources() override
    {
        mBuffer = mDevice.CreateBuffer(false, 48, nullptr, true, kVertexUsagePosition);
        ++mMade;
    }
    void ReleaseDeviceResources() override
    {
        if (mBuffer)
            mDevice.DeleteBuffer(mBuffer);
        mBuffer = nullptr;
    }

    ND3D9Device& mDevice;
    NGLBuffer* mBuffer = nullptr;
    int mMade = 0;
};

TEST_F(ND3D9RendererTest, StaticBuffersAreManagedAndDynamicOnesOfTheDefaultPoolAreMadeAgainByAReset)
{
    ASSERT_TRUE(Start(true));
    mRecorder.Clear();
    // What the renderer made for itself at start-up (the depth-stencil
    // surface is of the default pool).
    const int before = D3D9CountLiveResources(mDevice.GetDevice(), D3DPOOL_MANAGED);
    const int defaultBefore = D3D9CountLiveResources(mDevice.GetDevice(), D3DPOOL_DEFAULT);
    const float positions[12] = {0.0f, 1.0f, 2.0f};
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    NGLBuffer* still = mDevice.CreateBuffer(false, sizeof(positions), positions, false, kVertexUsagePosition);
    NGLBuffer* order = mDevice.CreateBuffer(true, sizeof(indices), indices, false, kVertexUsageNone);
    auto quads = std::make_unique<DynamicQuads>(mDevice);
    EXPECT_EQ(mRecorder.Count("CreateVertexBuffer(48, 0, 1)"), 1u);
    EXPECT_EQ(mRecorder.Count("CreateVertexBuffer(48, 520, 0)"), 1u); // dynamic, write-only, default pool
    EXPECT_EQ(mRecorder.Count("CreateIndexBuffer(12, 0, 101, 1)"), 1u);
    EXPECT_EQ(D3D9CountLiveResources(mDevice.GetDevice(), D3DPOOL_DEFAULT), defaultBefore + 1);
    const auto ending = [&](const std::string& suffix) {
        size_t count = 0;
        for (const std::string& call : mRecorder.mCalls)
            count += call.size() >= suffix.size() && call.compare(call.size() - suffix.size(), suffix.size(), suffix) == 0;
        return count;
    };
    // Only the buffers given data are filled, each through one whole lock.
    EXPECT_EQ(ending(".Lock(0, 0, 0)"), 2u);
    EXPECT_EQ(ending(".Unlock()"), 2u);

    // A dynamic buffer's contents are thrown away by each lock.
    auto* mapped = static_cast<float*>(mDevice.MapBuffer(quads->mBuffer, true));
    ASSERT_NE(mapped, nullptr);
    mapped[0] = 4.0f;
    mDevice.UnmapBuffer(quads->mBuffer, sizeof(float));
    EXPECT_EQ(ending(".Lock(0, 0, 8192)"), 1u);

    // A size change resets the device: the dynamic buffer goes first and is
    // made again after, the static ones are kept.
    mRenderer->Reset(&mWindow, 1024, 768);
    EXPECT_FALSE(mRenderer->IsDeviceLost());
    EXPECT_EQ(gPostReset, 1);
    EXPECT_EQ(quads->mMade, 2);
    EXPECT_EQ(D3D9CountLiveResources(mDevice.GetDevice(), D3DPOOL_MANAGED), before + 2);

    // So does a reset after a loss.
    D3D9SimulateDeviceLoss(mDevice.GetDevice(), 0);
    mRenderer->Present();
    EXPECT_TRUE(mRenderer->IsDeviceLost());
    mRenderer->Reset(&mWindow, 1024, 768);
    EXPECT_FALSE(mRenderer->IsDeviceLost());
    EXPECT_EQ(quads->mMade, 3);
    ASSERT_NE(mDevice.MapBuffer(quads->mBuffer, true), nullptr);
    mDevice.UnmapBuffer(quads->mBuffer, 0);

    // A dynamic buffer kept over a reset keeps the device from it, as
    // Direct3D's does: the device stays lost.
    NRenderer::GetInstance()->RemoveDeviceResourceListener(quads.get());
    mRenderer->Reset(&mWindow, 1280, 720);
    EXPECT_TRUE(mRenderer->IsDeviceLost());
    quads.reset();
    mRenderer->Reset(&mWindow, 1280, 720);
    EXPECT_FALSE(mRenderer->IsDeviceLost());

    for (NGLBuffer* buffer : {still, order})
        mDevice.DeleteBuffer(buffer);
    EXPECT_EQ(D3D9CountLiveResources(mDevice.GetDevice(), D3DPOOL_MANAGED), before);
    EXPECT_EQ(D3D9CountLiveResources(mDevice.GetDevice(), D3DPOOL_DEFAULT), defaultBefore);
}

// Every line of a reset, logged (and printed) in its order, for a running
// device and for one lost until a reset.
TEST_F(ND3D9RendererTest, AResetLogsEachOfItsStepsInOrder)
{
    TempFolder home;
    home.BecomeDataHome();
    ScopedLoggingApp logging;
    ASSERT_TRUE(Start(false));
    mRenderer->Reset(&mWindow, 1024, 768);
    D3D9SimulateDeviceLoss(mDevice.GetDevice(), 0);
    mRenderer->Present();
    mRenderer->Reset(&mWindow, 1024, 768);
    const std::string log = ScopedLoggingApp::LogText(home);
    const char* const running[] = {
        "************************** NRenderer::reset (w:1024 h:768 v:0 ) **************************",
        "#### Checkpoint 1",
        "NRenderer::reset: About to call TestCooperativeLevel()...",
        "NRenderer::reset: TestCooperativeLevel returned D3D_OK.",
        "NRenderer::reset: About to call NShaderMgr::GetInstance()->OnLostDevice()...",
        "NRenderer::reset: About to call TestCooperativeLevel()...",
        "NRenderer::reset: About to call Reset()...",
        "NRenderer::reset: Reset apparently succeeded.",
        "NRenderer::reset: About to call NShaderMgr::GetInstance()->OnResetDevice()...",
        "#### Checkpoint 2",
        "NRenderer::reset: Reset was successful",
        "Reiniting targets",
        "#### END NRenderer::reset()",
        // The lost device's reset.
        "************************** NRenderer::reset (w:1024 h:768 v:0 ) **************************",
        "#### Checkpoint 1",
        "NRenderer::reset: About to call TestCooperativeLevel()...",
        "NRenderer::reset: TestCooperativeLevel returned D3DERR_DEVICENOTRESET.",
        "NRenderer::reset: Attempting to reset.",
        "NRenderer::reset: Window does not have focus.",
        "NRenderer::reset: Reset apparently succeeded.",
        "#### Checkpoint 2",
        "NRenderer::reset: Reset was successful",
        "Reiniting targets",
        "#### END NRenderer::reset()",
    };
    size_t at = 0;
    for (const char* line : running)
    {
        const size_t found = log.find(std::string(line) + "\r\n", at);
        ASSERT_NE(found, std::string::npos) << line << " (in order)\n" << log.substr(at);
        at = found + 1;
    }
    // The lost device's reset runs no OnResetDevice line: only a running
    // device's does.
    EXPECT_EQ(log.find("OnResetDevice()...", log.find("D3DERR_DEVICENOTRESET")), std::string::npos);
    mRenderer->Shutdown();
}

// The lines of the reset that starts at the last line beginning with first,
// up to its last line; each without its time.
std::vector<std::string> ResetLines(const std::string& log, const std::string& first)
{
    std::vector<std::string> lines;
    size_t at = log.rfind(first);
    while (at != std::string::npos && at < log.size())
    {
        const size_t end = log.find("\r\n", at);
        lines.push_back(log.substr(at, end - at));
        if (lines.back() == "#### END NRenderer::reset()" || end == std::string::npos)
            break;
        at = log.find(": ", end) + 2; // past the next line's time
    }
    return lines;
}

// A reset that finds the device still lost: the surfaces go before the
// render targets, the lost-device callbacks run on the lost path before
// the outcome is told, and nothing is made again.
TEST_F(ND3D9RendererTest, AFailedResetTakesTheLostPathBeforeItsOutcomeAndMakesNothingAgain)
{
    TempFolder home;
    home.BecomeDataHome();
    ScopedLoggingApp logging;
    ASSERT_TRUE(Start(false));
    mRenderer->AddResetCallbacks(nullptr, nullptr, [] { WriteLogLine("lost-device callback"); });
    new NRenderTarget(gNullNameId, 16, 16, 2, false, true); // the renderer's until its shutdown
    D3D9SimulateDeviceLoss(mDevice.GetDevice(), 1);
    mRenderer->Present();
    mRenderer->Reset(&mWindow, 1024, 768);
    const std::string log = ScopedLoggingApp::LogText(home);
    const std::vector<std::string> expected = {
        "************************** NRenderer::reset (w:1024 h:768 v:0 ) **************************",
        "pBackBuffer's mCount: 1",
        "pDefaultStencilBuffer's mCount: 1",
        "Attempting to free render target texture, mCount == 1", // its surface still holds it
        "Attempting to free render target surface, mCount == 0",
        "Attempting to free render target depth stencil surface, mCount == 0",
        "#### Checkpoint 1",
        "NRenderer::reset: About to call TestCooperativeLevel()...",
        "NRenderer::reset: TestCooperativeLevel returned D3DERR_DEVICELOST.",
        "NRenderer::reset: Returning false.",
        "lost-device callback",
        "#### Checkpoint 2",
        "NRenderer::reset: Reset was unsuccessful",
        "#### END NRenderer::reset()",
    };
    EXPECT_EQ(ResetLines(log, expected.front()), expected) << log;
    EXPECT_TRUE(mRenderer->IsDeviceLost());
    EXPECT_EQ(gLost, 2) << "the present's loss, then the failed reset's";
    EXPECT_EQ(gPostReset, 0);
    // The next attempt finds the device ready again.
    mRenderer->Reset(&mWindow, 1024, 768);
    EXPECT_FALSE(mRenderer->IsDeviceLost());
    mRenderer->Shutdown();
}

// A DDS file of width x height with levels levels: DXT1 blocks for bits 0,
// else uncompressed pixels of bits bits.
std::vector<uint8_t> MakeDDS(uint32_t width, uint32_t height, uint32_t levels, uint32_t bits)
{
    std::vector<uint8_t> file(128);
    const auto put = [&](size_t word, uint32_t value) { std::memcpy(file.data() + word * 4, &value, 4); };
    put(0, 0x20534444); // "DDS "
    put(1, 124);
    put(2, 0x20000);
    put(3, height);
    put(4, width);
    put(7, levels);
    put(19, 32);
    put(20, bits ? 0x40 : 0x4);
    put(21, bits ? 0 : MAKEFOURCC('D', 'X', 'T', '1'));
    put(22, bits);
    size_t bytes = 0;
    for (uint32_t level = 0, w = width, h = height; level < levels; ++level, w = std::max(1u, w / 2), h = std::max(1u, h / 2))
        bytes += bits ? size_t(w) * h * bits / 8 : size_t(std::max(1u, w / 4)) * std::max(1u, h / 4) * 8;
    file.resize(file.size() + bytes, 0x5A);
    return file;
}

// A started device with a buffer of three elements: position, normal and
// texture coordinates 0, four vertices.
class ND3D9DrawTest : public ND3D9RendererTest
{
protected:
    void SetUp() override
    {
        ND3D9RendererTest::SetUp();
        ASSERT_TRUE(Start(true));
        const float position[12] = {};
        const float normal[12] = {};
        const float texcoord[8] = {};
        const NVertexElement elements[3] = {{position, 4, 3, kVertexUsagePosition},
                                            {normal, 4, 3, kVertexUsageNormal},
                                            {texcoord, 4, 2, kVertexUsageTexCoord0}};
        mRenderer->CreateVertexBuffer(mBuffer, elements, 3, 4);
        mRecorder.Clear();
    }

    void TearDown() override
    {
        mRenderer->ReleaseVertexBuffer(mBuffer);
        if (mQuad)
            mRenderer->ReleaseMeshBuffers(*mQuad);
        mQuad.reset();
        NTextureMgr::DestroyInstance();
        mEffect.reset();
        ND3D9RendererTest::TearDown();
    }

    // The pass tree binds each target in turn and clears it; into the last
    // one a group of one quad is drawn with the effect's "Plain" technique,
    // its material handing "elemTex" the texture registered under textureId.
    void BuildFrame(std::initializer_list<NRenderTarget*> targets, NHashedString textureId)
    {
        mEffect = MakeEffect(mDevice);
        mMaterial.mDefaultBinding = mEffect->FindParameter(NHashedString::FromText("Plain"));
        mMaterial.mSourceParamId = NHashedString::FromText("elemTex");
        mMaterial.mSourceTextureId = textureId;
        mQuad = std::make_unique<NMesh>();
        CreateQuadMesh(*mQuad);
        mQuad->mMaterial = &mMaterial;
        NRenderGroup* group = mRenderer->FindOrAddRenderGroup(NHashedString::FromText("Group"));
        group->Add(mQuad.get());
        NRenderPass_Subpasses* root = mRenderer->GetRootPass();
        NRenderPass_SetTarget* setter = nullptr;
        for (NRenderTarget* target : targets)
        {
            setter = Child<NRenderPass_SetTarget>(root);
            setter->mTarget = target;
            auto* clear = Child<NRenderPass_Clear>(setter);
            clear->mClearColor = true;
            clear->mClearDepth = true;
        }
        mDraw = Child<NRenderPass_DrawGroups>(setter);
        mDraw->mGroups.Add(group);
    }

    template <class T>
    T* Child(NRenderPass_Subpasses* parent)
    {
        T* pass = mRenderer->FindOrAddPass<T>(gNullNameId);
        parent->mChildren.Add(pass);
        pass->mParent = parent;
        return pass;
    }

    // One frame as the application draws it.
    void DrawFrame()
    {
        mRenderer->BeginScene();
        mRenderer->RenderFrame();
        mRenderer->EndScene();
        mRenderer->Present();
    }

    // The texture the device reads from a DDS file's bytes, as the texture
    // registry hands them over; null when the file is refused.
    NGLTexture* CreateFromDDS(const std::vector<uint8_t>& file, NFileTextureInfo& info)
    {
        NGLTexture* texture = nullptr;
        EXPECT_TRUE(mDevice.CreateTextureFromDDS(file.data(), file.size(), "test.dds", texture, info));
        return texture;
    }

    // The first count floats of buffer's stream of usage, as the device holds them.
    std::vector<float> Stream(const NVertexBuffer& buffer, uint32_t usage, size_t count)
    {
        for (uint32_t i = 0; i < buffer.mStreamCount; ++i)
        {
            if (buffer.mUsages[i] != usage)
                continue;
            const auto* values = static_cast<const float*>(mDevice.MapBuffer(buffer.mStreams[i], false));
            std::vector<float> out(values, values + count);
            mDevice.UnmapBuffer(buffer.mStreams[i], 0);
            return out;
        }
        return {};
    }

    // A render target's texture (format A8R8G8B8) and device objects.
    struct Target
    {
        NGLTexture* mColour = nullptr;
        NGLResource* mFramebuffer = nullptr;
        NGLResource* mDepth = nullptr;
    };
    Target MakeTarget(int32_t width, int32_t height)
    {
        NArray<NTextureLevel> levels;
        levels.Add(NTextureLevel{width, height, nullptr, 0});
        Target target;
        target.mColour = mDevice.CreateTexture(0, width, height, D3DFMT_A8R8G8B8, levels, 4, false);
        mDevice.CreateRenderTargetObjects(width, height, target.mColour, target.mFramebuffer, target.mDepth);
        return target;
    }
    void FreeTarget(const Target& target)
    {
        mDevice.DeleteTexture(target.mColour);
        mDevice.DeleteRenderTargetObjects(target.mFramebuffer, target.mDepth);
    }

    NVertexBuffer mBuffer;
    NGLPass mPass;
    std::unique_ptr<ND3D9Effect> mEffect;
    NPostMaterial mMaterial;
    std::unique_ptr<NMesh> mQuad;
    NRenderPass_DrawGroups* mDraw = nullptr; // the pass drawing the frame's groups
};

TEST_F(ND3D9DrawTest, ABufferOfThreeElementsBindsStreamsZeroToTwoAndNoneUpTo15)
{
    mDevice.BindVertexStreams(mBuffer, mPass);
    EXPECT_EQ(mRecorder.Find("CreateVertexDeclaration("),
              std::vector<std::string>{"CreateVertexDeclaration(0:2:0:0 1:2:3:0 2:1:5:0)"});
    const auto streams = mRecorder.Find("SetStreamSource(");
    ASSERT_EQ(streams.size(), 16u);
    EXPECT_EQ(streams[0].rfind("SetStreamSource(0, vb#", 0), 0u) << streams[0];
    EXPECT_NE(streams[0].find(", 0, 12)"), std::string::npos) << streams[0];
    EXPECT_NE(streams[2].find(", 0, 8)"), std::string::npos) << streams[2];
    for (size_t i = 3; i < 16; ++i)
        EXPECT_EQ(streams[i], "SetStreamSource(" + std::to_string(i) + ", null, 0, 0)");

    // Another buffer of the same layout reuses the declaration.
    NVertexBuffer other;
    const float data[12] = {};
    const NVertexElement elements[3] = {
        {data, 4, 3, kVertexUsagePosition}, {data, 4, 3, kVertexUsageNormal}, {data, 4, 2, kVertexUsageTexCoord0}};
    mRenderer->CreateVertexBuffer(other, elements, 3, 4);
    mDevice.BindVertexStreams(other, mPass);
    EXPECT_EQ(mRecorder.Count("CreateVertexDeclaration("), 1u);
    EXPECT_EQ(mRecorder.Count("SetVertexDeclaration(decl#1)"), 2u);
    mRenderer->ReleaseVertexBuffer(other);
}

TEST_F(ND3D9DrawTest, AStreamOfAnUnknownUsageShowsTheDevErrorBoxAndStillGetsItsDeclaration)
{
    const ScopedEnv attendedCi{"CI", nullptr};
    const ScopedEnv attended{"VELK_UNATTENDED", nullptr};
    PlatformSetMessageBoxHook([](PlatformBoxIcon, const char* title, const char* text) {
        gBoxTitle = title;
        gBoxText = text;
    });
    NVertexBuffer odd;
    const float data[8] = {};
    const NVertexElement elements[2] = {{data, 4, 3, kVertexUsagePosition}, {data, 4, 1, 15}};
    mRenderer->CreateVertexBuffer(odd, elements, 2, 2);
    mDevice.BindVertexStreams(odd, mPass);
    PlatformSetMessageBoxHook(nullptr);
    EXPECT_EQ(gBoxTitle, "Dev Error");
    EXPECT_EQ(gBoxText, "Dev Error: Bad stream usage hint.");
    EXPECT_EQ(mRecorder.Count("CreateVertexDeclaration(0:2:0:0 1:2:0:0)"), 1u);
    EXPECT_EQ(mRecorder.Count("SetVertexDeclaration(decl#"), 1u);
    mRenderer->ReleaseVertexBuffer(odd);
}

TEST_F(ND3D9DrawTest, IndexedDrawsCountLinesAndTrianglesOfTheBoundBuffer)
{
    const uint16_t indices[10] = {0, 1, 1, 2, 2, 3, 3, 0, 0, 2};
    NGLBuffer* buffer = mDevice.CreateBuffer(true, sizeof(indices), indices, false, kVertexUsageNone);
    mDevice.BindVertexStreams(mBuffer, mPass);
    mRecorder.Clear();
    // No indices bound yet: nothing is drawn with another's.
    mDevice.DrawIndexed(false, 9);
    mDevice.BindIndexBuffer(buffer);
    mDevice.DrawIndexed(true, 10);
    mDevice.DrawIndexed(false, 9);
    mDevice.DrawPoints(4);
    EXPECT_EQ(mRecorder.Find("Draw"),
              (std::vector<std::string>{"DrawIndexedPrimitive(2, 0, 0, 4, 0, 5)", "DrawIndexedPrimitive(4, 0, 0, 4, 0, 3)",
                                        "DrawPrimitive(1, 0, 4)"}));
    mDevice.DeleteBuffer(buffer);
}

// The screen's full-screen triangle starts its texture coordinates half a
// texel in, at the top-left: 1280 x 720 with factors 1 and 1 gives
// (1/2560, 1/1440); a quarter-sized one half a texel of 640 x 360.
TEST_F(ND3D9DrawTest, TheScreenTriangleStartsHalfATexelInAtTheTopLeft)
{
    struct Case
    {
        float mFactor;
        float mDu;
        float mDv;
    };
    for (const Case& c : {Case{1.0f, 1.0f / 2560.0f, 1.0f / 1440.0f}, Case{0.5f, 1.0f / 1280.0f, 1.0f / 720.0f}})
    {
        NResSensQuad quad(c.mFactor, c.mFactor, false);
        quad.OnResolutionChanged(1280, 720);
        ASSERT_NE(quad.mVertexBuffer, nullptr);
        EXPECT_EQ(Stream(*quad.mVertexBuffer, kVertexUsagePosition, 9),
                  (std::vector<float>{-1.0f, 1.0f, 0.0f, 3.0f, 1.0f, 0.0f, -1.0f, -3.0f, 0.0f}));
        EXPECT_EQ(Stream(*quad.mVertexBuffer, kVertexUsageTexCoord0, 6),
                  (std::vector<float>{c.mDu, c.mDv, c.mDu + 2.0f, c.mDv, c.mDu, c.mDv + 2.0f}))
            << c.mFactor;
    }
}

// A glyph's corners sit half a unit left of and above the pen's, and its
// second texture set of a 0.5 x 0.75 cell runs from (0.25, 0.125) to
// (0.75, 0.875).
TEST_F(ND3D9DrawTest, GlyphQuadsTakeDirect3DPixelCentres)
{
    NGlyphSet glyphs;
    NGlyphCell cell;
    cell.mDU = 0.25f;
    cell.mDV = 0.125f;
    cell.mWidthFactor = 0.5f;
    cell.mHeightFactor = 0.75f;
    glyphs.AddGlyph(NHashedString::FromText("half"), cell);
    float penX = 30.0f;
    glyphs.QueueGlyph(NHashedString::FromText("half"), 16.0f, penX, -40.0f, 1.0f, 1.0f, 0xFFFFFFFF, 0xFFFFFFFF, 0,
                      0, 0, 1);
    glyphs.Draw(*mRenderer, nullptr);
    EXPECT_EQ(Stream(*glyphs.mVertexBuffer, kVertexUsagePosition, 12),
              (std::vector<float>{29.5f, -39.5f, 0, 37.5f, -39.5f, 0, 29.5f, -51.5f, 0, 37.5f, -51.5f, 0}));
    EXPECT_EQ(Stream(*glyphs.mVertexBuffer, kVertexUsageTexCoord0 + 1, 8),
              (std::vector<float>{0.25f, 0.125f, 0.75f, 0.125f, 0.25f, 0.875f, 0.75f, 0.875f}));
}

TEST_F(ND3D9DrawTest, BindingATargetUnbindsEveryStageFirst)
{
    const Target target = MakeTarget(256, 128);
    EXPECT_EQ(mRecorder.Count("CreateTexture(256, 128, 1, 1, 21, 0)"), 1u);
    EXPECT_EQ(mRecorder.Count("CreateDepthStencilSurface(256, 128, 75, 0, 0, 1)"), 1u);

    mRecorder.Clear();
    mDevice.BindFramebuffer(target.mFramebuffer);
    std::vector<std::string> unbound;
    for (int stage = 0; stage < 16; ++stage)
        unbound.push_back("SetTexture(" + std::to_string(stage) + ", null)");
    EXPECT_EQ(mRecorder.Find("SetTexture("), unbound);
    EXPECT_EQ(mRecorder.Count("SetRenderTarget(0, texture#"), 1u);
    EXPECT_EQ(mRecorder.Find("SetDepthStencilSurface("), std::vector<std::string>{"SetDepthStencilSurface(depth#2)"});
    // The viewport is counted from the target's top.
    mDevice.SetViewport(0, 28, 256, 100);
    EXPECT_EQ(mRecorder.Find("SetViewport(").back(), "SetViewport(0, 0, 256, 100, 0, 1)");

    mRecorder.Clear();
    mDevice.BindFramebuffer(nullptr);
    EXPECT_EQ(mRecorder.Count("SetTexture("), 16u);
    EXPECT_EQ(mRecorder.Find("SetRenderTarget("), std::vector<std::string>{"SetRenderTarget(0, backbuffer)"});
    EXPECT_EQ(mRecorder.Find("SetDepthStencilSurface("), std::vector<std::string>{"SetDepthStencilSurface(depth#1)"});

    FreeTarget(target);
    EXPECT_EQ(D3D9CountLiveResources(mDevice.GetDevice(), D3DPOOL_DEFAULT), 1); // the square depth surface
}

TEST_F(ND3D9DrawTest, ATargetIsReadBackThroughASystemMemoryCopy)
{
    const Target target = MakeTarget(64, 32);
    mRecorder.Clear();
    std::vector<uint8_t> pixels(64 * 32 * 4, 0xFF);
    mDevice.ReadTexture(target.mColour, pixels.data());
    EXPECT_EQ(mRecorder.Count("CreateOffscreenPlainSurface(64, 32, 21, 2)"), 1u);
    EXPECT_EQ(mRecorder.Count("GetRenderTargetData(texture#"), 1u);
    EXPECT_EQ(mRecorder.Count("surface#1.LockRect(16)"), 1u);
    EXPECT_EQ(pixels[0], 0u); // the recorder draws nothing
    FreeTarget(target);
}

TEST_F(ND3D9DrawTest, FormatCodesTakeTheirDirect3DFormats)
{
    struct Case
    {
        int32_t code;
        bool highPerfMode;
        int32_t format;
    };
    const Case cases[] = {
        {1, false, D3DFMT_X8R8G8B8},       {2, false, D3DFMT_A8R8G8B8},      {3, false, D3DFMT_A16B16G16R16F},
        {4, false, D3DFMT_A32B32G32R32F},  {5, false, D3DFMT_R16F},          {4097, true, D3DFMT_A8R8G8B8},
        {4097, false, D3DFMT_A16B16G16R16F}, {6, false, D3DFMT_UNKNOWN},     {0, true, D3DFMT_UNKNOWN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mDevice.GetInternalFormat(c.code, c.highPerfMode), c.format) << c.code << " " << c.highPerfMode;
}

TEST_F(ND3D9DrawTest, ViewportsRoundEachSideToTheNearestPixelFromTheTop)
{
    mRenderer->ApplyViewport(NViewport{0.1f, 0.25f, 0.3334f, 0.5f, 0.0f, 1.0f});
    mRenderer->ApplyViewport(NViewport{0.0f, 0.0f, 1.0f, 1.0f, 0.25f, 0.75f});
    EXPECT_EQ(mRecorder.Find("SetViewport("),
              (std::vector<std::string>{"SetViewport(128, 180, 427, 360, 0, 1)",
                                        "SetViewport(0, 0, 1280, 720, 0, 1)",
                                        "SetViewport(0, 0, 1280, 720, 0.25, 0.75)"}));
}

TEST_F(ND3D9DrawTest, TheThreeClearsPackTheirColourAsD3DCOLOR)
{
    const uint8_t rgba[4] = {0x11, 0x22, 0x33, 0x44};
    mRenderer->Clear(true, true, rgba, 0.5f);
    mRenderer->ClearColor(rgba);
    mRenderer->ClearDepth(0.25f);
    EXPECT_EQ(mRecorder.Find("Clear("),
              (std::vector<std::string>{"Clear(0, 7, 1141973555, 0.5, 0)", "Clear(0, 1, 1141973555, 1, 0)",
                                        "Clear(0, 6, 4278190080, 0.25, 0)"}));
}

// What a stream's Direct3D buffer holds: its first count values.
template <typename T>
std::vector<T> Held(const NGLBuffer* stream, size_t count)
{
    std::vector<T> values(count);
    IDirect3DVertexBuffer9* buffer = ND3D9Device::GetD3DVertexBuffer(stream);
    void* bytes = nullptr;
    if (buffer && buffer->Lock(0, 0, &bytes, D3DLOCK_READONLY) == D3D_OK)
    {
        std::memcpy(values.data(), bytes, count * sizeof(T));
        buffer->Unlock();
    }
    return values;
}

TEST_F(ND3D9DrawTest, AColourStreamHoldsD3DCOLORWordsWhileTheEngineMapsItsOwnBytes)
{
    const float positions[9] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f};
    const NColor32 colours[3] = {NColor32(255, 0, 0, 128), NColor32(0, 64, 255, 255), NColor32(1, 2, 3, 4)};
    const std::vector<D3DCOLOR> words = {0x80FF0000u, 0xFF0040FFu, 0x04010203u};
    NVertexBuffer mesh;
    const NVertexElement elements[2] = {{positions, 4, 3, kVertexUsagePosition},
                                        {colours, 1, 4, kVertexUsageColor}};
    mRenderer->CreateVertexBuffer(mesh, elements, 2, 3);
    mDevice.BindVertexStreams(mesh, mPass);
    EXPECT_EQ(mRecorder.Count("CreateVertexDeclaration(0:2:0:0 1:4:10:0)"), 1u);
    EXPECT_EQ(Held<D3DCOLOR>(mesh.mStreams[1], 3), words);
    EXPECT_EQ(Held<float>(mesh.mStreams[0], 9), std::vector<float>(positions, positions + 9));

    // Read through a mapping: the engine's bytes, and the buffer unchanged.
    auto* mapped = static_cast<uint8_t*>(mDevice.MapBuffer(mesh.mStreams[1], false));
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(std::memcmp(mapped, colours, sizeof(colours)), 0);
    mDevice.UnmapBuffer(mesh.mStreams[1], 0);
    EXPECT_EQ(Held<D3DCOLOR>(mesh.mStreams[1], 3), words);

    // One vertex changed in place (a mapping that keeps the others): only
    // its word changes.
    mapped = static_cast<uint8_t*>(mDevice.MapBuffer(mesh.mStreams[1], false));
    ASSERT_NE(mapped, nullptr);
    const uint8_t green[4] = {0, 255, 0, 255};
    std::memcpy(mapped + 4, green, 4);
    mDevice.UnmapBuffer(mesh.mStreams[1], 0);
    EXPECT_EQ(Held<D3DCOLOR>(mesh.mStreams[1], 3), (std::vector<D3DCOLOR>{0x80FF0000u, 0xFF00FF00u, 0x04010203u}));
    mRenderer->ReleaseVertexBuffer(mesh);
}

// A write-only mapping is handed over as the buffer holds it, and only the
// bytes written from the first are turned into D3DCOLOR words: the vertices
// beyond them keep their words, and no pass runs over the whole buffer.
TEST_F(ND3D9DrawTest, AWriteOnlyMappingTurnsOnlyTheColoursWritten)
{
    const NColor32 colours[4] = {NColor32(255, 0, 0, 128), NColor32(0, 64, 255, 255), NColor32(1, 2, 3, 4),
                                 NColor32(9, 8, 7, 6)};
    const std::vector<D3DCOLOR> words = {0x80FF0000u, 0xFF0040FFu, 0x04010203u, 0x06090807u};
    NVertexBuffer mesh;
    const NVertexElement element{colours, 1, 4, kVertexUsageColor};
    mRenderer->CreateVertexBuffer(mesh, &element, 1, 4);
    ASSERT_EQ(Held<D3DCOLOR>(mesh.mStreams[0], 4), words);

    auto* mapped = static_cast<uint8_t*>(mDevice.MapBuffer(mesh.mStreams[0], true));
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(std::memcmp(mapped, words.data(), sizeof(colours)), 0) << "handed over unturned";
    const NColor32 written[2] = {NColor32(0, 255, 0, 255), NColor32(16, 32, 48, 64)};
    std::memcpy(mapped, written, sizeof(written));
    mDevice.UnmapBuffer(mesh.mStreams[0], sizeof(written));
    EXPECT_EQ(Held<D3DCOLOR>(mesh.mStreams[0], 4),
              (std::vector<D3DCOLOR>{0xFF00FF00u, 0x40102030u, 0x04010203u, 0x06090807u}));
    mRenderer->ReleaseVertexBuffer(mesh);
}

// A mapping for writing locks the bytes it is for alone, so that the unlock
// hands the device only those; asked for more than the buffer holds it locks
// the whole buffer, asked for none it locks nothing.
TEST_F(ND3D9DrawTest, AWriteMappingLocksOnlyTheBytesItIsFor)
{
    const NColor32 colours[4] = {NColor32(255, 0, 0, 128), NColor32(0, 64, 255, 255), NColor32(1, 2, 3, 4),
                                 NColor32(9, 8, 7, 6)};
    NVertexBuffer mesh;
    const NVertexElement element{colours, 1, 4, kVertexUsageColor};
    mRenderer->CreateVertexBuffer(mesh, &element, 1, 4);
    NGLBuffer* stream = mesh.mStreams[0];
    mRecorder.Clear();

    auto* mapped = static_cast<uint8_t*>(mDevice.MapBufferForWrite(stream, 8));
    ASSERT_NE(mapped, nullptr);
    const NColor32 written[2] = {NColor32(0, 255, 0, 255), NColor32(16, 32, 48, 64)};
    std::memcpy(mapped, written, sizeof(written));
    mDevice.UnmapBuffer(stream, sizeof(written));
    ASSERT_EQ(mRecorder.mCalls.size(), 2u);
    EXPECT_NE(mRecorder.mCalls[0].find(".Lock(0, 8, 0)"), std::string::npos) << mRecorder.mCalls[0];
    EXPECT_EQ(Held<D3DCOLOR>(stream, 4), (std::vector<D3DCOLOR>{0xFF00FF00u, 0x40102030u, 0x04010203u, 0x06090807u}));

    mRecorder.Clear();
    EXPECT_EQ(mDevice.MapBufferForWrite(stream, 0), nullptr);
    EXPECT_TRUE(mRecorder.mCalls.empty());
    ASSERT_NE(mDevice.MapBufferForWrite(stream, 64), nullptr);
    mDevice.UnmapBuffer(stream, 0);
    ASSERT_FALSE(mRecorder.mCalls.empty());
    EXPECT_NE(mRecorder.mCalls[0].find(".Lock(0, 0, 0)"), std::string::npos) << mRecorder.mCalls[0];
    mRenderer->ReleaseVertexBuffer(mesh);
}

// A pass of an effect reads the vertex usages its vertex program declares
// and no other; a pass that does not say what it reads reads every usage.
TEST_F(ND3D9DrawTest, APassReadsTheStreamsItsVertexProgramDeclares)
{
    const std::unique_ptr<ND3D9Effect> effect = MakeEffect(
        mDevice, {{"inPosition", D3DDECLUSAGE_POSITION, 0}, {"inColour", D3DDECLUSAGE_COLOR, 0},
                  {"inOffset", D3DDECLUSAGE_TEXCOORD, 1}, {"inUnknown", D3DDECLUSAGE_TEXCOORD, 9}});
    ASSERT_NE(effect->GetDeviceEffect(), nullptr);
    const NGLPass& pass = *effect->GetDeviceEffect()->mTechniques[0]->mPasses[0];
    std::vector<uint32_t> read;
    for (uint32_t usage = 0; usage < kVertexUsageNone; ++usage)
    {
        if (mDevice.ReadsVertexUsage(pass, usage))
            read.push_back(usage);
        EXPECT_TRUE(mDevice.ReadsVertexUsage(mPass, usage)) << usage;
    }
    EXPECT_EQ(read, (std::vector<uint32_t>{kVertexUsagePosition, kVertexUsageColor, kVertexUsageTexCoord0 + 1}));
}

TEST_F(ND3D9DrawTest, BatchesRewrittenEveryFrameHoldD3DCOLORWordsFrameAfterFrame)
{
    const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (const bool dynamic : {true, false})
    {
        NMesh text;
        CreateQuadBatch(text, 2, dynamic);
        for (int frame = 0; frame < 2; ++frame)
        {
            NQuadBatchStreams streams;
            ASSERT_TRUE(MapQuadBatch(*mRenderer, text, streams));
            // Red on top, half-transparent blue below (red in the lowest byte).
            streams.WriteQuad(0, 0.0f, 0.0f, 8.0f, 8.0f, uv, uv, 0xFF0000FFu, 0x80FF0000u);
            UnmapQuadBatch(*mRenderer, text, 4);
            DrawQuadBatch(*mRenderer, text, 4);
            EXPECT_EQ(Held<D3DCOLOR>(text.mVertexBuffer->mStreams[3], 4),
                      (std::vector<D3DCOLOR>{0xFFFF0000u, 0xFFFF0000u, 0x800000FFu, 0x800000FFu}))
                << "dynamic " << dynamic << ", frame " << frame;
        }
        ReleaseQuadBatch(text);
    }

    // Particles rewrite a static buffer through a write-only mapping.
    NParticleEmitter sparks;
    sparks.mParticleCapacity = 2;
    sparks.CreateDeviceResources();
    NParticle spark;
    spark.mColor = NColor32(255, 0, 0, 128);
    sparks.mParticles.Add(spark);
    for (int frame = 0; frame < 2; ++frame)
    {
        sparks.Draw(*mRenderer, nullptr);
        EXPECT_EQ(Held<D3DCOLOR>(sparks.mVertexBuffer->mStreams[2], 4), std::vector<D3DCOLOR>(4, 0x80FF0000u))
            << "frame " << frame;
    }
}

TEST_F(ND3D9DrawTest, ADxt1FileOf256With9LevelsFillsEachLevelWithItsBlocks)
{
    NFileTextureInfo info;
    NGLTexture* texture = CreateFromDDS(MakeDDS(256, 256, 9, 0), info);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(info.mMipLevels, 9);
    EXPECT_FALSE(info.mCubeMap);
    // One byte short: refused, and nothing is made.
    std::vector<uint8_t> shortFile = MakeDDS(256, 256, 9, 0);
    shortFile.pop_back();
    EXPECT_EQ(CreateFromDDS(shortFile, info), nullptr);
    EXPECT_EQ(mRecorder.Count("CreateTexture(256, 256, 9, 0, 827611204, 1)"), 1u);
    // Each level goes in through a lock of its own.
    for (uint32_t level = 0; level < 9; ++level)
    {
        const std::string unlock = ".UnlockRect(" + std::to_string(level) + ")";
        size_t count = 0;
        for (const std::string& call : mRecorder.mCalls)
            count += call.find(unlock) != std::string::npos;
        EXPECT_EQ(count, 1u) << level;
    }
    mDevice.DeleteTexture(texture);
}

TEST_F(ND3D9DrawTest, A24BitFileIsAnX8R8G8B8TextureAndA32BitOneAnA8R8G8B8Texture)
{
    for (const auto& [bits, format] : {std::pair{24u, 22}, std::pair{32u, 21}})
    {
        mRecorder.Clear();
        NFileTextureInfo info;
        NGLTexture* texture = CreateFromDDS(MakeDDS(8, 4, 1, bits), info);
        ASSERT_NE(texture, nullptr) << bits;
        EXPECT_EQ(mRecorder.Count("CreateTexture(8, 4, 1, 0, " + std::to_string(format) + ", 1)"), 1u) << bits;
        mDevice.DeleteTexture(texture);
    }
}

TEST_F(ND3D9DrawTest, ACubeMapFileKeepsItsSixFacesAndIsBoundAsACubeTexture)
{
    std::vector<uint8_t> file = MakeDDS(4, 4, 1, 32);
    const uint32_t cube = 0xFE00;
    std::memcpy(file.data() + 28 * 4, &cube, 4);
    file.resize(128 + 6 * 4 * 4 * 4, 0x33);
    NFileTextureInfo info;
    NGLTexture* texture = CreateFromDDS(file, info);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(info.mCubeMap);
    EXPECT_EQ(mRecorder.Count("CreateCubeTexture(4, 1, 0, 21, 1)"), 1u);
    EXPECT_EQ(mRecorder.Count("cube#1.UnlockRect("), 6u);
    // The registry owns it from here.
    const NHashedString skyId = NHashedString::FromText("Sky");
    NTextureMgr::GetInstance()->SetFromData(texture, nullptr, skyId);
    BuildFrame({new NRenderTarget(gNullNameId, 16, 16, 2, false, true)}, skyId);
    mRecorder.Clear();
    DrawFrame();
    EXPECT_EQ(mRecorder.Count("effect#1.SetTexture(elemTex, cube#1)"), 1u);
    // The pass's third sampler reads the parameter.
    EXPECT_EQ(mRecorder.Count("SetTexture(2, cube#1)"), 1u);
}

TEST_F(ND3D9DrawTest, AFrameIsOneSceneOfTargetClearTechniquePassAndDrawThenThePresentAndItsWait)
{
    BuildFrame({new NRenderTarget(gNullNameId, 64, 32, 2, false, true)}, gNullNameId);
    // The target bound again each frame, its own depth surface, a clear of
    // all three, the technique begun saving no state, the committed
    // parameters before the streams and the draw, the technique ended with
    // the frame inside its scene, then the present and the wait for the
    // previous marker.
    std::vector<std::string> expected = {"BeginScene()", "SetRenderTarget(0, texture#1.0)",
                                         "SetDepthStencilSurface(depth#2)", "Clear(0, 7, 0, 1, 0)",
                                         "SetTechnique(Plain)", "Begin(1)", "BeginPass(0)", "CommitChanges()",
                                         "SetVertexDeclaration(decl#1)", "SetStreamSource(0, vb#4, 0, 12)",
                                         "SetIndices(ib#1)", "DrawIndexedPrimitive(4, 0, 0, 4, 0, 2)", "EndPass()",
                                         "End()", "EndScene()", "Present()", "GetData(4, 1)", "Issue(1)"};
    for (int frame = 0; frame < 2; ++frame)
    {
        mRecorder.Clear();
        DrawFrame();
        std::vector<std::string> order;
        for (std::string call : mRecorder.mCalls)
        {
            // Objects' calls without the object's name; a run of one call once.
            if (const size_t dot = call.find('.'); dot < call.find('('))
                call = call.substr(dot + 1);
            const std::string name = call.substr(0, call.find('('));
            for (const char* kept : {"BeginScene", "SetRenderTarget", "SetDepthStencilSurface", "Clear",
                                     "SetTechnique", "Begin", "BeginPass", "CommitChanges", "SetVertexDeclaration",
                                     "SetStreamSource", "SetIndices", "DrawIndexedPrimitive", "EndPass", "End",
                                     "EndScene", "Present", "GetData", "Issue"})
            {
                if (name == kept && (order.empty() || order.back().rfind(name + "(", 0) != 0))
                    order.push_back(call);
            }
        }
        EXPECT_EQ(order, expected) << frame;
        // The index buffer stays bound into the next frame.
        std::erase(expected, "SetIndices(ib#1)");
    }
}

TEST_F(ND3D9DrawTest, APresentInsideTheSceneShowsNothingAndASecondSceneWaitsForAPresent)
{
    mRecorder.Clear();
    mRenderer->BeginScene();
    mRenderer->Present();    // inside the scene
    mRenderer->BeginScene(); // one is open
    mRenderer->EndScene();
    mRenderer->BeginScene(); // no present since the last one
    EXPECT_EQ(mRecorder.mCalls, (std::vector<std::string>{"BeginScene()", "EndScene()"}));
    mRenderer->Present();
    mRenderer->BeginScene();
    EXPECT_EQ(mRecorder.Count("Present"), 1u);
    EXPECT_EQ(mRecorder.Count("BeginScene"), 2u);
    mRenderer->EndScene();
}

// The application withholds a frame drawn for another size than its window's
// (its window system sized the window meanwhile): the next frame still draws
// inside a scene of its own, not with its clears alone.
TEST_F(ND3D9DrawTest, AFrameWithheldLetsTheNextOneDrawInsideASceneOfItsOwn)
{
    BuildFrame({new NRenderTarget(gNullNameId, 64, 32, 2, false, true)}, gNullNameId);
    DrawFrame();
    mRenderer->BeginScene();
    mRenderer->RenderFrame();
    mRenderer->EndScene();
    mRenderer->WithholdFrame();
    mRecorder.Clear();
    DrawFrame();
    EXPECT_EQ(mRecorder.Count("BeginScene"), 1u);
    EXPECT_EQ(mRecorder.Count("DrawIndexedPrimitive"), 1u);
    EXPECT_EQ(mRecorder.Count("EndScene"), 1u);
    EXPECT_EQ(mRecorder.Count("Present"), 1u);
}

// A frame samples a target through one effect and draws last with another,
// which the renderer then still holds as its current one. The reset that
// follows (a size the window system gave, between two frames) takes the
// target's texture back from the effect that samples it: nothing of the
// default pool outlives the release, and the device is reset.
TEST_F(ND3D9DrawTest, AResetTakesATargetsTextureBackFromAnEffectThatIsNotTheCurrentOne)
{
    const NHashedString scene = NHashedString::FromText("Scene");
    auto* into = new NRenderTarget(gNullNameId, 64, 32, 2, false, true);
    BuildFrame({new NRenderTarget(scene, 64, 32, 2, false, true), into}, scene);
    std::unique_ptr<ND3D9Effect> last = MakeEffect(mDevice);
    NPostMaterial plain;
    plain.mDefaultBinding = last->FindParameter(NHashedString::FromText("Plain"));
    NMesh quad;
    CreateQuadMesh(quad);
    quad.mMaterial = &plain;
    NRenderGroup* group = mRenderer->FindOrAddRenderGroup(NHashedString::FromText("Last"));
    group->Add(&quad);
    mDraw->mGroups.Add(group);
    // The effects' calls that hand "elemTex" a texture.
    const auto sampled = [&] {
        return std::count_if(mRecorder.mCalls.begin(), mRecorder.mCalls.end(), [](const std::string& call) {
            return call.find(".SetTexture(elemTex, texture#") != std::string::npos;
        });
    };
    DrawFrame();
    ASSERT_EQ(mRenderer->GetCurrentEffect(), last.get());
    ASSERT_EQ(sampled(), 1) << "the first effect samples the target";

    mRenderer->Reset(&mWindow, 1024, 768);
    EXPECT_FALSE(mRenderer->IsDeviceLost());
    EXPECT_EQ(mRecorder.Count("Reset(1024, 768, 1)"), 1u);
    // The next frame draws at the new size, sampling the target made again.
    mRecorder.Clear();
    DrawFrame();
    EXPECT_EQ(sampled(), 1);
    EXPECT_EQ(mRecorder.Count("DrawIndexedPrimitive("), 2u);

    mRenderer->ReleaseMeshBuffers(quad);
    group->Remove(&quad);
}

// A quad that, once drawn, clears another effect's texture bindings, as a
// material let go of in the middle of a frame would.
class ClearingQuad final : public NMesh
{
public:
    void Draw(NRenderer& renderer, NRenderableInst* instance) override
    {
        NMesh::Draw(renderer, instance);
        mClears->ClearTextureBindings();
    }

    NEffect* mClears = nullptr;
};

// The parameters' setters act on the renderer's current device effect:
// drawing makes the drawn effect's current, also again after another
// effect's bindings were cleared in the middle of the frame, and clearing an
// effect's bindings makes its own current. So after a frame drawn with the
// first effect (effect#1), a setter acts on the effect made current since,
// not on the one drawn with last, and on none when the effect made current
// has no device effect.
TEST_F(ND3D9DrawTest, ParameterSettersActOnTheRenderersCurrentDeviceEffect)
{
    BuildFrame({new NRenderTarget(gNullNameId, 64, 32, 2, false, true)}, gNullNameId);
    std::unique_ptr<ND3D9Effect> other = MakeEffect(mDevice);
    ND3D9Effect none(NHashedString::FromText("none.fxo"), nullptr);
    ClearingQuad clearing;
    clearing.mClears = other.get();
    NMesh again;
    for (NMesh* quad : {static_cast<NMesh*>(&clearing), &again})
    {
        CreateQuadMesh(*quad);
        quad->mMaterial = &mMaterial;
        NRenderGroup* group = mRenderer->FindOrAddRenderGroup(NHashedString::FromText(quad == &again ? "B" : "A"));
        group->Add(quad);
        mDraw->mGroups.Add(group);
    }
    // The calls handing an effect a texture, and a vector, each with the effect's name.
    const auto handed = [&] {
        std::vector<std::string> out;
        for (const std::string& call : mRecorder.mCalls)
        {
            if (call.find(".SetTexture(") != std::string::npos || call.find(".SetVector(") != std::string::npos)
                out.push_back(call);
        }
        return out;
    };
    mRecorder.Clear();
    DrawFrame();
    // The three groups' material, the clear between the second and third.
    EXPECT_EQ(handed(), (std::vector<std::string>{"effect#1.SetTexture(elemTex, null)",
                                                  "effect#1.SetTexture(elemTex, null)",
                                                  "effect#2.SetTexture(elemTex, null)",
                                                  "effect#1.SetTexture(elemTex, null)"}));
    ASSERT_EQ(mRenderer->GetCurrentEffect(), mEffect.get());

    struct Case
    {
        const char* made;
        NEffect* current;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"the other effect's bindings cleared", other.get(),
         {"effect#2.SetVector(color)", "effect#2.SetTexture(elemTex, null)"}},
        {"bindings of an effect without device effect cleared", &none, {}},
    };
    NEffectParam* colour = other->GetParamSet(nullptr)->mLists[kScopeMaterial]->mParams[0];
    NEffectParam* texture = other->GetParamSet(nullptr)->mLists[kScopeMaterial]->mParams[1];
    for (const Case& test : cases)
    {
        test.current->ClearTextureBindings();
        mRecorder.Clear();
        colour->SetVector(1.0f, 0.5f, 0.25f, 1.0f);
        texture->ClearTexture();
        EXPECT_EQ(handed(), test.calls) << test.made;
    }

    for (NMesh* quad : {static_cast<NMesh*>(&clearing), &again})
        mRenderer->ReleaseMeshBuffers(*quad);
    mRenderer->RemoveFromAllRenderGroups(&clearing);
    mRenderer->RemoveFromAllRenderGroups(&again);
}

TEST_F(ND3D9DrawTest, EachTargetBoundInACapturedFrameIsReadBackAndSavedUnderTheRunningCounter)
{
    TempFolder folder;
    const std::string previous = PlatformGetCurrentDirectory();
    ASSERT_TRUE(PlatformSetCurrentDirectory(folder.Path().c_str()));
    BuildFrame({new NRenderTarget(gNullNameId, 64, 32, 2, false, true),
                new NRenderTarget(gNullNameId, 16, 8, 2, false, true)},
               gNullNameId);
    // Each file saved and its picture's size.
    using Saved = std::vector<std::pair<std::string, std::string>>;
    const auto saved = [&] {
        Saved out;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
            NBmpImage image;
            EXPECT_TRUE(NBmpImage::LoadFromBytes(bytes.data(), bytes.size(), image, "capture"));
            out.emplace_back(entry.path().filename().string(),
                             std::to_string(image.mWidth) + "x" + std::to_string(image.mHeight));
            NBmpImage::Free(image);
        }
        std::sort(out.begin(), out.end());
        return out;
    };

    mRenderer->RequestCapture();
    mRecorder.Clear();
    DrawFrame();
    // Each through a system-memory copy of its own size and format.
    EXPECT_EQ(mRecorder.Find("CreateOffscreenPlainSurface("),
              (std::vector<std::string>{"CreateOffscreenPlainSurface(64, 32, 21, 2)",
                                        "CreateOffscreenPlainSurface(16, 8, 21, 2)"}));
    EXPECT_EQ(mRecorder.Count("GetRenderTargetData("), 2u);
    EXPECT_EQ(saved(), (Saved{{"RENDER_TARGET_OUTPUT_0000.bmp", "64x32"}, {"RENDER_TARGET_OUTPUT_0001.bmp", "16x8"}}));

    // The flag covered that frame only; a later request counts on.
    mRecorder.Clear();
    DrawFrame();
    EXPECT_EQ(mRecorder.Count("CreateOffscreenPlainSurface("), 0u);
    EXPECT_EQ(saved().size(), 2u);
    mRenderer->RequestCapture();
    DrawFrame();
    EXPECT_EQ(saved(), (Saved{{"RENDER_TARGET_OUTPUT_0000.bmp", "64x32"},
                              {"RENDER_TARGET_OUTPUT_0001.bmp", "16x8"},
                              {"RENDER_TARGET_OUTPUT_0002.bmp", "64x32"},
                              {"RENDER_TARGET_OUTPUT_0003.bmp", "16x8"}}));
    PlatformSetCurrentDirectory(previous.c_str());
}

TEST_F(ND3D9DrawTest, TextureFilesAreReadByTheirExactEnding)
{
    ScopedEnv unattended("VELK_UNATTENDED", "1");
    TempFolder data;
    NStreamMgr::GetInstance()->AddDirectorySource(data.Path().c_str());
    const auto write = [&](const char* name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(data.Path() + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    write("picture.bmp", MakeBMP(3, 2, 24, 0, 2 * 12));
    std::vector<uint8_t> cube = MakeDDS(4, 4, 1, 32);
    const uint32_t cubeFlags = 0xFE00;
    std::memcpy(cube.data() + 28 * 4, &cubeFlags, 4);
    cube.resize(128 + 6 * 4 * 4 * 4, 0x44);
    write("sky.dds", cube);
    write("upper.DDS", cube);

    // A bitmap: one managed A8R8G8B8 level, every pixel a texel, row by row.
    const NHashedString pictureId = NHashedString::FromText("Picture");
    NTexture* picture = mRenderer->LoadTexture("picture.bmp", pictureId, nullptr);
    ASSERT_NE(picture->mDeviceTexture, nullptr);
    EXPECT_EQ(mRecorder.Find("CreateTexture("), std::vector<std::string>{"CreateTexture(3, 2, 1, 0, 21, 1)"});
    NBmpImage image;
    ASSERT_TRUE(NBmpImage::Load("picture.bmp", image));
    std::vector<uint8_t> texels(3 * 2 * 4);
    mDevice.ReadTexture(picture->mDeviceTexture, texels.data());
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
        {
            uint8_t pixel[4];
            NBmpImage::GetPixel(image, x, y, pixel);
            EXPECT_EQ(std::memcmp(pixel, &texels[size_t(y * 3 + x) * 4], 4), 0) << x << "," << y;
        }
    NBmpImage::Free(image);

    // A cube map keeps its six faces.
    NTexture* sky = mRenderer->LoadTexture("sky.dds", NHashedString::FromText("Sky"), nullptr);
    ASSERT_NE(sky->mDeviceTexture, nullptr);
    EXPECT_TRUE(sky->mCubeMap);
    EXPECT_EQ(sky->mWidth, 4);
    EXPECT_EQ(mRecorder.Count("CreateCubeTexture(4, 1, 0, 21, 1)"), 1u);

    // An upper-case ending matches nothing: a texture without a Direct3D one.
    const NHashedString upperId = NHashedString::FromText("Upper");
    NTexture* upper = mRenderer->LoadTexture("upper.DDS", upperId, nullptr);
    EXPECT_EQ(upper->mDeviceTexture, nullptr);
    EXPECT_EQ(upper->mNameId, upperId);
    EXPECT_EQ(upper->GetRenderTarget(), nullptr);
    EXPECT_EQ(mRecorder.Count("CreateCubeTexture("), 1u);

    NTextureMgr::DestroyInstance();
    NStreamMgr::DestroyInstance();
}

} // namespace
