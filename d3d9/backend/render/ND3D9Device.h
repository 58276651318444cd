#pragma once
// The renderer's device in the Marrowby program: the Direct3D 9 interface and
// device on the game window, the adapter's capabilities and what it lacks,
// the presentation parameters, the default render state, the back buffer,
// the square depth-stencil surface and the event query that keeps the
// processor at most one frame ahead, presentation with loss detection, the
// reset after a loss or a size change, and the release at shutdown.
//
// Everything the renderer draws goes through the Direct3D device: its
// buffers, textures and render targets are Direct3D objects, and targets,
// viewports, clears, render and sampler states, vertex declarations, streams
// and draws are Direct3D calls. Effects are D3DX effects made from the
// ".fxo" files (ND3D9Effect): their passes carry the programs and states,
// and the renderer's technique and pass brackets are the effect's.
// Main thread only.

#include "core/NArray.h"
#include "core/NString.h"
#include "d3d9/layer/d3d/D3D9.h"
#include "render/VertexUsage.h"

struct ID3DXEffect;
#include "render/NRenderBackend.h"

#include <vector>

class ND3D9Device : public NRenderBackend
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
    // The declaration element of a vertex stream of a usage number:
    // position, normal, tangent and binormal FLOAT3, colour D3DCOLOR,
    // texture coordinates 0 to 7 FLOAT1 to FLOAT4 by component count, blend
    // indices UBYTE4, blend weights UBYTE4N; any other usage shows the "Dev
    // Error" box and is read as a position.
    static D3DVERTEXELEMENT9 DeclarationElement(WORD stream, uint32_t usage, uint32_t components);
    // The symbolic name and description of a result, for the error box.
    static const char* GetResultName(HRESULT result);
    static const char* GetResultDescription(HRESULT result);

    // Creates the interface and the device; on a failing step shows the
    // initialisation error box, releases what was made and answers false.
    bool CreateContext(NWindow* window, bool& arbFramebuffer, bool& extFramebuffer) override;
    // Releases every device object, then the device and the interface.
    void DestroyContext() override;
    void MakeCurrent(NWindow* window) override;
    void TakeUpWindowAnew(NWindow* window) override;
    // BeginScene when no scene is open and a present (or a frame withheld)
    // came since the last one; EndScene of the open scene.
    void BeginScene() override;
    void EndScene() override;
    // Nothing while a scene is open; else presents, then waits for the
    // marker issued by the previous present.
    void Present(NWindow* window) override;
    // A frame not presented ends all the same: the next may begin its scene.
    void WithholdFrame() override;
    // Nothing: the interval is part of the presentation parameters, which
    // creation and every reset take from the settings (WantsVSync), and a
    // change of VSync always resets the renderer.
    void SetSwapInterval(int) override {}
    void SetRenderSettingsSource(const NRenderSettingsSource* source) override { mSettings = source; }
    // Culling, depth and the stages' samplers through render and sampler
    // states, the whole back buffer as the viewport.
    void SetDefaultState(int32_t width, int32_t height) override;
    bool UsesDirect3DConventions() const override { return true; }

    // Every binding unbinds every texture stage first; null: the back buffer
    // with the square depth-stencil surface.
    void BindFramebuffer(const NGLResource* framebuffer) override;
    // From the bottom-left as the renderer gives it; Direct3D's from the top.
    void SetViewport(int32_t left, int32_t bottom, int32_t width, int32_t height) override;
    void SetDepthRange(float nearZ, float farZ) override;
    // Colour and depth: target, z-buffer and stencil; colour alone: the
    // target; depth alone: z-buffer and stencil with colour 0xFF000000.
    void Clear(bool clearColor, bool clearDepth, const uint8_t rgba[4], float depth) override;
    // The buffer's declaration (one element per stream, made once per
    // layout), its streams 0 up to its element count and none for the rest
    // up to 15.
    void BindVertexStreams(const NVertexBuffer& buffer, const NGLPass& pass) override;
    // The usages the pass's vertex shader declares as inputs (ND3D9Pass);
    // every usage for a pass that does not tell them.
    bool ReadsVertexUsage(const NGLPass& pass, uint32_t usage) const override;
    void BindIndexBuffer(const NGLBuffer* buffer) override;
    // count indices as count / 2 lines or count / 3 triangles.
    void DrawIndexed(bool lines, uint32_t count) override;
    void DrawPoints(uint32_t count) override;

    // Static buffers and every index buffer: usage 0 in the managed pool,
    // which outlives a reset. Dynamic vertex buffers: D3DUSAGE_DYNAMIC |
    // D3DUSAGE_WRITEONLY in the default pool, which does not: the device's
    // Reset fails while one lives, so their owners release them before a
    // reset and make them again after (NDeviceResourceListener). Filled
    // through a lock.
    // A colour stream's Direct3D buffer holds D3DCOLOR words; the engine
    // fills and maps it as red, green, blue, alpha bytes.
    NGLBuffer* CreateBuffer(bool indices, size_t bytes, const void* data, bool dynamic,
                            uint32_t vertexUsage) override;
    // The whole buffer, locked with D3DLOCK_DISCARD when it is dynamic. A
    // colour stream is turned to the engine's byte order for a mapping that
    // reads, and back over the bytes written for a write-only one.
    void* MapBuffer(NGLBuffer* buffer, bool writeOnly) override;
    // A write-only lock of the buffer's first bytes alone (the whole buffer
    // when it has no more), so the unlock hands the device only those.
    void* MapBufferForWrite(NGLBuffer* buffer, size_t bytes) override;
    void UnmapBuffer(NGLBuffer* buffer, size_t writtenBytes) override;
    void DeleteBuffer(NGLBuffer* buffer) override;
    // The Direct3D vertex buffer of a buffer record this device made; null
    // for indices.
    static IDirect3DVertexBuffer9* GetD3DVertexBuffer(const NGLBuffer* record);

    // The Direct3D format of a format code: 1 X8R8G8B8, 2 A8R8G8B8, 3
    // A16B16G16R16F, 4 A32B32G32R32F, 5 R16F, 4097 A8R8G8B8 in high-performance
    // mode and A16B16G16R16F otherwise, the block codes DXT1, DXT3, DXT5;
    // D3DFMT_UNKNOWN for any other.
    int32_t GetInternalFormat(int32_t code, bool highPerfMode) const override;
    // Textures given every level's bytes are managed Direct3D textures
    // (3-byte pixels widened), each level copied in through a lock row by
    // row at the locked pitch. A texture without bytes gets its Direct3D
    // texture when it becomes a render target or is uploaded.
    NGLTexture* CreateTexture(int32_t levels, int32_t width, int32_t height, int32_t internalFormat,
                              const NArray<NTextureLevel>& data, uint32_t unitBytes, bool compressed) override;
    // Through the Direct3D build's own reader (ND3D9TextureFile.h); cube maps
    // keep their six faces.
    bool CreateTextureFromDDS(const uint8_t* bytes, size_t size, const char* name, NGLTexture*& texture,
                              NFileTextureInfo& info) override;
    void UploadTextureData(NGLTexture* texture) override;
    // A render target through a system-memory copy, bottom row first as the
    // renderer draws it; a managed texture through a read-only lock, in the
    // order its rows were given.
    void ReadTexture(const NGLTexture* texture, uint8_t* out) override;
    void DeleteTexture(NGLTexture* texture) override;

    // A render-target texture of the default pool (with automatic mip levels
    // when the target asks for them and the adapter makes them) and a D24S8
    // depth-stencil surface of its own; freeing logs each release's count.
    void CreateRenderTargetObjects(int32_t width, int32_t height, NGLTexture* colour, NGLResource*& framebuffer,
                                   NGLResource*& depthBuffer) override;
    void DeleteRenderTargetObjects(NGLResource* framebuffer, NGLResource* depthBuffer) override;

    // ---- Effects ----
    // An ND3D9Effect from the compiled effect file; one without techniques
    // when the file cannot be made into an effect (after the error box).
    NEffect* CreateEffect(NHashedString id, const char* fileName) override;
    // SetTechnique and Begin(D3DXFX_DONOTSAVESTATE) on the effect, so that
    // it saves and restores no device state; End.
    void BeginTechnique(NEffect& effect, const NTechniqueBinding& technique) override;
    void EndTechnique(NEffect& effect) override;
    // On the effect whose technique is begun.
    void BeginPass(uint32_t pass) override;
    void CommitChanges() override;
    void EndPass() override;
    // The Direct3D texture of a texture record this device made.
    static IDirect3DTexture9* GetD3DTexture(const NGLTexture* record);
    // What a sampler reads: the 2-D texture, or the cube texture of a cube map.
    static IDirect3DBaseTexture9* GetBoundTexture(const NGLTexture* record);

    bool IsLost() const override { return mLost; }
    // Tests the cooperative level, tells the shader manager's effects of the
    // loss and resets; after a successful Reset the effects take their
    // device objects again. Each step is logged and printed.
    bool ResetDevice(NWindow* window, int32_t width, int32_t height) override;
    // The reset's first line (its size and VSync), the release of the back
    // buffer, the depth-stencil surface and the query, the outcome ("Reset
    // was unsuccessful", or "Reset was successful" and the default render
    // state), "Reiniting targets", the surfaces and the query made again,
    // and the last line; each line logged and printed.
    void RunResetStep(ResetStep step, int32_t width, int32_t height) override;
    void GetInitWarnings(NArray<NString>& keys) const override;
    // The adapter's largest texture side: every render target is a texture.
    int32_t GetLargestTargetSide() const override;

    IDirect3DDevice9* GetDevice() const { return mDevice; }
    HRESULT GetLastResult() const { return mLastResult; }
    const D3DPRESENT_PARAMETERS& GetPresentParams() const { return mParameters; }
    DWORD GetBehaviourFlags() const { return mBehaviour; }

private:
    bool Fail(int line);
    // No settings source presents immediately.
    bool WantsVSync() const;
    // The back buffer, the square depth-stencil surface of the larger side
    // and the event query, after a creation or a reset.
    void MakeSurfaces(int32_t width, int32_t height);
    void ApplyDefaultRenderState();
    void AcquireBackBuffer();
    void ReleaseBackBuffer();
    void CreateDepthStencil(int32_t size);
    void AcquireDepthStencil();
    void ReleaseDepthStencil();
    void CreateSyncQuery();
    void ReleaseSyncQuery();
    void LogCount(const char* format);
    // bytes from the start (0: all); null when the lock fails.
    void* LockBuffer(NGLBuffer* buffer, size_t bytes, bool writeOnly);
    IDirect3DVertexDeclaration9* DeclarationOf(const NVertexBuffer& buffer);
    void ReleaseDeclarations();
    void ApplyViewport();

    struct Declaration
    {
        uint8_t mKey[32]; // usage and component count per stream
        IDirect3DVertexDeclaration9* mDeclaration;
    };

    IDirect3D9* mInterface = nullptr;
    IDirect3DDevice9* mDevice = nullptr;
    IDirect3DSurface9* mBackBuffer = nullptr;
    IDirect3DSurface9* mDepthStencil = nullptr;
    IDirect3DQuery9* mSyncQuery = nullptr;
    HWND mWindow = nullptr;
    bool mDrawsWithOpenGL = false; // false for a recorder that stands in for the drawing
    D3DCAPS9 mCaps{};
    D3DPRESENT_PARAMETERS mParameters{};
    const NRenderSettingsSource* mSettings = nullptr;
    DWORD mBehaviour = 0;
    HRESULT mLastResult = D3D_OK;
    ULONG mCount = 0; // from the latest Release, for the log
    bool mLost = false;
    bool mInScene = false;
    bool mSceneMayBegin = true; // set by each present or frame withheld, cleared by BeginScene
    NArray<NString> mWarnings;

    std::vector<Declaration> mDeclarations;
    const NGLResource* mBoundTarget = nullptr; // null: the back buffer
    uint32_t mTargetWidth = 0; // of the bound target
    uint32_t mTargetHeight = 0;
    D3DVIEWPORT9 mViewport{};
    uint32_t mBoundVertexCount = 0;
    bool mIndicesBound = false;
    ID3DXEffect* mActiveEffect = nullptr; // whose technique is begun; not referenced
};
