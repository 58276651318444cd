/*
 * Runs the renderer on a Direct3D 9 device: start-up checks, resources, draws, presenting and
 * recovery from a lost device. Buffers, textures and targets leave here as NGL records and are
 * cast back unchecked, so just records made here may be passed in. A frame goes through
 * BeginScene, draws, EndScene and Present, and mSceneMayBegin lets one scene open per present. For
 * a reset, RunResetStep's release step has to come before ResetDevice and its remake step after
 * it. Methods leave the outcome of their latest recorded Direct3D call in mLastResult.
 */
#include "d3d9/backend/render/ND3D9Device.h"

#include "app/NRenderSettingsSource.h"
#include "app/NWindow.h"
#include "core/NLog.h"
#include "d3d9/backend/render/ND3D9Effect.h"
#include "d3d9/backend/render/ND3D9TextureFile.h"
#include "d3d9/layer/d3d/D3D9Layer.h"
#include "d3d9/layer/win32/Win32.h"
#include "platform/Platform.h"
#include "render/NGLResource.h"
#include "render/NGLTechnique.h"
#include "render/NRenderTarget.h"
#include "render/NRenderer.h"
#include "render/NShaderMgr.h"
#include "render/NVertexBuffer.h"
#include "render/VertexUsage.h"

#include <algorithm>
#include <cmath>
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

// FindResult takes the first match. S_OK and D3D_OK are the same value, so a plain success is
// reported as D3D_OK.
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

// Null for a code that is not in the table; the callers put their own text in its place.
const ResultText* FindResult(HRESULT result)
{
    for (const ResultText& text : kResultTexts)
    {
        if (text.mResult == result)
            return &text;
    }
    return nullptr;
}

void Log(const char* format, ...)
{
    // A longer line is cut to 255 characters and its terminator.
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

// Gives up one reference and returns the count Release reports. The pointer is nulled, so calling
// it again, or on a null pointer, does nothing and returns 0.
template <class T>
ULONG ReleaseInto(T*& object)
{
    const ULONG count = object ? object->Release() : 0;
    object = nullptr;
    return count;
}

// Swaps the first and third byte of each 4-byte colour: red, green, blue,
// alpha bytes become a D3DCOLOR word (blue, green, red, alpha in memory) and
// back.
void SwapRedAndBlue(uint8_t* colours, size_t bytes)
{
    // Two colours at a time: particle batches swap a few hundred kilobytes
    // per frame.
    constexpr uint64_t kKept = 0xFF00FF00FF00FF00u;
    // Selects the lowest byte of each of the two colours; kKept selects their second and fourth
    // bytes, which stay in place.
    constexpr uint64_t kLow = 0x000000FF000000FFu;
    size_t i = 0;
    for (; i + 8 <= bytes; i += 8)
    {
        uint64_t pair;
        std::memcpy(&pair, colours + i, 8);
        // For one colour with bytes 11 22 33 44, the word is 0x44332211: 0x44002200 is kept, 0x33
        // moves down and 0x11 moves up, giving 0x44112233, or bytes 33 22 11 44. The masks stop
        // bits from crossing into the neighbouring colour.
        pair = (pair & kKept) | ((pair >> 16) & kLow) | ((pair & kLow) << 16);
        std::memcpy(colours + i, &pair, 8);
    }
    // An odd number of colours leaves one over. Fewer than 4 remaining bytes are no whole colour
    // and stay as they are.
    if (i + 4 <= bytes)
        std::swap(colours[i], colours[i + 2]);
}

// A buffer of the renderer on our Direct3D device: one of the two Direct3D
// buffers, locked whole or over its first bytes. A colour stream holds
// D3DCOLOR words while the engine reads and writes red, green, blue, alpha
// bytes. A lock the engine reads from hands it its own order and the unlock
// turns the whole buffer back; a write-only lock hands over the words as they
// are and the unlock turns only the bytes the engine wrote. So whatever a
// lock is used for (filling, reading, changing some vertices), the Direct3D
// buffer stays D3DCOLOR.
class ND3D9Buffer : public NGLBuffer
{
public:
    // Takes over the caller's reference to the Direct3D buffer. Both pointers are null when
    // creation failed; Lock and Unlock then return E_FAIL.
    ND3D9Buffer(IDirect3DVertexBuffer9* vertices, IDirect3DIndexBuffer9* indices, bool dynamic, size_t bytes,
                bool colours)
        : NGLBuffer(0, dynamic), mVertices(vertices), mIndices(indices), mBytes(bytes), mColours(colours)
    {
    }
    ~ND3D9Buffer() override { Release(); }

    // bytes: from the start; 0 or the buffer's size lock it whole.
    HRESULT Lock(size_t bytes, void** out, DWORD flags, bool writeOnly)
    {
        // Direct3D takes a length of 0 as the whole buffer. With 1024 bytes, a request for 256
        // locks 256, and one for 1024 or more becomes 0.
        const UINT length = bytes < mBytes ? UINT(bytes) : 0;
        const HRESULT result = mVertices  ? mVertices->Lock(0, length, out, flags)
                               : mIndices ? mIndices->Lock(0, length, out, flags)
                                          : E_FAIL;
        // mLocked is set for colour streams alone, and that is how Unlock knows whether there is
        // anything to swap.
        if (result == D3D_OK && mColours)
        {
            mLocked = static_cast<uint8_t*>(*out);
            mLockedForReading = !writeOnly;
            // This swap runs over mBytes, so a lock for reading has to cover the whole buffer, as
            // MapBuffer's does.
            if (mLockedForReading)
                SwapRedAndBlue(mLocked, mBytes);
        }
        return result;
    }
    // writtenBytes: what a write-only lock's holder wrote from the start.
    HRESULT Unlock(size_t writtenBytes)
    {
        // The swap has to come before the Direct3D unlock, after which the pointer is no longer
        // valid. A write-only holder that reports 64 bytes has 16 colours turned; swapping beyond
        // them would garble words that are already D3DCOLOR. The minimum keeps a count that is too
        // large inside the buffer.
        if (mLocked)
            SwapRedAndBlue(mLocked, mLockedForReading ? mBytes : std::min(writtenBytes, mBytes));
        mLocked = nullptr;
        return mVertices ? mVertices->Unlock() : mIndices ? mIndices->Unlock() : E_FAIL;
    }
    // CreateBuffer fills at most one of the two pointers, so the returned count is that buffer's.
    // The pointers are nulled, which makes the destructor's later call harmless after an explicit
    // one.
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

    IDirect3DVertexBuffer9* mVertices = nullptr;
    IDirect3DIndexBuffer9* mIndices = nullptr;
    size_t mBytes = 0;
    bool mColours = false;          // a vertex stream of usage colour
    uint8_t* mLocked = nullptr;     // a colour stream's bytes while locked
    bool mLockedForReading = false; // its bytes were turned to the engine's order
};

// A texture of the renderer: its Direct3D texture (none until a texture made
// without bytes is uploaded or becomes a render target).
class ND3D9Texture : public NGLTexture
{
public:
    // Takes over the caller's reference. A null texture is allowed: UploadTextureData or
    // CreateRenderTargetObjects can fill it in later.
    ND3D9Texture(IDirect3DTexture9* texture, int32_t width, int32_t height, int32_t format)
        : NGLTexture(0, width, height, format, 0), mTexture(texture)
    {
    }
    ~ND3D9Texture() override
    {
        if (mTexture)
            mTexture->Release();
        if (mCube)
            mCube->Release();
    }

    // What a sampler stage is given: the cube map if there is one, otherwise the flat texture,
    // which may be null.
    IDirect3DBaseTexture9* Bound() const
    {
        return mCube ? static_cast<IDirect3DBaseTexture9*>(mCube) : mTexture;
    }

    IDirect3DTexture9* mTexture;
    IDirect3DCubeTexture9* mCube = nullptr; // a cube map from a file, in place of mTexture
};

// A surface the renderer binds: a target's level 0, or its depth-stencil
// surface.
class ND3D9Surface : public NGLResource
{
public:
    // Stores both pointers without adding references. DeleteRenderTargetObjects releases mSurface
    // of each record and leaves mDepth alone, so the depth surface that two records share is
    // released once.
    ND3D9Surface(IDirect3DSurface9* surface, IDirect3DSurface9* depth) : mSurface(surface), mDepth(depth) {}

    IDirect3DSurface9* mSurface;
    IDirect3DSurface9* mDepth; // a colour surface's depth-stencil surface, held by its own record
};

bool IsBlockFormat(D3DFORMAT format)
{
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 ||
           format == D3DFMT_DXT5;
}

// One level's bytes into a locked level: row by row at the lock's pitch,
// 3-byte pixels widened to 4; nothing when the level holds too few bytes.
void CopyLevel(const NTextureLevel& level, uint32_t unitBytes, D3DFORMAT format, const D3DLOCKED_RECT& locked)
{
    const bool blocks = IsBlockFormat(format);
    const size_t width = size_t(std::max(1, level.mWidth));
    const size_t height = size_t(std::max(1, level.mHeight));
    // Compressed levels are stored in blocks of 4 by 4 pixels, rounded up. A 10 by 10 DXT1 level
    // has 3 rows of 3 blocks at 8 bytes: 24 bytes a row, 72 in all.
    const size_t rows = blocks ? (height + 3) / 4 : height;
    const size_t sourceRow = blocks ? (width + 3) / 4 * (format == D3DFMT_DXT1 ? 8 : 16) : width * unitBytes;
    if (!level.mData || size_t(level.mByteSize) < rows * sourceRow)
        return;
    for (size_t row = 0; row < rows; ++row)
    {
        // Source rows are packed without gaps, while the locked rows lie Pitch bytes apart, which
        // can be more than a row needs. One copy of the whole level would slant the picture.
        const uint8_t* from = level.mData + row * sourceRow;
        auto* to = static_cast<uint8_t*>(locked.pBits) + row * size_t(locked.Pitch);
        if (blocks || unitBytes == 4)
        {
            std::memcpy(to, from, sourceRow);
            continue;
        }
        // The three bytes keep their order and the added fourth is 0xFF, which is opaque where the
        // format has alpha.
        for (size_t x = 0; x < width; ++x)
        {
            std::memcpy(to + x * 4, from + x * 3, 3);
            to[x * 4 + 3] = 0xFF;
        }
    }
}

// Rebuilds the value from sign, exponent and mantissa: 0x3C00 has exponent 15 and mantissa 0, so
// 1024 * 2^-10 = 1. Exponent 0 holds the tiny values without the implied leading bit. Infinity
// becomes 65504, the largest finite half, and not-a-number becomes 0, so ToByte gets a finite
// number.
float HalfToFloat(uint16_t half)
{
    const int exponent = (half >> 10) & 0x1F;
    const int mantissa = half & 0x3FF;
    float value = exponent == 0    ? std::ldexp(float(mantissa), -24)
                  : exponent == 31 ? (mantissa ? 0.0f : 65504.0f)
                                   : std::ldexp(float(mantissa | 0x400), exponent - 25);
    return (half & 0x8000) ? -value : value;
}

// Rounds to the nearest step after clamping: 0.5 gives 127.5 and so 128, and a bright 3.0 gives
// 255.
uint8_t ToByte(float value)
{
    return uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// Red, green, blue, alpha bytes from locked rows of format: the 8-bit
// formats' blue, green, red, alpha bytes, the float formats' channels
// clamped to 0..1 (a red-only format reads 0 green and blue and opaque);
// bottomUp writes the last row first.
void ReadRows(const D3DLOCKED_RECT& locked, D3DFORMAT format, int32_t width, int32_t height, bool bottomUp,
              uint8_t* out)
{
    for (int32_t y = 0; y < height; ++y)
    {
        // With bottomUp and a height of 4, the first row written is row 3 and the last is row 0.
        const int32_t from = bottomUp ? height - 1 - y : y;
        const auto* row = static_cast<const uint8_t*>(locked.pBits) + size_t(from) * size_t(locked.Pitch);
        for (int32_t x = 0; x < width; ++x, out += 4)
        {
            // Reset for each pixel, so channels that a format lacks read as 0 and a missing alpha
            // as opaque.
            float channels[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            switch (format)
            {
            case D3DFMT_A16B16G16R16F:
                for (int c = 0; c < 4; ++c)
                {
                    uint16_t half = 0;
                    std::memcpy(&half, row + x * 8 + c * 2, 2);
                    channels[c] = HalfToFloat(half);
                }
                break;
            case D3DFMT_R16F:
            {
                uint16_t half = 0;
                std::memcpy(&half, row + x * 2, 2);
                channels[0] = HalfToFloat(half);
                break;
            }
            case D3DFMT_A32B32G32R32F:
                std::memcpy(channels, row + x * 16, 16);
                break;
            // Other formats are read as four bytes per pixel with blue first, so block formats
            // have to be turned away before this, as ReadTexture does.
            default:
                out[0] = row[x * 4 + 2];
                out[1] = row[x * 4 + 1];
                out[2] = row[x * 4 + 0];
                out[3] = format == D3DFMT_X8R8G8B8 ? 0xFF : row[x * 4 + 3];
                // Goes on to the next pixel of the inner loop, past the float conversion below;
                // out still advances by 4.
                continue;
            }
            for (int c = 0; c < 4; ++c)
                out[c] = ToByte(channels[c]);
        }
    }
}
} // namespace

// Describes one stream that holds a single attribute from offset 0. The starting value is a
// three-float position, and each case changes just what differs, so normals, tangents and
// binormals stay three floats.
D3DVERTEXELEMENT9 ND3D9Device::DeclarationElement(WORD stream, uint32_t usage, uint32_t components)
{
    D3DVERTEXELEMENT9 element{stream, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0};
    switch (usage)
    {
    case kVertexUsageNormal:
        element.Usage = D3DDECLUSAGE_NORMAL;
        break;
    case kVertexUsageTangent:
        element.Usage = D3DDECLUSAGE_TANGENT;
        break;
    case kVertexUsageBinormal:
        element.Usage = D3DDECLUSAGE_BINORMAL;
        break;
    case kVertexUsageColor:
        // The shader sees red, green, blue, alpha although memory starts with blue. That is why
        // ND3D9Buffer keeps colour streams in D3DCOLOR order.
        element.Type = D3DDECLTYPE_D3DCOLOR;
        element.Usage = D3DDECLUSAGE_COLOR;
        break;
    case kVertexUsageBlendIndices:
        element.Type = D3DDECLTYPE_UBYTE4;
        element.Usage = D3DDECLUSAGE_BLENDINDICES;
        break;
    case kVertexUsageBlendWeight:
        // The N type is scaled to 0..1 in the shader, so a weight byte of 255 reads 1.0. The blend
        // indices above use the plain type because they have to arrive as whole numbers.
        element.Type = D3DDECLTYPE_UBYTE4N;
        element.Usage = D3DDECLUSAGE_BLENDWEIGHT;
        break;
    default:
        if (usage >= kVertexUsageTexCoord0 && usage < kVertexUsageTexCoord0 + 8)
        {
            // The float types for 1 to 4 components have the values 0 to 3, so 2 components give
            // type 1, two floats. The clamp makes 0 components count as 1 and more than 4 as 4.
            element.Type = BYTE(std::clamp<uint32_t>(components, 1, 4) - 1);
            element.Usage = D3DDECLUSAGE_TEXCOORD;
            element.UsageIndex = BYTE(usage - kVertexUsageTexCoord0);
        }
        else if (usage != kVertexUsagePosition)
        {
            // After the message the element is still returned, as a three-float position.
            PlatformShowMessageBox("Dev Error", "Dev Error: Bad stream usage hint.", PlatformBoxIcon::kError);
        }
        break;
    }
    return element;
}


ND3D9Device::~ND3D9Device()
{
    ND3D9Device::DestroyContext();
}

// A shortfall adds a short key to warnings and does not stop start-up; GetInitWarnings hands the
// keys on later. Exactly one vertex processing flag is added to behaviour. It is OR-ed in, so the
// caller has to start from 0.
void ND3D9Device::CheckCaps(const D3DCAPS9& caps, NArray<NString>& warnings, DWORD& behaviour)
{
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
    if (caps.VertexShaderVersion < D3DVS_VERSION(2, 0))
        warnings.Add(NString("VS20"));
    if (caps.PixelShaderVersion < D3DPS_VERSION(2, 0))
        warnings.Add(NString("PS20"));
    // Both intervals are needed, because InitPresentParams chooses between them by the vsync
    // setting.
    if (!(caps.PresentationIntervals & D3DPRESENT_INTERVAL_IMMEDIATE) ||
        !(caps.PresentationIntervals & D3DPRESENT_INTERVAL_ONE))
        warnings.Add(NString("PresInt"));
    // The conditional flag means that other sizes work with restrictions, so it gets a key of its
    // own.
    if (caps.TextureCaps & D3DPTEXTURECAPS_POW2)
        warnings.Add(NString(caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL ? "NonP2Cond" : "NonP2"));
    if (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY)
        warnings.Add(NString("NonSq"));
}

// Used for start-up, for each reset and for the small back buffer at shutdown, so a device is
// created and reset with the same choices and just the size, window and vsync differ.
void ND3D9Device::InitPresentParams(D3DPRESENT_PARAMETERS& out, bool vsync, HWND window, int32_t width,
                                    int32_t height)
{
    out = D3DPRESENT_PARAMETERS{};
    out.BackBufferWidth = UINT(width);
    out.BackBufferHeight = UINT(height);
    out.BackBufferFormat = D3DFMT_X8R8G8B8;
    out.BackBufferCount = 1;
    out.MultiSampleType = D3DMULTISAMPLE_NONE;
    out.MultiSampleQuality = 0;
    // The copy effect allows a single back buffer, so it belongs together with the count of 1
    // above.
    out.SwapEffect = D3DSWAPEFFECT_COPY;
    out.hDeviceWindow = window;
    // Fullscreen is a borderless window.
    out.Windowed = TRUE;
    // The device makes no depth buffer of its own: CreateDepthStencil makes a larger one that
    // render targets can share. The format on the next line has no effect while this is FALSE.
    out.EnableAutoDepthStencil = FALSE;
    out.AutoDepthStencilFormat = D3DFMT_D24S8;
    out.Flags = 0;
    out.FullScreen_RefreshRateInHz = 0;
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

// Reports mLastResult, so the caller has to store the failing result there first. The text is
// built before DestroyContext runs, whose own calls may overwrite mLastResult. The return value is
// false so that CreateContext can return this call directly.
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

// Either returns true with a device, its default state and its surfaces ready, or shows the error
// through Fail and returns false with the device and interface released. A null window gives a
// null handle and a size of 0 by 0. The lost flag and the warnings are cleared first, so a second
// start does not inherit them.
bool ND3D9Device::CreateContext(NWindow* window, bool& arbFramebuffer, bool& extFramebuffer)
{
    mWindow = window ? static_cast<HWND>(window->GetNativeHandle()) : nullptr;
    int width = 0;
    int height = 0;
    if (window)
        window->GetSize(width, height);
    mLost = false;
    mWarnings.SetCount(0);

    // The layer's own messages reach the log beside the device's.
    D3D9SetMessageSink(&WriteLogLine);
    mInterface = Direct3DCreate9(D3D_SDK_VERSION);
    mCaps = D3DCAPS9{};
    // Without an interface there is no result to read, so a substitute code lets the check below
    // handle both failures.
    mLastResult = mInterface ? mInterface->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &mCaps)
                             : D3DERR_NOTAVAILABLE;
    if (mLastResult != D3D_OK)
        return Fail(227);

    // CheckCaps adds its flag to this value, so one left from an earlier start would otherwise
    // stay in.
    mBehaviour = 0;
    CheckCaps(mCaps, mWarnings, mBehaviour);
    WriteLogLine("setParams");
    InitPresentParams(mParameters, WantsVSync(), mWindow, width, height);

    const UINT modes = mInterface->GetAdapterModeCount(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8);
    Log("NumModes = %d", int(modes));
    bool matched = false;
    // Logs modes up to the first that has the window's size. A miss is logged and start-up goes
    // on, since a windowed device needs no matching display mode; a failing enumeration does end
    // it.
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
    // From here to CreateDevice, each check asks whether the adapter supports one of the choices
    // in mParameters. The first refusal ends start-up with that check's result, which says more
    // than a failed CreateDevice would.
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
    mLastResult = mInterface->CheckDepthStencilMatch(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8,
                                                     D3DFMT_X8R8G8B8, D3DFMT_D24S8);
    if (mLastResult != D3D_OK)
        return Fail(310);

    WriteLogLine("CreateDevice");
    mLastResult = mInterface->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, mWindow, mBehaviour, &mParameters,
                                           &mDevice);
    WriteLogLine("Immediately after CreateDevice");
    // Just these five results are logged by name. Another failure is logged as unknown here, and
    // Fail below still looks it up in the whole table.
    if (const ResultText* text = FindResult(mLastResult);
        text && (mLastResult == D3D_OK || mLastResult == D3DERR_OUTOFVIDEOMEMORY || mLastResult == D3DERR_DEVICELOST ||
                 mLastResult == D3DERR_NOTAVAILABLE || mLastResult == D3DERR_INVALIDCALL))
        Log("CreateDevice returned %s", text->mName);
    else
        WriteLogLine("CreateDevice returned an unknown value");
    if (mLastResult != D3D_OK || !mDevice)
        return Fail(347);
    // Kept for MakeCurrent and TakeUpWindowAnew, which do nothing unless the layer draws with
    // OpenGL.
    mDrawsWithOpenGL = D3D9DrawsWithOpenGL(mDevice);

    WriteLogLine("setDefaultState");
    ApplyDefaultRenderState();
    MakeSurfaces(width, height);
    // Render targets are the device's own.
    arbFramebuffer = true;
    extFramebuffer = false;
    return true;
}

// Runs on a device that has just been created or reset, while the back buffer is still render
// target 0. The members from an earlier run must have been released: AcquireBackBuffer and
// CreateSyncQuery keep what they find.
void ND3D9Device::MakeSurfaces(int32_t width, int32_t height)
{
    AcquireBackBuffer();
    // The longer side is used for both: 1280 by 720 gives a depth surface of 1280 by 1280.
    CreateDepthStencil(width > height ? width : height);
    AcquireDepthStencil();
    CreateSyncQuery();
    // Null stands for the back buffer, as in BindFramebuffer.
    mBoundTarget = nullptr;
    mTargetWidth = uint32_t(std::max(0, width));
    mTargetHeight = uint32_t(std::max(0, height));
    // Recorded but not sent to the device, which starts with a viewport over the whole target. The
    // clamps stop a negative size from turning into a huge unsigned one.
    mViewport = {0, 0, DWORD(std::max(0, width)), DWORD(std::max(0, height)), 0.0f, 1.0f};
}

// Opens at most one scene until Present or WithholdFrame sets mSceneMayBegin again. Further calls
// in the same frame do nothing, so callers need not track whether the scene is already open.
void ND3D9Device::BeginScene()
{
    if (!mDevice || mInScene || !mSceneMayBegin)
        return;
    mSceneMayBegin = false;
    mInScene = true;
    mLastResult = mDevice->BeginScene();
}

// Does nothing outside a scene, so DestroyContext can call it without knowing the frame's state.
void ND3D9Device::EndScene()
{
    if (!mDevice || !mInScene)
        return;
    mInScene = false;
    mLastResult = mDevice->EndScene();
}

// Needs a device: unlike most methods here it does not check for one. It runs after creation and
// again after a successful reset, because Reset puts the render states back to Direct3D's own
// defaults.
void ND3D9Device::ApplyDefaultRenderState()
{
    mDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    mDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    mDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    mDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // The blend factors are set although blending is off, so that turning it on later gives
    // ordinary alpha blending.
    mDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    mLastResult = mDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

void ND3D9Device::AcquireBackBuffer()
{
    // GetRenderTarget adds a reference that this class has to give back before a Reset. The check
    // stops a second call from taking another one.
    if (!mBackBuffer)
        mLastResult = mDevice->GetRenderTarget(0, &mBackBuffer);
}

void ND3D9Device::ReleaseBackBuffer()
{
    if (!mBackBuffer)
        return;
    // Binding the back buffer again makes the device drop its hold on another target that was
    // still bound. Our own reference goes afterwards.
    mDevice->SetRenderTarget(0, mBackBuffer);
    mCount = ReleaseInto(mBackBuffer);
    LogCount("pBackBuffer's mCount: %d");
}

// Overwrites mDepthStencil, so ReleaseDepthStencil has to have run before a second call.
void ND3D9Device::CreateDepthStencil(int32_t size)
{
    // Square, so that it serves every render target up to that size.
    mLastResult = mDevice->CreateDepthStencilSurface(UINT(size), UINT(size), D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0,
                                                     TRUE, &mDepthStencil, nullptr);
    // With no automatic depth buffer the device has none bound until this call.
    if (mLastResult == D3D_OK)
        mDevice->SetDepthStencilSurface(mDepthStencil);
}

// Does nothing after CreateDepthStencil has succeeded. If that failed, it takes whatever depth
// surface the device has bound.
void ND3D9Device::AcquireDepthStencil()
{
    if (!mDepthStencil)
        mLastResult = mDevice->GetDepthStencilSurface(&mDepthStencil);
}

void ND3D9Device::ReleaseDepthStencil()
{
    if (!mDepthStencil)
        return;
    // As with the back buffer, binding ours first makes the device let go of a render target's
    // depth surface.
    mDevice->SetDepthStencilSurface(mDepthStencil);
    mCount = ReleaseInto(mDepthStencil);
    LogCount("pDefaultStencilBuffer's mCount: %d");
}

void ND3D9Device::CreateSyncQuery()
{
    if (mSyncQuery)
        return;
    mLastResult = mDevice->CreateQuery(D3DQUERYTYPE_EVENT, &mSyncQuery);
    // Issued at once so that the first Present already has a marker to wait for. Without a query,
    // Present skips its wait.
    if (mSyncQuery)
        mSyncQuery->Issue(D3DISSUE_END);
}

void ND3D9Device::ReleaseSyncQuery()
{
    ReleaseInto(mSyncQuery);
}

// Prints mCount through the given format, which must hold exactly one %d. Set mCount before the
// call.
void ND3D9Device::LogCount(const char* format)
{
    Log(format, int(mCount));
}

// Releases in order of dependence: what the device made, then the device, then the interface.
// Pointers are nulled on the way, so it can run after a failed start and again from the
// destructor.
void ND3D9Device::DestroyContext()
{
    if (mDevice)
    {
        EndScene();
        ReleaseDeclarations();
        ReleaseBackBuffer();
        ReleaseDepthStencil();
        ReleaseSyncQuery();
        // A small back buffer first, so that the device holds no large
        // surfaces when it is released.
        if (mDevice->TestCooperativeLevel() == D3D_OK)
        {
            // Tried only while the device answers D3D_OK. It has to follow the releases above, as
            // Reset refuses while such surfaces are held. The result is not looked at, since the
            // device is released next either way.
            D3DPRESENT_PARAMETERS small{};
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
    mDrawsWithOpenGL = false;
    mLost = false;
}

// Returns a record in each case. If there is no device, the size is 0 or beyond 32 bits, or
// creation fails, the record holds no Direct3D buffer and mapping it gives null. With null data
// the contents are left unset. The caller ends its life with DeleteBuffer.
NGLBuffer* ND3D9Device::CreateBuffer(bool indices, size_t bytes, const void* data, bool dynamic,
                                     uint32_t vertexUsage)
{
    // Indices are always static.
    dynamic = dynamic && !indices;
    // The dynamic flag cannot be combined with the managed pool, so the two choices go together.
    // Managed buffers outlive a Reset; those in the default pool have to be released before one.
    const DWORD usage = dynamic ? D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY : 0;
    const D3DPOOL pool = dynamic ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indexBuffer = nullptr;
    if (mDevice && bytes > 0 && bytes <= 0xFFFFFFFFu)
    {
        mLastResult = indices ? mDevice->CreateIndexBuffer(UINT(bytes), usage, D3DFMT_INDEX16, pool, &indexBuffer,
                                                           nullptr)
                              : mDevice->CreateVertexBuffer(UINT(bytes), usage, 0, pool, &vertices, nullptr);
    }
    // Decides whether ND3D9Buffer swaps red and blue; indices are excluded whatever usage is
    // passed with them.
    const bool colours = !indices && vertexUsage == kVertexUsageColor;
    auto* buffer = new ND3D9Buffer(vertices, indexBuffer, dynamic, bytes, colours);
    void* locked = nullptr;
    // Locked whole and write-only, so the engine's bytes are copied as they are and the unlock
    // turns the full length to D3DCOLOR order.
    if (data && buffer->Lock(0, &locked, 0, true) == D3D_OK)
    {
        std::memcpy(locked, data, bytes);
        buffer->Unlock(bytes);
    }
    return buffer;
}

void* ND3D9Device::MapBuffer(NGLBuffer* buffer, bool writeOnly)
{
    return LockBuffer(buffer, 0, writeOnly);
}

void* ND3D9Device::MapBufferForWrite(NGLBuffer* buffer, size_t bytes)
{
    // A count of 0 is refused here, because Lock would take it as the whole buffer.
    return bytes > 0 ? LockBuffer(buffer, bytes, true) : nullptr;
}

void* ND3D9Device::LockBuffer(NGLBuffer* buffer, size_t bytes, bool writeOnly)
{
    void* locked = nullptr;
    // Discard lets the driver hand over fresh memory instead of waiting for draws that still use
    // the old. The previous contents are then gone, so a dynamic buffer has to be filled anew with
    // what will be drawn. Static buffers are locked without flags and keep theirs.
    mLastResult =
        static_cast<ND3D9Buffer*>(buffer)->Lock(bytes, &locked, buffer->mDynamic ? D3DLOCK_DISCARD : 0, writeOnly);
    return mLastResult == D3D_OK ? locked : nullptr;
}

// writtenBytes matters for a colour stream after a write-only lock; in other cases ND3D9Buffer
// ignores it.
void ND3D9Device::UnmapBuffer(NGLBuffer* buffer, size_t writtenBytes)
{
    mLastResult = static_cast<ND3D9Buffer*>(buffer)->Unlock(writtenBytes);
}

void ND3D9Device::DeleteBuffer(NGLBuffer* buffer)
{
    delete buffer;
}

IDirect3DVertexBuffer9* ND3D9Device::GetD3DVertexBuffer(const NGLBuffer* record)
{
    return record ? static_cast<const ND3D9Buffer*>(record)->mVertices : nullptr;
}

// Turns an engine format code into a D3DFORMAT. A code it does not know becomes D3DFMT_UNKNOWN,
// for which CreateTexture makes no Direct3D texture.
int32_t ND3D9Device::GetInternalFormat(int32_t code, bool highPerfMode) const
{
    switch (code)
    {
    case kTextureFormatXRGB8:
        return D3DFMT_X8R8G8B8;
    case kTextureFormatARGB8:
        return D3DFMT_A8R8G8B8;
    case kTextureFormatARGB16F:
        return D3DFMT_A16B16G16R16F;
    case kTextureFormatARGB32F:
        return D3DFMT_A32B32G32R32F;
    case kTextureFormatR16F:
        return D3DFMT_R16F;
    case kTextureFormatARGBHPM:
        // High performance mode takes 4 bytes per pixel instead of 8 and gives up values above 1.
        return highPerfMode ? D3DFMT_A8R8G8B8 : D3DFMT_A16B16G16R16F;
    case kTextureFormatDXT1:
        return int32_t(D3DFMT_DXT1);
    case kTextureFormatDXT3:
        return int32_t(D3DFMT_DXT3);
    case kTextureFormatDXT5:
        return int32_t(D3DFMT_DXT5);
    default:
        return D3DFMT_UNKNOWN;
    }
}

// Always returns a record. It gets a Direct3D texture if there is at least one level and each
// level has bytes; a texture without data stays empty until it is uploaded or becomes a target.
NGLTexture* ND3D9Device::CreateTexture(int32_t levels, int32_t width, int32_t height, int32_t internalFormat,
                                       const NArray<NTextureLevel>& data, uint32_t unitBytes, bool)
{
    const auto format = D3DFORMAT(internalFormat);
    bool loaded = data.GetCount() > 0;
    for (const NTextureLevel& level : data)
        loaded = loaded && level.mData;
    IDirect3DTexture9* texture = nullptr;
    if (mDevice && loaded && format != D3DFMT_UNKNOWN && width > 0 && height > 0)
    {
        // Without a request for a single level, as many levels are made as there is data for. The
        // loop below can therefore index data by level without running past its end.
        mLastResult = mDevice->CreateTexture(UINT(width), UINT(height), levels == 1 ? 1 : UINT(data.GetCount()), 0,
                                             format, D3DPOOL_MANAGED, &texture, nullptr);
        for (UINT level = 0; texture && level < texture->GetLevelCount(); ++level)
        {
            D3DLOCKED_RECT locked{};
            // A level that cannot be locked is skipped and the others are still filled.
            if (texture->LockRect(level, &locked, nullptr, 0) != D3D_OK)
                continue;
            CopyLevel(data[level], unitBytes, format, locked);
            texture->UnlockRect(level);
        }
    }
    return new ND3D9Texture(texture, width, height, internalFormat);
}

// Returns true even when there is no device or the bytes cannot be read; a null record is the sign
// of failure, with info at its defaults.
bool ND3D9Device::CreateTextureFromDDS(const uint8_t* bytes, size_t size, const char* name, NGLTexture*& record,
                                       NFileTextureInfo& info)
{
    record = nullptr;
    info = NFileTextureInfo();
    ND3D9FileTexture read;
    if (!mDevice || !ReadDDSTexture(mDevice, bytes, size, name, read, mLastResult))
        return true;
    auto* texture = new ND3D9Texture(nullptr, read.mWidth, read.mHeight, int32_t(read.mFormat));
    // read.mTexture is a base pointer, and mCube tells which type it really is. The record takes
    // over its reference, so read's must not be released as well.
    if (read.mCube)
        texture->mCube = static_cast<IDirect3DCubeTexture9*>(read.mTexture);
    else
        texture->mTexture = static_cast<IDirect3DTexture9*>(read.mTexture);
    record = texture;
    info.mWidth = read.mWidth;
    info.mHeight = read.mHeight;
    info.mMipLevels = read.mMipCount;
    info.mCubeMap = read.mCube;
    return true;
}

void ND3D9Device::UploadTextureData(NGLTexture* record)
{
    auto* texture = static_cast<ND3D9Texture*>(record);
    // Taking the pixels out of the record frees them on each way out, and a second call finds none
    // and returns.
    std::unique_ptr<uint8_t[]> pixels = std::move(texture->mPendingPixels);
    if (!mDevice || !pixels || texture->mWidth <= 0 || texture->mHeight <= 0)
        return;
    // An existing texture is filled again. A new one gets a single level of 8-bit colour with
    // alpha, whatever format the record names, because the pending pixels are four bytes each.
    if (!texture->mTexture)
        mLastResult = mDevice->CreateTexture(UINT(texture->mWidth), UINT(texture->mHeight), 1, 0, D3DFMT_A8R8G8B8,
                                             D3DPOOL_MANAGED, &texture->mTexture, nullptr);
    D3DLOCKED_RECT locked{};
    if (!texture->mTexture || texture->mTexture->LockRect(0, &locked, nullptr, 0) != D3D_OK)
        return;
    // Red, green, blue, alpha bytes become D3DCOLOR texels.
    const uint8_t* from = pixels.get();
    for (int32_t y = 0; y < texture->mHeight; ++y)
    {
        // The source runs on without gaps while each target row starts at a multiple of the pitch.
        auto* row = static_cast<uint8_t*>(locked.pBits) + size_t(y) * size_t(locked.Pitch);
        for (int32_t x = 0; x < texture->mWidth; ++x, from += 4)
        {
            row[x * 4 + 0] = from[2];
            row[x * 4 + 1] = from[1];
            row[x * 4 + 2] = from[0];
            row[x * 4 + 3] = from[3];
        }
    }
    texture->mTexture->UnlockRect(0);
}

// out has to hold the record's mByteSize, which is zeroed first, and the four bytes per pixel that
// ReadRows writes. On a refusal or failure the caller gets zeros; a cube map reads as zeros too,
// as it has no mTexture.
void ND3D9Device::ReadTexture(const NGLTexture* record, uint8_t* out)
{
    const auto* texture = static_cast<const ND3D9Texture*>(record);
    std::memset(out, 0, texture->mByteSize);
    D3DSURFACE_DESC desc{};
    // Block formats have no single pixels to read. The size must match the record's, because
    // ReadRows walks the record's width and height over the locked memory.
    if (!mDevice || !texture->mTexture || texture->mTexture->GetLevelDesc(0, &desc) != D3D_OK ||
        IsBlockFormat(desc.Format) || int32_t(desc.Width) != texture->mWidth ||
        int32_t(desc.Height) != texture->mHeight)
        return;
    D3DLOCKED_RECT locked{};
    // A managed texture can be locked directly. A render target in the default pool cannot, so it
    // takes the longer way below.
    if (!(desc.Usage & D3DUSAGE_RENDERTARGET))
    {
        if (texture->mTexture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY) != D3D_OK)
            return;
        ReadRows(locked, desc.Format, texture->mWidth, texture->mHeight, false, out);
        texture->mTexture->UnlockRect(0);
        return;
    }
    IDirect3DSurface9* surface = nullptr;
    IDirect3DSurface9* copy = nullptr;
    texture->mTexture->GetSurfaceLevel(0, &surface);
    // GetRenderTargetData wants a system memory surface of the same size and format, so both come
    // from the target's description.
    mLastResult = mDevice->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                       nullptr);
    if (surface && copy && mDevice->GetRenderTargetData(surface, copy) == D3D_OK &&
        copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK)
    {
        // The renderer takes a target's rows from the bottom, as it draws them.
        ReadRows(locked, desc.Format, texture->mWidth, texture->mHeight, true, out);
        copy->UnlockRect();
    }
    // Reached whether or not the copy worked; ReleaseInto accepts the pointers that stayed null.
    ReleaseInto(copy);
    ReleaseInto(surface);
}

void ND3D9Device::DeleteTexture(NGLTexture* record)
{
    auto* texture = static_cast<ND3D9Texture*>(record);
    D3DSURFACE_DESC desc{};
    // Asked before the release, since the description cannot be read afterwards; it only decides
    // whether the count is logged.
    const bool target = texture->mTexture && texture->mTexture->GetLevelDesc(0, &desc) == D3D_OK &&
                        (desc.Usage & D3DUSAGE_RENDERTARGET);
    // Nulling both pointers here stops the destructor from releasing them a second time.
    mCount = ReleaseInto(texture->mTexture);
    ReleaseInto(texture->mCube);
    if (target)
        LogCount("Attempting to free render target texture, mCount == %d");
    delete texture;
}

// Null for a cube map as well, whose texture GetBoundTexture returns.
IDirect3DTexture9* ND3D9Device::GetD3DTexture(const NGLTexture* record)
{
    return record ? static_cast<const ND3D9Texture*>(record)->mTexture : nullptr;
}

IDirect3DBaseTexture9* ND3D9Device::GetBoundTexture(const NGLTexture* record)
{
    return record ? static_cast<const ND3D9Texture*>(record)->Bound() : nullptr;
}

// With no device, no colour record or a size of 0 or less, both outputs stay null. Otherwise both
// records are made even if a Direct3D call failed, so their surfaces may be null; BindFramebuffer
// allows for that.
void ND3D9Device::CreateRenderTargetObjects(int32_t width, int32_t height, NGLTexture* colour,
                                            NGLResource*& framebuffer, NGLResource*& depthBuffer)
{
    WriteLogLine("NRenderer::initRenderTarget");
    framebuffer = nullptr;
    depthBuffer = nullptr;
    auto* texture = static_cast<ND3D9Texture*>(colour);
    if (!mDevice || !texture || width <= 0 || height <= 0)
        return;
    bool mips = false;
    // Whether mip levels are wanted is found by searching the renderer's targets for this colour
    // texture, so the target must be listed there, with mMips set, before this call.
    if (NRenderer* renderer = NRenderer::GetExisting())
        for (const NRenderTarget* target : renderer->GetRenderTargets())
            mips = mips || (target->mColorTexture == colour && target->mMips);
    DWORD usage = D3DUSAGE_RENDERTARGET;
    if (mips && (mCaps.Caps2 & D3DCAPS2_CANAUTOGENMIPMAP))
        usage |= D3DUSAGE_AUTOGENMIPMAP;
    // The old texture goes first. Targets live in the default pool, so after a reset they have to
    // be made again, and this is where that happens for the same record.
    ReleaseInto(texture->mTexture);
    mLastResult = mDevice->CreateTexture(UINT(width), UINT(height), 1, usage, D3DFORMAT(texture->mInternalFormat),
                                         D3DPOOL_DEFAULT, &texture->mTexture, nullptr);
    IDirect3DSurface9* surface = nullptr;
    if (texture->mTexture)
        mLastResult = texture->mTexture->GetSurfaceLevel(0, &surface);
    IDirect3DSurface9* depth = nullptr;
    mLastResult = mDevice->CreateDepthStencilSurface(UINT(width), UINT(height), D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0,
                                                     TRUE, &depth, nullptr);
    // Both records point to one depth surface: the first borrows it for binding, the second owns
    // the reference.
    framebuffer = new ND3D9Surface(surface, depth);
    depthBuffer = new ND3D9Surface(depth, nullptr);
}

void ND3D9Device::DeleteRenderTargetObjects(NGLResource* framebuffer, NGLResource* depthBuffer)
{
    // A bound target is replaced by the back buffer first. Otherwise the device would keep its
    // surfaces in use and mBoundTarget would point to a deleted record.
    if (framebuffer && framebuffer == mBoundTarget)
        BindFramebuffer(nullptr);
    if (auto* target = static_cast<ND3D9Surface*>(framebuffer))
    {
        mCount = ReleaseInto(target->mSurface);
        LogCount("Attempting to free render target surface, mCount == %d");
        delete target;
    }
    if (auto* depth = static_cast<ND3D9Surface*>(depthBuffer))
    {
        mCount = ReleaseInto(depth->mSurface);
        LogCount("Attempting to free render target depth stencil surface, mCount == %d");
        delete depth;
    }
}

// ---- Targets, viewport, clears and draws ----

void ND3D9Device::BindFramebuffer(const NGLResource* framebuffer)
{
    // The renderer binds a target only when it changes, and again each frame.
    if (!mDevice)
        return;
    mBoundTarget = framebuffer;
    // No target is sampled while it is drawn into.
    for (DWORD stage = 0; stage < 16; ++stage)
        mDevice->SetTexture(stage, nullptr);
    const auto* target = static_cast<const ND3D9Surface*>(framebuffer);
    // Null selects the back buffer with the shared depth surface. A target without a depth surface
    // of its own also gets the shared one.
    IDirect3DSurface9* colour = target ? target->mSurface : mBackBuffer;
    IDirect3DSurface9* depth = target && target->mDepth ? target->mDepth : mDepthStencil;
    // Direct3D sets its viewport to the whole new target here while mViewport keeps its old
    // values, so the viewport has to be applied after binding, as SetDefaultState does.
    if (colour)
        mLastResult = mDevice->SetRenderTarget(0, colour);
    mLastResult = mDevice->SetDepthStencilSurface(depth);
    D3DSURFACE_DESC desc{};
    if (!colour || colour->GetDesc(&desc) != D3D_OK)
        desc.Width = mParameters.BackBufferWidth, desc.Height = mParameters.BackBufferHeight;
    // SetViewport measures from the bottom of the target and cuts to its size, so these have to
    // follow each change of target.
    mTargetWidth = desc.Width;
    mTargetHeight = desc.Height;
}

void ND3D9Device::SetViewport(int32_t left, int32_t bottom, int32_t width, int32_t height)
{
    // Direct3D refuses a viewport reaching out of its target: it is cut to it.
    const int32_t targetWidth = int32_t(mTargetWidth);
    const int32_t targetHeight = int32_t(mTargetHeight);
    // The renderer counts from the bottom and Direct3D from the top: in a target 720 high, bottom
    // 100 and height 200 give top 420.
    const int32_t top = targetHeight - bottom - height;
    const int32_t x = std::clamp(left, 0, targetWidth);
    const int32_t y = std::clamp(top, 0, targetHeight);
    mViewport.X = DWORD(x);
    mViewport.Y = DWORD(y);
    // Cuts both ends: left -10 and width 100 give x 0 and width 90. x is the lower limit of the
    // clamp, so the width cannot go below 0, even for a rectangle wholly outside the target.
    mViewport.Width = DWORD(std::clamp(left + width, x, targetWidth) - x);
    mViewport.Height = DWORD(std::clamp(top + height, y, targetHeight) - y);
    ApplyViewport();
}

void ND3D9Device::SetDepthRange(float nearZ, float farZ)
{
    // An unchanged range is not sent again; the rectangle in mViewport stays as it was in both
    // cases.
    if (nearZ == mViewport.MinZ && farZ == mViewport.MaxZ)
        return;
    mViewport.MinZ = nearZ;
    mViewport.MaxZ = farZ;
    ApplyViewport();
}

void ND3D9Device::ApplyViewport()
{
    if (mDevice)
        mLastResult = mDevice->SetViewport(&mViewport);
}

// Direct3D limits a clear to the current viewport, so the viewport must be set first. Stencil is
// cleared along with depth, both being parts of the same D24S8 surface.
void ND3D9Device::Clear(bool clearColor, bool clearDepth, const uint8_t rgba[4], float depth)
{
    if (!mDevice || (!clearColor && !clearDepth))
        return;
    // Bytes 255, 0, 0, 128 in the renderer's order become 0x80FF0000.
    const D3DCOLOR colour = D3DCOLOR_ARGB(rgba[3], rgba[0], rgba[1], rgba[2]);
    if (clearColor && clearDepth)
        mLastResult = mDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, colour, depth, 0);
    else if (clearColor)
        mLastResult = mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0);
    else
        mLastResult = mDevice->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, depth, 0);
}

// Vertex buffers with the same usages and component counts share one declaration, made on first
// use. The cache owns it, so callers must not release what they get.
IDirect3DVertexDeclaration9* ND3D9Device::DeclarationOf(const NVertexBuffer& buffer)
{
    const uint32_t count = std::min<uint32_t>(buffer.mStreamCount, NVertexBuffer::kMaxStreams);
    // Zeroed, so the key bytes of unused streams are equal and memcmp can compare whole keys.
    Declaration entry{};
    for (uint32_t i = 0; i < count; ++i)
    {
        entry.mKey[i * 2] = uint8_t(buffer.mUsages[i]);
        entry.mKey[i * 2 + 1] = uint8_t(buffer.mComponentCounts[i]);
    }
    for (const Declaration& known : mDeclarations)
        if (std::memcmp(known.mKey, entry.mKey, sizeof(entry.mKey)) == 0)
            return known.mDeclaration;
    // One more than the stream limit, for the end marker that Direct3D needs.
    D3DVERTEXELEMENT9 elements[NVertexBuffer::kMaxStreams + 1];
    for (uint32_t i = 0; i < count; ++i)
        elements[i] = DeclarationElement(WORD(i), buffer.mUsages[i], buffer.mComponentCounts[i]);
    elements[count] = D3DDECL_END;
    mLastResult = mDevice->CreateVertexDeclaration(elements, &entry.mDeclaration);
    mDeclarations.push_back(entry);
    return entry.mDeclaration;
}

void ND3D9Device::ReleaseDeclarations()
{
    for (Declaration& entry : mDeclarations)
        ReleaseInto(entry.mDeclaration);
    mDeclarations.clear();
}

void ND3D9Device::BindVertexStreams(const NVertexBuffer& buffer, const NGLPass& /*pass*/)
{
    if (!mDevice)
        return;
    // Element i of the declaration reads from stream i, so the loop below has to bind the streams
    // in the order DeclarationOf used.
    mLastResult = mDevice->SetVertexDeclaration(DeclarationOf(buffer));
    const uint32_t count = std::min<uint32_t>(buffer.mStreamCount, NVertexBuffer::kMaxStreams);
    // Runs over the unused slots too and empties them, so that no stream of the previously bound
    // buffer stays attached.
    for (uint32_t i = 0; i < NVertexBuffer::kMaxStreams; ++i)
    {
        IDirect3DVertexBuffer9* stream = i < count ? GetD3DVertexBuffer(buffer.mStreams[i]) : nullptr;
        // The last argument is the stride: 3 components of 4 bytes give 12.
        if (stream)
            mLastResult =
                mDevice->SetStreamSource(i, stream, 0, buffer.mComponentCounts[i] * buffer.mComponentSizes[i]);
        else
            mLastResult = mDevice->SetStreamSource(i, nullptr, 0, 0);
    }
    // DrawIndexed passes this as the range of vertices its indices may use, so the streams have to
    // be bound before it.
    mBoundVertexCount = buffer.mVertexCount;
}

bool ND3D9Device::ReadsVertexUsage(const NGLPass& pass, uint32_t usage) const
{
    // For a pass of another type there is nothing to ask, so the answer is yes and the caller
    // keeps the stream.
    const auto* ours = dynamic_cast<const ND3D9Pass*>(&pass);
    return !ours || ours->Reads(usage);
}

void ND3D9Device::BindIndexBuffer(const NGLBuffer* buffer)
{
    if (!mDevice)
        return;
    const auto* indices = static_cast<const ND3D9Buffer*>(buffer);
    mLastResult = mDevice->SetIndices(indices ? indices->mIndices : nullptr);
    // Guards DrawIndexed, so a record without a Direct3D buffer leads to no draw.
    mIndicesBound = indices && indices->mIndices;
}

void ND3D9Device::DrawIndexed(bool lines, uint32_t count)
{
    // Leftover indices are dropped: 7 make 2 triangles or 3 lines, and 2 make no triangle.
    const uint32_t primitives = lines ? count / 2 : count / 3;
    if (mDevice && mIndicesBound && primitives > 0)
        mLastResult = mDevice->DrawIndexedPrimitive(lines ? D3DPT_LINELIST : D3DPT_TRIANGLELIST, 0, 0,
                                                    mBoundVertexCount, 0, primitives);
}

void ND3D9Device::DrawPoints(uint32_t count)
{
    if (mDevice && count > 0)
        mLastResult = mDevice->DrawPrimitive(D3DPT_POINTLIST, 0, count);
}

// Matters only when the layer draws with OpenGL, where a context belongs to a window.
void ND3D9Device::MakeCurrent(NWindow* window)
{
    if (mDrawsWithOpenGL && window)
        D3D9MakeCurrent(mDevice, static_cast<HWND>(window->GetNativeHandle()));
}

void ND3D9Device::TakeUpWindowAnew(NWindow*)
{
    if (mDrawsWithOpenGL)
        D3D9TakeUpWindowAnew(mDevice);
}

void ND3D9Device::Present(NWindow*)
{
    // The frame's scene is still open: nothing is shown yet.
    if (!mDevice || mInScene)
        return;
    // Set before the call, so the next frame may open its scene even if this present fails.
    mSceneMayBegin = true;
    mLastResult = mDevice->Present(nullptr, nullptr, nullptr, nullptr);
    // Wait for the marker the previous present issued: the processor never
    // runs more than one frame ahead of the hardware.
    HRESULT waited = D3D_OK;
    while (mSyncQuery)
    {
        BOOL done = FALSE;
        waited = mSyncQuery->GetData(&done, sizeof(done), D3DGETDATA_FLUSH);
        // S_FALSE means the hardware has not reached the marker yet. A result other than S_OK or
        // S_FALSE counts as a lost device, which also ends the loop when the marker would never
        // arrive.
        if (waited != S_OK && waited != S_FALSE)
        {
            waited = D3DERR_DEVICELOST;
            break;
        }
        if (waited == S_OK && done)
        {
            // Issued after this frame's Present, so the next call waits for this frame to finish.
            mSyncQuery->Issue(D3DISSUE_END);
            break;
        }
        std::this_thread::yield();
    }
    if (waited == D3DERR_DEVICELOST)
    {
        mLastResult = waited;
        WriteLogLine("NRenderer::present: Present returned D3DERR_DEVICELOST.");
        // Set here from the marker's result; ResetDevice clears it when it starts.
        mLost = true;
    }
}

// Lets the next BeginScene open a scene although nothing was presented. While a scene is still
// open the flag stays as it is.
void ND3D9Device::WithholdFrame()
{
    // Direct3D refuses draws outside a scene, not clears: a frame begun
    // without one would be its clears alone.
    if (!mInScene)
        mSceneMayBegin = true;
}

void ND3D9Device::SetDefaultState(int32_t width, int32_t height)
{
    if (!mDevice)
        return;
    // Culling and the depth test are on from the device's default state.
    mDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    // A pixel at the same depth as the stored one is rejected: it has to be nearer.
    mDevice->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    // What a texture samples with until a pass's sampler says otherwise.
    for (DWORD stage = 0; stage < 16; ++stage)
    {
        mDevice->SetSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        mDevice->SetSamplerState(stage, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
        mDevice->SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        mDevice->SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        mDevice->SetSamplerState(stage, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    }
    // The order matters: binding the target resets the device's viewport, so the wanted one is
    // applied after it.
    BindFramebuffer(nullptr);
    mViewport = {0, 0, DWORD(std::max(0, width)), DWORD(std::max(0, height)), 0.0f, 1.0f};
    ApplyViewport();
}

bool ND3D9Device::WantsVSync() const
{
    // Without a settings source vsync is off.
    return mSettings != nullptr && mSettings->WantsVSync();
}

// Carries out one stage of a reset that the caller runs in order, with ResetDevice between the
// release and the lost or recovered step. Without a device each step does nothing.
void ND3D9Device::RunResetStep(ResetStep step, int32_t width, int32_t height)
{
    if (!mDevice)
        return;
    switch (step)
    {
    case ResetStep::kBegin:
    {
        char line[160];
        std::snprintf(line, sizeof(line),
                      "************************** NRenderer::reset (w:%d h:%d v:%d ) **************************",
                      int(width), int(height), WantsVSync() ? 1 : 0);
        LogAndPrint(line);
        break;
    }
    case ResetStep::kReleaseSurfaces:
        // Reset fails while surfaces of the default pool are held, so these three have to go
        // before ResetDevice is called.
        ReleaseBackBuffer();
        ReleaseDepthStencil();
        ReleaseSyncQuery();
        break;
    case ResetStep::kLost:
        LogAndPrint("#### Checkpoint 2");
        LogAndPrint("NRenderer::reset: Reset was unsuccessful");
        break;
    case ResetStep::kRecovered:
        LogAndPrint("#### Checkpoint 2");
        LogAndPrint("NRenderer::reset: Reset was successful");
        ApplyDefaultRenderState();
        break;
    case ResetStep::kReinitTargets:
        LogAndPrint("Reiniting targets");
        break;
    case ResetStep::kRemakeSurfaces:
        // The surfaces come first, since SetDefaultState binds the back buffer and depth surface
        // made here.
        MakeSurfaces(width, height);
        // The back buffer is bound again with the default viewport.
        SetDefaultState(width, height);
        break;
    case ResetStep::kEnd:
        LogAndPrint("#### END NRenderer::reset()");
        break;
    }
}

// Asks the device for its state, then resets it, or reports it as still lost so that the caller
// can try again later. Without a device it returns false; otherwise the result is the opposite of
// mLost. The surfaces must have been released through RunResetStep beforehand.
bool ND3D9Device::ResetDevice(NWindow* window, int32_t width, int32_t height)
{
    if (!mDevice)
        return false;
    // A null window keeps the handle from before.
    mWindow = window ? static_cast<HWND>(window->GetNativeHandle()) : mWindow;
    mLost = false;
    LogAndPrint("#### Checkpoint 1");

    // The effects let go of their device objects before each Reset and take
    // them again after a successful one.
    NShaderMgr* shaders = NShaderMgr::GetExisting();
    const auto effectsLost = [shaders] {
        if (shaders)
            shaders->OnLostDevice();
    };
    // Filled in again each time, since the size, the window and the vsync setting may have changed
    // since the device was made.
    InitPresentParams(mParameters, WantsVSync(), mWindow, width, height);
    LogAndPrint("NRenderer::reset: About to call TestCooperativeLevel()...");
    const HRESULT level = mDevice->TestCooperativeLevel();
    mLastResult = level;
    bool resetCalled = false;
    // The device is healthy here, so this is a reset by choice, for example to a new size. The
    // effects still have to let go first.
    if (level == D3D_OK)
    {
        LogAndPrint("NRenderer::reset: TestCooperativeLevel returned D3D_OK.");
        LogAndPrint("NRenderer::reset: About to call NShaderMgr::GetInstance()->OnLostDevice()...");
        effectsLost();
        LogAndPrint("NRenderer::reset: About to call TestCooperativeLevel()...");
        mLastResult = mDevice->TestCooperativeLevel();
        LogAndPrint("NRenderer::reset: About to call Reset()...");
        resetCalled = true;
    }
    else if (level == D3DERR_DEVICELOST || level == D3DERR_DRIVERINTERNALERROR)
    {
        if (level == D3DERR_DEVICELOST)
            effectsLost();
        LogAndPrint(level == D3DERR_DEVICELOST ? "NRenderer::reset: TestCooperativeLevel returned D3DERR_DEVICELOST."
                                               : "NRenderer::reset: TestCooperativeLevel returned "
                                                 "D3DERR_DRIVERINTERNALERROR.");
        LogAndPrint("NRenderer::reset: Returning false.");
        mLost = true;
    }
    else if (level == D3DERR_DEVICENOTRESET)
    {
        LogAndPrint("NRenderer::reset: TestCooperativeLevel returned D3DERR_DEVICENOTRESET.");
        LogAndPrint("NRenderer::reset: Attempting to reset.");
        LogAndPrint(mWindow && GetFocus() == mWindow ? "NRenderer::reset: Window has focus."
                                                     : "NRenderer::reset: Window does not have focus.");
        // Needed before the Reset below, which refuses while the effects hold default-pool
        // objects.
        effectsLost();
        resetCalled = true;
    }
    if (resetCalled)
    {
        mLastResult = mDevice->Reset(&mParameters);
        // An invalid call usually means that something from the default pool is still held. The
        // device stays unusable, so it is marked lost.
        if (mLastResult == D3DERR_INVALIDCALL)
        {
            LogAndPrint("NRenderer::reset: Reset returned D3DERR_INVALIDCALL.");
            LogAndPrint("NRenderer::reset: Returning false.");
            mLost = true;
        }
        else if (mLastResult == D3D_OK)
        {
            LogAndPrint("NRenderer::reset: Reset apparently succeeded.");
            if (level == D3D_OK)
                LogAndPrint("NRenderer::reset: About to call NShaderMgr::GetInstance()->OnResetDevice()...");
            // Pairs with the OnLostDevice call made before the Reset; it needs a working device,
            // so it waits for success.
            if (shaders)
                shaders->OnResetDevice();
        }
    }
    return !mLost;
}

// Appends to keys and leaves what the caller already has there.
void ND3D9Device::GetInitWarnings(NArray<NString>& keys) const
{
    for (const NString& key : mWarnings)
        keys.Add(key);
}

int32_t ND3D9Device::GetLargestTargetSide() const
{
    if (!mDevice)
        return 0;
    // The smaller limit holds for both directions: 16384 by 8192 gives 8192.
    return static_cast<int32_t>(std::min(mCaps.MaxTextureWidth, mCaps.MaxTextureHeight));
}
