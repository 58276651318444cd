// The renderer as the application's drawing device: start, reset and
// shutdown, the render targets' device objects, buffers, textures and the
// release of effects' programs.

#include "render/NRenderer.h"

#include "app/NRenderSettingsSource.h"
#include "render/NEffect.h"
#include "render/NGLTechnique.h"
#include "render/NRenderBackend.h"
#include "render/NRenderGroup.h"
#include "render/NRenderTarget.h"
#include "render/NRenderable.h"
#include "render/NShaderMgr.h"
#include "render/NVertexBuffer.h"

#include <algorithm>
#include <memory>

// Most calls here test mBackend and pass the work on, while the renderer keeps the state around
// it: sizes, the target list, the current pass and the lost flag. SetBackend must come before
// Init, which fails without a device. The bound-buffer pointers let repeated binds be skipped, so
// the paths that release or remake buffers also clear them. Present and Reset set the lost flag,
// and Reset reads it to choose which callbacks run and whether device objects are made again.
bool NRenderer::Init(NWindow* window, int width, int height)
{
    if (!mBackend || !window)
        return false;
    mWindow = window;
    if (!mBackend->CreateContext(window, mHasArbFramebuffer, mHasExtFramebuffer))
    {
        LogLine("The drawing device could not be made");
        // A failed first start leaves no window and mInitialised false, so later calls such as
        // Present or BeginScene do nothing.
        mWindow = nullptr;
        return false;
    }
    LogLine("setParams");
    LogLine("setDefaultState");
    // The sizes first: the default state's viewport and scissor box use them.
    mBackBufferWidth = width;
    mBackBufferHeight = height;
    SetCurrentTargetSize(width, height);
    mBackend->SetDefaultState(width, height);
    LogLine("init succeeded");
    mInitialised = true;
    // The root pass is not in the pass map, so DestroyPasses would not reach it; without this, a
    // second Init would leak the first one.
    DestroyRootPass();
    mRootPass = new NRenderPass_Subpasses(FixedName<"__VELK_Root_Pass">());
    return true;
}

void NRenderer::DestroyRootPass()
{
    delete mRootPass;
    mRootPass = nullptr;
}

// Targets and meshes give back their device objects through the backend, so they go while the
// context still exists; the context comes last.
void NRenderer::Shutdown()
{
    DestroyRootPass();
    ReleaseAllResources();
    DestroyPasses();
    DestroyRenderGroups();
    DestroyOwnedMeshes();
    // The flag is cleared just below, so a second Shutdown does not destroy the context twice.
    if (mInitialised && mBackend)
        mBackend->DestroyContext();
    mInitialised = false;
    mWindow = nullptr;
    // Binds are skipped by comparing addresses. A stale pointer could match a new buffer placed at
    // the same address, which would then not be bound.
    mBoundVertexBuffer = nullptr;
    mBoundIndexBuffer = nullptr;
}

// The release half runs whatever the outcome; the rebuilding half runs only when the device came
// back. For example, if a working device fails its reset, the pre-reset and then the lost-device
// callbacks run but no post-reset ones. If the next Reset succeeds, it skips the pre-reset
// callbacks and runs the post-reset ones.
void NRenderer::Reset(NWindow* window, int width, int height)
{
    using Step = NRenderBackend::ResetStep;
    const auto step = [&](Step which) {
        if (mBackend)
            mBackend->RunResetStep(which, width, height);
    };
    step(Step::kBegin);
    mWindow = window;
    // When the device was already lost, the lost-device callbacks have had their turn, so the
    // pre-reset ones are left out.
    if (!mDeviceLost)
    {
        for (Callback callback : mPreResetCallbacks)
            callback();
    }
    // Cleared before the device is tried, so MarkDeviceLost treats a failure below as a new
    // detection and runs the lost-device callbacks for it.
    mDeviceLost = false;
    if (NShaderMgr* shaders = NShaderMgr::GetExisting())
        shaders->OnLostDevice();
    for (NDeviceResourceListener* listener : mListeners)
        listener->ReleaseDeviceResources();
    step(Step::kReleaseSurfaces);
    for (NRenderTarget* target : mRenderTargets)
    {
        NTextureMgr* textures = NTextureMgr::GetExisting();
        // Only named targets are registered with the texture manager, so only they have an entry
        // to give up.
        if (textures && target->mNameId != gNullNameId)
            textures->Release(target->mNameId);
        // The target stays listed: this loop is walking the list, and the later one needs it to
        // know what to make again.
        releaseRenderTarget(*target, true);
    }
    // The sizes first, whatever the outcome: the default state's viewport
    // and scissor box use them.
    mBackBufferWidth = width;
    mBackBufferHeight = height;
    SetCurrentTargetSize(width, height);
    // A device still lost takes the lost path before the outcome is told.
    if (mBackend && !mBackend->ResetDevice(window, width, height))
        MarkDeviceLost();
    step(mDeviceLost ? Step::kLost : Step::kRecovered);
    // If the device is still lost, the targets stay in the list with null device objects until a
    // later Reset succeeds.
    if (!mDeviceLost)
    {
        if (mBackend)
            mBackend->SetDefaultState(width, height);
        step(Step::kReinitTargets);
        for (NRenderTarget* target : mRenderTargets)
        {
            // The target is already listed, so passing true avoids adding a duplicate to the list
            // being walked.
            initRenderTarget(*target, true);
            // initRenderTarget made a new colour texture, so the name must be pointed at the new
            // pointer.
            if (target->mNameId != gNullNameId)
                NTextureMgr::GetInstance()->SetFromData(target->mColorTexture, target, target->mNameId);
        }
        step(Step::kRemakeSurfaces);
        TryRenewDynamicResourcesAndFullscreen();
    }
    // Listeners may have refilled the same buffer records with new device buffers. The record's
    // address would still match, so without this the new buffers would never be bound.
    mBoundVertexBuffer = nullptr;
    mBoundIndexBuffer = nullptr;
    if (!mDeviceLost)
    {
        for (Callback callback : mPostResetCallbacks)
            callback();
    }
    step(Step::kEnd);
}

// Like the other forwarding calls guarded by mInitialised, this does nothing before Init has
// succeeded or after Shutdown.
void NRenderer::MakeCurrent()
{
    if (mBackend && mInitialised)
        mBackend->MakeCurrent(mWindow);
}

void NRenderer::TakeUpResizedWindow()
{
    if (mBackend && mInitialised)
        mBackend->TakeUpWindowAnew(mWindow);
}

void NRenderer::BeginScene()
{
    if (mBackend && mInitialised)
        mBackend->BeginScene();
}

void NRenderer::EndScene()
{
    if (mBackend && mInitialised)
        mBackend->EndScene();
}

void NRenderer::Present()
{
    if (!mBackend || !mInitialised)
        return;
    mBackend->Present(mWindow);
    // Loss is looked for only after presenting. The shader manager is told each time, the
    // callbacks only once: three lost presents in a row give three OnLostDevice calls and one
    // round of callbacks.
    if (mBackend->IsLost())
    {
        if (NShaderMgr* shaders = NShaderMgr::GetExisting())
            shaders->OnLostDevice();
        MarkDeviceLost();
    }
}

void NRenderer::WithholdFrame()
{
    if (mBackend && mInitialised)
        mBackend->WithholdFrame();
}

// The flag is set after the callbacks, so a callback that asks IsDeviceLost during the first
// detection still gets false.
void NRenderer::MarkDeviceLost()
{
    if (!mDeviceLost)
    {
        for (Callback callback : mLostDeviceCallbacks)
            callback();
    }
    mDeviceLost = true;
}

void NRenderer::GetInitWarnings(NArray<NString>& keys) const
{
    if (mBackend)
        mBackend->GetInitWarnings(keys);
}

int32_t NRenderer::GetLargestTargetSide() const
{
    return mBackend ? mBackend->GetLargestTargetSide() : 0;
}

// The stored settings source is handed over here, and SetRenderSettingsSource hands a new one to
// the stored device, so the two may be called in either order.
void NRenderer::SetBackend(NRenderBackend* backend)
{
    mBackend = backend;
    if (mBackend)
        mBackend->SetRenderSettingsSource(mSettings);
}

void NRenderer::SetRenderSettingsSource(NRenderSettingsSource* source)
{
    mSettings = source;
    if (mBackend)
        mBackend->SetRenderSettingsSource(source);
}

// An interval set before Init is dropped, not remembered, so it has to be set again once the
// device runs.
void NRenderer::SetSwapInterval(int interval)
{
    if (mBackend && mInitialised)
        mBackend->SetSwapInterval(interval);
}

// Any of the three may be null and is then skipped. Adding the same callback twice still runs it
// once per event.
void NRenderer::AddResetCallbacks(Callback preReset, Callback postReset, Callback lostDevice)
{
    if (preReset)
        mPreResetCallbacks.AddUnique(preReset);
    if (postReset)
        mPostResetCallbacks.AddUnique(postReset);
    if (lostDevice)
        mLostDeviceCallbacks.AddUnique(lostDevice);
}

void NRenderer::RenewDynamicResources()
{
    for (NDeviceResourceListener* listener : mListeners)
        listener->CreateDeviceResources();
}

// While the device is lost this only logs; the listeners' buffers wait for a Reset that succeeds.
void NRenderer::TryRenewDynamicResourcesAndFullscreen()
{
    LogLine("BEGIN NRenderer::TryRenewDynamicResourcesAndFullscreen");
    if (!mDeviceLost)
    {
        LogLine("!bDeviceLost, calling RenewDynamicResources");
        RenewDynamicResources();
        LogLine("Finished calling RenewDynamicResources");
    }
    LogLine("END NRenderer::TryRenewDynamicResourcesAndFullscreen");
}

void NRenderer::RemoveDeviceResourceListener(NDeviceResourceListener* listener)
{
    const uint32_t index = mListeners.IndexOf(listener);
    if (index != NArray<NDeviceResourceListener*>::kNotFound)
        mListeners.RemoveAt(index);
}

// Takes the object off the list without deleting it, so from here on its deletion is up to the
// caller.
void NRenderer::RemoveOwnedObject(NRenderPathAsset* object)
{
    const uint32_t index = mOwnedObjects.IndexOf(object);
    if (index != NArray<NRenderPathAsset*>::kNotFound)
        mOwnedObjects.RemoveAt(index);
}

// The map holds plain pointers, so the passes are deleted one by one. The nodes live until Clear,
// which is why the walk can still step on after deleting a node's value.
void NRenderer::DestroyPasses()
{
    for (auto* node = mPasses.GetFirst(); node != nullptr; node = node->Successor())
        delete node->GetValue();
    mPasses.Clear();
}

void NRenderer::DestroyRenderGroups()
{
    for (auto* node = mGroups.GetFirst(); node != nullptr; node = node->Successor())
        delete node->GetValue();
    mGroups.Clear();
}

void NRenderer::DestroyOwnedMeshes()
{
    // Taken out of the list first: an object's destructor may ask the renderer.
    NArray<NRenderPathAsset*> objects = std::move(mOwnedObjects);
    for (NRenderPathAsset* object : objects)
        delete object;
    NArray<NMesh*> meshes = std::move(mOwnedMeshes);
    for (NMesh* mesh : meshes)
    {
        // Deleting the mesh comes second, because its buffer records are reached through it.
        ReleaseMeshBuffers(*mesh);
        delete mesh;
    }
}

// The target's old pointers are overwritten without being released, so a target that already has
// device objects must go through releaseRenderTarget first, as in Reset.
void NRenderer::initRenderTarget(NRenderTarget& target, bool recreating)
{
    NArray<NTextureLevel> levels;
    // One level with a size but a null data pointer and zero bytes: there are no pixels to upload,
    // as drawing fills the target.
    levels.Add(NTextureLevel{target.mWidth, target.mHeight, nullptr, 0});
    target.mColorTexture = CreateTexture(0, target.mWidth, target.mHeight, target.mFormat, levels, 4, false);
    // Every target gets a depth-stencil buffer of its own size.
    target.mDepthStencil = true;
    if (mBackend)
        mBackend->CreateRenderTargetObjects(target.mWidth, target.mHeight, target.mColorTexture, target.mFramebuffer,
                                            target.mDepthBuffer);
    if (!recreating)
        mRenderTargets.Add(&target);
}

void NRenderer::releaseRenderTarget(NRenderTarget& target, bool keepInList)
{
    DestroyTexture(target.mColorTexture);
    if (mBackend)
        mBackend->DeleteRenderTargetObjects(target.mFramebuffer, target.mDepthBuffer);
    target.mColorTexture = nullptr;
    target.mFramebuffer = nullptr;
    target.mDepthBuffer = nullptr;
    // Null stands for the back buffer. Keeping the pointer would let the renderer go on treating a
    // released or deleted target as current.
    if (mCurrentTarget == &target)
        mCurrentTarget = nullptr;
    if (!keepInList)
    {
        const uint32_t index = mRenderTargets.IndexOf(&target);
        if (index != NArray<NRenderTarget*>::kNotFound)
            mRenderTargets.RemoveAt(index);
    }
}

// The last entry is read afresh each turn, so the loop ends only because a target's deletion also
// takes it off the list.
void NRenderer::ReleaseAllResources()
{
    // Each target leaves the list as it is deleted.
    while (mRenderTargets.GetCount() > 0)
        delete mRenderTargets[mRenderTargets.GetCount() - 1];
    mRenderTargets.RemoveAll();
}

void NRenderer::CreateVertexBuffer(NVertexBuffer& buffer, const NVertexElement* elements, uint32_t count,
                                   uint32_t vertexCount)
{
    // Elements beyond kMaxStreams are dropped, and the layout below is cut to the same count.
    if (count > NVertexBuffer::kMaxStreams)
        count = NVertexBuffer::kMaxStreams;
    buffer.mVertexCount = vertexCount;
    buffer.mStreamCount = count;
    buffer.mDynamic = false;
    for (uint32_t i = 0; i < NVertexBuffer::kMaxStreams; ++i)
    {
        // Unused slots are cleared too, so no stale stream or usage is left when a record is
        // filled again.
        if (i >= count)
        {
            buffer.mStreams[i] = nullptr;
            buffer.mComponentSizes[i] = 0;
            buffer.mComponentCounts[i] = 0;
            buffer.mUsages[i] = kVertexUsageNone;
            continue;
        }
        const NVertexElement& element = elements[i];
        // Each element gets a device buffer of its own: 100 vertices with three 4-byte components
        // take 100 * 4 * 3 = 1200 bytes. The cast comes first so that the product is worked out in
        // size_t.
        const size_t bytes = size_t(vertexCount) * element.mComponentSize * element.mComponentCount;
        // One dynamic stream marks the whole vertex buffer dynamic, while each device buffer is
        // still created with its own element's flag.
        buffer.mDynamic = buffer.mDynamic || element.mDynamic != 0;
        buffer.mStreams[i] =
            mBackend ? mBackend->CreateBuffer(false, bytes, element.mData, element.mDynamic != 0, element.mUsage)
                     : nullptr;
        buffer.mComponentSizes[i] = element.mComponentSize;
        buffer.mComponentCounts[i] = element.mComponentCount;
        buffer.mUsages[i] = element.mUsage;
    }
    // The vertex buffer owns this layout until ReleaseVertexBuffer deletes it. Filling a record
    // again without releasing it first would leak the layout and the streams.
    auto* layout = new NVertexLayout();
    layout->mElements.AssignFromBuffer(elements, count);
    buffer.mLayout = layout;
}

void NRenderer::CreateVertexBufferFromDesc(NVertexBuffer& buffer, NArray<NVertexElement>& elements,
                                           uint32_t vertexCount)
{
    CreateVertexBuffer(buffer, elements.GetItems(), elements.GetCount(), vertexCount);
    elements.Clear();
}

void NRenderer::ReleaseVertexBuffer(NVertexBuffer& buffer)
{
    for (uint32_t i = 0; i < buffer.mStreamCount && i < NVertexBuffer::kMaxStreams; ++i)
    {
        ReleaseBuffer(buffer.mStreams[i]);
        buffer.mStreams[i] = nullptr;
    }
    delete buffer.mLayout;
    buffer.mLayout = nullptr;
    if (mBoundVertexBuffer == &buffer)
        mBoundVertexBuffer = nullptr;
}

// Indices are 16-bit, so 300 of them take 600 bytes.
void NRenderer::CreateIndexBuffer(uint32_t count, NIndexBuffer& buffer, const uint16_t* indices)
{
    buffer.mIndexCount = count;
    buffer.mBuffer =
        mBackend ? mBackend->CreateBuffer(true, size_t(count) * 2, indices, false, kVertexUsageNone) : nullptr;
    // Filling it left no index buffer bound on the device.
    mBoundIndexBuffer = nullptr;
}

void NRenderer::ReleaseBuffer(NGLBuffer* buffer)
{
    if (!buffer)
        return;
    // A deleted buffer is no longer bound on the device.
    if (mBoundIndexBuffer && mBoundIndexBuffer->mBuffer == buffer)
        mBoundIndexBuffer = nullptr;
    if (mBackend)
        mBackend->DeleteBuffer(buffer);
}

void NRenderer::ReleaseMeshBuffers(NMesh& mesh)
{
    if (mesh.mVertexBuffer)
    {
        ReleaseVertexBuffer(*mesh.mVertexBuffer);
        delete mesh.mVertexBuffer;
        mesh.mVertexBuffer = nullptr;
    }
    if (mesh.mIndexBuffer)
    {
        // ReleaseBuffer compares device buffers and returns early on a null one, so it may leave
        // this pointer set. The record is deleted below, and a later ReleaseBuffer would read
        // through the stale pointer.
        if (mBoundIndexBuffer == mesh.mIndexBuffer)
            mBoundIndexBuffer = nullptr;
        ReleaseBuffer(mesh.mIndexBuffer->mBuffer);
        delete mesh.mIndexBuffer;
        mesh.mIndexBuffer = nullptr;
    }
}

void NRenderer::ApplyTechniquePass(const NVertexBuffer& buffer)
{
    // Only the buffer is compared, not the pass: after a pass change the same buffer is fed again
    // only if mBoundVertexBuffer was cleared or another buffer came between. An empty buffer
    // leaves the previous one and its count in place.
    if (buffer.mVertexCount < 1 || &buffer == mBoundVertexBuffer)
        return;
    mBoundVertexBuffer = &buffer;
    if (mBackend && mCurrentPass)
    {
        ResolveAttributes(*mCurrentPass);
        mBackend->BindVertexStreams(buffer, *mCurrentPass);
    }
    mVertexCount = buffer.mVertexCount;
}

bool NRenderer::CurrentPassReads(uint32_t usage)
{
    if (!mBackend || !mCurrentPass)
        return true;
    // The device's answer rests on the pass's attribute locations, so they are looked up before it
    // is asked.
    ResolveAttributes(*mCurrentPass);
    return mBackend->ReadsVertexUsage(*mCurrentPass, usage);
}

// Uses mBackend without a test, so callers must check it first, as both do.
void NRenderer::ResolveAttributes(NGLPass& pass)
{
    // Once per program: a pass's attribute locations are looked up the
    // first time it feeds or is asked about streams.
    if (!pass.AreAttributesResolved())
        pass.ResolveAttributes(*mBackend);
}

void NRenderer::SetIndexBuffer(const NIndexBuffer* buffer)
{
    // A null or empty buffer changes nothing: the previous index buffer and its mIndexCount stay
    // current.
    if (!buffer || buffer->mIndexCount < 1 || buffer == mBoundIndexBuffer)
        return;
    if (mBackend)
        mBackend->BindIndexBuffer(buffer->mBuffer);
    mBoundIndexBuffer = buffer;
    mIndexCount = buffer->mIndexCount;
}

int32_t NRenderer::GetTextureFormat(int32_t code) const
{
    if (!mBackend)
        return -1;
    // Without a settings source the high-performance choice counts as off.
    return mBackend->GetInternalFormat(code, mSettings != nullptr && mSettings->UsesHighPerfMode());
}

NTexture* NRenderer::LoadTexture(const char* name, NHashedString id, NTexture::ImageCallback callback)
{
    return NTextureMgr::GetInstance()->Load(id, callback, name);
}

void NRenderer::ReleaseTexture(NHashedString id)
{
    if (NTextureMgr* textures = NTextureMgr::GetExisting())
        textures->Release(id);
}

// The code is turned into the device's format here, so callers pass the plain code, as
// initRenderTarget does with mFormat. High-performance mode counts as it stands at creation.
NGLTexture* NRenderer::CreateTexture(int32_t levels, int32_t width, int32_t height, int32_t code,
                                     const NArray<NTextureLevel>& data, uint32_t unitBytes, bool compressed)
{
    if (!mBackend)
        return nullptr;
    return mBackend->CreateTexture(levels, width, height, GetTextureFormat(code), data, unitBytes, compressed);
}

void NRenderer::UploadTextureData(NGLTexture* texture)
{
    if (texture && mBackend)
        mBackend->UploadTextureData(texture);
}

void NRenderer::DestroyTexture(NGLTexture* texture)
{
    if (texture && mBackend)
        mBackend->DeleteTexture(texture);
}

void NRenderer::ReadBackRenderTarget(size_t byteCount, const NGLTexture* colour, uint8_t* out)
{
    if (!colour || !mBackend)
        return;
    // ReadTexture is given no byte limit, so the whole texture is read into a buffer of its full
    // size first and only the wanted part is copied out.
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[colour->mByteSize]());
    mBackend->ReadTexture(colour, pixels.get());
    // Asking for 4096 bytes of a 1024-byte texture copies 1024 and leaves the rest of out
    // untouched.
    if (byteCount > colour->mByteSize)
        byteCount = colour->mByteSize;
    std::copy(pixels.get(), pixels.get() + byteCount, out);
}

void NRenderer::ReleaseEffect(NGLTechniqueTable* table)
{
    if (!table)
        return;
    if (mBackend)
    {
        for (NGLTechnique* technique : table->mTechniques)
        {
            for (NGLPass* pass : technique->mPasses)
                mBackend->DeleteProgram(pass->mProgram, pass->mVertexShader, pass->mFragmentShader);
        }
    }
    // The technique is ended and the current pointers are dropped before the table they lead into
    // is deleted.
    if (mCurrentDeviceEffect == table)
    {
        EndActiveTechnique();
        mCurrentDeviceEffect = nullptr;
        mCurrentTechnique = nullptr;
        mCurrentPass = nullptr;
    }
    delete table;
}

// Only the pointers change; a technique already begun on the device is not ended here, unlike in
// ReleaseEffect.
void NRenderer::ForgetTechnique(NGLTechniqueTable* deviceEffect)
{
    mCurrentDeviceEffect = deviceEffect;
    mCurrentTechnique = nullptr;
    mCurrentPass = nullptr;
}

// Either function may be null, and the matching parse call then does nothing.
void NRenderer::SetStateAppliers(RenderStateFn renderStates, SamplerStateFn samplerState)
{
    mRenderStateFn = renderStates;
    mSamplerStateFn = samplerState;
}

void NRenderer::ParseRenderStateBlock()
{
    // The applier is a plain function that finds the pass through the renderer it is given, so it
    // is not called without a current pass.
    if (mRenderStateFn && mCurrentPass)
        mRenderStateFn(*this);
}

void NRenderer::ParseSamplerState(NHashedString section, NHashedString textureId)
{
    if (mSamplerStateFn && mCurrentPass)
        mSamplerStateFn(*this, section, textureId);
}
