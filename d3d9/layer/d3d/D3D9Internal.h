#pragma once
// The objects behind our Direct3D 9 interfaces. A device keeps a list of the
// resources it made (each holds a reference on the device), its state as the
// calls left it, and, when it draws, its OpenGL side (D3D9GL); a recording
// device writes every call into its recorder as one line of text. Main
// thread only.

#include "d3d9/layer/d3d/D3D9.h"
#include "d3d9/layer/win32/ComObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Hands a line to the message sink the program set (D3D9Layer.h).
void D3D9Message(const char* line);

class D3D9Device;
class D3D9GL;
class D3D9Recorder;
class D3D9Texture;

// The COM side of every object: no other interface to query.
template <class Interface>
class D3D9Object : public ComObject<Interface>
{
public:
    HRESULT QueryInterface(const GUID&, void** out) override
    {
        if (out)
            *out = nullptr;
        return E_NOINTERFACE;
    }
};

// Bytes of one row (of pixels, or of 4 x 4 blocks for the block formats) and
// the number of such rows.
uint32_t FormatRowBytes(D3DFORMAT format, uint32_t width);
uint32_t FormatRows(D3DFORMAT format, uint32_t height);
bool IsBlockFormat(D3DFORMAT format);
// The pitch the layer gives a row: its bytes rounded up to 16.
uint32_t FormatPitch(D3DFORMAT format, uint32_t width);

// The pixels of a surface as locks see them.
struct D3D9Image
{
    D3DFORMAT mFormat = D3DFMT_UNKNOWN;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    uint32_t mPitch = 0;
    std::vector<uint8_t> mBits; // pitch x rows

    void Allocate(D3DFORMAT format, uint32_t width, uint32_t height);
};

// A resource's GetDevice: device, with a reference for the caller.
HRESULT GiveDevice(D3D9Device* device, IDirect3DDevice9** out);

// What every resource shares: its device (referenced), pool, usage and the
// name the recorder calls it by. It is in its device's list while it lives.
class D3D9Tracked
{
public:
    D3D9Tracked(D3D9Device* device, D3DPOOL pool, DWORD usage, const char* kind);
    virtual ~D3D9Tracked();
    D3D9Tracked(const D3D9Tracked&) = delete;
    D3D9Tracked& operator=(const D3D9Tracked&) = delete;

    D3D9Device* mDevice;
    D3DPOOL mPool;
    DWORD mUsage;
    std::string mName;
};

class D3D9Surface final : public D3D9Object<IDirect3DSurface9>
{
public:
    enum class Kind
    {
        kBackBuffer,   // the default framebuffer; the device owns it
        kTextureLevel, // its references are its texture's
        kDepthStencil, // an OpenGL renderbuffer
        kOffscreen,    // memory only
    };

    // A back buffer, depth-stencil or offscreen surface of its own.
    D3D9Surface(D3D9Device* device, Kind kind, D3DFORMAT format, uint32_t width, uint32_t height, D3DPOOL pool,
                DWORD usage);
    // Level level of texture.
    D3D9Surface(D3D9Texture* texture, uint32_t level);
    ~D3D9Surface() override;

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* out) override;
    HRESULT LockRect(D3DLOCKED_RECT* out, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    D3D9Image& Image();
    // "texture#2.0" for level 0 of a texture, else its own name.
    std::string Name() const;

    Kind mKind;
    D3D9Device* mOwner;              // the device
    D3D9Texture* mTexture = nullptr; // kTextureLevel
    uint32_t mLevel = 0;
    std::unique_ptr<D3D9Tracked> mTracked; // not for texture levels
    D3D9Image mImage;                // offscreen and depth surfaces
    uint32_t mRenderbuffer = 0;      // kDepthStencil with OpenGL
    bool mLocked = false;
};

class D3D9Texture final : public D3D9Object<IDirect3DTexture9>, public D3D9Tracked
{
public:
    D3D9Texture(D3D9Device* device, uint32_t width, uint32_t height, uint32_t levels, DWORD usage, D3DFORMAT format,
                D3DPOOL pool);
    ~D3D9Texture() override;

    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return static_cast<DWORD>(mLevels.size()); }
    void GenerateMipSubLevels() override;
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* out) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** out) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* out, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    D3DFORMAT mFormat;
    uint32_t mWidth;
    uint32_t mHeight;
    std::vector<std::unique_ptr<D3D9Surface>> mSurfaces;
    std::vector<D3D9Image> mLevels;  // empty images for render targets
    uint32_t mGLTexture = 0;
    uint32_t mGLFramebuffer = 0;     // made when level 0 is first a render target
    uint32_t mGLLevels = 0;          // the OpenGL chain: the whole one for D3DUSAGE_AUTOGENMIPMAP
};

// Six faces of square levels, in the face order of D3DCUBEMAP_FACES, on one
// OpenGL cube map. Managed or system memory only: no face is a target.
class D3D9CubeTexture final : public D3D9Object<IDirect3DCubeTexture9>, public D3D9Tracked
{
public:
    D3D9CubeTexture(D3D9Device* device, uint32_t size, uint32_t levels, DWORD usage, D3DFORMAT format,
                    D3DPOOL pool);
    ~D3D9CubeTexture() override;

    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
    DWORD GetLevelCount() override { return static_cast<DWORD>(mLevelCount); }
    void GenerateMipSubLevels() override;
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* out) override;
    HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* out, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) override;

    D3DFORMAT mFormat;
    uint32_t mSize;
    uint32_t mLevelCount;
    std::vector<D3D9Image> mImages; // face by face, levels within each
    std::vector<bool> mLocked;
    uint32_t mGLTexture = 0;
};

// The OpenGL side of a bound texture of either kind.
struct D3D9GLTexture
{
    uint32_t mName = 0;
    uint32_t mLevels = 0;
    bool mCube = false;
};
D3D9GLTexture GLTextureOf(IDirect3DBaseTexture9* texture);

// The bytes of a vertex or index buffer, their OpenGL buffer and the lock on
// them; unlocking uploads the bytes locked, which are all the holder may have
// changed.
class D3D9BufferData
{
public:
    D3D9BufferData(D3D9Device* device, bool indices, uint32_t bytes);
    ~D3D9BufferData();
    D3D9BufferData(const D3D9BufferData&) = delete;
    D3D9BufferData& operator=(const D3D9BufferData&) = delete;

    // name: the buffer's, for the recorder.
    HRESULT Lock(const std::string& name, UINT offset, UINT bytes, void** out, DWORD flags);
    HRESULT Unlock(const std::string& name);

    D3D9Device* mDevice;
    bool mIndices;
    std::vector<uint8_t> mBytes;
    uint32_t mGLBuffer = 0;
    bool mLocked = false;
    size_t mLockOffset = 0; // of the lock held
    size_t mLockBytes = 0;
};

class D3D9VertexBuffer final : public D3D9Object<IDirect3DVertexBuffer9>, public D3D9Tracked
{
public:
    D3D9VertexBuffer(D3D9Device* device, uint32_t bytes, DWORD usage, D3DPOOL pool);

    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT offset, UINT bytes, void** out, DWORD flags) override
    {
        return mData.Lock(mName, offset, bytes, out, flags);
    }
    HRESULT Unlock() override { return mData.Unlock(mName); }

    D3D9BufferData mData;
};

class D3D9IndexBuffer final : public D3D9Object<IDirect3DIndexBuffer9>, public D3D9Tracked
{
public:
    D3D9IndexBuffer(D3D9Device* device, uint32_t bytes, DWORD usage, D3DFORMAT format, D3DPOOL pool);

    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT Lock(UINT offset, UINT bytes, void** out, DWORD flags) override
    {
        return mData.Lock(mName, offset, bytes, out, flags);
    }
    HRESULT Unlock() override { return mData.Unlock(mName); }

    D3DFORMAT mFormat;
    D3D9BufferData mData;
};

class D3D9VertexDeclaration final : public D3D9Object<IDirect3DVertexDeclaration9>, public D3D9Tracked
{
public:
    D3D9VertexDeclaration(D3D9Device* device, const D3DVERTEXELEMENT9* elements);

    HRESULT GetDeclaration(D3DVERTEXELEMENT9* out, UINT* count) override;

    std::vector<D3DVERTEXELEMENT9> mElements; // without the end marker
};

class D3D9Query final : public D3D9Object<IDirect3DQuery9>, public D3D9Tracked
{
public:
    explicit D3D9Query(D3D9Device* device);
    ~D3D9Query() override;

    HRESULT Issue(DWORD flags) override;
    HRESULT GetData(void* out, DWORD size, DWORD flags) override;

    void* mFence = nullptr; // the OpenGL sync object of the last end marker
};

// A vertex stream binding.
struct D3D9Stream
{
    D3D9VertexBuffer* mBuffer = nullptr; // referenced while bound
    uint32_t mOffset = 0;
    uint32_t mStride = 0;
};

class D3D9Device final : public D3D9Object<IDirect3DDevice9>
{
public:
    // gl: the OpenGL side it draws with, or null; recorder: where its calls
    // go, or null.
    D3D9Device(const D3DCAPS9& caps, const D3DPRESENT_PARAMETERS& parameters, std::unique_ptr<D3D9GL> gl,
               D3D9Recorder* recorder);
    ~D3D9Device() override;

    HRESULT TestCooperativeLevel() override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(const RECT* source, const RECT* destination, HWND window, const RGNDATA* dirty) override;
    HRESULT GetDeviceCaps(D3DCAPS9* out) override;
    HRESULT CreateCubeTexture(UINT size, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DCubeTexture9** out, HANDLE* shared) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** out, HANDLE* shared) override;
    HRESULT CreateVertexBuffer(UINT bytes, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** out,
                               HANDLE* shared) override;
    HRESULT CreateIndexBuffer(UINT bytes, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9** out,
                              HANDLE* shared) override;
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                      DWORD quality, BOOL discard, IDirect3DSurface9** out, HANDLE* shared) override;
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** out, HANDLE* shared) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** out) override;
    HRESULT CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** out) override;
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** out) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** out) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* target, IDirect3DSurface9* destination) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD rectCount, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                  DWORD stencil) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* out) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* out) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT SetSamplerState(DWORD stage, D3DSAMPLERSTATETYPE state, DWORD value) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int baseVertex, UINT minIndex, UINT vertexCount,
                                 UINT startIndex, UINT primitiveCount) override;

    // ---- The layer's own ----
    // Appends one call line when recording: text makes the line, and runs
    // only then, so a device without a recorder builds no text at all.
    template <class Text>
    void Record(Text&& text) const
    {
        if (mRecorder)
            AppendRecord(text());
    }
    bool IsRecording() const { return mRecorder != nullptr; }
    // The next name of a kind: "texture#1", "texture#2"...
    std::string NextName(const char* kind);
    void Track(D3D9Tracked* resource) { mResources.push_back(resource); }
    void Untrack(D3D9Tracked* resource);
    int CountLive(D3DPOOL pool) const;
    void SimulateLoss(int lostChecks);
    bool IsLost() const { return mLost; }
    D3D9GL* GetGL() const { return mGL.get(); }
    // A bound object is going away: the device forgets it.
    void ForgetSurface(const D3D9Surface* surface);
    void ForgetTexture(const IDirect3DBaseTexture9* texture);

private:
    void AppendRecord(std::string line) const;
    void ResetState();
    // Makes the bound colour and depth surfaces current on the OpenGL side.
    void ApplyTargets();
    void ReleaseBindings();
    bool DrawAllowed(D3DPRIMITIVETYPE type) const;
    // Puts targets, states, textures and streams into effect on the OpenGL
    // side; false without one.
    bool PrepareDraw(int baseVertex);

    D3DCAPS9 mCaps;
    D3DPRESENT_PARAMETERS mParameters;
    std::unique_ptr<D3D9GL> mGL;
    D3D9Recorder* mRecorder;
    std::vector<D3D9Tracked*> mResources;
    std::vector<std::pair<std::string, int>> mNameCounters;
    std::unique_ptr<D3D9Surface> mBackBuffer;

    // The state the calls leave.
    DWORD mRenderStates[256] = {};
    D3DVIEWPORT9 mViewport{};
    D3D9Surface* mTarget = nullptr;       // referenced
    D3D9Surface* mDepthStencil = nullptr; // referenced
    IDirect3DBaseTexture9* mTextures[16] = {}; // referenced
    DWORD mSamplerStates[16][8] = {};          // by stage and D3DSAMPLERSTATETYPE
    D3D9Stream mStreams[16];
    D3D9VertexDeclaration* mDeclaration = nullptr; // referenced
    D3D9IndexBuffer* mIndices = nullptr;           // referenced
    bool mInScene = false;
    bool mLost = false;
    int mLostChecks = 0;
    bool mTargetsDirty = true;
};

// Text of the arguments of a recorded call.
std::string RecordNumber(int64_t value);
std::string RecordFloat(float value);
std::string RecordName(const D3D9Surface* surface);
