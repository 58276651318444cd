#pragma once
// The renderer: the tree of render passes that describes one frame, the
// named render groups the passes draw, the render targets, and the device
// work behind them (through NRenderBackend). Once per frame the application
// runs the tree from the root pass (RenderFrame): set-target and
// set-viewport passes push onto stacks that take effect at the next clear
// or draw; draw-groups passes draw each visible group in sorted order, in
// runs of renderables that share a technique, so effect, technique and
// parameter switches happen as rarely as possible.
//
// It is also the application's drawing device (NRenderDevice): start, reset
// after a size change, shutdown, clears and presentation.
//
// Ownership: one renderer per process (GetInstance), deleted by the program
// after the application has shut it down. Its maps own the passes and
// groups; its lists own the render targets, the owned meshes and objects
// handed to it; groups and listener lists only point. Main thread only.

#include "app/NRenderDevice.h"
#include "core/NArray.h"
#include "core/NHashedString.h"
#include "core/NTreeMap.h"
#include "render/NRenderPass.h"
#include "render/NTexture.h"
#include "render/TextureFormat.h"

#include <cstdint>

template <typename T>
class NSingletonSlot;
class NDefNode;
class NDeviceResourceListener;
class NEffect;
class NEffectParam;
class NGLBuffer;
class NGLPass;
class NGLTechnique;
class NGLTechniqueTable;
class NMesh;
class NRenderBackend;
class NRenderGroup;
class NRenderObject;
class NRenderPathAsset;
class NRenderSettingsSource;
class NRenderTarget;
class NRenderableInterface;
class NShaderParamSource;
class NWindow;
struct NIndexBuffer;
struct NTechniqueBinding;
struct NVertexBuffer;
struct NVertexElement;

class NRenderer : public NRenderDevice
{
public:
    static NRenderer* GetInstance();
    // The renderer when it exists, else null (nothing is made).
    static NRenderer* GetExisting();
    // Shuts the renderer down when it runs and deletes it.
    static void DestroyInstance();

    // The device the renderer draws through; set before Init. It is given
    // the settings source.
    void SetBackend(NRenderBackend* backend);
    NRenderBackend* GetBackend() const { return mBackend; }

    // ---- The application's drawing device ----
    // Makes the context on window, sets the default state and the sizes and
    // creates the root pass "__VELK_Root_Pass".
    bool Init(NWindow* window, int width, int height) override;
    // Deletes the root pass, the render targets, passes, groups and owned
    // objects, then the context.
    void Shutdown() override;
    // After a size change: listeners release their buffers, render targets
    // are made again at their sizes and registered again, listeners renew.
    void Reset(NWindow* window, int width, int height) override;
    void GetInitWarnings(NArray<NString>& keys) const override;
    int32_t GetLargestTargetSide() const override;
    bool IsInitialised() const override { return mInitialised; }
    bool IsDeviceLost() const override { return mDeviceLost; }
    void Clear(bool clearColor, bool clearDepth, const uint8_t rgba[4], float depth) override;
    void MakeCurrent() override;
    void TakeUpResizedWindow() override;
    void BeginScene() override;
    void EndScene() override;
    void Present() override;
    void WithholdFrame() override;
    void SetSwapInterval(int interval) override;
    void AddResetCallbacks(Callback preReset, Callback postReset, Callback lostDevice) override;
    // Also the device's.
    void SetRenderSettingsSource(NRenderSettingsSource* source) override;

    // ---- Frame ----
    // Resets the frame state, runs the root pass, then forgets the technique
    // and ends a capture request.
    void RenderFrame();
    void RunPass(NRenderPassInterface* pass);
    void RunSubpasses(const NArray<NRenderPassInterface*>& children);
    void ResetFrameState();
    void ApplyTargetAndViewport();
    void ApplyViewport(const NViewport& viewport);
    // Binds a target (null: the back buffer) unless it is current; captures
    // it when a capture is requested.
    void SetRenderTarget(NRenderTarget* target);
    void BindBackBuffer();
    void ClearColor(const uint8_t rgba[4]);
    void ClearDepth(float depth);
    // Every render target bound during the next frame is written to
    // "RENDER_TARGET_OUTPUT_%04d.bmp" in the current folder.
    void RequestCapture() { mCaptureRequested = true; }
    bool IsCaptureRequested() const { return mCaptureRequested; }
    int32_t GetCaptureCounter() const { return mCaptureCounter; }
    // Renderables with a per-frame queue (fonts, glyph sets) empty it once
    // drawn; cleared, a second draw in the same frame draws the queue again.
    bool EmptiesDrawQueues() const { return mEmptyDrawQueues; }
    void SetEmptyDrawQueues(bool empty) { mEmptyDrawQueues = empty; }

    // ---- Passes and groups ----
    NRenderPass_Subpasses* GetRootPass() const { return mRootPass; }
    // Builds the passes, groups, targets and post quads of a render-path
    // file (render/NRenderPathLoader.h) and hangs its new top-level passes
    // under the root pass; a missing file makes nothing.
    void LoadRenderPath(const char* fileName);
    void LoadRenderPathNode(const NDefNode& root);
    // The pass of class T under id: a new one for a null or empty id (an
    // automatic name) or an unused id; null when the id names another class.
    template <class T>
    T* FindOrAddPass(NHashedString id);
    // The pass under id when it is a T, else null.
    template <class T>
    T* GetRenderPass(NHashedString id) const;
    NRenderGroup* FindOrAddRenderGroup(NHashedString id);
    NRenderGroup* FindRenderGroup(NHashedString id) const;
    // Into the group when the render path has it; otherwise it is kept but not drawn.
    void AddToRenderGroup(NRenderableInterface* renderable, NHashedString id);
    // Each costs the same whatever the groups hold (render/NRenderGroup.h).
    void RemoveFromRenderGroup(NRenderableInterface* renderable, NHashedString id);
    void RemoveFromAllRenderGroups(NRenderObject* object);
    const NTreeMap<NHashedString, NRenderPassInterface*>& GetPasses() const { return mPasses; }
    void DestroyPasses();
    void DestroyRenderGroups();
    void DestroyOwnedMeshes();
    // Deletes the root pass once.
    void DestroyRootPass();
    // Objects the renderer deletes at shutdown; each listed once.
    void AddOwnedMesh(NMesh* mesh) { mOwnedMeshes.AddUnique(mesh); }
    void AddOwnedObject(NRenderPathAsset* object) { mOwnedObjects.AddUnique(object); }
    void RemoveOwnedObject(NRenderPathAsset* object);

    // ---- Device resources ----
    // Meshes with buffers to make again after a reset.
    void AddDeviceResourceListener(NDeviceResourceListener* listener) { mListeners.AddUnique(listener); }
    void RemoveDeviceResourceListener(NDeviceResourceListener* listener);
    void RenewDynamicResources();
    void TryRenewDynamicResourcesAndFullscreen();

    // ---- Render targets ----
    const NArray<NRenderTarget*>& GetRenderTargets() const { return mRenderTargets; }
    // Makes the target's colour texture, framebuffer and depth buffer at its
    // size; lists it unless recreating.
    void initRenderTarget(NRenderTarget& target, bool recreating);
    // Releases the three device objects; leaves the list unless keep.
    void releaseRenderTarget(NRenderTarget& target, bool keepInList);
    // Deletes every render target.
    void ReleaseAllResources();
    // byteCount bytes of the colour texture's level 0 as red, green, blue, alpha.
    void ReadBackRenderTarget(size_t byteCount, const NGLTexture* colour, uint8_t* out);
    int32_t GetCurrentTargetWidth() const { return mTargetWidth; }
    int32_t GetCurrentTargetHeight() const { return mTargetHeight; }
    int32_t GetBackBufferWidth() const { return mBackBufferWidth; }
    int32_t GetBackBufferHeight() const { return mBackBufferHeight; }
    void SetCurrentTargetSize(int32_t width, int32_t height);

    // ---- Buffers ----
    void CreateVertexBuffer(NVertexBuffer& buffer, const NVertexElement* elements, uint32_t count,
                            uint32_t vertexCount);
    // The same from a list of elements, whose storage is then freed.
    void CreateVertexBufferFromDesc(NVertexBuffer& buffer, NArray<NVertexElement>& elements, uint32_t vertexCount);
    void ReleaseVertexBuffer(NVertexBuffer& buffer);
    void CreateIndexBuffer(uint32_t count, NIndexBuffer& buffer, const uint16_t* indices);
    void ReleaseBuffer(NGLBuffer* buffer);
    // Releases a mesh's vertex and index buffers and frees their records.
    void ReleaseMeshBuffers(NMesh& mesh);
    // Feeds a vertex buffer's streams to the current technique pass, unless
    // it is bound already.
    void ApplyTechniquePass(const NVertexBuffer& buffer);
    // Whether the current technique pass reads the vertex streams of usage
    // (true while no pass is current): a stream rewritten per draw that the
    // pass does not read needs no writing.
    bool CurrentPassReads(uint32_t usage);
    // Binds an index buffer that is not bound already.
    void SetIndexBuffer(const NIndexBuffer* buffer);
    uint32_t GetIndexCount() const { return mIndexCount; }
    uint32_t GetVertexCount() const { return mVertexCount; }

    // ---- Textures ----
    int32_t GetTextureFormat(int32_t code) const;
    NTexture* LoadTexture(const char* name, NHashedString id, NTexture::ImageCallback callback);
    void ReleaseTexture(NHashedString id);
    // Uncompressed levels are 3 or 4 bytes per pixel; compressed ones count
    // bytes per 4 x 4 block.
    NGLTexture* CreateTexture(int32_t levels, int32_t width, int32_t height, int32_t code,
                              const NArray<NTextureLevel>& data, uint32_t unitBytes, bool compressed);
    void UploadTextureData(NGLTexture* texture);
    void DestroyTexture(NGLTexture* texture);

    // ---- Effects ----
    // The effect registered under id: the device's own kind of effect when
    // it makes them, else one built from the file's technique files.
    NEffect* MakeEffect(NHashedString id, const char* fileName);
    // The effect drawing now; null between frames and before the first run.
    NEffect* GetCurrentEffect() const { return mCurrentEffect; }
    // The effect is going: its technique is ended if begun, and it stops
    // being current.
    void ForgetEffect(const NEffect* effect);
    // The techniques and passes of an effect's technique files, each pass's
    // program compiled, linked and its uniforms catalogued; null when the
    // technique list is missing, and null (each failure logged with the
    // device's log, and shown when a person is there) when a pass does not
    // compile or link.
    NGLTechniqueTable* CreateEffect(const char* fileName);
    // Deletes a device technique table with its programs.
    void ReleaseEffect(NGLTechniqueTable* table);
    // The texture parameter's samplers read the texture registered under id.
    void BindTextureParam(NEffectParam* parameter, NHashedString textureId);
    // Render and sampler states of the current technique pass come from the
    // technique files: their reader installs how they are applied.
    using RenderStateFn = void (*)(NRenderer& renderer);
    using SamplerStateFn = void (*)(NRenderer& renderer, NHashedString section, NHashedString textureId);
    void SetStateAppliers(RenderStateFn renderStates, SamplerStateFn samplerState);
    void ParseRenderStateBlock();
    void ParseSamplerState(NHashedString section, NHashedString textureId);
    // The device effect of the effect drawn with, or of the effect whose
    // texture bindings were cleared since; a device whose parameters are
    // set through their effect sets them on this one.
    NGLTechniqueTable* GetCurrentDeviceEffect() const { return mCurrentDeviceEffect; }
    NGLTechnique* GetCurrentTechnique() const { return mCurrentTechnique; }
    NGLPass* GetCurrentTechniquePass() const { return mCurrentPass; }
    // An effect's texture bindings are being cleared: its device effect
    // becomes current, with no technique and no pass.
    void ForgetTechnique(NGLTechniqueTable* deviceEffect);
    NHashedString GetTechniqueId() const { return mTechniqueId; }

private:
    friend class NSingletonSlot<NRenderer>; // deletes it at the engine teardown
    NRenderer();
    ~NRenderer() override;

    void DrawGroup(NRenderGroup* group);
    void BeginEffect();
    void DrawPass(uint32_t passIndex);
    // Ends the technique begun, if any.
    void EndActiveTechnique();
    void CaptureTarget(NRenderTarget& target);
    void LogLine(const char* text) const;
    // The lost-device callbacks run on the first detection only.
    void MarkDeviceLost();
    // Looks up the pass's attribute locations unless it has them.
    void ResolveAttributes(NGLPass& pass);

    NRenderBackend* mBackend = nullptr;
    NWindow* mWindow = nullptr;
    bool mHasArbFramebuffer = false; // as the device reports them; recorded only
    bool mHasExtFramebuffer = false;
    bool mDeviceLost = false;        // a present or a reset found the device lost
    bool mInitialised = false;
    int32_t mBackBufferWidth = 0;
    int32_t mBackBufferHeight = 0;
    int32_t mTargetWidth = 0;        // the current render target's size
    int32_t mTargetHeight = 0;
    uint32_t mVertexCount = 0;       // of the bound vertex buffer
    uint32_t mIndexCount = 0;        // of the bound index buffer
    const NVertexBuffer* mBoundVertexBuffer = nullptr;
    const NIndexBuffer* mBoundIndexBuffer = nullptr;
    NRenderSettingsSource* mSettings = nullptr;

    uint32_t mPassCount = 0;                       // of the current technique
    NGLTechniqueTable* mCurrentDeviceEffect = nullptr;
    NGLTechnique* mCurrentTechnique = nullptr;
    NGLPass* mCurrentPass = nullptr;
    RenderStateFn mRenderStateFn = nullptr;
    SamplerStateFn mSamplerStateFn = nullptr;

    NArray<Callback> mPreResetCallbacks;
    NArray<Callback> mPostResetCallbacks;
    NArray<Callback> mLostDeviceCallbacks;
    NArray<NRenderTarget*> mRenderTargets;
    bool mCaptureRequested = false;
    int32_t mCaptureCounter = 0;
    bool mEmptyDrawQueues = true;
    NRenderPass_Subpasses* mRootPass = nullptr; // not in the pass map
    NTreeMap<NHashedString, NRenderPassInterface*> mPasses;
    NTreeMap<NHashedString, NRenderGroup*> mGroups;
    NArray<NMesh*> mOwnedMeshes;
    NArray<NRenderPathAsset*> mOwnedObjects;
    NArray<NDeviceResourceListener*> mListeners;

    // The draw state of the frame.
    NRenderTarget* mCurrentTarget = nullptr; // null: the back buffer
    NEffect* mCurrentEffect = nullptr;
    NTechniqueBinding* mCurrentBinding = nullptr;
    NTechniqueBinding* mActiveBinding = nullptr; // the technique begun on the device, if any
    NShaderParamSource* mLastMaterialSource = nullptr;
    NMesh* mLastMesh = nullptr;
    NHashedString mTechniqueId;
    NViewport mViewport;
    uint32_t mRunStart = 0;
    uint32_t mRunEnd = 0;
    const NArray<NRenderableInterface*>* mList = nullptr;
    NArray<NRenderTarget*> mTargetStack;  // null entries: the back buffer
    NArray<NViewport> mViewportStack;
    bool mTargetDirty = false;
    bool mViewportDirty = false;
};

// The text of the next automatic pass name, "__VELK_AUTO_PASS_%08x", as a
// name id; the counter is shared by every pass class for the whole run.
NHashedString MakeAutoPassName();

template <class T>
T* NRenderer::FindOrAddPass(NHashedString id)
{
    if (id == gNullNameId || id == gEmptyNameId)
        id = MakeAutoPassName();
    if (const auto* node = mPasses.FindNode(id))
        return DynamicCast<T>(node->GetValue());
    T* pass = new T(id);
    mPasses.Set(id, pass);
    return pass;
}

template <class T>
T* NRenderer::GetRenderPass(NHashedString id) const
{
    const auto* node = mPasses.FindNode(id);
    return node != nullptr ? DynamicCast<T>(node->GetValue()) : nullptr;
}
