// The interface object of our Direct3D 9: one adapter, either the recorder's
// or the capable one OpenGL gives (with the display modes of SDL's first
// display), and the devices it makes.

#include "d3d9/layer/d3d/D3D9GL.h"
#include "d3d9/layer/d3d/D3D9Internal.h"
#include "d3d9/layer/d3d/D3D9Layer.h"

#include <SDL.h>

#include <cstdio>

namespace
{
// Direct3DCreate9 hands the recorder installed at that moment, or none, to a D3D9Interface, which
// takes its own copy of the adapter's capabilities and modes. CreateDevice then passes the same
// recorder and capabilities to a D3D9Device, with an OpenGL side unless a recorder does without
// one. A recorder must therefore be filled in and installed before Direct3DCreate9, and, being
// held by bare pointer, must outlive the objects made with it. The free functions further down
// cast the device they are given to D3D9Device unchecked, so they take only this layer's devices.
D3D9Recorder* gRecorder = nullptr;
void (*gMessageSink)(const char* line) = nullptr;

D3DCAPS9 CapableCaps()
{
    // Value-initialised, so a capability not set below reads as zero.
    D3DCAPS9 caps{};
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.Caps2 = D3DCAPS2_CANAUTOGENMIPMAP;
    caps.PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
    caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    caps.PrimitiveMiscCaps = D3DPMISCCAPS_MRTINDEPENDENTBITDEPTHS | D3DPMISCCAPS_MRTPOSTPIXELSHADERBLENDING;
    // Direct3D expresses the power-of-two and square-only restrictions as bits in this field, so
    // zero imposes neither.
    caps.TextureCaps = 0;
    caps.MaxTextureWidth = 8192;
    caps.MaxTextureHeight = 8192;
    caps.VertexShaderVersion = D3DVS_VERSION(3, 0);
    caps.PixelShaderVersion = D3DPS_VERSION(3, 0);
    caps.NumSimultaneousRTs = 1;
    return caps;
}

// The X8R8G8B8 modes of the first display, without repeats.
std::vector<D3DDISPLAYMODE> DisplayModes()
{
    std::vector<D3DDISPLAYMODE> modes;
    // The interface calls this once, while it is constructed: SDL video must be up before
    // Direct3DCreate9, or the adapter has no modes for that interface's whole life.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return modes;
    // SDL reports failure as a negative count, which skips the loop and gives an empty list.
    const int count = SDL_GetNumDisplayModes(0);
    for (int index = 0; index < count; ++index)
    {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, index, &mode) != 0)
            continue;
        const D3DDISPLAYMODE entry{UINT(mode.w), UINT(mode.h), UINT(mode.refresh_rate), D3DFMT_X8R8G8B8};
        // SDL lists a mode once per pixel format, and that format is dropped here, so 1920 x 1080
        // at 60 Hz in two formats becomes one entry, while 59 and 60 Hz stay apart. The first
        // occurrence is kept, which preserves SDL's order.
        bool seen = false;
        for (const D3DDISPLAYMODE& other : modes)
            seen = seen || (other.Width == entry.Width && other.Height == entry.Height &&
                            other.RefreshRate == entry.RefreshRate);
        if (!seen)
            modes.push_back(entry);
    }
    return modes;
}

bool IsTextureFormat(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R16F:
    case D3DFMT_A16B16G16R16F:
    case D3DFMT_A32B32G32R32F:
    case D3DFMT_DXT1:
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
        return true;
    default:
        return false;
    }
}

class D3D9Interface final : public D3D9Object<IDirect3D9>
{
public:
    // Capabilities and modes are copied, so changing them in the recorder later does not reach
    // this interface; its mCreateDeviceResult and mDrawWithOpenGL are read afresh by each
    // CreateDevice.
    explicit D3D9Interface(D3D9Recorder* recorder)
        : mRecorder(recorder), mCaps(recorder ? recorder->mCaps : CapableCaps()),
          mModes(recorder ? recorder->mModes : DisplayModes())
    {
    }

    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override
    {
        return adapter == 0 && format == D3DFMT_X8R8G8B8 ? UINT(mModes.size()) : 0;
    }

    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) override
    {
        if (adapter != 0 || !out)
            return D3DERR_INVALIDCALL;
        // With three modes, indices 0 to 2 are valid and 3 ends the enumeration, in step with
        // GetAdapterModeCount.
        if (format != D3DFMT_X8R8G8B8 || mode >= mModes.size())
            return D3DERR_NOTAVAILABLE;
        *out = mModes[mode];
        return D3D_OK;
    }

    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                            BOOL) override
    {
        if (adapter != 0 || type != D3DDEVTYPE_HAL)
            return D3DERR_INVALIDCALL;
        return displayFormat == D3DFMT_X8R8G8B8 && backBufferFormat == D3DFMT_X8R8G8B8 ? D3D_OK
                                                                                      : D3DERR_NOTAVAILABLE;
    }

    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT format) override
    {
        if (adapter != 0 || type != D3DDEVTYPE_HAL || adapterFormat != D3DFMT_X8R8G8B8)
            return D3DERR_INVALIDCALL;
        // Depth usage is settled before the texture list is consulted: D24S8 passes as a plain
        // surface, but not as a depth texture.
        if (usage & D3DUSAGE_DEPTHSTENCIL)
            return resourceType == D3DRTYPE_SURFACE && format == D3DFMT_D24S8 ? D3D_OK : D3DERR_NOTAVAILABLE;
        return IsTextureFormat(format) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }

    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT, BOOL,
                                       D3DMULTISAMPLE_TYPE multiSample, DWORD* qualityLevels) override
    {
        if (adapter != 0 || type != D3DDEVTYPE_HAL)
            return D3DERR_INVALIDCALL;
        // Written before the verdict, so the caller gets a level count even when the sample type
        // is refused.
        if (qualityLevels)
            *qualityLevels = 1;
        return multiSample == D3DMULTISAMPLE_NONE ? D3D_OK : D3DERR_NOTAVAILABLE;
    }

    HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT, D3DFORMAT,
                                   D3DFORMAT depthFormat) override
    {
        if (adapter != 0 || type != D3DDEVTYPE_HAL)
            return D3DERR_INVALIDCALL;
        return depthFormat == D3DFMT_D24S8 ? D3D_OK : D3DERR_NOTAVAILABLE;
    }

    HRESULT CheckDeviceFormatConversion(UINT adapter, D3DDEVTYPE type, D3DFORMAT sourceFormat,
                                        D3DFORMAT targetFormat) override
    {
        if (adapter != 0 || type != D3DDEVTYPE_HAL)
            return D3DERR_INVALIDCALL;
        return sourceFormat == targetFormat ? D3D_OK : D3DERR_NOTAVAILABLE;
    }

    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* out) override
    {
        if (adapter != 0 || type != D3DDEVTYPE_HAL || !out)
            return D3DERR_INVALIDCALL;
        *out = mCaps;
        return D3D_OK;
    }

    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** out) override
    {
        // Cleared ahead of the checks, so every failure below leaves the caller with null rather
        // than a stale pointer.
        if (out)
            *out = nullptr;
        // A zero size is refused, not derived from the window.
        if (adapter != 0 || type != D3DDEVTYPE_HAL || !parameters || !out || parameters->BackBufferWidth == 0 ||
            parameters->BackBufferHeight == 0)
            return D3DERR_INVALIDCALL;
        if ((behaviour & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING)) == 0)
            return D3DERR_INVALIDCALL;
        // Comes after the argument checks, so a recorder's forced failure never hides
        // D3DERR_INVALIDCALL.
        if (mRecorder && mRecorder->mCreateDeviceResult != D3D_OK)
            return mRecorder->mCreateDeviceResult;
        std::unique_ptr<D3D9GL> gl;
        // Without a recorder a device must have OpenGL; with one, gl stays null unless drawing was
        // asked for, and no window is touched here.
        if (!mRecorder || mRecorder->mDrawWithOpenGL)
        {
            gl = D3D9GL::Create(parameters->hDeviceWindow ? parameters->hDeviceWindow : focusWindow);
            if (!gl)
                return D3DERR_NOTAVAILABLE;
        }
        *out = new D3D9Device(mCaps, *parameters, std::move(gl), mRecorder);
        return D3D_OK;
    }

private:
    // Not owned; null for the adapter OpenGL gives.
    D3D9Recorder* mRecorder;
    D3DCAPS9 mCaps;
    std::vector<D3DDISPLAYMODE> mModes;
};
} // namespace

IDirect3D9* Direct3DCreate9(UINT sdkVersion)
{
    if (sdkVersion != D3D_SDK_VERSION)
        return nullptr;
    return new D3D9Interface(gRecorder);
}

// ---- The layer's own ----

D3D9Recorder::D3D9Recorder() : mCaps(CapableCaps())
{
    // Fixed modes, so a recorder needs neither SDL nor a display.
    mModes = {{640, 480, 60, D3DFMT_X8R8G8B8},
              {1280, 720, 60, D3DFMT_X8R8G8B8},
              {1920, 1080, 60, D3DFMT_X8R8G8B8}};
}

std::vector<std::string> D3D9Recorder::Find(const std::string& prefix) const
{
    std::vector<std::string> found;
    // A call shorter than the prefix simply fails to match, and an empty prefix matches all.
    // "SetRenderState(2" also finds "SetRenderState(22, 2)"; include the comma to single out one
    // state.
    for (const std::string& call : mCalls)
        if (call.compare(0, prefix.size(), prefix) == 0)
            found.push_back(call);
    return found;
}

size_t D3D9Recorder::Count(const std::string& prefix) const
{
    return Find(prefix).size();
}

void D3D9InstallRecorder(D3D9Recorder* recorder)
{
    gRecorder = recorder;
}

void D3D9SimulateDeviceLoss(IDirect3DDevice9* device, int lostChecks)
{
    // Unlike the OpenGL functions below, this one does not accept a null device.
    static_cast<D3D9Device*>(device)->SimulateLoss(lostChecks);
}

int D3D9CountLiveResources(IDirect3DDevice9* device, D3DPOOL pool)
{
    return static_cast<D3D9Device*>(device)->CountLive(pool);
}

void D3D9SetMessageSink(void (*sink)(const char* line))
{
    gMessageSink = sink;
}

void D3D9Message(const char* line)
{
    if (gMessageSink)
        gMessageSink(line);
}

bool D3D9DrawsWithOpenGL(IDirect3DDevice9* device)
{
    return device && static_cast<D3D9Device*>(device)->GetGL();
}

void D3D9MakeCurrent(IDirect3DDevice9* device, HWND window)
{
    if (D3D9GL* gl = device ? static_cast<D3D9Device*>(device)->GetGL() : nullptr)
        gl->MakeCurrent(window);
}

void D3D9TakeUpWindowAnew(IDirect3DDevice9* device)
{
    if (D3D9GL* gl = device ? static_cast<D3D9Device*>(device)->GetGL() : nullptr)
        gl->TakeUpWindowAnew();
}

D3D9GLEntryPoints* D3D9GetGLEntryPoints(IDirect3DDevice9* device)
{
    D3D9GL* gl = device ? static_cast<D3D9Device*>(device)->GetGL() : nullptr;
    // The address of the table itself, not a copy.
    return gl ? &gl->GetEntryPoints() : nullptr;
}

// ---- Call text ----

std::string RecordNumber(int64_t value)
{
    return std::to_string(value);
}

std::string RecordFloat(float value)
{
    char text[32];
    // %g keeps six significant digits: 1.0 gives "1" and 1234567 gives "1.23457e+06", so floats
    // that differ only beyond that record the same text.
    std::snprintf(text, sizeof(text), "%g", double(value));
    return text;
}

std::string RecordName(const D3D9Surface* surface)
{
    return surface ? surface->Name() : std::string("null");
}
