/*
 * Drives the renderer through a Direct3D 9 device while its draws go on in OpenGL: buffers and
 * textures are Direct3D objects whose OpenGL names are handed to the base classes. CreateContext
 * checks the adapter, creates the device and ends in SetUpDeviceState; ResetDevice releases the
 * surfaces and the query, resets and runs SetUpDeviceState again. DestroyContext undoes it all and
 * also serves failed starts and the destructor. Most steps leave their result in mLastResult,
 * which Fail reports. A null mDevice or mContext marks the side that is not available, and mLost
 * records a lost device.
 */
#include "platform/d3d9/render/ND3D9Device.h"

#include "app/EngineSettings.h"
#include "app/NWindow.h"
#include "core/NLog.h"
#include "platform/Platform.h"
#include "platform/d3d9/d3d/D3D9Layer.h"
#include "render/NGLResource.h"
#include "platform/d3d9/win32/Win32.h"
#include "platform/d3d9/win32/Win32Layer.h"

#include <GL/glew.h>
#include <SDL.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <thread>

namespace
{
struct ResultText
{
    HRESULT mResult;
    const char* mName;
    const char* mDescription;
};

const ResultText kResultTexts[] = {
    {D3D_OK, "D3D_OK", "No error occurred."},
    {S_FALSE, "S_FALSE", "The call succeeded without a result yet."},
    {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY", "Not enough display memory for the operation."},
    {D3DERR_WASSTILLDRAWING, "D3DERR_WASSTILLDRAWING", "The surface is still being drawn to."},
    {D3DERR_DRIVERINTERNALERROR, "D3DERR_DRIVERINTERNALERROR", "The display driver failed internally."},
    {D3DERR_NOTFOUND, "D3DERR_NOTFOUND", "The requested item was not found."},
    {D3DERR_MOREDATA, "D3DERR_MOREDATA", "There is more data than the output holds."},
    {D3DERR_DEVICELOST, "D3DERR_DEVICELOST", "The device is lost and cannot be reset yet."},
    {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET", "The device is lost and can be reset now."},
    {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE", "The adapter does not offer what was asked for."},
    {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL", "The call is invalid: a parameter is wrong."},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY", "Not enough memory to complete the call."},
    {E_FAIL, "E_FAIL", "An undetermined error occurred."},
    {E_NOTIMPL, "E_NOTIMPL", "The call is not implemented."},
};

// Null for a result that the table does not list, so callers need a fallback. The entry found
// lives as long as the program.
const ResultText* FindResult(HRESULT result)
{
    for (const ResultText& text : kResultTexts)
    {
        if (text.mResult == result)
            return &text;
    }
    return nullptr;
}

// Text beyond 255 characters is cut off. The arguments must match the format, as with printf.
void Log(const char* format, ...)
{
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    WriteLogLine(line);
}

// The reset's lines are also printed.
void LogAndPrint(const char* text)
{
    WriteLogLine(text);
    std::printf("%s\n", text);
}

// Takes the pointer by reference and clears it, so releasing twice does nothing the second time.
// Returns the references that remain, 0 for a null pointer.
template <class T>
ULONG ReleaseInto(T*& object)
{
    const ULONG count = object ? object->Release() : 0;
    object = nullptr;
    return count;
}

// Asks the settings at each call, so a reset picks up a changed option.
bool WantsVSync()
{
    return EngineSettings::GetBool("Video", "VSync");
}
// A buffer of the renderer on our Direct3D device: one of the two Direct3D
// buffers, and the OpenGL name behind it that the draws bind.
class ND3D9Buffer : public NGLBuffer
{
public:
    // Takes over the caller's reference without adding one. At most one of the two pointers is
    // set, and the base gets that buffer's OpenGL name.
    ND3D9Buffer(IDirect3DVertexBuffer9* vertices, IDirect3DIndexBuffer9* indices, bool dynamic)
        : NGLBuffer(vertices ? D3D9GetOpenGLBuffer(vertices) : D3D9GetOpenGLBuffer(indices), dynamic),
          mVertices(vertices), mIndices(indices)
    {
    }

    // Offset 0 and size 0 lock the whole buffer. Without a Direct3D buffer behind it the result is
    // E_FAIL, which lets callers treat a failed creation as a failed lock.
    HRESULT Lock(void** out, DWORD flags)
    {
        return mVertices ? mVertices->Lock(0, 0, out, flags) : mIndices ? mIndices->Lock(0, 0, out, flags) : E_FAIL;
    }
    bool HoldsIndices() const { return mIndices != nullptr; }
    HRESULT Unlock() { return mVertices ? mVertices->Unlock() : mIndices ? mIndices->Unlock() : E_FAIL; }
    // Has to run before the object is deleted, as DeleteBuffer does, because the class has no
    // destructor of its own that drops the reference. A second call finds null pointers and
    // returns 0.
    ULONG Release()
    {
        ULONG count = 0;
        if (mVertices)
            count = mVertices->Release();
        if (mIndices)
            count = mIndices->Release();
        mVertices = nullptr;
        mIndices = nullptr;
        return count;
    }

private:
    IDirect3DVertexBuffer9* mVertices = nullptr;
    IDirect3DIndexBuffer9* mIndices = nullptr;
};
// A texture loaded from a file, on our Direct3D device.
class ND3D9Texture : public NGLTexture
{
public:
    // Takes over the reference of a texture that must not be null: the destructor releases it
    // without a test.
    ND3D9Texture(IDirect3DTexture9* texture, int32_t width, int32_t height, int32_t internalFormat)
        : NGLTexture(D3D9GetOpenGLTexture(texture), width, height, internalFormat, GL_UNSIGNED_BYTE),
          mTexture(texture)
    {
    }
    ~ND3D9Texture() override { mTexture->Release(); }

    IDirect3DTexture9* mTexture;
};

// The Direct3D format of a loaded texture's OpenGL format; unknown for what
// the Direct3D side does not load.
D3DFORMAT LoadedTextureFormat(int32_t internalFormat, uint32_t unitBytes, bool compressed)
{
    // For compressed data the unit size plays no part; the OpenGL format alone decides.
    if (compressed)
    {
        return internalFormat == GL_COMPRESSED_RGBA_S3TC_DXT1_EXT   ? D3DFMT_DXT1
               : internalFormat == GL_COMPRESSED_RGBA_S3TC_DXT3_EXT ? D3DFMT_DXT3
               : internalFormat == GL_COMPRESSED_RGBA_S3TC_DXT5_EXT ? D3DFMT_DXT5
                                                                    : D3DFMT_UNKNOWN;
    }
    if (internalFormat == GL_RGBA && unitBytes == 4)
        return D3DFMT_A8R8G8B8;
    // The bytes per pixel choose the format, not the OpenGL name: 3 bytes give X8R8G8B8, whose
    // fourth byte CopyLevel fills in, and 4 bytes give A8R8G8B8, even for GL_RGB.
    if ((internalFormat == GL_RGB || internalFormat == GL_RGBA) && (unitBytes == 3 || unitBytes == 4))
        return unitBytes == 3 ? D3DFMT_X8R8G8B8 : D3DFMT_A8R8G8B8;
    return D3DFMT_UNKNOWN;
}

// One level's bytes into a locked level: row by row at the lock's pitch,
// 3-byte pixels widened to 4; nothing when the level holds too few bytes.
void CopyLevel(const NTextureLevel& level, uint32_t unitBytes, D3DFORMAT format, const D3DLOCKED_RECT& locked)
{
    const bool blocks = format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5;
    // A size of 0, as the small end of a mip chain may have, counts as 1; otherwise nothing would
    // be copied.
    const size_t width = size_t(std::max(1, level.mWidth));
    const size_t height = size_t(std::max(1, level.mHeight));
    const size_t rows = blocks ? (height + 3) / 4 : height;
    // Compressed data is counted in blocks of 4 by 4 pixels, rounded up. A 10 by 6 DXT1 level has
    // (6 + 3) / 4 = 2 rows of (10 + 3) / 4 = 3 blocks, 24 bytes each, so it needs 48 bytes.
    const size_t sourceRow = blocks ? (width + 3) / 4 * (format == D3DFMT_DXT1 ? 8 : 16) : width * unitBytes;
    if (!level.mData || size_t(level.mByteSize) < rows * sourceRow)
        return;
    for (size_t row = 0; row < rows; ++row)
    {
        // The source rows lie directly after one another, but the locked rows are Pitch bytes
        // apart, which can be more than a row holds. One copy of the whole level would shear the
        // picture.
        const uint8_t* from = level.mData + row * sourceRow;
        auto* to = static_cast<uint8_t*>(locked.pBits) + row * size_t(locked.Pitch);
        if (blocks || unitBytes == 4)
        {
            std::memcpy(to, from, sourceRow);
            continue;
        }
        for (size_t x = 0; x < width; ++x)
        {
            // Pixel 2 moves from bytes 6 to 8 into bytes 8 to 10, and byte 11 becomes 0xFF.
            std::memcpy(to + x * 4, from + x * 3, 3);
            to[x * 4 + 3] = 0xFF;
        }
    }
}
} // namespace

ND3D9Device::~ND3D9Device()
{
    // The qualified name shows that no override is meant: in a destructor a virtual call cannot
    // reach a derived class. After an earlier DestroyContext this finds null pointers and does
    // nothing.
    ND3D9Device::DestroyContext();
}

// Adds to both outputs without clearing them, so the caller empties them first. The warnings are
// short keys handed on by GetInitWarnings; none of them stops the start.
void ND3D9Device::CheckCaps(const D3DCAPS9& caps, NArray<NString>& warnings, DWORD& behaviour)
{
    // CreateDevice needs one way of vertex processing, so exactly one of the two flags is set.
    if (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT)
    {
        behaviour |= D3DCREATE_HARDWARE_VERTEXPROCESSING;
    }
    else
    {
        behaviour |= D3DCREATE_SOFTWARE_VERTEXPROCESSING;
        warnings.Add(NString("HWVert"));
    }
    if (!(caps.PrimitiveMiscCaps & D3DPMISCCAPS_MRTINDEPENDENTBITDEPTHS))
        warnings.Add(NString("MRTBits"));
    if (!(caps.PrimitiveMiscCaps & D3DPMISCCAPS_MRTPOSTPIXELSHADERBLENDING))
        warnings.Add(NString("MRTBlend"));
    // The version macros pack major above minor, so a plain comparison orders the versions.
    if (caps.VertexShaderVersion < D3DVS_VERSION(2, 0))
        warnings.Add(NString("VS20"));
    if (caps.PixelShaderVersion < D3DPS_VERSION(2, 0))
        warnings.Add(NString("PS20"));
    // Both intervals matter, because InitPresentParams picks one or the other by the vsync option.
    if (!(caps.PresentationIntervals & D3DPRESENT_INTERVAL_IMMEDIATE) ||
        !(caps.PresentationIntervals & D3DPRESENT_INTERVAL_ONE))
        warnings.Add(NString("PresInt"));
    // The POW2 bit is a restriction, not an ability. Together with the conditional bit, other
    // sizes are still allowed under some conditions, hence the separate key.
    if (caps.TextureCaps & D3DPTEXTURECAPS_POW2)
        warnings.Add(NString(caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL ? "NonP2Cond" : "NonP2"));
    if (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY)
        warnings.Add(NString("NonSq"));
}

void ND3D9Device::InitPresentParams(D3DPRESENT_PARAMETERS& out, bool vsync, HWND window, int32_t width,
                                    int32_t height)
{
    // Starting from zeros keeps values of an earlier call out, as ResetDevice fills the same
    // structure again.
    out = D3DPRESENT_PARAMETERS{};
    out.BackBufferWidth = UINT(width);
    out.BackBufferHeight = UINT(height);
    out.BackBufferFormat = D3DFMT_X8R8G8B8;
    out.BackBufferCount = 1;
    out.MultiSampleType = D3DMULTISAMPLE_NONE;
    out.MultiSampleQuality = 0;
    // The copy swap effect allows only one back buffer, so it goes together with the count of 1
    // above.
    out.SwapEffect = D3DSWAPEFFECT_COPY;
    out.hDeviceWindow = window;
    // Fullscreen is a borderless window.
    out.Windowed = TRUE;
    // The device makes no depth buffer of its own; CreateDepthStencil does that, with a size that
    // also fits other render targets.
    out.EnableAutoDepthStencil = FALSE;
    out.AutoDepthStencilFormat = D3DFMT_D24S8;
    out.Flags = 0;
    // Has to be 0 for a windowed device.
    out.FullScreen_RefreshRateInHz = 0;
    // The one place where vsync takes effect, so a changed option shows only after a device is
    // created or reset.
    out.PresentationInterval = vsync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
}

const char* ND3D9Device::GetResultName(HRESULT result)
{
    const ResultText* text = FindResult(result);
    return text ? text->mName : "Unknown";
}

const char* ND3D9Device::GetResultDescription(HRESULT result)
{
    const ResultText* text = FindResult(result);
    return text ? text->mDescription : "An unknown error occurred.";
}

// Store the failing result in mLastResult before calling, since the text is built from it. The
// line number only goes into the message. The result is false in every case, so a caller can leave
// with "return Fail(...)", and whatever was created up to then is released.
bool ND3D9Device::Fail(int line)
{
    static constexpr const char* kTitle = "Direct3D Initialization Error";
    char text[1024];
    std::snprintf(text, sizeof(text), "%s: %s\r\n\r\n%s\r\n\r\n%s\r\n\r\nFile: %s\r\nLine: %d", kTitle,
                  GetResultName(mLastResult), GetResultDescription(mLastResult), "Unable to proceed.",
                  ".\\src\\NRenderer.cpp", line);
    WriteLogLine(text);
    PlatformShowMessageBox(kTitle, text, PlatformBoxIcon::kError);
    // No device exists after the box: the caller ends start-up in order.
    DestroyContext();
    return false;
}

// Each check stores its result and leaves through Fail at the first error. The two framebuffer
// flags are written only on success.
bool ND3D9Device::CreateContext(NWindow* window, bool& arbFramebuffer, bool& extFramebuffer)
{
    mWindow = window ? static_cast<HWND>(window->GetNativeHandle()) : nullptr;
    int width = 0;
    int height = 0;
    if (window)
        window->GetSize(width, height);
    // Clears what an earlier context left, so that old warnings are not reported twice.
    mLost = false;
    mWarnings.SetCount(0);

    mInterface = Direct3DCreate9(D3D_SDK_VERSION);
    // Without an interface there is nothing to ask, so D3DERR_NOTAVAILABLE stands in and takes the
    // same way out through Fail.
    mCaps = D3DCAPS9{};
    mLastResult = mInterface ? mInterface->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &mCaps)
                             : D3DERR_NOTAVAILABLE;
    if (mLastResult != D3D_OK)
        return Fail(227);

    // CheckCaps only adds bits, so the flags of an earlier start have to go first.
    mBehaviour = 0;
    CheckCaps(mCaps, mWarnings, mBehaviour);
    WriteLogLine("setParams");
    InitPresentParams(mParameters, WantsVSync(), mWindow, width, height);

    const UINT modes = mInterface->GetAdapterModeCount(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8);
    Log("NumModes = %d", int(modes));
    bool matched = false;
    // Stops at the first mode that has the window's size. Finding none is only logged, because the
    // device is windowed; an error while listing the modes does end the start.
    for (UINT index = 0; index < modes && !matched; ++index)
    {
        D3DDISPLAYMODE mode{};
        mLastResult = mInterface->EnumAdapterModes(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8, index, &mode);
        if (mLastResult != D3D_OK)
            return Fail(255);
        Log("DispMode(%d): %dx%d, %d Hz, format %d", int(index), int(mode.Width), int(mode.Height),
            int(mode.RefreshRate), int(mode.Format));
        matched = int32_t(mode.Width) == width && int32_t(mode.Height) == height &&
                  mode.Format == D3DFMT_X8R8G8B8;
    }
    if (!matched)
        WriteLogLine("No compatible display mode could be found.");

    WriteLogLine("CheckDeviceType for backbuffer");
    // This and the following checks ask for the formats used later, X8R8G8B8 for the back buffer
    // and D24S8 for depth, so an unsuitable adapter is reported by the step that failed.
    mLastResult = mInterface->CheckDeviceType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE);
    if (mLastResult != D3D_OK)
        return Fail(276);
    WriteLogLine("CheckDeviceFormat for depth buffer");
    mLastResult = mInterface->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8,
                                                D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24S8);
    if (mLastResult != D3D_OK)
        return Fail(286);
    WriteLogLine("CheckDeviceFormatConversion");
    mLastResult = mInterface->CheckDeviceFormatConversion(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8,
                                                          D3DFMT_X8R8G8B8);
    if (mLastResult != D3D_OK)
        return Fail(293);
    WriteLogLine("CheckDeviceMultiSampleType");
    mLastResult = mInterface->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, FALSE,
                                                         D3DMULTISAMPLE_NONE, nullptr);
    if (mLastResult != D3D_OK)
        return Fail(302);
    WriteLogLine("CheckDepthStencilMatch");
    // Colour and depth formats can each be supported and still not work together, so the pair is
    // checked too.
    mLastResult = mInterface->CheckDepthStencilMatch(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8,
                                                     D3DFMT_X8R8G8B8, D3DFMT_D24S8);
    if (mLastResult != D3D_OK)
        return Fail(310);

    WriteLogLine("CreateDevice");
    mLastResult = mInterface->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, mWindow, mBehaviour, &mParameters,
                                           &mDevice);
    WriteLogLine("Immediately after CreateDevice");
    // Only these five results are logged by name. Others, such as E_OUTOFMEMORY, count as unknown
    // here even though the table lists them; Fail still names them.
    if (const ResultText* text = FindResult(mLastResult);
        text && (mLastResult == D3D_OK || mLastResult == D3DERR_OUTOFVIDEOMEMORY || mLastResult == D3DERR_DEVICELOST ||
                 mLastResult == D3DERR_NOTAVAILABLE || mLastResult == D3DERR_INVALIDCALL))
        Log("CreateDevice returned %s", text->mName);
    else
        WriteLogLine("CreateDevice returned an unknown value");
    if (mLastResult != D3D_OK || !mDevice)
        return Fail(347);
    // Read after CreateDevice, so it is the context that is current by then. When it is null, this
    // class skips its own OpenGL calls.
    mContext = SDL_GL_GetCurrentContext();

    WriteLogLine("setDefaultState");
    SetUpDeviceState(width, height);
    // The GLEW flags say nothing useful without a context, so it is tested first.
    arbFramebuffer = mContext && GLEW_ARB_framebuffer_object != 0;
    extFramebuffer = mContext && GLEW_EXT_framebuffer_object != 0;
    return true;
}

// Runs after creation and after each successful reset, as a reset loses the render states and the
// surfaces. RestoreDrawState comes last so that the Direct3D calls before it cannot disturb the
// OpenGL state it sets.
void ND3D9Device::SetUpDeviceState(int32_t width, int32_t height)
{
    ApplyDefaultRenderState();
    AcquireBackBuffer();
    // The longer side is used: a window of 1920 by 1080 gets a depth buffer of 1920 by 1920.
    CreateDepthStencil(width > height ? width : height);
    AcquireDepthStencil();
    CreateSyncQuery();
    RestoreDrawState();
}

void ND3D9Device::ApplyDefaultRenderState()
{
    mDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    mDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    mDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    // Blending starts switched off, but its factors are set below, so switching it on is enough
    // for ordinary alpha blending.
    mDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    mDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    mLastResult = mDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

void ND3D9Device::AcquireBackBuffer()
{
    // GetRenderTarget adds a reference that is held until ReleaseBackBuffer. The test keeps a
    // second call from adding another one.
    if (!mBackBuffer)
        mLastResult = mDevice->GetRenderTarget(0, &mBackBuffer);
}

void ND3D9Device::ReleaseBackBuffer()
{
    if (!mBackBuffer)
        return;
    // Makes the back buffer the target again, so that the device lets go of any other surface
    // before it is reset or released.
    mDevice->SetRenderTarget(0, mBackBuffer);
    mCount = ReleaseInto(mBackBuffer);
    LogCount("pBackBuffer's mCount: %d");
}

void ND3D9Device::CreateDepthStencil(int32_t size)
{
    // Square, so that it serves every render target up to that size.
    mLastResult = mDevice->CreateDepthStencilSurface(UINT(size), UINT(size), D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0,
                                                     TRUE, &mDepthStencil, nullptr);
    // The device takes its own reference when the surface is bound; the one in mDepthStencil
    // remains ours to release.
    if (mLastResult == D3D_OK)
        mDevice->SetDepthStencilSurface(mDepthStencil);
}

void ND3D9Device::AcquireDepthStencil()
{
    // Has work to do only when CreateDepthStencil left no surface; then it takes whatever the
    // device has bound, with a reference.
    if (!mDepthStencil)
        mLastResult = mDevice->GetDepthStencilSurface(&mDepthStencil);
}

void ND3D9Device::ReleaseDepthStencil()
{
    if (!mDepthStencil)
        return;
    // The bound surface is still referenced by the device, so the count logged below need not be
    // 0.
    mDevice->SetDepthStencilSurface(mDepthStencil);
    mCount = ReleaseInto(mDepthStencil);
    LogCount("pDefaultStencilBuffer's mCount: %d");
}

void ND3D9Device::CreateSyncQuery()
{
    if (mSyncQuery)
        return;
    mLastResult = mDevice->CreateQuery(D3DQUERYTYPE_EVENT, &mSyncQuery);
    // The first marker is issued at once, so the first Present already has one to wait for. If the
    // query cannot be made, Present skips the wait.
    if (mSyncQuery)
        mSyncQuery->Issue(D3DISSUE_END);
}

void ND3D9Device::ReleaseSyncQuery()
{
    ReleaseInto(mSyncQuery);
}

void ND3D9Device::RestoreDrawState()
{
    if (!mContext)
        return;
    // Our Direct3D keeps its clip depth of 0..1; the renderer's OpenGL draws
    // use OpenGL's own, on the window's framebuffer.
    if (GLEW_VERSION_4_5 || GLEW_ARB_clip_control)
        glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The format must hold exactly one %d, which receives mCount.
void ND3D9Device::LogCount(const char* format)
{
    Log(format, int(mCount));
}

// Releases in the reverse order of creation: surfaces and query, then the device, then the
// interface. Each step tests for null, so it can run after a start that failed halfway and can run
// again.
void ND3D9Device::DestroyContext()
{
    if (mDevice)
    {
        ReleaseBackBuffer();
        ReleaseDepthStencil();
        ReleaseSyncQuery();
        // A small back buffer first, so that the device holds no large
        // surfaces when it is released.
        if (mDevice->TestCooperativeLevel() == D3D_OK)
        {
            D3DPRESENT_PARAMETERS small{};
            // No window is named here, so the device falls back on the one it was created with.
            InitPresentParams(small, false, nullptr, 32, 32);
            mDevice->Reset(&small);
        }
        mCount = ReleaseInto(mDevice);
        LogCount("mDevice's mCount: %d");
    }
    if (mInterface)
    {
        mCount = ReleaseInto(mInterface);
        LogCount("mInterface's mCount: %d");
    }
    // The context is only forgotten, not deleted.
    mContext = nullptr;
    mLost = false;
}

// Returns an object even when the Direct3D buffer could not be made; its Lock then fails and the
// data is not copied.
NGLBuffer* ND3D9Device::CreateBuffer(bool indices, size_t bytes, const void* data, bool dynamic)
{
    const DWORD usage = dynamic ? D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY : 0;
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indexBuffer = nullptr;
    // Direct3D takes sizes of 32 bits. Without the upper limit a size of 0x100000001 would be cut
    // to 1, and the copy below would run past the buffer.
    if (mDevice && bytes > 0 && bytes <= 0xFFFFFFFFu)
    {
        // Indices are 16 bits wide. Managed resources outlive a reset, which is why ResetDevice
        // does not rebuild the buffers.
        mLastResult = indices ? mDevice->CreateIndexBuffer(UINT(bytes), usage, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                                           &indexBuffer, nullptr)
                              : mDevice->CreateVertexBuffer(UINT(bytes), usage, 0, D3DPOOL_MANAGED, &vertices, nullptr);
    }
    auto* buffer = new ND3D9Buffer(vertices, indexBuffer, dynamic);
    void* locked = nullptr;
    if (data && buffer->Lock(&locked, 0) == D3D_OK)
    {
        std::memcpy(locked, data, bytes);
        buffer->Unlock();
    }
    UnbindUploadTarget(indices);
    return buffer;
}

// Discarding gives a dynamic buffer fresh memory without waiting for draws that still use the old
// one, so its former contents are gone and must be written anew. The bool is ignored. Null means
// that the lock failed.
void* ND3D9Device::MapBuffer(NGLBuffer* buffer, bool)
{
    void* locked = nullptr;
    mLastResult = static_cast<ND3D9Buffer*>(buffer)->Lock(&locked, buffer->mDynamic ? D3DLOCK_DISCARD : 0);
    return mLastResult == D3D_OK ? locked : nullptr;
}

// The buffer must come from this class's CreateBuffer, as the casts are not checked.
void ND3D9Device::UnmapBuffer(NGLBuffer* buffer)
{
    mLastResult = static_cast<ND3D9Buffer*>(buffer)->Unlock();
    UnbindUploadTarget(static_cast<ND3D9Buffer*>(buffer)->HoldsIndices());
}

void ND3D9Device::DeleteBuffer(NGLBuffer* buffer)
{
    static_cast<ND3D9Buffer*>(buffer)->Release();
    delete buffer;
}

// Falls back to the plain OpenGL texture whenever the Direct3D side cannot take the data, so two
// kinds of texture can come out; DeleteTexture tells them apart.
NGLTexture* ND3D9Device::CreateTexture(int32_t levels, int32_t width, int32_t height, int32_t internalFormat,
                                       const NArray<NTextureLevel>& data, uint32_t unitBytes, bool compressed)
{
    const D3DFORMAT format = LoadedTextureFormat(internalFormat, unitBytes, compressed);
    // One level without data is enough to send the whole texture to the fallback.
    bool loaded = data.GetCount() > 0;
    for (const NTextureLevel& level : data)
        loaded = loaded && level.mData;
    if (!mDevice || !mContext || !loaded || format == D3DFMT_UNKNOWN || width <= 0 || height <= 0)
        return NGLDevice::CreateTexture(levels, width, height, internalFormat, data, unitBytes, compressed);
    IDirect3DTexture9* texture = nullptr;
    // Apart from the single-level case, the level count comes from the data given, not from the
    // parameter. That keeps data[level] within bounds in the loop below.
    mLastResult = mDevice->CreateTexture(UINT(width), UINT(height), levels == 1 ? 1 : UINT(data.GetCount()), 0,
                                         format, D3DPOOL_MANAGED, &texture, nullptr);
    if (mLastResult != D3D_OK || !texture)
        return NGLDevice::CreateTexture(levels, width, height, internalFormat, data, unitBytes, compressed);
    for (UINT level = 0; level < texture->GetLevelCount(); ++level)
    {
        D3DLOCKED_RECT locked{};
        // A level that cannot be locked is left unfilled, and the others are still copied.
        if (texture->LockRect(level, &locked, nullptr, 0) != D3D_OK)
            continue;
        CopyLevel(data[level], unitBytes, format, locked);
        texture->UnlockRect(level);
    }
    // Leaves no texture bound, so that a later OpenGL call cannot change this one by accident.
    glBindTexture(GL_TEXTURE_2D, 0);
    return new ND3D9Texture(texture, width, height, internalFormat);
}

void ND3D9Device::DeleteTexture(NGLTexture* texture)
{
    // Deleting one of our textures releases its Direct3D object in the virtual destructor;
    // textures from the fallback go back to the base class.
    if (dynamic_cast<ND3D9Texture*>(texture))
        delete texture;
    else
        NGLDevice::DeleteTexture(texture);
}

void ND3D9Device::UnbindUploadTarget(bool indices)
{
    // The upload binds the buffer, as the OpenGL device's own filling does;
    // the renderer's binding comes next.
    if (mContext)
        glBindBuffer(indices ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER, 0);
}

void ND3D9Device::MakeCurrent(NWindow* window)
{
    if (mContext && window)
        SDL_GL_MakeCurrent(Win32GetSdlWindow(static_cast<HWND>(window->GetNativeHandle())),
                           static_cast<SDL_GLContext>(mContext));
}

void ND3D9Device::Present(NWindow*)
{
    if (!mDevice)
        return;
    mLastResult = mDevice->Present(nullptr, nullptr, nullptr, nullptr);
    // Wait for the marker the previous present issued: the processor never
    // runs more than one frame ahead of the hardware.
    HRESULT waited = D3D_OK;
    // S_FALSE means that the hardware has not reached the marker, so the loop yields and asks
    // again. The flush flag matters: commands still waiting in the driver's queue might otherwise
    // never be sent, and the marker never reached.
    while (mSyncQuery)
    {
        BOOL done = FALSE;
        waited = mSyncQuery->GetData(&done, sizeof(done), D3DGETDATA_FLUSH);
        // Any failure of the query ends the wait and is treated as a lost device, which keeps the
        // loop from spinning on an error.
        if (waited != S_OK && waited != S_FALSE)
        {
            waited = D3DERR_DEVICELOST;
            break;
        }
        if (waited == S_OK && done)
        {
            // Issued after this frame's present, so the next call waits for this frame.
            mSyncQuery->Issue(D3DISSUE_END);
            break;
        }
        std::this_thread::yield();
    }
    if (waited == D3DERR_DEVICELOST)
    {
        mLastResult = waited;
        WriteLogLine("NRenderer::present: Present returned D3DERR_DEVICELOST.");
        mLost = true;
    }
}

// Does nothing: the interval is part of the present parameters and changes with a reset.
void ND3D9Device::SetSwapInterval(int) {}

void ND3D9Device::SetDefaultState(int32_t width, int32_t height)
{
    if (mContext)
        NGLDevice::SetDefaultState(width, height);
}

// Releases first, then lets the device's state decide whether Reset is called. After a false the
// surfaces and the query are already gone, and a later call can try again.
bool ND3D9Device::ResetDevice(NWindow* window, int32_t width, int32_t height)
{
    if (!mDevice)
        return false;
    char line[160];
    std::snprintf(line, sizeof(line), "************************** NRenderer::reset (w:%d h:%d v:%d ) **************************",
                  int(width), int(height), WantsVSync() ? 1 : 0);
    LogAndPrint(line);
    // Without a window the reset stays on the one in use.
    mWindow = window ? static_cast<HWND>(window->GetNativeHandle()) : mWindow;
    mLost = false;
    // Direct3D refuses a reset while such surfaces are still referenced, so these three releases
    // must come before it.
    ReleaseBackBuffer();
    ReleaseDepthStencil();
    ReleaseSyncQuery();
    LogAndPrint("#### Checkpoint 1");

    InitPresentParams(mParameters, WantsVSync(), mWindow, width, height);
    LogAndPrint("NRenderer::reset: About to call TestCooperativeLevel()...");
    // D3D_OK and D3DERR_DEVICENOTRESET lead to Reset. A device that is still lost, or a driver
    // error, sets mLost and ends with false, without a reset.
    mLastResult = mDevice->TestCooperativeLevel();
    bool resetCalled = false;
    if (mLastResult == D3D_OK)
    {
        LogAndPrint("NRenderer::reset: TestCooperativeLevel returned D3D_OK.");
        LogAndPrint("NRenderer::reset: About to call TestCooperativeLevel()...");
        mLastResult = mDevice->TestCooperativeLevel();
        LogAndPrint("NRenderer::reset: About to call Reset()...");
        resetCalled = true;
    }
    else if (mLastResult == D3DERR_DEVICELOST || mLastResult == D3DERR_DRIVERINTERNALERROR)
    {
        LogAndPrint(mLastResult == D3DERR_DEVICELOST ? "NRenderer::reset: TestCooperativeLevel returned D3DERR_DEVICELOST."
                                                     : "NRenderer::reset: TestCooperativeLevel returned D3DERR_DRIVERINTERNALERROR.");
        LogAndPrint("NRenderer::reset: Returning false.");
        mLost = true;
    }
    else if (mLastResult == D3DERR_DEVICENOTRESET)
    {
        LogAndPrint("NRenderer::reset: TestCooperativeLevel returned D3DERR_DEVICENOTRESET.");
        LogAndPrint("NRenderer::reset: Attempting to reset.");
        LogAndPrint(mWindow && GetFocus() == mWindow ? "NRenderer::reset: Window has focus."
                                          : "NRenderer::reset: Window does not have focus.");
        resetCalled = true;
    }
    if (resetCalled)
    {
        mLastResult = mDevice->Reset(&mParameters);
        if (mLastResult == D3DERR_INVALIDCALL)
        {
            LogAndPrint("NRenderer::reset: Reset returned D3DERR_INVALIDCALL.");
            LogAndPrint("NRenderer::reset: Returning false.");
            mLost = true;
        }
        else if (mLastResult == D3D_OK)
        {
            LogAndPrint("NRenderer::reset: Reset apparently succeeded.");
        }
    }

    LogAndPrint("#### Checkpoint 2");
    if (mLost)
    {
        LogAndPrint("NRenderer::reset: Reset was unsuccessful");
        return false;
    }
    LogAndPrint("NRenderer::reset: Reset was successful");
    // Rebuilds what was released above, now for the new size.
    SetUpDeviceState(width, height);
    return true;
}

// Appends to the caller's list without clearing it.
void ND3D9Device::GetInitWarnings(NArray<NString>& keys) const
{
    for (const NString& key : mWarnings)
        keys.Add(key);
}
