/*
 * Declares what a renderer and its Direct3D 9 device pass between them: numeric constants, plain
 * structures handed over by pointer, and abstract interfaces. IDirect3D9, got from
 * Direct3DCreate9, answers capability questions and makes an IDirect3DDevice9, which makes
 * textures, buffers, surfaces, declarations and queries through out pointers. Data enters a
 * resource between a lock and its unlock. The resource is then bound to the device, and a draw
 * between BeginScene and EndScene reads whatever is bound at that moment. Most calls report
 * failure through their HRESULT, so an out pointer is to be used after the result has been looked
 * at.
 */
#pragma once
// Direct3D 9 as the Direct3D build's renderer uses it, and nothing more: the
// interface object with its capability and mode queries, the device with its
// presentation, loss and reset, render state, scenes, clears, viewports,
// render targets and depth-stencil surfaces, textures and surfaces with their
// locks, vertex and index buffers, vertex declarations, drawing and the event
// query. Values are those of the platform; the method sets and structures are
// cut down to what is called.
//
// Our own layer over OpenGL (the device draws into the SDL window behind its
// window handle) or, for tests, over nothing at all while every call is
// recorded (D3D9Layer.h). Objects count references like COM objects; a
// device keeps every resource it made, and a reset fails while a resource of
// the default pool is still alive. Main thread only.

#include "d3d9/layer/win32/Win32.h"

#include <cstdint>

// ---- Values ----

using D3DCOLOR = DWORD;

// Alpha in bits 24-31, red 16-23, green 8-15, blue 0-7.
constexpr D3DCOLOR D3DCOLOR_ARGB(DWORD a, DWORD r, DWORD g, DWORD b)
{
    // Each component is cut to its low 8 bits, so 256 becomes 0 instead of spilling into its
    // neighbour. D3DCOLOR_ARGB(255, 128, 0, 64) gives 0xFF800040.
    return ((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}

// The first character lands in the lowest byte, so on a little-endian machine the value read from
// a file matches the four letters in their written order: 'D', 'X', 'T', '1' gives 0x31545844.
constexpr DWORD MAKEFOURCC(char a, char b, char c, char d)
{
    // The step through uint8_t keeps a char above 127 from being sign-extended, which would set
    // all the higher bits and swallow the other characters.
    return DWORD(uint8_t(a)) | DWORD(uint8_t(b)) << 8 | DWORD(uint8_t(c)) << 16 | DWORD(uint8_t(d)) << 24;
}

// Small platform numbers and four-character codes share this one range, so a code taken from a
// texture file can be compared with the DXT values directly, without a table.
enum D3DFORMAT : DWORD
{
    D3DFMT_UNKNOWN = 0,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_D24S8 = 75,
    D3DFMT_INDEX16 = 101,
    D3DFMT_R16F = 111,
    D3DFMT_A16B16G16R16F = 113,
    D3DFMT_A32B32G32R32F = 116,
    D3DFMT_DXT1 = MAKEFOURCC('D', 'X', 'T', '1'),
    D3DFMT_DXT2 = MAKEFOURCC('D', 'X', 'T', '2'),
    D3DFMT_DXT3 = MAKEFOURCC('D', 'X', 'T', '3'),
    D3DFMT_DXT4 = MAKEFOURCC('D', 'X', 'T', '4'),
    D3DFMT_DXT5 = MAKEFOURCC('D', 'X', 'T', '5'),
};

enum D3DDEVTYPE : DWORD
{
    D3DDEVTYPE_HAL = 1,
};

// Tells which interface stands behind a base pointer. An IDirect3DBaseTexture9 may be cast to the
// cube interface when GetType returns 5 and to the flat one when it returns 3.
enum D3DRESOURCETYPE : DWORD
{
    D3DRTYPE_SURFACE = 1,
    D3DRTYPE_TEXTURE = 3,
    D3DRTYPE_CUBETEXTURE = 5,
    D3DRTYPE_VERTEXBUFFER = 6,
    D3DRTYPE_INDEXBUFFER = 7,
};

// The faces of a cube texture, in the order its files store them.
enum D3DCUBEMAP_FACES : DWORD
{
    D3DCUBEMAP_FACE_POSITIVE_X = 0,
    D3DCUBEMAP_FACE_NEGATIVE_X = 1,
    D3DCUBEMAP_FACE_POSITIVE_Y = 2,
    D3DCUBEMAP_FACE_NEGATIVE_Y = 3,
    D3DCUBEMAP_FACE_POSITIVE_Z = 4,
    D3DCUBEMAP_FACE_NEGATIVE_Z = 5,
};

// The pool decides what a reset demands: default-pool resources must be released by the program
// first, while managed and system-memory ones may stay alive through it.
enum D3DPOOL : DWORD
{
    D3DPOOL_DEFAULT = 0,
    D3DPOOL_MANAGED = 1,
    D3DPOOL_SYSTEMMEM = 2,
};

enum D3DMULTISAMPLE_TYPE : DWORD
{
    D3DMULTISAMPLE_NONE = 0,
};

enum D3DSWAPEFFECT : DWORD
{
    D3DSWAPEFFECT_DISCARD = 1,
    D3DSWAPEFFECT_FLIP = 2,
    D3DSWAPEFFECT_COPY = 3,
};

// The values are the platform's and not consecutive. A point takes one vertex, a line of a list
// two and a triangle of a list three, so 10 triangles read 30 vertices.
enum D3DPRIMITIVETYPE : DWORD
{
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_TRIANGLELIST = 4,
};

enum D3DQUERYTYPE : DWORD
{
    D3DQUERYTYPE_EVENT = 8,
};

enum D3DBACKBUFFER_TYPE : DWORD
{
    D3DBACKBUFFER_TYPE_MONO = 0,
};

// Render states, with the values they take.
enum D3DRENDERSTATETYPE : DWORD
{
    // The device uses these numbers directly as indexes into its array of render states. A new
    // state must therefore lie below that array's size, or setting it returns D3DERR_INVALIDCALL.
    D3DRS_ZENABLE = 7,
    D3DRS_FILLMODE = 8,
    D3DRS_ZWRITEENABLE = 14,
    D3DRS_ALPHATESTENABLE = 15,
    D3DRS_SRCBLEND = 19,
    D3DRS_DESTBLEND = 20,
    D3DRS_CULLMODE = 22,
    D3DRS_ZFUNC = 23,
    D3DRS_ALPHAREF = 24,
    D3DRS_ALPHAFUNC = 25,
    D3DRS_ALPHABLENDENABLE = 27,
    D3DRS_LIGHTING = 137,
    D3DRS_COLORWRITEENABLE = 168,
    D3DRS_DEPTHBIAS = 195,
};

// Sampler states of a texture stage, with the values they take.
enum D3DSAMPLERSTATETYPE : DWORD
{
    // These index rows of eight entries in the device, so 7 is the highest number that fits. A
    // state above it needs longer rows first.
    D3DSAMP_ADDRESSU = 1,
    D3DSAMP_ADDRESSV = 2,
    D3DSAMP_BORDERCOLOR = 4,
    D3DSAMP_MAGFILTER = 5,
    D3DSAMP_MINFILTER = 6,
    D3DSAMP_MIPFILTER = 7,
};

// The modes start at 1, so the zero of a cleared sampler row is none of them. The device writes
// WRAP explicitly after clearing.
inline constexpr DWORD D3DTADDRESS_WRAP = 1;
inline constexpr DWORD D3DTADDRESS_MIRROR = 2;
inline constexpr DWORD D3DTADDRESS_CLAMP = 3;
inline constexpr DWORD D3DTADDRESS_BORDER = 4;
inline constexpr DWORD D3DTADDRESS_MIRRORONCE = 5;

// As the mip filter, NONE turns mipmapping off and samples the top level alone.
inline constexpr DWORD D3DTEXF_NONE = 0;
inline constexpr DWORD D3DTEXF_POINT = 1;
inline constexpr DWORD D3DTEXF_LINEAR = 2;

inline constexpr DWORD D3DZB_FALSE = 0;
inline constexpr DWORD D3DZB_TRUE = 1;

inline constexpr DWORD D3DFILL_POINT = 1;
inline constexpr DWORD D3DFILL_WIREFRAME = 2;
inline constexpr DWORD D3DFILL_SOLID = 3;

// The name gives the winding that is dropped, not the one that is kept: D3DCULL_CCW discards
// triangles that appear counterclockwise.
inline constexpr DWORD D3DCULL_NONE = 1;
inline constexpr DWORD D3DCULL_CW = 2;
inline constexpr DWORD D3DCULL_CCW = 3;

inline constexpr DWORD D3DBLEND_ZERO = 1;
inline constexpr DWORD D3DBLEND_ONE = 2;
inline constexpr DWORD D3DBLEND_SRCCOLOR = 3;
inline constexpr DWORD D3DBLEND_INVSRCCOLOR = 4;
inline constexpr DWORD D3DBLEND_SRCALPHA = 5;
inline constexpr DWORD D3DBLEND_INVSRCALPHA = 6;
inline constexpr DWORD D3DBLEND_DESTALPHA = 7;
inline constexpr DWORD D3DBLEND_INVDESTALPHA = 8;
inline constexpr DWORD D3DBLEND_DESTCOLOR = 9;
inline constexpr DWORD D3DBLEND_INVDESTCOLOR = 10;
// The colour factor is the smaller of source alpha and one minus destination alpha. With 0.75 in
// the source and 0.5 in the destination it is 0.5.
inline constexpr DWORD D3DBLEND_SRCALPHASAT = 11;

// The incoming value stands on the left of the comparison and the stored or reference value on the
// right. One less than the number is a set of bits, 1 for less, 2 for equal and 4 for greater:
// LESSEQUAL is 4, and 4 - 1 = 1 + 2.
inline constexpr DWORD D3DCMP_NEVER = 1;
inline constexpr DWORD D3DCMP_LESS = 2;
inline constexpr DWORD D3DCMP_EQUAL = 3;
inline constexpr DWORD D3DCMP_LESSEQUAL = 4;
inline constexpr DWORD D3DCMP_GREATER = 5;
inline constexpr DWORD D3DCMP_NOTEQUAL = 6;
inline constexpr DWORD D3DCMP_GREATEREQUAL = 7;
inline constexpr DWORD D3DCMP_ALWAYS = 8;

// Vertex declarations.
enum D3DDECLTYPE : BYTE
{
    // For the four float types the value plus one is the number of floats: FLOAT3 is 2, so three
    // floats or 12 bytes.
    D3DDECLTYPE_FLOAT1 = 0,
    D3DDECLTYPE_FLOAT2 = 1,
    D3DDECLTYPE_FLOAT3 = 2,
    D3DDECLTYPE_FLOAT4 = 3,
    D3DDECLTYPE_D3DCOLOR = 4, // one word: alpha, red, green, blue from the high byte down
    D3DDECLTYPE_UBYTE4 = 5,
    // The N stands for normalized: a byte of 255 reaches the shader as 1.0, while UBYTE4 delivers
    // it as 255, which suits indices.
    D3DDECLTYPE_UBYTE4N = 8,
    D3DDECLTYPE_UNUSED = 17,
};

enum D3DDECLMETHOD : BYTE
{
    D3DDECLMETHOD_DEFAULT = 0,
};

// Usage together with UsageIndex is what a shader input is matched by: TEXCOORD with index 1 feeds
// the input marked TEXCOORD1. The numbers have gaps, so they can't be counted through.
enum D3DDECLUSAGE : BYTE
{
    D3DDECLUSAGE_POSITION = 0,
    D3DDECLUSAGE_BLENDWEIGHT = 1,
    D3DDECLUSAGE_BLENDINDICES = 2,
    D3DDECLUSAGE_NORMAL = 3,
    D3DDECLUSAGE_TEXCOORD = 5,
    D3DDECLUSAGE_TANGENT = 6,
    D3DDECLUSAGE_BINORMAL = 7,
    D3DDECLUSAGE_COLOR = 10,
};

// One field of a vertex, 8 bytes in all. Offset is in bytes from the start of the vertex within
// its own stream. A list has no length beside it and is read up to D3DDECL_END, so leaving the end
// out lets a reader run past the array.
struct D3DVERTEXELEMENT9
{
    WORD Stream;
    WORD Offset;
    BYTE Type;
    BYTE Method;
    BYTE Usage;
    BYTE UsageIndex;
};

// The end of a declaration's element list.
inline constexpr D3DVERTEXELEMENT9 D3DDECL_END{0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0};
// Elements of a declaration, without its end.
inline constexpr UINT MAXD3DDECLLENGTH = 64;

// Creation, usage, lock, clear, present and query flags.
inline constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x00000020;
inline constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x00000040;

inline constexpr DWORD D3DUSAGE_RENDERTARGET = 0x00000001;
inline constexpr DWORD D3DUSAGE_DEPTHSTENCIL = 0x00000002;
inline constexpr DWORD D3DUSAGE_WRITEONLY = 0x00000008;
inline constexpr DWORD D3DUSAGE_POINTS = 0x00000040;
inline constexpr DWORD D3DUSAGE_DYNAMIC = 0x00000200;
// The program sees one level of such a texture whatever count it asks for. The device refuses this
// usage for cube textures.
inline constexpr DWORD D3DUSAGE_AUTOGENMIPMAP = 0x00000400;

inline constexpr DWORD D3DLOCK_READONLY = 0x00000010;
// Gives up the whole old content, so the caller must write everything it will later draw and must
// not expect earlier bytes to be there.
inline constexpr DWORD D3DLOCK_DISCARD = 0x00002000;

// At least one of these must be given to Clear. Asking for depth or stencil with no depth-stencil
// surface bound makes the device refuse the whole clear, colour included.
inline constexpr DWORD D3DCLEAR_TARGET = 0x00000001;
inline constexpr DWORD D3DCLEAR_ZBUFFER = 0x00000002;
inline constexpr DWORD D3DCLEAR_STENCIL = 0x00000004;

inline constexpr UINT D3DPRESENT_INTERVAL_DEFAULT = 0x00000000;
inline constexpr UINT D3DPRESENT_INTERVAL_ONE = 0x00000001;
// The value takes the top bit, so it has to stay in an unsigned type; a signed comparison would
// see a negative interval.
inline constexpr UINT D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000;

inline constexpr DWORD D3DISSUE_END = 1u << 0;
// Pushes pending commands out while asking for a query's answer. A loop that polls without it may
// wait for work that was not yet submitted.
inline constexpr DWORD D3DGETDATA_FLUSH = 1u << 0;

inline constexpr UINT D3D_SDK_VERSION = 32;
inline constexpr UINT D3DADAPTER_DEFAULT = 0;

// Capability bits.
inline constexpr DWORD D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x00010000;
inline constexpr DWORD D3DPMISCCAPS_MRTINDEPENDENTBITDEPTHS = 0x00040000;
inline constexpr DWORD D3DPMISCCAPS_MRTPOSTPIXELSHADERBLENDING = 0x00080000;
// POW2 alone means power-of-two sizes are required. POW2 with NONPOW2CONDITIONAL means other sizes
// work under restrictions, so the two bits must be read together.
inline constexpr DWORD D3DPTEXTURECAPS_POW2 = 0x00000002;
inline constexpr DWORD D3DPTEXTURECAPS_SQUAREONLY = 0x00000020;
inline constexpr DWORD D3DPTEXTURECAPS_NONPOW2CONDITIONAL = 0x00000100;
inline constexpr DWORD D3DCAPS2_CANAUTOGENMIPMAP = 0x40000000;

constexpr DWORD D3DVS_VERSION(DWORD major, DWORD minor)
{
    // Version 3.0 gives 0xFFFE0300. Within one shader kind a later version is a larger number, so
    // capabilities can be tested with >=. Pixel versions carry another high word and must not be
    // compared with these. Minor has to stay below 256, or it runs into the major.
    return 0xFFFE0000u | (major << 8) | minor;
}
constexpr DWORD D3DPS_VERSION(DWORD major, DWORD minor)
{
    return 0xFFFF0000u | (major << 8) | minor;
}

// Results.
constexpr HRESULT MakeD3DResult(DWORD code)
{
    // The set top bit makes the HRESULT negative and so a failure. Code 2156 is 0x86C, which gives
    // 0x8876086C.
    return HRESULT(0x88760000u | code);
}
inline constexpr HRESULT D3D_OK = S_OK;
inline constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = MakeD3DResult(380);
inline constexpr HRESULT D3DERR_WASSTILLDRAWING = MakeD3DResult(540);
inline constexpr HRESULT D3DERR_DRIVERINTERNALERROR = MakeD3DResult(2087);
inline constexpr HRESULT D3DERR_NOTFOUND = MakeD3DResult(2150);
inline constexpr HRESULT D3DERR_MOREDATA = MakeD3DResult(2151);
// While this is returned, a reset is refused too and the program has to wait.
// D3DERR_DEVICENOTRESET is the signal that Reset may now be called.
inline constexpr HRESULT D3DERR_DEVICELOST = MakeD3DResult(2152);
inline constexpr HRESULT D3DERR_DEVICENOTRESET = MakeD3DResult(2153);
inline constexpr HRESULT D3DERR_NOTAVAILABLE = MakeD3DResult(2154);
inline constexpr HRESULT D3DERR_INVALIDCALL = MakeD3DResult(2156);

// ---- Structures ----

// The capabilities the renderer reads.
struct D3DCAPS9
{
    D3DDEVTYPE DeviceType;
    UINT AdapterOrdinal;
    DWORD Caps2;
    DWORD PresentationIntervals;
    DWORD DevCaps;
    DWORD PrimitiveMiscCaps;
    DWORD TextureCaps;
    DWORD MaxTextureWidth;
    DWORD MaxTextureHeight;
    // Encoded like the results of D3DVS_VERSION and D3DPS_VERSION, so compare with those and not
    // with a bare major number.
    DWORD VertexShaderVersion;
    DWORD PixelShaderVersion;
    DWORD NumSimultaneousRTs;
};

struct D3DDISPLAYMODE
{
    UINT Width;
    UINT Height;
    UINT RefreshRate;
    D3DFORMAT Format;
};

// Given at creation and again at each reset. The device keeps the values, sizes its back buffer
// from them and takes its first viewport from the same size; a reset with a width or height of 0
// is refused.
struct D3DPRESENT_PARAMETERS
{
    UINT BackBufferWidth;
    UINT BackBufferHeight;
    D3DFORMAT BackBufferFormat;
    UINT BackBufferCount;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    DWORD MultiSampleQuality;
    D3DSWAPEFFECT SwapEffect;
    HWND hDeviceWindow;
    BOOL Windowed;
    // Also sets the starting value of D3DRS_ZENABLE, so depth testing begins switched off when
    // this is FALSE.
    BOOL EnableAutoDepthStencil;
    D3DFORMAT AutoDepthStencilFormat;
    DWORD Flags;
    UINT FullScreen_RefreshRateInHz;
    UINT PresentationInterval;
};

struct D3DSURFACE_DESC
{
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    DWORD MultiSampleQuality;
    UINT Width;
    UINT Height;
};

// Row y starts at pBits + y * Pitch. The pitch may be larger than the bytes of a row, so copy row
// by row. A 256 x 256 DXT1 level has 64 rows of 64 blocks, 512 bytes of data in each. The pointer
// is good until the unlock.
struct D3DLOCKED_RECT
{
    int Pitch; // bytes from one row (of pixels, or of 4 x 4 blocks) to the next
    void* pBits;
};

// X and Y count from the top left corner of the target. The device accepts a rectangle that lies
// wholly inside the target and depths with 0 <= MinZ <= MaxZ <= 1.
struct D3DVIEWPORT9
{
    DWORD X;
    DWORD Y;
    DWORD Width;
    DWORD Height;
    float MinZ;
    float MaxZ;
};

struct D3DRECT
{
    LONG x1;
    LONG y1;
    LONG x2;
    LONG y2;
};

// Just named, since Present takes a pointer to it and nothing here needs its contents.
struct RGNDATA;

// ---- Interfaces ----

struct IDirect3DDevice9;

struct IDirect3DResource9 : IUnknown
{
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    virtual D3DRESOURCETYPE GetType() = 0;

protected:
    // Protected, so delete through an interface pointer does not compile and holders have to give
    // an object up with Release.
    ~IDirect3DResource9() = default;
};

struct IDirect3DSurface9 : IDirect3DResource9
{
    virtual HRESULT GetDesc(D3DSURFACE_DESC* out) = 0;
    virtual HRESULT LockRect(D3DLOCKED_RECT* out, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect() = 0;

protected:
    ~IDirect3DSurface9() = default;
};

struct IDirect3DBaseTexture9 : IDirect3DResource9
{
    virtual DWORD GetLevelCount() = 0;
    // Makes the lower levels of a texture made with D3DUSAGE_AUTOGENMIPMAP
    // from its top level.
    virtual void GenerateMipSubLevels() = 0;

protected:
    ~IDirect3DBaseTexture9() = default;
};

struct IDirect3DTexture9 : IDirect3DBaseTexture9
{
    virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* out) = 0;
    // The surface comes with a reference of its own, which the caller must release apart from the
    // texture's.
    virtual HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** out) = 0;
    virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* out, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect(UINT level) = 0;

protected:
    ~IDirect3DTexture9() = default;
};

struct IDirect3DCubeTexture9 : IDirect3DBaseTexture9
{
    virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* out) = 0;
    // A level is addressed by face and level together, so filling a cube with 9 levels takes 54
    // locks, each with its matching unlock.
    virtual HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* out, const RECT* rect,
                             DWORD flags) = 0;
    virtual HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) = 0;

protected:
    ~IDirect3DCubeTexture9() = default;
};

struct IDirect3DVertexBuffer9 : IDirect3DResource9
{
    virtual HRESULT Lock(UINT offset, UINT bytes, void** out, DWORD flags) = 0;
    virtual HRESULT Unlock() = 0;

protected:
    ~IDirect3DVertexBuffer9() = default;
};

struct IDirect3DIndexBuffer9 : IDirect3DResource9
{
    virtual HRESULT Lock(UINT offset, UINT bytes, void** out, DWORD flags) = 0;
    virtual HRESULT Unlock() = 0;

protected:
    ~IDirect3DIndexBuffer9() = default;
};

// Not a resource: it has no pool and no lock, and its elements are fixed when it is made.
struct IDirect3DVertexDeclaration9 : IUnknown
{
    // The elements through D3DDECL_END; count is set to their number with it.
    virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9* out, UINT* count) = 0;

protected:
    ~IDirect3DVertexDeclaration9() = default;
};

// Used by issuing D3DISSUE_END after the work to be watched and then polling GetData until it
// stops returning S_FALSE.
struct IDirect3DQuery9 : IUnknown
{
    virtual HRESULT Issue(DWORD flags) = 0;
    // S_OK with the answer (a BOOL for an event query), S_FALSE while the
    // answer is not there yet.
    virtual HRESULT GetData(void* out, DWORD size, DWORD flags) = 0;

protected:
    ~IDirect3DQuery9() = default;
};

struct IDirect3DDevice9 : IUnknown
{
    virtual HRESULT TestCooperativeLevel() = 0;
    // Before the call the program must release its default-pool resources and any reference to the
    // back buffer. Afterwards it has to set its states and bindings anew.
    virtual HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) = 0;
    virtual HRESULT Present(const RECT* source, const RECT* destination, HWND window, const RGNDATA* dirty) = 0;
    virtual HRESULT GetDeviceCaps(D3DCAPS9* out) = 0;

    virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DTexture9** out, HANDLE* shared) = 0;
    virtual HRESULT CreateCubeTexture(UINT size, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DCubeTexture9** out, HANDLE* shared) = 0;
    virtual HRESULT CreateVertexBuffer(UINT bytes, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** out,
                                       HANDLE* shared) = 0;
    virtual HRESULT CreateIndexBuffer(UINT bytes, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer9** out, HANDLE* shared) = 0;
    virtual HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                              D3DMULTISAMPLE_TYPE multiSample, DWORD quality, BOOL discard,
                                              IDirect3DSurface9** out, HANDLE* shared) = 0;
    virtual HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                                IDirect3DSurface9** out, HANDLE* shared) = 0;
    virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                            IDirect3DVertexDeclaration9** out) = 0;
    virtual HRESULT CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** out) = 0;

    // Also sets the viewport to the whole of the new target, so a smaller viewport has to be set
    // after this call, not before.
    virtual HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) = 0;
    // Adds a reference for the caller. Forgetting to release the back buffer got this way makes
    // the next Reset fail.
    virtual HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** out) = 0;
    virtual HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) = 0;
    virtual HRESULT GetDepthStencilSurface(IDirect3DSurface9** out) = 0;
    // Copies a render target of the default pool into a system-memory surface
    // of the same size and format.
    virtual HRESULT GetRenderTargetData(IDirect3DSurface9* target, IDirect3DSurface9* destination) = 0;

    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    // The clear covers the viewport.
    virtual HRESULT Clear(DWORD rectCount, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                          DWORD stencil) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT9* out) = 0;
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* out) = 0;
    virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) = 0;
    virtual HRESULT SetSamplerState(DWORD stage, D3DSAMPLERSTATETYPE state, DWORD value) = 0;

    virtual HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) = 0;
    // Offset and stride are in bytes. A null buffer unbinds the stream.
    virtual HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) = 0;
    virtual HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) = 0;
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) = 0;
    // baseVertex is added to each index and may be negative; startIndex counts indices, not bytes.
    virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int baseVertex, UINT minIndex, UINT vertexCount,
                                         UINT startIndex, UINT primitiveCount) = 0;

protected:
    ~IDirect3DDevice9() = default;
};

struct IDirect3D9 : IUnknown
{
    virtual UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) = 0;
    virtual HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) = 0;
    virtual HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                    D3DFORMAT backBufferFormat, BOOL windowed) = 0;
    virtual HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                      D3DRESOURCETYPE resourceType, D3DFORMAT format) = 0;
    virtual HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT format, BOOL windowed,
                                               D3DMULTISAMPLE_TYPE multiSample, DWORD* qualityLevels) = 0;
    virtual HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                           D3DFORMAT targetFormat, D3DFORMAT depthFormat) = 0;
    virtual HRESULT CheckDeviceFormatConversion(UINT adapter, D3DDEVTYPE type, D3DFORMAT sourceFormat,
                                                D3DFORMAT targetFormat) = 0;
    virtual HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* out) = 0;
    // The device draws on focusWindow's client area (or the parameters'
    // device window when they name one).
    virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                                 D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** out) = 0;

protected:
    ~IDirect3D9() = default;
};

// The interface object, or null for another SDK version.
IDirect3D9* Direct3DCreate9(UINT sdkVersion);
