// Our Direct3D 9 device drawing over OpenGL on a real window: clears of a
// render target read back as D3DCOLOR bytes, viewports placed from the top,
// a quad drawn with and against the depth test, a frame's calls on a device
// without a recorder, which build no text, draws that send OpenGL only the
// states that changed, unlocks that hand it only the bytes locked, and a
// window another program destroyed, which takes no more drawing.

#include "d3d9/layer/d3d/D3D9.h"
#include "d3d9/layer/d3d/D3D9Layer.h"
#include "d3d9/layer/win32/Win32Layer.h"
#include "d3d9/layer/win32/Win32_Internal.h"
#include "tests/d3d9/layer/d3d/D3D9TestDevice.h"
#include "tests/d3d9/layer/d3d/gl/D3D9WindowTestSupport.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/GLCallCounter.h"

#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Bool) clash with its names.
#include <SDL_syswm.h>
#include "tests/support/AnotherClient.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
constexpr UINT kSize = 32;

class D3D9DrawingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Win32EnsureVideo()) << SDL_GetError();
        mWindow = CreateTestWindow("Drawing Test", 64);
        ASSERT_NE(mWindow, nullptr);
        mInterface = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(mInterface, nullptr);
        ASSERT_EQ(CreateTestDevice(mInterface, 64, 64, &mDevice, mWindow), D3D_OK);
        ASSERT_EQ(mDevice->CreateTexture(kSize, kSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                         &mTarget, nullptr),
                  D3D_OK);
        ASSERT_EQ(mTarget->GetSurfaceLevel(0, &mSurface), D3D_OK);
        ASSERT_EQ(mDevice->CreateDepthStencilSurface(kSize, kSize, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, TRUE,
                                                     &mDepth, nullptr),
                  D3D_OK);
        ASSERT_EQ(mDevice->GetRenderTarget(0, &mBackBuffer), D3D_OK);
        ASSERT_EQ(mDevice->SetRenderTarget(0, mSurface), D3D_OK);
        ASSERT_EQ(mDevice->SetDepthStencilSurface(mDepth), D3D_OK);
    }

    void TearDown() override
    {
        // The device holds the targets it draws to and they hold the device:
        // it takes its own back buffer back first, so that the last release
        // ends it, and its context finishes its frames before the display
        // closes (a frame still queued then can hang Mesa's rasteriser).
        if (mDevice)
        {
            ReleasePositions();
            if (mBackBuffer)
            {
                EXPECT_EQ(mDevice->SetRenderTarget(0, mBackBuffer), D3D_OK);
            }
            EXPECT_EQ(mDevice->SetDepthStencilSurface(nullptr), D3D_OK);
        }
        for (IUnknown* object : std::initializer_list<IUnknown*>{mBackBuffer, mDepth, mSurface, mTarget})
        {
            if (object)
                object->Release();
        }
        if (mDevice)
        {
            EXPECT_EQ(mDevice->Release(), 0u) << "the device and its context stay";
        }
        if (mInterface)
            mInterface->Release();
        Win32ReleaseLayer();
    }

    // Feeds the device bytes of positions (three floats each) from a buffer
    // of their own, which the fixture gives back at the end.
    void UsePositions(const void* positions, UINT bytes)
    {
        ASSERT_EQ(mDevice->CreateVertexBuffer(bytes, 0, 0, D3DPOOL_MANAGED, &mPositions, nullptr), D3D_OK);
        void* locked = nullptr;
        ASSERT_EQ(mPositions->Lock(0, 0, &locked, 0), D3D_OK);
        std::memcpy(locked, positions, bytes);
        mPositions->Unlock();
        const D3DVERTEXELEMENT9 elements[] = {
            {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END};
        ASSERT_EQ(mDevice->CreateVertexDeclaration(elements, &mPositionDeclaration), D3D_OK);
        mDevice->SetVertexDeclaration(mPositionDeclaration);
        mDevice->SetStreamSource(0, mPositions, 0, 3 * sizeof(float));
    }

    void ReleasePositions()
    {
        mDevice->SetVertexDeclaration(nullptr);
        mDevice->SetStreamSource(0, nullptr, 0, 0);
        if (mPositionDeclaration)
            mPositionDeclaration->Release();
        if (mPositions)
            mPositions->Release();
        mPositionDeclaration = nullptr;
        mPositions = nullptr;
    }

    static D3DCOLOR At(const std::vector<uint8_t>& pixels, UINT x, UINT y)
    {
        const uint8_t* p = pixels.data() + (y * kSize + x) * 4;
        return D3DCOLOR_ARGB(p[3], p[2], p[1], p[0]);
    }

    HWND mWindow = nullptr;
    IDirect3D9* mInterface = nullptr;
    IDirect3DDevice9* mDevice = nullptr;
    IDirect3DTexture9* mTarget = nullptr;
    IDirect3DSurface9* mSurface = nullptr;
    IDirect3DSurface9* mDepth = nullptr;
    IDirect3DSurface9* mBackBuffer = nullptr; // the device's own target, given back at the end
    IDirect3DVertexBuffer9* mPositions = nullptr;
    IDirect3DVertexDeclaration9* mPositionDeclaration = nullptr;
};

// The layer lets SDL's video go when it is released and starts it again on
// the next use; each start must be able to make and draw with a device.
TEST(D3D9VideoRestart, ADeviceIsMadeAgainAfterTheVideoRestarts)
{
    for (int round = 0; round < 4; ++round)
    {
        SCOPED_TRACE(round);
        ASSERT_TRUE(Win32EnsureVideo()) << SDL_GetError();
        const HWND window = CreateTestWindow("Restart Test", 16);
        ASSERT_NE(window, nullptr);
        IDirect3D9* direct3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(direct3d, nullptr);
        IDirect3DDevice9* device = nullptr;
        EXPECT_EQ(CreateTestDevice(direct3d, 16, 16, &device, window), D3D_OK);
        if (device)
        {
            EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 0, 0, 255), 1.0f, 0), D3D_OK);
            device->Release();
        }
        direct3d->Release();
        Win32ReleaseLayer();
    }
}

TEST_F(D3D9DrawingTest, AClearedTargetReadsBackItsD3DCOLORBytes)
{
    const D3DCOLOR colour = D3DCOLOR_ARGB(0x80, 0x20, 0x40, 0xC0);
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0), D3D_OK);
    const std::vector<uint8_t> pixels = ReadTargetBytes(mDevice, mSurface, kSize);
    EXPECT_EQ(pixels[0], 0xC0); // blue first in memory
    EXPECT_EQ(pixels[1], 0x40);
    EXPECT_EQ(pixels[2], 0x20);
    EXPECT_EQ(pixels[3], 0x80);
    EXPECT_EQ(At(pixels, kSize - 1, kSize - 1), colour);
}

TEST_F(D3D9DrawingTest, AViewportIsPlacedFromTheTopAndBoundsTheClear)
{
    const D3DCOLOR black = D3DCOLOR_ARGB(255, 0, 0, 0);
    const D3DCOLOR red = D3DCOLOR_ARGB(255, 255, 0, 0);
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, black, 1.0f, 0), D3D_OK);
    const D3DVIEWPORT9 viewport{8, 0, 8, 4, 0.0f, 1.0f};
    ASSERT_EQ(mDevice->SetViewport(&viewport), D3D_OK);
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, red, 1.0f, 0), D3D_OK);
    const std::vector<uint8_t> pixels = ReadTargetBytes(mDevice, mSurface, kSize);
    EXPECT_EQ(At(pixels, 8, 0), red);
    EXPECT_EQ(At(pixels, 15, 3), red);
    EXPECT_EQ(At(pixels, 7, 0), black);
    EXPECT_EQ(At(pixels, 16, 0), black);
    EXPECT_EQ(At(pixels, 8, 4), black);
    EXPECT_EQ(At(pixels, 8, kSize - 1), black);
}

TEST_F(D3D9DrawingTest, AQuadDrawsWhereTheDepthTestPassesOnly)
{
    // A quad over the middle half at clip depth 0, drawn without a program.
    const float corners[6][3] = {{-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f},
                                 {-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f},  {-0.5f, 0.5f, 0.0f}};
    ASSERT_NO_FATAL_FAILURE(UsePositions(corners, sizeof(corners)));
    mDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    mDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    mDevice->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);

    const D3DCOLOR black = D3DCOLOR_ARGB(255, 0, 0, 0);
    const D3DCOLOR white = D3DCOLOR_ARGB(255, 255, 255, 255);
    struct Case
    {
        float clearDepth;
        D3DCOLOR middle;
    };
    for (const Case& c : {Case{1.0f, white}, Case{0.0f, black}})
    {
        ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, black,
                                 c.clearDepth, 0),
                  D3D_OK);
        ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
        ASSERT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
        ASSERT_EQ(mDevice->EndScene(), D3D_OK);
        const std::vector<uint8_t> pixels = ReadTargetBytes(mDevice, mSurface, kSize);
        EXPECT_EQ(At(pixels, kSize / 2, kSize / 2), c.middle) << c.clearDepth;
        EXPECT_EQ(At(pixels, 2, 2), black) << c.clearDepth;
    }
}

// Without a recorder nothing turns a call into a line of text: the calls of a
// frame (targets, viewport, clears, states, textures, streams, a rewritten
// buffer, a draw, the event query) allocate nothing once their objects exist.
TEST_F(D3D9DrawingTest, AFramesCallsWithoutARecorderAllocateNothing)
{
    const float corners[3][3] = {{-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}};
    const uint16_t indices[3] = {0, 1, 2};
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(mDevice->CreateVertexBuffer(sizeof(corners), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                          D3DPOOL_DEFAULT, &buffer, nullptr),
              D3D_OK);
    IDirect3DIndexBuffer9* indexBuffer = nullptr;
    ASSERT_EQ(mDevice->CreateIndexBuffer(sizeof(indices), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indexBuffer, nullptr),
              D3D_OK);
    void* locked = nullptr;
    ASSERT_EQ(indexBuffer->Lock(0, 0, &locked, 0), D3D_OK);
    std::memcpy(locked, indices, sizeof(indices));
    indexBuffer->Unlock();
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                          D3DDECL_END};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(mDevice->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    IDirect3DTexture9* picture = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &picture, nullptr), D3D_OK);
    IDirect3DQuery9* query = nullptr;
    ASSERT_EQ(mDevice->CreateQuery(D3DQUERYTYPE_EVENT, &query), D3D_OK);

    const auto frame = [&] {
        const D3DVIEWPORT9 viewport{0, 0, kSize, kSize, 0.0f, 1.0f};
        mDevice->SetRenderTarget(0, mSurface);
        mDevice->SetDepthStencilSurface(mDepth);
        mDevice->SetViewport(&viewport);
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_ARGB(255, 0, 0, 0), 1.0f, 0);
        mDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        mDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        mDevice->SetTexture(0, picture);
        mDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        void* vertices = nullptr;
        buffer->Lock(0, 0, &vertices, D3DLOCK_DISCARD);
        std::memcpy(vertices, corners, sizeof(corners));
        buffer->Unlock();
        mDevice->SetVertexDeclaration(declaration);
        mDevice->SetStreamSource(0, buffer, 0, sizeof(corners[0]));
        mDevice->SetIndices(indexBuffer);
        mDevice->BeginScene();
        mDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1);
        mDevice->EndScene();
        mDevice->SetTexture(0, nullptr);
        query->Issue(D3DISSUE_END);
        BOOL done = FALSE;
        query->GetData(&done, sizeof(done), D3DGETDATA_FLUSH);
    };
    frame();
    AllocationCount count;
    frame();
    EXPECT_EQ(count.Stop(), 0u);

    query->Release();
    picture->Release();
    mDevice->SetVertexDeclaration(nullptr);
    declaration->Release();
    mDevice->SetIndices(nullptr);
    mDevice->SetStreamSource(0, nullptr, 0, 0);
    indexBuffer->Release();
    buffer->Release();
}

// Another program may destroy the device's window (xdotool windowclose).
// OpenGL would read the window's size from a request the display server
// refuses, and clear and present a buffer of a size it never answered: once
// the news of the window's end is read, the back buffer takes no more clears
// or draws and nothing is presented, while a render target still takes both.
TEST_F(D3D9DrawingTest, AWindowAnotherProgramDestroyedTakesNoMoreDrawing)
{
    const float corners[3][3] = {{-1.0f, -1.0f, 0.5f}, {3.0f, -1.0f, 0.5f}, {-1.0f, 3.0f, 0.5f}};
    ASSERT_NO_FATAL_FAILURE(UsePositions(corners, sizeof(corners)));
    mDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    mDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
    const auto frame = [&](IDirect3DSurface9* target, IDirect3DSurface9* depth) {
        EXPECT_EQ(mDevice->SetRenderTarget(0, target), D3D_OK);
        EXPECT_EQ(mDevice->SetDepthStencilSurface(depth), D3D_OK);
        EXPECT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 0, 0, 255), 1.0f, 0), D3D_OK);
        EXPECT_EQ(mDevice->BeginScene(), D3D_OK);
        EXPECT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
        EXPECT_EQ(mDevice->EndScene(), D3D_OK);
    };
    frame(mBackBuffer, nullptr);
    EXPECT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(Win32GetSdlWindow(mWindow), &info));
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    ASSERT_TRUE(DestroyFromAnotherClient(info.info.x11.window));
    // The news of its end is read.
    XSync(info.info.x11.display, False);

    D3D9GLEntryPoints* calls = D3D9GetGLEntryPoints(mDevice);
    ASSERT_NE(calls, nullptr);
    GLCallCounter counter(*calls);
    frame(mBackBuffer, nullptr);
    EXPECT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(counter.GetCalls(GLFunction::Clear), 0u) << counter.Describe();
    EXPECT_EQ(counter.GetDraws(), 0u) << counter.Describe();

    frame(mSurface, mDepth);
    EXPECT_EQ(counter.GetCalls(GLFunction::Clear), 1u) << counter.Describe();
    EXPECT_EQ(counter.GetDraws(), 1u) << counter.Describe();
}

// A draw under the states, streams and viewport of the draw before sends
// nothing but itself; a changed state sends only itself; a clear's write
// masks give way to the draw's own; each texture gets the stage's sampler
// states however many share the stage.
TEST_F(D3D9DrawingTest, ADrawSendsOnlyTheStatesThatChanged)
{
    const float corners[3][3] = {{-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}};
    ASSERT_NO_FATAL_FAILURE(UsePositions(corners, sizeof(corners)));
    IDirect3DTexture9* pictures[2] = {};
    for (IDirect3DTexture9*& picture : pictures)
        ASSERT_EQ(mDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &picture, nullptr), D3D_OK);
    mDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    mDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    mDevice->SetRenderState(D3DRS_COLORWRITEENABLE, 1); // red only
    mDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    mDevice->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    mDevice->SetTexture(0, pictures[0]);
    ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
    D3D9GLEntryPoints* calls = D3D9GetGLEntryPoints(mDevice);
    ASSERT_NE(calls, nullptr);
    GLCallCounter counter(*calls);
    // The calls a draw sends besides the draw itself.
    const auto draw = [&] {
        counter.ResetCounts();
        EXPECT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
        EXPECT_EQ(counter.GetDraws(), 1u);
        return counter.GetCalls() - counter.GetDraws();
    };
    draw();
    EXPECT_EQ(draw(), 0u) << "the same states again: " << counter.Describe();
    D3DVIEWPORT9 viewport{};
    ASSERT_EQ(mDevice->GetViewport(&viewport), D3D_OK);
    ASSERT_EQ(mDevice->SetViewport(&viewport), D3D_OK);
    EXPECT_EQ(draw(), 0u) << "the same viewport again: " << counter.Describe();

    mDevice->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER);
    EXPECT_EQ(draw(), 1u) << "the depth test's function alone: " << counter.Describe();
    GLint function = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &function);
    EXPECT_EQ(function, GL_GREATER);

    // Culling on sends the capability and the winding; the other winding
    // only the winding. A depth bias sends the offset's capability and its
    // units; another bias only the units.
    mDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    EXPECT_EQ(draw(), 2u) << counter.Describe();
    mDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    EXPECT_EQ(draw(), 1u) << "the winding alone: " << counter.Describe();
    mDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    EXPECT_EQ(draw(), 1u) << "the capability alone: " << counter.Describe();
    const float biases[2] = {0.5f, 0.25f};
    DWORD bias = 0;
    for (const float value : biases)
    {
        std::memcpy(&bias, &value, sizeof(bias));
        mDevice->SetRenderState(D3DRS_DEPTHBIAS, bias);
        EXPECT_EQ(draw(), value == biases[0] ? 2u : 1u) << value << ": " << counter.Describe();
    }
    mDevice->SetRenderState(D3DRS_DEPTHBIAS, 0);
    EXPECT_EQ(draw(), 1u) << "the capability alone: " << counter.Describe();

    // The clear writes every channel and depth; the draw after it writes only
    // what its states say.
    ASSERT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    EXPECT_EQ(draw(), 2u) << "the two write masks alone: " << counter.Describe();
    GLboolean depthWrite = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    EXPECT_EQ(depthWrite, GL_FALSE);
    GLboolean colourWrite[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, colourWrite);
    EXPECT_EQ(colourWrite[0], GL_TRUE);
    EXPECT_EQ(colourWrite[1], GL_FALSE);
    EXPECT_EQ(colourWrite[3], GL_FALSE);

    // The second picture on the same stage gets the stage's sampler states;
    // the first keeps its own when it comes back.
    mDevice->SetTexture(0, pictures[1]);
    EXPECT_GT(draw(), 1u) << "the binding and the picture's own sampler states";
    GLint filter = 0;
    GLint wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(filter, GL_NEAREST);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    mDevice->SetTexture(0, pictures[0]);
    EXPECT_EQ(draw(), 1u) << "the binding alone: " << counter.Describe();
    ASSERT_EQ(mDevice->EndScene(), D3D_OK);

    mDevice->SetTexture(0, nullptr);
    for (IDirect3DTexture9* picture : pictures)
        picture->Release();
}

// A lock of some bytes hands OpenGL those bytes alone, where they lie in the
// buffer; a lock of the whole buffer hands it all.
TEST_F(D3D9DrawingTest, AnUnlockHandsOpenGLOnlyTheBytesLocked)
{
    constexpr UINT kBytes = 64;
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(mDevice->CreateVertexBuffer(kBytes, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    D3D9GLEntryPoints* calls = D3D9GetGLEntryPoints(mDevice);
    ASSERT_NE(calls, nullptr);
    GLCallCounter counter(*calls);
    // The buffer's bytes as OpenGL holds them (the unlock leaves it bound).
    const auto held = [] {
        std::vector<uint8_t> bytes(kBytes);
        glGetBufferSubData(GL_ARRAY_BUFFER, 0, kBytes, bytes.data());
        return bytes;
    };

    void* locked = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &locked, 0), D3D_OK);
    std::memset(locked, 0x11, kBytes);
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    EXPECT_EQ(counter.GetMappedBytes(), kBytes);

    counter.ResetCounts();
    ASSERT_EQ(buffer->Lock(16, 8, &locked, 0), D3D_OK);
    std::memset(locked, 0x22, 8);
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    EXPECT_EQ(counter.GetMappedBytes(), 8u) << counter.Describe();
    std::vector<uint8_t> expected(kBytes, 0x11);
    std::fill(expected.begin() + 16, expected.begin() + 24, 0x22);
    EXPECT_EQ(held(), expected);

    // From an offset to the end.
    counter.ResetCounts();
    ASSERT_EQ(buffer->Lock(40, 0, &locked, 0), D3D_OK);
    std::memset(locked, 0x33, kBytes - 40);
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    EXPECT_EQ(counter.GetMappedBytes(), kBytes - 40);
    std::fill(expected.begin() + 40, expected.end(), 0x33);
    EXPECT_EQ(held(), expected);

    EXPECT_EQ(buffer->Lock(60, 8, &locked, 0), D3DERR_INVALIDCALL) << "beyond the end";
    buffer->Release();
}
} // namespace
