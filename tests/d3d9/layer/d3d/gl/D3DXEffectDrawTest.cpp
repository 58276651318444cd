// Our D3DX effect drawing through the OpenGL device: a small compiled effect
// draws a textured quad into a render target with its colour parameter, and
// the pixels read back show the texture, the colour and a change committed
// within the pass; vertex colours reach the program by their declaration
// type; a frame sends OpenGL only what it does not hold.

#include "d3d9/layer/d3d/D3D9Layer.h"
#include "d3d9/layer/d3d/D3DX.h"
#include "d3d9/layer/fxo/FxoFile.h"
#include "d3d9/layer/win32/Win32Layer.h"
#include "d3d9/layer/win32/Win32_Internal.h"
#include "tests/d3d9/layer/d3d/D3D9TestDevice.h"
#include "tests/d3d9/layer/d3d/gl/D3D9WindowTestSupport.h"
#include "tests/support/GLCallCounter.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr UINT kSize = 64;

// Places the vertex as given and hands its other input on.
const char* const kVertexProgram = R"(#version 120
attribute vec3 position;
attribute vec4 value;
varying vec4 carried;
void main()
{
    carried = value;
    gl_Position = vec4(position, 1.0);
}
)";

const char* const kFragmentProgram = R"(#version 120
uniform vec4 tint;
uniform float gain[2];
uniform sampler2D texSampler;
varying vec4 carried;
void main()
{
    gl_FragColor = texture2D(texSampler, carried.xy) * tint * gain[1];
}
)";

// "tint" (a vector), "gain" (two floats), "DiffuseMap" (a texture) read by
// the sampler "texSampler" with point filtering; technique "Draw", one pass
// that turns culling and depth off.
NFxoFile MakeEffect(const char* fragmentProgram)
{
    NFxoFile file;
    NFxoParameter tint;
    tint.mName = "tint";
    tint.mClass = kFxoClassVector;
    NFxoParameter gain;
    gain.mName = "gain";
    gain.mElements = 2;
    NFxoParameter texture;
    texture.mName = "DiffuseMap";
    texture.mClass = kFxoClassObject;
    texture.mType = kFxoTypeTexture;
    NFxoParameter sampler;
    sampler.mName = "texSampler";
    sampler.mClass = kFxoClassObject;
    sampler.mType = kFxoTypeSampler2D;
    file.mParameters = {tint, gain, texture, sampler};

    NFxoPass pass;
    pass.mName = "P0";
    pass.mVertexProgram = kVertexProgram;
    pass.mFragmentProgram = fragmentProgram;
    pass.mInputs = {{"position", D3DDECLUSAGE_POSITION, 0}, {"value", D3DDECLUSAGE_TEXCOORD, 0}};
    pass.mRenderStates = {{D3DRS_CULLMODE, D3DCULL_NONE}, {D3DRS_ZENABLE, D3DZB_FALSE}};
    pass.mSamplers = {{"texSampler",
                       "DiffuseMap",
                       {{kFxoSamplerMinFilter, kFxoFilterPoint},
                        {kFxoSamplerMipFilter, kFxoFilterNone},
                        {kFxoSamplerMagFilter, kFxoFilterPoint},
                        {kFxoSamplerAddressU, kFxoAddressClamp}}}};
    file.mTechniques = {{"Draw", {pass}}};
    return file;
}

class D3DXEffectDrawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Win32EnsureVideo()) << SDL_GetError();
        mWindow = CreateTestWindow("Effect Test", int(kSize));
        ASSERT_NE(mWindow, nullptr);

        mRecorder.mDrawWithOpenGL = true;
        D3D9InstallRecorder(&mRecorder);
        mInterface = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(mInterface, nullptr);
        ASSERT_EQ(CreateTestDevice(mInterface, kSize, kSize, &mDevice, mWindow), D3D_OK);
    }

    void TearDown() override
    {
        if (mDevice)
        {
            mDevice->SetStreamSource(0, nullptr, 0, 0);
            mDevice->SetVertexDeclaration(nullptr);
        }
        if (mQuadDeclaration)
            mQuadDeclaration->Release();
        if (mQuad)
            mQuad->Release();
        if (mBackBuffer)
        {
            EXPECT_EQ(mDevice->SetRenderTarget(0, mBackBuffer), D3D_OK);
            mBackBuffer->Release();
        }
        if (mSurface)
            mSurface->Release();
        if (mTarget)
            mTarget->Release();
        if (mDevice)
        {
            EXPECT_EQ(mDevice->Release(), 0u);
        }
        if (mInterface)
            mInterface->Release();
        D3D9InstallRecorder(nullptr);
        Win32ReleaseLayer();
    }

    // The effect from the file's bytes, with a zero byte after them as the
    // renderer hands them over.
    HRESULT Create(const NFxoFile& file, ID3DXEffect** effect, std::string& errorText)
    {
        std::vector<uint8_t> bytes = WriteFxo(file);
        bytes.push_back(0);
        ID3DXBuffer* errors = nullptr;
        const HRESULT result = D3DXCreateEffect(mDevice, bytes.data(), UINT(bytes.size()), nullptr, nullptr, 0,
                                                nullptr, effect, &errors);
        if (errors)
        {
            errorText = static_cast<const char*>(errors->GetBufferPointer());
            errors->Release();
        }
        return result;
    }

    // A managed buffer of two triangles of x, y, z, u, v and its declaration.
    void MakeTriangles(const float (&vertices)[6][5], IDirect3DVertexBuffer9*& buffer,
                       IDirect3DVertexDeclaration9*& declaration)
    {
        ASSERT_EQ(mDevice->CreateVertexBuffer(sizeof(vertices), 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
        void* bytes = nullptr;
        ASSERT_EQ(buffer->Lock(0, 0, &bytes, 0), D3D_OK);
        std::memcpy(bytes, vertices, sizeof(vertices));
        buffer->Unlock();
        const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                              {0, 12, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0}, D3DDECL_END};
        ASSERT_EQ(mDevice->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    }

    // A quad over the whole target (x, y, z, u, v) fed to the device from a
    // buffer of its own, which the fixture gives back at the end.
    void UseQuad()
    {
        const float vertices[6][5] = {{-1, -1, 0, 0, 0}, {1, -1, 0, 1, 0}, {1, 1, 0, 1, 1},
                                      {-1, -1, 0, 0, 0}, {1, 1, 0, 1, 1},  {-1, 1, 0, 0, 1}};
        MakeTriangles(vertices, mQuad, mQuadDeclaration);
        ASSERT_NE(mQuadDeclaration, nullptr);
        ASSERT_EQ(mDevice->SetVertexDeclaration(mQuadDeclaration), D3D_OK);
        ASSERT_EQ(mDevice->SetStreamSource(0, mQuad, 0, sizeof(vertices[0])), D3D_OK);
    }

    // An effect of one pass filling with the colour tint, its technique set.
    ID3DXEffect* TintEffect(const D3DXVECTOR4& tint)
    {
        ID3DXEffect* effect = nullptr;
        std::string errors;
        EXPECT_EQ(Create(MakeEffect("#version 120\nuniform vec4 tint;\nvoid main() { gl_FragColor = tint; }\n"),
                         &effect, errors),
                  D3D_OK)
            << errors;
        if (effect)
        {
            EXPECT_EQ(effect->SetVector(effect->GetParameterByName(nullptr, "tint"), &tint), D3D_OK);
            EXPECT_EQ(effect->SetTechnique(effect->GetTechnique(0)), D3D_OK);
        }
        return effect;
    }

    // One scene cleared to transparent black, then a triangle list from the
    // bound streams through the effect's first pass.
    void DrawScene(ID3DXEffect* effect, UINT triangles)
    {
        ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
        ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(0, 0, 0, 0), 1.0f, 0), D3D_OK);
        UINT passes = 0;
        ASSERT_EQ(effect->Begin(&passes, D3DXFX_DONOTSAVESTATE), D3D_OK);
        ASSERT_EQ(effect->BeginPass(0), D3D_OK);
        ASSERT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles), D3D_OK);
        EXPECT_EQ(effect->EndPass(), D3D_OK);
        EXPECT_EQ(effect->End(), D3D_OK);
        ASSERT_EQ(mDevice->EndScene(), D3D_OK);
    }

    // The target's pixels as 32-bit words, top row first.
    std::vector<uint32_t> ReadBack(IDirect3DSurface9* target)
    {
        const std::vector<uint8_t> bytes = ReadTargetBytes(mDevice, target, kSize);
        std::vector<uint32_t> pixels(kSize * kSize);
        std::memcpy(pixels.data(), bytes.data(), bytes.size());
        return pixels;
    }

    // A kSize render target of A8R8G8B8 drawn into from now on; the back
    // buffer is drawn into again at tear-down.
    IDirect3DSurface9* DrawIntoTarget()
    {
        EXPECT_EQ(mDevice->CreateTexture(kSize, kSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                         &mTarget, nullptr),
                  D3D_OK);
        if (mTarget)
        {
            EXPECT_EQ(mTarget->GetSurfaceLevel(0, &mSurface), D3D_OK);
        }
        EXPECT_EQ(mDevice->GetRenderTarget(0, &mBackBuffer), D3D_OK);
        EXPECT_EQ(mDevice->SetRenderTarget(0, mSurface), D3D_OK);
        return mSurface;
    }

    HWND mWindow = nullptr;
    D3D9Recorder mRecorder;
    IDirect3D9* mInterface = nullptr;
    IDirect3DDevice9* mDevice = nullptr;
    IDirect3DTexture9* mTarget = nullptr;
    IDirect3DSurface9* mSurface = nullptr;
    IDirect3DSurface9* mBackBuffer = nullptr;
    IDirect3DVertexBuffer9* mQuad = nullptr;
    IDirect3DVertexDeclaration9* mQuadDeclaration = nullptr;
};

TEST_F(D3DXEffectDrawTest, APassDrawsWithItsProgramUniformsTextureAndCommittedChanges)
{
    ID3DXEffect* effect = nullptr;
    std::string errors;
    ASSERT_EQ(Create(MakeEffect(kFragmentProgram), &effect, errors), D3D_OK) << errors;

    // Two texels: white on the left, blue on the right.
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(2, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    const uint32_t texels[2] = {D3DCOLOR_ARGB(255, 255, 255, 255), D3DCOLOR_ARGB(255, 0, 0, 255)};
    std::memcpy(locked.pBits, texels, sizeof(texels));
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);

    IDirect3DSurface9* surface = DrawIntoTarget();
    ASSERT_NE(surface, nullptr);
    ASSERT_NO_FATAL_FAILURE(UseQuad());

    const D3DXHANDLE tint = effect->GetParameterByName(nullptr, "tint");
    const D3DXHANDLE gain = effect->GetParameterByName(nullptr, "gain");
    const D3DXVECTOR4 pink{1.0f, 0.5f, 1.0f, 1.0f};
    const float gains[2] = {0.25f, 1.0f};
    EXPECT_EQ(effect->SetVector(tint, &pink), D3D_OK);
    EXPECT_EQ(effect->SetFloatArray(gain, gains, 2), D3D_OK);
    EXPECT_EQ(effect->SetTexture(effect->GetParameterByName(nullptr, "DiffuseMap"), texture), D3D_OK);
    EXPECT_EQ(effect->SetTechnique(effect->GetTechniqueByName("draw")), D3D_OK);

    ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 0, 0, 0), 1.0f, 0), D3D_OK);
    UINT passes = 0;
    ASSERT_EQ(effect->Begin(&passes, D3DXFX_DONOTSAVESTATE), D3D_OK);
    ASSERT_EQ(passes, 1u);
    ASSERT_EQ(effect->BeginPass(0), D3D_OK);
    ASSERT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    std::vector<uint32_t> pixels = ReadBack(surface);
    EXPECT_EQ(pixels[kSize * 32 + 8], D3DCOLOR_ARGB(255, 255, 128, 255)) << std::hex << pixels[kSize * 32 + 8];
    EXPECT_EQ(pixels[kSize * 32 + 56], D3DCOLOR_ARGB(255, 0, 0, 255)) << std::hex << pixels[kSize * 32 + 56];

    // A value set within the pass reaches the program once committed.
    const D3DXVECTOR4 green{0.0f, 1.0f, 0.0f, 1.0f};
    EXPECT_EQ(effect->SetVector(tint, &green), D3D_OK);
    EXPECT_EQ(effect->CommitChanges(), D3D_OK);
    ASSERT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    EXPECT_EQ(effect->EndPass(), D3D_OK);
    EXPECT_EQ(effect->End(), D3D_OK);
    ASSERT_EQ(mDevice->EndScene(), D3D_OK);
    pixels = ReadBack(surface);
    EXPECT_EQ(pixels[kSize * 32 + 8], D3DCOLOR_ARGB(255, 0, 255, 0)) << std::hex << pixels[kSize * 32 + 8];
    EXPECT_EQ(pixels[kSize * 32 + 56], D3DCOLOR_ARGB(255, 0, 0, 0)) << std::hex << pixels[kSize * 32 + 56];

    // The pass's states and its sampler's texture went through the device.
    const std::vector<std::string> calls = mRecorder.mCalls;
    const auto at = [&](const std::string& line) {
        for (size_t i = 0; i < calls.size(); ++i)
        {
            if (calls[i] == line)
                return int(i);
        }
        return -1;
    };
    EXPECT_LT(at("effect#1.BeginPass(0)"), at("SetRenderState(22, 1)"));
    EXPECT_LT(at("SetRenderState(22, 1)"), at("SetTexture(0, texture#1)"));
    EXPECT_LT(at("effect#1.SetVector(tint)"), at("effect#1.CommitChanges()"));
    EXPECT_GE(at("effect#1.Begin(1)"), 0);
    EXPECT_GE(at("effect#1.SetTexture(DiffuseMap, texture#1)"), 0);

    // What the device holds bound holds the device.
    mDevice->SetTexture(0, nullptr);
    texture->Release();
    EXPECT_EQ(effect->Release(), 0u);
}

TEST_F(D3DXEffectDrawTest, VertexColoursAreReadByTheirDeclarationType)
{
    NFxoPass pass;
    pass.mName = "P0";
    pass.mVertexProgram = kVertexProgram;
    pass.mFragmentProgram = "#version 120\nvarying vec4 carried;\nvoid main() { gl_FragColor = carried; }\n";
    pass.mInputs = {{"position", D3DDECLUSAGE_POSITION, 0}, {"value", D3DDECLUSAGE_COLOR, 0}};
    pass.mRenderStates = {{D3DRS_CULLMODE, D3DCULL_NONE}, {D3DRS_ZENABLE, D3DZB_FALSE}};
    NFxoFile file;
    file.mTechniques = {{"Shade", {pass}}};
    ID3DXEffect* effect = nullptr;
    std::string errors;
    ASSERT_EQ(Create(file, &effect, errors), D3D_OK) << errors;
    ASSERT_EQ(effect->SetTechnique(effect->GetTechnique(0)), D3D_OK);

    IDirect3DSurface9* surface = DrawIntoTarget();
    ASSERT_NE(surface, nullptr);

    // A triangle over the whole target, one colour word at all three corners.
    const float corners[3][3] = {{-1, -1, 0}, {3, -1, 0}, {-1, 3, 0}};
    IDirect3DVertexBuffer9* positions = nullptr;
    IDirect3DVertexBuffer9* colours = nullptr;
    ASSERT_EQ(mDevice->CreateVertexBuffer(sizeof(corners), 0, 0, D3DPOOL_MANAGED, &positions, nullptr), D3D_OK);
    ASSERT_EQ(mDevice->CreateVertexBuffer(3 * 4, 0, 0, D3DPOOL_MANAGED, &colours, nullptr), D3D_OK);
    void* bytes = nullptr;
    ASSERT_EQ(positions->Lock(0, 0, &bytes, 0), D3D_OK);
    std::memcpy(bytes, corners, sizeof(corners));
    positions->Unlock();

    struct Case
    {
        BYTE type;
        uint32_t word;
        D3DCOLOR pixel;
    };
    const Case cases[] = {
        {D3DDECLTYPE_D3DCOLOR, 0xFF0000FFu, D3DCOLOR_ARGB(255, 0, 0, 255)},
        {D3DDECLTYPE_D3DCOLOR, 0xFFFF0000u, D3DCOLOR_ARGB(255, 255, 0, 0)},
        {D3DDECLTYPE_D3DCOLOR, 0x80C04020u, D3DCOLOR_ARGB(0x80, 0xC0, 0x40, 0x20)},
        // Four bytes in memory order: red first.
        {D3DDECLTYPE_UBYTE4N, 0xFF0000FFu, D3DCOLOR_ARGB(255, 255, 0, 0)},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(colours->Lock(0, 0, &bytes, 0), D3D_OK);
        for (int corner = 0; corner < 3; ++corner)
            std::memcpy(static_cast<uint8_t*>(bytes) + corner * 4, &c.word, 4);
        colours->Unlock();
        const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                              {1, 0, c.type, 0, D3DDECLUSAGE_COLOR, 0}, D3DDECL_END};
        IDirect3DVertexDeclaration9* declaration = nullptr;
        ASSERT_EQ(mDevice->CreateVertexDeclaration(elements, &declaration), D3D_OK);
        ASSERT_EQ(mDevice->SetVertexDeclaration(declaration), D3D_OK);
        ASSERT_EQ(mDevice->SetStreamSource(0, positions, 0, sizeof(corners[0])), D3D_OK);
        ASSERT_EQ(mDevice->SetStreamSource(1, colours, 0, 4), D3D_OK);
        DrawScene(effect, 1);
        const std::vector<uint32_t> pixels = ReadBack(surface);
        EXPECT_EQ(pixels[kSize * 32 + 32], c.pixel) << std::hex << c.word << " read " << pixels[kSize * 32 + 32];
        mDevice->SetVertexDeclaration(nullptr);
        declaration->Release();
    }

    mDevice->SetStreamSource(0, nullptr, 0, 0);
    mDevice->SetStreamSource(1, nullptr, 0, 0);
    positions->Release();
    colours->Release();
    EXPECT_EQ(effect->Release(), 0u);
}

TEST_F(D3DXEffectDrawTest, AProgramThatDoesNotCompileFailsTheEffectWithTheCompilersText)
{
    ID3DXEffect* effect = nullptr;
    std::string errors;
    EXPECT_EQ(Create(MakeEffect("#version 120\nvoid main() { gl_FragColor = nothing; }\n"), &effect, errors),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(effect, nullptr);
    EXPECT_EQ(errors.rfind("technique Draw, pass P0, fragment program: ", 0), 0u) << errors;
}

// A frame drawn again, as the renderer draws it (every parameter set at each
// draw, all of them committed, the pass begun anew for each target), sends
// OpenGL no value, state, binding or attribute array the context holds: only
// the clears, the draws, the framebuffers and the pixel-centre shift of each
// target. A new value goes to the program once.
TEST_F(D3DXEffectDrawTest, AFrameSendsOpenGLOnlyWhatItDoesNotHold)
{
    const D3DXVECTOR4 pink{1.0f, 0.5f, 1.0f, 1.0f};
    ID3DXEffect* effect = TintEffect(pink);
    ASSERT_NE(effect, nullptr);
    const D3DXHANDLE tint = effect->GetParameterByName(nullptr, "tint");
    IDirect3DSurface9* surface = DrawIntoTarget();
    ASSERT_NE(surface, nullptr);
    ASSERT_NO_FATAL_FAILURE(UseQuad());

    // The target drawn twice, then the back buffer once.
    const auto frame = [&](const D3DXVECTOR4& colour) {
        ASSERT_EQ(mDevice->SetRenderTarget(0, surface), D3D_OK);
        ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
        ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 0, 0, 0), 1.0f, 0), D3D_OK);
        UINT passes = 0;
        ASSERT_EQ(effect->Begin(&passes, D3DXFX_DONOTSAVESTATE), D3D_OK);
        ASSERT_EQ(effect->BeginPass(0), D3D_OK);
        for (int draw = 0; draw < 2; ++draw)
        {
            EXPECT_EQ(effect->SetVector(tint, &colour), D3D_OK);
            EXPECT_EQ(effect->CommitChanges(), D3D_OK);
            ASSERT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
        }
        EXPECT_EQ(effect->EndPass(), D3D_OK);
        ASSERT_EQ(mDevice->SetRenderTarget(0, mBackBuffer), D3D_OK);
        ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 0, 0, 0), 1.0f, 0), D3D_OK);
        ASSERT_EQ(effect->BeginPass(0), D3D_OK);
        EXPECT_EQ(effect->SetVector(tint, &colour), D3D_OK);
        EXPECT_EQ(effect->CommitChanges(), D3D_OK);
        ASSERT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
        EXPECT_EQ(effect->EndPass(), D3D_OK);
        EXPECT_EQ(effect->End(), D3D_OK);
        ASSERT_EQ(mDevice->EndScene(), D3D_OK);
    };
    frame(pink);
    D3D9GLEntryPoints* calls = D3D9GetGLEntryPoints(mDevice);
    ASSERT_NE(calls, nullptr);
    {
        GLCallCounter counter(*calls);
        // The counter learns the state a frame leaves, then counts the next.
        frame(pink);
        counter.ResetCounts();
        frame(pink);
        EXPECT_EQ(counter.GetDraws(), 3u);
        EXPECT_EQ(counter.GetRedundantStates(), 0u) << counter.Describe();
        EXPECT_EQ(counter.GetRedundantUniforms(), 0u) << counter.Describe();
        EXPECT_EQ(counter.GetGets(), 0u) << counter.Describe();
        EXPECT_EQ(counter.GetCalls(GLFunction::Clear), 2u) << counter.Describe();
        EXPECT_EQ(counter.GetCalls(GLFunction::BindFramebuffer), 2u) << counter.Describe();
        EXPECT_EQ(counter.GetCalls(GLFunction::Uniform4fv), 2u) << "the shifts alone: " << counter.Describe();
        EXPECT_EQ(counter.GetCalls(), 9u) << counter.Describe();

        const D3DXVECTOR4 green{0.0f, 1.0f, 0.0f, 1.0f};
        counter.ResetCounts();
        frame(green);
        EXPECT_EQ(counter.GetCalls(GLFunction::Uniform4fv), 3u) << "the value and the shifts: " << counter.Describe();
        EXPECT_EQ(counter.GetCalls(), 10u) << counter.Describe();
    }
    const std::vector<uint32_t> pixels = ReadBack(surface);
    EXPECT_EQ(pixels[kSize * 32 + 8], D3DCOLOR_ARGB(255, 0, 255, 0)) << std::hex << pixels[kSize * 32 + 8];
    EXPECT_EQ(effect->Release(), 0u);
}

TEST_F(D3DXEffectDrawTest, BeginWithoutDoNotSaveStateRestoresThePassStatesAtEnd)
{
    ID3DXEffect* effect = nullptr;
    std::string errors;
    ASSERT_EQ(Create(MakeEffect(kFragmentProgram), &effect, errors), D3D_OK) << errors;
    ASSERT_EQ(mDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW), D3D_OK);
    ASSERT_EQ(effect->SetTechnique(effect->GetTechnique(0)), D3D_OK);
    for (const DWORD flags : {DWORD(0), D3DXFX_DONOTSAVESTATE})
    {
        UINT passes = 0;
        ASSERT_EQ(effect->Begin(&passes, flags), D3D_OK);
        ASSERT_EQ(effect->BeginPass(0), D3D_OK);
        DWORD cull = 0;
        mDevice->GetRenderState(D3DRS_CULLMODE, &cull);
        EXPECT_EQ(cull, D3DCULL_NONE);
        EXPECT_EQ(effect->EndPass(), D3D_OK);
        EXPECT_EQ(effect->End(), D3D_OK);
        mDevice->GetRenderState(D3DRS_CULLMODE, &cull);
        EXPECT_EQ(cull, flags == 0 ? D3DCULL_CCW : D3DCULL_NONE) << flags;
    }
    EXPECT_EQ(effect->Release(), 0u);
}
} // namespace

// A square from low to high pixels across and down covers the pixels whose
// centres it holds, with Direct3D's centres on integer coordinates (OpenGL's
// lie half a pixel further): low <= centre < high, since Direct3D gives a
// pixel whose centre an edge passes through to the shape on its left or
// above it. So a square over the whole viewport covers the top row and the
// left column too; into a render target and into the back buffer.
TEST_F(D3DXEffectDrawTest, PixelCentresLieOnIntegerCoordinates)
{
    ID3DXEffect* effect = TintEffect(D3DXVECTOR4{1.0f, 1.0f, 1.0f, 1.0f});
    ASSERT_NE(effect, nullptr);
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(kSize, kSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                     &target, nullptr),
              D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(mDevice->GetRenderTarget(0, &backBuffer), D3D_OK);

    const auto clipX = [](float pixels) { return pixels / float(kSize) * 2.0f - 1.0f; };
    const auto clipY = [](float pixels) { return 1.0f - pixels / float(kSize) * 2.0f; };
    const struct
    {
        float mLow;
        float mHigh;
    } kSquares[] = {{0.25f, 8.25f}, {1.0f, 9.0f}, {0.0f, float(kSize)}};
    for (const auto& square : kSquares)
    {
        const float low = square.mLow;
        const float high = square.mHigh;
        const float vertices[6][5] = {{clipX(low), clipY(low), 0, 0, 0},   {clipX(high), clipY(low), 0, 0, 0},
                                      {clipX(high), clipY(high), 0, 0, 0}, {clipX(low), clipY(low), 0, 0, 0},
                                      {clipX(high), clipY(high), 0, 0, 0}, {clipX(low), clipY(high), 0, 0, 0}};
        IDirect3DVertexBuffer9* buffer = nullptr;
        IDirect3DVertexDeclaration9* declaration = nullptr;
        MakeTriangles(vertices, buffer, declaration);
        ASSERT_NE(declaration, nullptr);
        for (IDirect3DSurface9* drawn : {surface, backBuffer})
        {
            ASSERT_EQ(mDevice->SetRenderTarget(0, drawn), D3D_OK);
            ASSERT_EQ(mDevice->SetVertexDeclaration(declaration), D3D_OK);
            ASSERT_EQ(mDevice->SetStreamSource(0, buffer, 0, sizeof(vertices[0])), D3D_OK);
            DrawScene(effect, 2);
            const std::vector<uint32_t> pixels = ReadBack(drawn);
            // The first ten rows and columns and the last ones.
            const UINT shown[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, kSize - 1};
            std::string rows;
            std::string expected;
            for (const UINT y : shown)
            {
                for (const UINT x : shown)
                {
                    const bool inside = low <= float(x) && float(x) < high && low <= float(y) && float(y) < high;
                    rows += (pixels[y * kSize + x] & 0xFFFFFF) != 0 ? '#' : '.';
                    expected += inside ? '#' : '.';
                }
                rows += '\n';
                expected += '\n';
            }
            EXPECT_EQ(rows, expected) << (drawn == surface ? "render target, " : "back buffer, ") << low << " to "
                                      << high;
        }
        mDevice->SetStreamSource(0, nullptr, 0, 0);
        mDevice->SetVertexDeclaration(nullptr);
        declaration->Release();
        buffer->Release();
    }

    backBuffer->Release();
    surface->Release();
    target->Release();
    EXPECT_EQ(effect->Release(), 0u);
}

// Clip depth runs from 0 to w as in Direct3D: a square at depth -0.5 lies
// before the near plane and is not drawn; at 0.5 it is.
TEST_F(D3DXEffectDrawTest, ClipDepthStartsAtZero)
{
    ID3DXEffect* effect = TintEffect(D3DXVECTOR4{1.0f, 1.0f, 1.0f, 1.0f});
    ASSERT_NE(effect, nullptr);
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(mDevice->GetRenderTarget(0, &backBuffer), D3D_OK);
    for (const float depth : {-0.5f, 0.5f})
    {
        const float vertices[6][5] = {{-1, -1, depth, 0, 0}, {1, -1, depth, 0, 0}, {1, 1, depth, 0, 0},
                                      {-1, -1, depth, 0, 0}, {1, 1, depth, 0, 0},  {-1, 1, depth, 0, 0}};
        IDirect3DVertexBuffer9* buffer = nullptr;
        IDirect3DVertexDeclaration9* declaration = nullptr;
        MakeTriangles(vertices, buffer, declaration);
        ASSERT_NE(declaration, nullptr);
        ASSERT_EQ(mDevice->SetVertexDeclaration(declaration), D3D_OK);
        ASSERT_EQ(mDevice->SetStreamSource(0, buffer, 0, sizeof(vertices[0])), D3D_OK);
        DrawScene(effect, 2);
        const std::vector<uint32_t> pixels = ReadBack(backBuffer);
        EXPECT_EQ(pixels[kSize * (kSize / 2) + kSize / 2] & 0xFFFFFF, depth < 0.0f ? 0u : 0xFFFFFFu) << depth;
        mDevice->SetStreamSource(0, nullptr, 0, 0);
        mDevice->SetVertexDeclaration(nullptr);
        declaration->Release();
        buffer->Release();
    }
    backBuffer->Release();
    EXPECT_EQ(effect->Release(), 0u);
}
