// Our Direct3D 9 layer against its recording device: creation and the
// message of a failed one, the pools a reset keeps, forced loss, texture
// level sizes and locks, declarations and the draws the device refuses.

#include "d3d9/layer/d3d/D3D9Internal.h"
#include "d3d9/layer/d3d/D3D9Layer.h"
#include "tests/d3d9/layer/d3d/D3D9TestDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Drives the layer through its Direct3D 9 calls and checks the results returned, the counts of
// live resources and the text of the calls the recorder kept. The fixture installs a recorder,
// then makes an interface and a 1280 by 720 device, and gives them up in the reverse order. The
// two tests that start from the interface alone install recorders of their own. A recorder is
// installed by plain pointer, so each test has to install nullptr again before its recorder goes
// out of scope.
class D3D9RecordingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        D3D9InstallRecorder(&mRecorder);
        mInterface = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(mInterface, nullptr);
        mParameters = MakeParameters(1280, 720, D3DPRESENT_INTERVAL_ONE);
        ASSERT_EQ(mInterface->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                           &mParameters, &mDevice),
                  D3D_OK);
    }

    void TearDown() override
    {
        // A fatal failure in SetUp skips the test body but still runs TearDown, so the device is
        // null here when CreateDevice was refused.
        if (mDevice)
        {
            // Release returns the references left, so a reference to the device that a test forgot
            // to give back fails here.
            EXPECT_EQ(mDevice->Release(), 0u);
        }
        mInterface->Release();
        D3D9InstallRecorder(nullptr);
    }

    // Adds a depth format and the interval to the shared windowed parameters. The flag that asks
    // for an automatic depth surface stays at zero, so the format alone makes none: the reset test
    // below finds no depth surface afterwards.
    static D3DPRESENT_PARAMETERS MakeParameters(UINT width, UINT height, UINT interval)
    {
        D3DPRESENT_PARAMETERS parameters = TestPresentParameters(width, height);
        parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
        parameters.PresentationInterval = interval;
        return parameters;
    }

    D3D9Recorder mRecorder;
    IDirect3D9* mInterface = nullptr;
    IDirect3DDevice9* mDevice = nullptr;
    // Kept after creation so that the loss tests can reset the device with the parameters it was
    // made with.
    D3DPRESENT_PARAMETERS mParameters{};
};

TEST(D3D9Interface, OnlyTheSdkVersionOf32MakesAnInterface)
{
    EXPECT_EQ(Direct3DCreate9(31), nullptr);
    D3D9Recorder recorder;
    // Presets the result of device creation, so that the test can tell a refusal by the layer's
    // own check from one that comes from the recorder.
    recorder.mCreateDeviceResult = D3DERR_NOTAVAILABLE;
    D3D9InstallRecorder(&recorder);
    IDirect3D9* direct3d = Direct3DCreate9(32);
    ASSERT_NE(direct3d, nullptr);
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 64;
    parameters.BackBufferHeight = 64;
    IDirect3DDevice9* device = nullptr;
    // Without a vertex-processing flag no device is made at all.
    EXPECT_EQ(direct3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &parameters, &device), D3DERR_INVALIDCALL);
    // The flags are valid now, so the call gets past the check that refused the one before and
    // returns the recorder's preset result.
    EXPECT_EQ(direct3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters,
                                     &device),
              D3DERR_NOTAVAILABLE);
    // Holds for both refusals above: a failed creation leaves no pointer that a caller could take
    // for a device.
    EXPECT_EQ(device, nullptr);
    D3DDISPLAYMODE mode{};
    // Three modes have the indices 0 to 2, so index 1 below is answered and index 3 is the first
    // one past the end.
    ASSERT_EQ(direct3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8), 3u);
    EXPECT_EQ(direct3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 1, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 1280u);
    EXPECT_EQ(direct3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 3, &mode), D3DERR_NOTAVAILABLE);
    direct3d->Release();
    D3D9InstallRecorder(nullptr);
}

std::vector<std::string> gMessages; // what the message sink received

// The sink is a bare function pointer with no context argument, so the lines have to go to a
// global, which the test clears before it installs the sink. Each line is copied into a string and
// does not depend on the pointer after the call.
void KeepMessage(const char* line)
{
    gMessages.push_back(line);
}

TEST(D3D9Interface, AWindowWithNoDrawingSurfaceIsToldToTheMessageSink)
{
    D3D9Recorder recorder;
    // The recorder leaves the drawing to OpenGL here, so creation needs a window that can really
    // be drawn to.
    recorder.mDrawWithOpenGL = true;
    D3D9InstallRecorder(&recorder);
    IDirect3D9* direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(direct3d, nullptr);
    // No window was made for this handle. It is not null, so CreateTestDevice passes it on as the
    // device window.
    const HWND nowhere = reinterpret_cast<HWND>(uintptr_t(0x7E57));
    IDirect3DDevice9* device = nullptr;
    gMessages.clear();
    D3D9SetMessageSink(&KeepMessage);
    EXPECT_EQ(CreateTestDevice(direct3d, 64, 64, &device, nowhere), D3DERR_NOTAVAILABLE);
    // Comparing the whole list checks the text and also that the failure was told exactly once.
    EXPECT_EQ(gMessages, std::vector<std::string>{"Direct3D: the device window has no drawing surface."});
    // Without a sink the message goes nowhere.
    D3D9SetMessageSink(nullptr);
    EXPECT_EQ(CreateTestDevice(direct3d, 64, 64, &device, nowhere), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(gMessages.size(), 1u);
    EXPECT_EQ(device, nullptr);

    // A recorder standing in for the drawing makes devices with no context.
    recorder.mDrawWithOpenGL = false;
    ASSERT_EQ(CreateTestDevice(direct3d, 64, 64, &device), D3D_OK);
    EXPECT_FALSE(D3D9DrawsWithOpenGL(device));
    // Nothing is asserted about this call: it only has to return for a device that has no context
    // to make current.
    D3D9MakeCurrent(device, nowhere);
    EXPECT_EQ(device->Release(), 0u);
    direct3d->Release();
    D3D9InstallRecorder(nullptr);
}

// Takes away one by one the references that block a reset. The same parameters are refused twice
// and accepted the third time, when neither the depth surface nor the back buffer is held by the
// test.
TEST_F(D3D9RecordingTest, ResetRefusesLiveDefaultPoolResourcesAndKeepsManagedOnes)
{
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(mDevice->CreateDepthStencilSurface(1280, 1280, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, TRUE, &depth,
                                                 nullptr),
              D3D_OK);
    ASSERT_EQ(mDevice->SetDepthStencilSurface(depth), D3D_OK);
    IDirect3DTexture9* managed = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr), D3D_OK);
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(mDevice->GetRenderTarget(0, &backBuffer), D3D_OK);

    D3DPRESENT_PARAMETERS bigger = MakeParameters(1920, 1080, D3DPRESENT_INTERVAL_IMMEDIATE);
    // The one resource counted is the depth surface. The back buffer is held as well but is not
    // counted, although it blocks the reset just the same.
    EXPECT_EQ(D3D9CountLiveResources(mDevice, D3DPOOL_DEFAULT), 1);
    EXPECT_EQ(mDevice->Reset(&bigger), D3DERR_INVALIDCALL);
    // The device's own binding does not keep the surface (a refused reset has
    // already let it go): the program's reference does.
    EXPECT_EQ(depth->Release(), 0u);
    EXPECT_EQ(mDevice->Reset(&bigger), D3DERR_INVALIDCALL) << "the back buffer is still held";
    backBuffer->Release();
    EXPECT_EQ(mDevice->Reset(&bigger), D3D_OK);
    EXPECT_EQ(D3D9CountLiveResources(mDevice, D3DPOOL_DEFAULT), 0);
    EXPECT_EQ(D3D9CountLiveResources(mDevice, D3DPOOL_MANAGED), 1);

    // The reset leaves the device without a depth surface and sets the viewport to the whole of
    // the new back buffer, so a program has to bind its own depth surface again.
    IDirect3DSurface9* none = nullptr;
    EXPECT_EQ(mDevice->GetDepthStencilSurface(&none), D3DERR_NOTFOUND);
    D3DVIEWPORT9 viewport{};
    mDevice->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 1920u);
    EXPECT_EQ(viewport.Height, 1080u);
    // The 75 is D3DFMT_D24S8, and the last 1 is the TRUE passed for discarding.
    EXPECT_EQ(mRecorder.Count("CreateDepthStencilSurface(1280, 1280, 75, 0, 0, 1)"), 1u);
    // D3DPRESENT_INTERVAL_IMMEDIATE is 0x80000000, which is recorded as the unsigned number
    // 2147483648.
    EXPECT_EQ(mRecorder.Find("Reset(").back(), "Reset(1920, 1080, 2147483648)");
    managed->Release();
}

// A buffer written every frame is dynamic, which only the default pool takes;
// after a loss the device is reset only once the program has released it,
// and it is made again afterwards.
TEST_F(D3D9RecordingTest, ADynamicBufferLivesInTheDefaultPoolAndGoesBeforeAReset)
{
    const DWORD dynamic = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    EXPECT_EQ(mDevice->CreateVertexBuffer(48, dynamic, 0, D3DPOOL_MANAGED, &vertices, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(mDevice->CreateIndexBuffer(12, dynamic, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr),
              D3DERR_INVALIDCALL);
    // The refused creations must not leave a half-made buffer in the count.
    EXPECT_EQ(D3D9CountLiveResources(mDevice, D3DPOOL_MANAGED), 0);
    ASSERT_EQ(mDevice->CreateVertexBuffer(48, dynamic, 0, D3DPOOL_DEFAULT, &vertices, nullptr), D3D_OK);
    EXPECT_EQ(D3D9CountLiveResources(mDevice, D3DPOOL_DEFAULT), 1);

    // With a count of 0 the device skips the lost stage in TestCooperativeLevel: the first call
    // already answers that it can be reset.
    D3D9SimulateDeviceLoss(mDevice, 0);
    EXPECT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(mDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(mDevice->Reset(&mParameters), D3DERR_INVALIDCALL) << "the dynamic buffer still lives";
    EXPECT_EQ(vertices->Release(), 0u);
    EXPECT_EQ(mDevice->Reset(&mParameters), D3D_OK);
    EXPECT_EQ(mDevice->TestCooperativeLevel(), D3D_OK);
    ASSERT_EQ(mDevice->CreateVertexBuffer(48, dynamic, 0, D3DPOOL_DEFAULT, &vertices, nullptr), D3D_OK);
    void* locked = nullptr;
    // An offset and size of 0 lock the whole buffer. D3DLOCK_DISCARD is meant for dynamic buffers,
    // which this one is.
    EXPECT_EQ(vertices->Lock(0, 0, &locked, D3DLOCK_DISCARD), D3D_OK);
    EXPECT_EQ(vertices->Unlock(), D3D_OK);
    vertices->Release();
}

TEST_F(D3D9RecordingTest, ForcedLossReportsLostThenNotResetUntilAReset)
{
    IDirect3DQuery9* query = nullptr;
    ASSERT_EQ(mDevice->CreateQuery(D3DQUERYTYPE_EVENT, &query), D3D_OK);
    ASSERT_EQ(query->Issue(D3DISSUE_END), D3D_OK);
    BOOL done = FALSE;
    EXPECT_EQ(query->GetData(&done, sizeof(done), D3DGETDATA_FLUSH), S_OK);
    EXPECT_EQ(done, TRUE);

    // The 2 is the number of TestCooperativeLevel calls that still answer lost. The first answers
    // lost, the refused Reset in between uses up none, the second answers lost and the third
    // answers not reset.
    D3D9SimulateDeviceLoss(mDevice, 2);
    EXPECT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(query->GetData(&done, sizeof(done), D3DGETDATA_FLUSH), D3DERR_DEVICELOST);
    EXPECT_EQ(mDevice->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(mDevice->Reset(&mParameters), D3DERR_DEVICELOST);
    EXPECT_EQ(mDevice->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(mDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Asking again changes nothing: only a successful Reset leads out of this state.
    EXPECT_EQ(mDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // The query is still held at this point, so unlike a live default-pool resource it does not
    // block the reset.
    EXPECT_EQ(mDevice->Reset(&mParameters), D3D_OK);
    EXPECT_EQ(mDevice->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    query->Release();
}

TEST_F(D3D9RecordingTest, Dxt1MipChainSizesAndLockedRows)
{
    IDirect3DTexture9* texture = nullptr;
    // A level count of 0 asks for the full chain. Halving 256 down to 1 gives 256, 128, 64, 32,
    // 16, 8, 4, 2 and 1, which are nine levels.
    ASSERT_EQ(mDevice->CreateTexture(256, 256, 0, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    ASSERT_EQ(texture->GetLevelCount(), 9u);
    // The size is the edge of the square level in pixels, while the rows are rows of blocks, not
    // of pixels.
    struct Level
    {
        UINT level;
        UINT size;
        uint32_t rowBytes;
        uint32_t rows;
    };
    // DXT1 stores each block of 4 by 4 pixels in 8 bytes. Level 0 has 256 / 4 = 64 blocks across,
    // so 512 bytes a row and 64 rows; level 5 is 8 pixels wide and has 2 blocks, so 16 bytes.
    // Levels 6 and 8 both take one whole block, since a level smaller than a block is rounded up.
    for (const Level& expected : {Level{0, 256, 64 * 8, 64}, Level{5, 8, 16, 2}, Level{6, 4, 8, 1},
                                  Level{8, 1, 8, 1}})
    {
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(texture->GetLevelDesc(expected.level, &desc), D3D_OK);
        EXPECT_EQ(desc.Width, expected.size);
        EXPECT_EQ(FormatRowBytes(desc.Format, desc.Width), expected.rowBytes);
        EXPECT_EQ(FormatRows(desc.Format, desc.Height), expected.rows);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(expected.level, &locked, nullptr, 0), D3D_OK);
        // The pitch may be larger than the bytes of a row, so code that copies rows has to step by
        // the pitch.
        EXPECT_GE(uint32_t(locked.Pitch), expected.rowBytes);
        EXPECT_EQ(texture->LockRect(expected.level, &locked, nullptr, 0), D3DERR_INVALIDCALL) << "locked twice";
        EXPECT_EQ(texture->UnlockRect(expected.level), D3D_OK);
    }
    // The nine levels are numbered 0 to 8, so 9 is the first one that does not exist.
    EXPECT_EQ(texture->LockRect(9, nullptr, nullptr, 0), D3DERR_INVALIDCALL);
    texture->Release();
}

TEST_F(D3D9RecordingTest, DrawsNeedTheirDeclarationStreamsIndicesAndAScene)
{
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                          {1, 0, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                          {2, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                          D3DDECL_END};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(mDevice->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    UINT count = 0;
    // Without an array the call only reports the count, which includes the D3DDECL_END entry:
    // three elements make 4.
    ASSERT_EQ(declaration->GetDeclaration(nullptr, &count), D3D_OK);
    EXPECT_EQ(count, 4u);
    // Each recorded element starts with its stream, type and usage, so 1:4:10 is stream 1,
    // D3DDECLTYPE_D3DCOLOR and D3DDECLUSAGE_COLOR. The end entry is not recorded.
    EXPECT_EQ(mRecorder.Count("CreateVertexDeclaration(0:2:0:0 1:4:10:0 2:1:5:0)"), 1u);

    IDirect3DVertexBuffer9* streams[3] = {};
    // Each buffer has 48 bytes, which hold four vertices even at the widest stride used below, 12
    // bytes.
    for (UINT stream = 0; stream < 3; ++stream)
        ASSERT_EQ(mDevice->CreateVertexBuffer(4 * 12, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &streams[stream],
                                              nullptr),
                  D3D_OK);
    IDirect3DIndexBuffer9* indices = nullptr;
    ASSERT_EQ(mDevice->CreateIndexBuffer(10 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices,
                                         nullptr),
              D3D_OK);

    mDevice->SetVertexDeclaration(declaration);
    mDevice->SetStreamSource(0, streams[0], 0, 12);
    mDevice->SetStreamSource(1, streams[1], 0, 4);
    ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
    EXPECT_EQ(mDevice->DrawPrimitive(D3DPT_POINTLIST, 0, 4), D3DERR_INVALIDCALL) << "stream 2 unbound";
    mDevice->SetStreamSource(2, streams[2], 0, 8);
    EXPECT_EQ(mDevice->DrawPrimitive(D3DPT_POINTLIST, 0, 4), D3D_OK);
    EXPECT_EQ(mDevice->DrawIndexedPrimitive(D3DPT_LINELIST, 0, 0, 4, 0, 5), D3DERR_INVALIDCALL) << "no indices";
    mDevice->SetIndices(indices);
    // Five lines take ten indices, which is exactly what the buffer holds. Starting at index 2, as
    // the next draw does, would need indices 2 to 11 and is refused.
    EXPECT_EQ(mDevice->DrawIndexedPrimitive(D3DPT_LINELIST, 0, 0, 4, 0, 5), D3D_OK);
    EXPECT_EQ(mDevice->DrawIndexedPrimitive(D3DPT_LINELIST, 0, 0, 4, 2, 5), D3DERR_INVALIDCALL) << "past the end";
    EXPECT_EQ(mDevice->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL) << "inside a scene";
    EXPECT_EQ(mDevice->EndScene(), D3D_OK);
    EXPECT_EQ(mRecorder.Find("DrawIndexedPrimitive(").front(), "DrawIndexedPrimitive(2, 0, 0, 4, 0, 5)");

    // Bound objects are held by the device until unbound.
    declaration->Release();
    for (IDirect3DVertexBuffer9* stream : streams)
        stream->Release();
    indices->Release();
    // The five are three vertex buffers, the index buffer and the declaration, which is counted
    // with the managed resources although it was created without a pool.
    EXPECT_EQ(D3D9CountLiveResources(mDevice, D3DPOOL_MANAGED), 5);
    mDevice->SetVertexDeclaration(nullptr);
    mDevice->SetIndices(nullptr);
    for (UINT stream = 0; stream < 3; ++stream)
        mDevice->SetStreamSource(stream, nullptr, 0, 0);
    EXPECT_EQ(D3D9CountLiveResources(mDevice, D3DPOOL_MANAGED), 0);
}

TEST_F(D3D9RecordingTest, ViewportsStayInsideTheTarget)
{
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(256, 128, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                     nullptr),
              D3D_OK);
    EXPECT_EQ(mDevice->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, nullptr,
                                     nullptr),
              D3DERR_INVALIDCALL);
    // Held for the whole test so that the device can be given its own target back at the end.
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(mDevice->GetRenderTarget(0, &backBuffer), D3D_OK);
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &level), D3D_OK);
    ASSERT_EQ(mDevice->SetRenderTarget(0, level), D3D_OK);
    D3DVIEWPORT9 viewport{0, 0, 256, 128, 0.0f, 1.0f};
    EXPECT_EQ(mDevice->SetViewport(&viewport), D3D_OK);
    // The target is 128 rows high, so a viewport from row 0 may have 128 rows but not 129.
    viewport.Height = 129;
    EXPECT_EQ(mDevice->SetViewport(&viewport), D3DERR_INVALIDCALL);
    EXPECT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL) << "no depth surface";
    EXPECT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 1, 2, 3), 1.0f, 0), D3D_OK);

    IDirect3DSurface9* copy = nullptr;
    // GetRenderTargetData copies into a system-memory surface of the same size and format as the
    // target, hence the repeated 256, 128 and A8R8G8B8.
    ASSERT_EQ(mDevice->CreateOffscreenPlainSurface(256, 128, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    EXPECT_EQ(mDevice->GetRenderTargetData(level, copy), D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // 256 pixels of 4 bytes each make 1024, so these rows have no padding.
    EXPECT_EQ(locked.Pitch, 1024);
    EXPECT_EQ(copy->UnlockRect(), D3D_OK);
    copy->Release();

    IDirect3DSurface9* bound = nullptr;
    ASSERT_EQ(mDevice->GetRenderTarget(0, &bound), D3D_OK);
    EXPECT_EQ(bound, level);
    // GetRenderTarget adds a reference even though it returns the same pointer, so it is released
    // apart from the one in level.
    bound->Release();
    level->Release();
    target->Release();
    EXPECT_EQ(D3D9CountLiveResources(mDevice, D3DPOOL_DEFAULT), 1) << "still the device's target";
    // Replacing the target drops the device's reference, the last one on the texture, and the
    // count falls to 0.
    ASSERT_EQ(mDevice->SetRenderTarget(0, backBuffer), D3D_OK);
    EXPECT_EQ(D3D9CountLiveResources(mDevice, D3DPOOL_DEFAULT), 0);
    backBuffer->Release();
}
} // namespace
