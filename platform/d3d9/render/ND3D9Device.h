#pragma once
// The renderer's device in the Marrowby program: the Direct3D 9 interface and
// device on the game window, the adapter's capabilities and what it lacks,
// the presentation parameters, the default render state, the back buffer,
// the square depth-stencil surface and the event query that keeps the
// processor at most one frame ahead, presentation with loss detection, the
// reset after a loss or a size change, and the release at shutdown.
//
// The renderer's vertex and index buffers and the textures it loads from
// files are Direct3D buffers and textures, made, locked, filled and released
// through the device; the draws, programs, render targets and the textures
// the renderer fills itself still go through the OpenGL calls of NGLDevice, on the context our
// Direct3D device makes on the window, and bind the buffers and textures by
// the OpenGL names behind them. A device that records without OpenGL has no context,
// and those calls are skipped.
// Main thread only.

#include "core/NArray.h"
#include "core/NString.h"
#include "platform/d3d9/d3d/D3D9.h"
#include "render/gl/NGLDevice.h"

class ND3D9Device : public NGLDevice
{
public:
    ND3D9Device() = default;
    ~ND3D9Device() override;
    ND3D9Device(const ND3D9Device&) = delete;
    ND3D9Device& operator=(const ND3D9Device&) = delete;

    // Each test the adapter fails appends its name ("HWVert", "MRTBits",
    // "MRTBlend", "VS20", "PS20", "PresInt", "NonP2Cond", "NonP2", "NonSq");
    // behaviour gets the vertex-processing flag.
    static void CheckCaps(const D3DCAPS9& caps, NArray<NString>& warnings, DWORD& behaviour);
    // Always windowed; the interval is one frame with vsync, immediate without.
    static void InitPresentParams(D3DPRESENT_PARAMETERS& out, bool vsync, HWND window, int32_t width,
                                  int32_t height);
    // The symbolic name and description of a result, for the error box.
    static const char* GetResultName(HRESULT result);
    static const char* GetResultDescription(HRESULT result);

    // Creates the interface and the device; on a failing step shows the
    // initialisation error box, releases what was made and answers false.
    bool CreateContext(NWindow* window, bool& arbFramebuffer, bool& extFramebuffer) override;
    // Releases every device object, then the device and the interface.
    void DestroyContext() override;
    void MakeCurrent(NWindow* window) override;
    // Presents, then waits for the marker issued by the previous present.
    void Present(NWindow* window) override;
    // The interval is part of the presentation parameters: it takes effect
    // at the reset the video options run, from the "VSync" setting.
    void SetSwapInterval(int interval) override;
    void SetDefaultState(int32_t width, int32_t height) override;

    // Static buffers: usage 0; dynamic ones D3DUSAGE_DYNAMIC |
    // D3DUSAGE_WRITEONLY; both in the managed pool, so that a reset after a
    // size change runs while the renderer keeps them. Filled through a lock.
    NGLBuffer* CreateBuffer(bool indices, size_t bytes, const void* data, bool dynamic) override;
    // The whole buffer, locked with D3DLOCK_DISCARD when it is dynamic.
    void* MapBuffer(NGLBuffer* buffer, bool writeOnly) override;
    void UnmapBuffer(NGLBuffer* buffer) override;
    void DeleteBuffer(NGLBuffer* buffer) override;

    // Textures loaded from files (given levels, in an 8-bit or block format)
    // are managed Direct3D textures: A8R8G8B8, X8R8G8B8 (3-byte pixels
    // widened) or DXT1, DXT3, DXT5, each level copied in through a lock row
    // by row at the locked pitch. Any other texture is the OpenGL device's.
    NGLTexture* CreateTexture(int32_t levels, int32_t width, int32_t height, int32_t internalFormat,
                              const NArray<NTextureLevel>& data, uint32_t unitBytes, bool compressed) override;
    void DeleteTexture(NGLTexture* texture) override;

    bool IsLost() const override { return mLost; }
    // Releases the default surfaces and the query, tests the cooperative
    // level and resets; on success sets the default state and makes the
    // surfaces and the query again.
    bool ResetDevice(NWindow* window, int32_t width, int32_t height) override;
    void GetInitWarnings(NArray<NString>& keys) const override;

    IDirect3DDevice9* GetDevice() const { return mDevice; }
    HRESULT GetLastResult() const { return mLastResult; }
    const D3DPRESENT_PARAMETERS& GetPresentParams() const { return mParameters; }
    DWORD GetBehaviourFlags() const { return mBehaviour; }

private:
    bool Fail(int line);
    // The default render state, the back buffer, the square depth-stencil
    // surface of the larger side and the event query, after a creation or a
    // reset.
    void SetUpDeviceState(int32_t width, int32_t height);
    void ApplyDefaultRenderState();
    void AcquireBackBuffer();
    void ReleaseBackBuffer();
    void CreateDepthStencil(int32_t size);
    void AcquireDepthStencil();
    void ReleaseDepthStencil();
    void CreateSyncQuery();
    void ReleaseSyncQuery();
    // Hands the context to the renderer's OpenGL draws in their conventions.
    void RestoreDrawState();
    void UnbindUploadTarget(bool indices);
    void LogCount(const char* format);

    IDirect3D9* mInterface = nullptr;
    IDirect3DDevice9* mDevice = nullptr;
    IDirect3DSurface9* mBackBuffer = nullptr;
    IDirect3DSurface9* mDepthStencil = nullptr;
    IDirect3DQuery9* mSyncQuery = nullptr;
    HWND mWindow = nullptr;
    void* mContext = nullptr; // the OpenGL context the device made; null for a recorder
    D3DCAPS9 mCaps{};
    D3DPRESENT_PARAMETERS mParameters{};
    DWORD mBehaviour = 0;
    HRESULT mLastResult = D3D_OK;
    ULONG mCount = 0; // from the latest Release, for the log
    bool mLost = false;
    NArray<NString> mWarnings;
};
