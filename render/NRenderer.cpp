// The renderer's frame: the pass tree, the target and viewport stacks, and
// the drawing of render groups in runs of one technique.

#include "render/NRenderer.h"

#include "core/NCoreApp.h"
#include "core/NLog.h"
#include "core/NSingletonSlot.h"
#include "render/NEffect.h"
#include "render/NGLTechnique.h"
#include "render/NMaterial.h"
#include "render/NRenderBackend.h"
#include "render/NRenderGroup.h"
#include "render/NRenderTarget.h"
#include "render/NRenderable.h"

#include <cmath>
#include <cstdio>

namespace
{
NSingletonSlot<NRenderer> gRenderer;
uint32_t gAutoPassCounter = 0;

// floor(v + 0.5) in 32-bit floats.
int32_t Nearest(float value)
{
    // Halves go upwards, for negative values too: 2.5 gives 3 and -2.5 gives -2.
    return static_cast<int32_t>(std::floor(value + 0.5f));
}
} // namespace

NHashedString MakeAutoPassName()
{
    char text[64];
    // The counter is written as eight hex digits, so the first name ends in 00000000 and the names
    // stay distinct until the 32-bit counter wraps.
    snprintf(text, sizeof(text), "__VELK_AUTO_PASS_%08x", gAutoPassCounter++);
    return NHashedString::FromText(text);
}

NRenderer* NRenderer::GetInstance()
{
    return gRenderer.GetOrCreate([] { return new NRenderer(); });
}

NRenderer* NRenderer::GetExisting()
{
    return gRenderer.Get();
}

void NRenderer::DestroyInstance()
{
    gRenderer.Destroy();
}

NRenderer::NRenderer()
{
    ResetFrameState();
}

NRenderer::~NRenderer()
{
    Shutdown();
}

void NRenderer::LogLine(const char* text) const
{
    if (NCoreApp::ShouldLog())
        NLog::GetInstance()->Write(text);
}

// Walks the pass tree once from the root. Passes only record target and viewport changes on the
// stacks; a draw or clear pass applies them when it needs them.
void NRenderer::RenderFrame()
{
    ResetFrameState();
    if (mRootPass)
        RunPass(mRootPass);
    // BeginEffect ends a technique only when another one replaces it, so the last one of the frame
    // is still open here.
    EndActiveTechnique();
    mCurrentTechnique = nullptr;
    mCaptureRequested = false;
}

// Forgets what the last frame had bound, so that the first run binds its effect and technique
// afresh. The two stacks are not emptied here: RunPass takes off whatever it puts on, which leaves
// them empty between frames.
void NRenderer::ResetFrameState()
{
    mTargetDirty = false;
    mViewportDirty = false;
    // Pops must not give storage back in the middle of a frame.
    mTargetStack.SetFixed(true);
    mViewportStack.SetFixed(true);
    mCurrentTarget = nullptr;
    mCurrentEffect = nullptr;
    mCurrentBinding = nullptr;
    mCurrentTechnique = nullptr;
    mCurrentPass = nullptr;
    mLastMaterialSource = nullptr;
    mLastMesh = nullptr;
    mTechniqueId = gNullNameId;
    mViewport = NViewport();
    mRunStart = 0;
    mRunEnd = 0;
    mList = nullptr;
}

// Handles one pass by its kind. The general sub-pass test has to stay last: every child that
// RunSubpasses lets through passes it, so placed earlier it would swallow the draw, target,
// viewport and clear passes.
void NRenderer::RunPass(NRenderPassInterface* pass)
{
    if (auto* draw = DynamicCast<NRenderPass_DrawGroups>(pass))
    {
        ApplyTargetAndViewport();
        for (NRenderGroup* group : draw->mGroups)
        {
            if (group->mVisible)
                DrawGroup(group);
        }
    }
    else if (auto* setTarget = DynamicCast<NRenderPass_SetTarget>(pass))
    {
        mTargetStack.Add(setTarget->mTarget);
        // Nothing is bound yet. A target whose children neither draw nor clear costs no device
        // call.
        mTargetDirty = true;
        RunSubpasses(setTarget->mChildren);
        mTargetStack.SetCount(mTargetStack.GetCount() - 1);
        // Marked again after the pop, so that the next draw or clear outside this pass returns to
        // the enclosing target.
        mTargetDirty = true;
    }
    else if (auto* setViewport = DynamicCast<NRenderPass_SetViewport>(pass))
    {
        mViewportStack.Add(setViewport->mViewport);
        mViewportDirty = true;
        RunSubpasses(setViewport->mChildren);
        mViewportStack.SetCount(mViewportStack.GetCount() - 1);
        mViewportDirty = true;
    }
    else if (auto* clear = DynamicCast<NRenderPass_Clear>(pass))
    {
        ApplyTargetAndViewport();
        if (clear->mClearColor || clear->mClearDepth)
            Clear(clear->mClearColor, clear->mClearDepth, clear->mColor, clear->mDepth);
    }
    else if (auto* subpasses = DynamicCast<NRenderPass_Subpasses>(pass))
    {
        RunSubpasses(subpasses->mChildren);
    }
}

// Children that are disabled, or that are not of the sub-pass kind, are skipped with everything
// below them. The root pass does not come through here, so its own mEnabled is not looked at.
void NRenderer::RunSubpasses(const NArray<NRenderPassInterface*>& children)
{
    for (NRenderPassInterface* child : children)
    {
        auto* subpasses = DynamicCast<NRenderPass_Subpasses>(child);
        if (subpasses && subpasses->mEnabled)
            RunPass(child);
    }
}

// Brings the device in line with the tops of both stacks. An empty target stack means the back
// buffer, an empty viewport stack the default viewport. The target goes first because the viewport
// is computed from the size that binding it sets.
void NRenderer::ApplyTargetAndViewport()
{
    if (mTargetDirty)
    {
        const uint32_t count = mTargetStack.GetCount();
        SetRenderTarget(count > 0 ? mTargetStack[count - 1] : nullptr);
    }
    // Binding a target resets the device viewport to the whole target.
    if (mTargetDirty || mViewportDirty)
    {
        const uint32_t count = mViewportStack.GetCount();
        ApplyViewport(count > 0 ? mViewportStack[count - 1] : NViewport());
    }
    mTargetDirty = false;
    mViewportDirty = false;
}

void NRenderer::ApplyViewport(const NViewport& viewport)
{
    const float width = static_cast<float>(mTargetWidth);
    const float height = static_cast<float>(mTargetHeight);
    // The record's origin is the top-left, the device's the bottom-left.
    const int32_t left = Nearest(width * viewport.mX);
    // On an 800 by 600 target, X 0.5, Y 0, W 0.5 and H 0.5 give left 400, bottom (1 - 0.5) * 600 =
    // 300 and a size of 400 by 300, the top right quarter.
    const int32_t bottom = Nearest((1.0f - (viewport.mY + viewport.mH)) * height);
    const int32_t pixelWidth = Nearest(width * viewport.mW);
    const int32_t pixelHeight = Nearest(height * viewport.mH);
    if (mBackend)
    {
        mBackend->SetViewport(left, bottom, pixelWidth, pixelHeight);
        mBackend->SetDepthRange(viewport.mN, viewport.mF);
    }
    mViewport = viewport;
}

// Sorts the group for the current technique and draws it run by run. BeginEffect must move
// mRunStart forward on every path, or this loop would not end. mList points into the group, so the
// group must not change its list meanwhile.
void NRenderer::DrawGroup(NRenderGroup* group)
{
    group->Sort(mTechniqueId);
    mList = &group->GetRenderables();
    mRunStart = 0;
    mRunEnd = 0;
    while (mRunStart < mList->GetCount())
        BeginEffect();
}

namespace
{
// The technique binding a renderable draws with, or null when it cannot be
// drawn (no material, no binding, or a binding without effect or technique).
NTechniqueBinding* BindingOf(NRenderableInterface* renderable, NHashedString techniqueId)
{
    NMaterialInterface* material = renderable->GetMaterial();
    NTechniqueBinding* binding = material ? material->GetTechnique(techniqueId) : nullptr;
    if (!binding || !binding->mEffect || !binding->mTechnique)
        return nullptr;
    return binding;
}

// A hidden mesh hides all its instances, while a hidden instance leaves the mesh and the other
// instances alone.
bool IsShown(NRenderableInterface* renderable)
{
    NMesh* mesh = renderable->GetMesh();
    NRenderableInst* instance = renderable->AsInstance();
    return mesh && renderable->IsVisible() && mesh->IsVisible() && (!instance || instance->IsVisible()) &&
           mesh->HasDrawing();
}
} // namespace

// Draws one run, starting at mRunStart. It finds the run's end, skips the run if nothing in it is
// shown, switches effect and technique only where they differ from the current ones, and then
// draws the whole run once for each technique pass.
void NRenderer::BeginEffect()
{
    const NArray<NRenderableInterface*>& list = *mList;
    NTechniqueBinding* binding = BindingOf(list[mRunStart], mTechniqueId);
    if (!binding)
    {
        // Left out of the frame: nothing of it can be drawn.
        ++mRunStart;
        return;
    }
    NEffect* effect = binding->mEffect;
    NGLTechnique* technique = binding->mTechnique;
    // The run is the renderables with this binding that follow one another;
    // in a sorted group that is all of them, in a group kept in insertion
    // order each stretch is a run of its own.
    NTechniqueBinding* const runBinding = effect != mCurrentEffect || technique != mCurrentTechnique ? binding : mCurrentBinding;
    mRunEnd = mRunStart + 1;
    bool shown = IsShown(list[mRunStart]);
    // IsShown stands before the "or" on purpose: it carries the increment of mRunEnd. With the
    // operands swapped, a shown renderable would short-circuit the test and the loop would stand
    // still.
    while (mRunEnd < list.GetCount() && BindingOf(list[mRunEnd], mTechniqueId) == runBinding)
        shown = IsShown(list[mRunEnd++]) || shown;
    if (!shown)
    {
        // Nothing of the run is drawn: its program and states stay unbound.
        mRunStart = mRunEnd;
        return;
    }
    // Clearing another effect's texture bindings made its device effect the
    // current one: the drawn effect's is made current again.
    if (effect != mCurrentEffect || effect->GetDeviceEffect() != mCurrentDeviceEffect)
    {
        EndActiveTechnique();
        mCurrentEffect = effect;
        mCurrentDeviceEffect = effect->GetDeviceEffect();
        // Clearing the technique forces the block below to begin it again, even if the new effect
        // is to draw with the same technique object.
        mCurrentTechnique = nullptr;
        mCurrentBinding = nullptr;
        mCurrentPass = nullptr;
        mLastMaterialSource = nullptr;
    }
    if (technique != mCurrentTechnique)
    {
        EndActiveTechnique();
        mCurrentTechnique = technique;
        mCurrentBinding = binding;
        // Must follow EndActiveTechnique, which sets the count to 0. When the technique stays the
        // same, this block is skipped and the count of the earlier run still holds.
        mPassCount = technique->mPasses.GetCount();
        mCurrentPass = nullptr;
        if (mBackend)
            mBackend->BeginTechnique(*effect, *binding);
        mActiveBinding = binding;
    }
    for (uint32_t pass = 0; pass < mPassCount; ++pass)
        DrawPass(pass);
    mRunStart = mRunEnd;
}

// May be called twice in a row, as on an effect change: the second call finds no active binding
// and returns.
void NRenderer::EndActiveTechnique()
{
    if (!mActiveBinding)
        return;
    if (mBackend && mActiveBinding->mEffect)
        mBackend->EndTechnique(*mActiveBinding->mEffect);
    mActiveBinding = nullptr;
    mPassCount = 0;
}

// Draws every shown renderable of the run with one technique pass. Scopes go from the widest to
// the narrowest, and the material and mesh scopes are bound again only when they differ from those
// of the renderable drawn before.
void NRenderer::DrawPass(uint32_t passIndex)
{
    mCurrentPass = mCurrentTechnique->mPasses[passIndex];
    if (mBackend)
    {
        mBackend->BeginPass(passIndex);
        mBackend->UseProgram(mCurrentPass->mProgram);
    }
    ParseRenderStateBlock();
    // Each pass binds its own attributes and all its scopes anew.
    mBoundVertexBuffer = nullptr;
    mLastMaterialSource = nullptr;
    mLastMesh = nullptr;

    NEffect* effect = mCurrentEffect;
    const NArray<NRenderableInterface*>& list = *mList;
    for (uint32_t i = mRunStart; i < mRunEnd; ++i)
    {
        // Starts false for each renderable, so CommitChanges is called only when one of its
        // BindScope calls has set it.
        bool bound = false;
        NRenderableInterface* renderable = list[i];
        NMesh* mesh = renderable->GetMesh();
        NRenderableInst* instance = renderable->AsInstance();
        NMaterialInterface* material = renderable->GetMaterial();
        if (!IsShown(renderable))
            continue;
        // The material needs no null test: BeginEffect admits to a run only renderables whose
        // material gave a binding.
        NMaterial* base = material->AsMaterial();
        NShaderParamSource* materialInstance = material->GetMaterialInstance();
        if (base && base != mLastMaterialSource)
        {
            mLastMaterialSource = base;
            effect->BindScope(base, bound, mCurrentPass, kScopeMaterial, mTechniqueId);
        }
        // Bound for each renderable, with the base material standing in when there is no material
        // instance, so this scope does not keep the values of the renderable before.
        if (NShaderParamSource* source = materialInstance ? materialInstance : base)
            effect->BindScope(source, bound, mCurrentPass, kScopeMaterialInstance, mTechniqueId);
        if (mesh != mLastMesh)
        {
            mLastMesh = mesh;
            effect->BindScope(mesh, bound, mCurrentPass, kScopeRenderable, mTechniqueId);
        }
        // A mesh drawn directly has no instance and fills the instance scope itself.
        NShaderParamSource* instanceSource = instance ? static_cast<NShaderParamSource*>(instance) : mesh;
        effect->BindScope(instanceSource, bound, mCurrentPass, kScopeRenderableInstance, mTechniqueId);
        if (bound && mBackend)
            mBackend->CommitChanges();
        mesh->Draw(*this, instance);
    }
    if (mBackend)
        mBackend->EndPass();
}

void NRenderer::SetRenderTarget(NRenderTarget* target)
{
    // Leaving a pass and entering another with the same target binds nothing again;
    // ApplyTargetAndViewport still sets the viewport afterwards.
    if (target == mCurrentTarget)
        return;
    mCurrentTarget = target;
    if (target)
        target->Bind();
    else
        BindBackBuffer();
    if (mCaptureRequested && target)
        CaptureTarget(*target);
}

void NRenderer::BindBackBuffer()
{
    // The null framebuffer stands for the back buffer. The size below is stored even without a
    // backend, since viewports are computed from it.
    if (mBackend)
        mBackend->BindFramebuffer(nullptr);
    SetCurrentTargetSize(mBackBufferWidth, mBackBufferHeight);
    if (mBackend)
        mBackend->SetViewport(0, 0, mBackBufferWidth, mBackBufferHeight);
}

void NRenderer::SetCurrentTargetSize(int32_t width, int32_t height)
{
    mTargetWidth = width;
    mTargetHeight = height;
}

void NRenderer::Clear(bool clearColor, bool clearDepth, const uint8_t rgba[4], float depth)
{
    if (mBackend)
        mBackend->Clear(clearColor, clearDepth, rgba, depth);
}

void NRenderer::ClearColor(const uint8_t rgba[4])
{
    Clear(true, false, rgba, 1.0f);
}

void NRenderer::ClearDepth(float depth)
{
    // Only fills the parameter: with clearColor false the colour is not cleared, just as the depth
    // passed by ClearColor goes unused.
    const uint8_t black[4] = {0, 0, 0, 255};
    Clear(false, true, black, depth);
}

NRenderGroup* NRenderer::FindOrAddRenderGroup(NHashedString id)
{
    // A reference to the map's own slot, so the assignment below stores the new group in the map.
    // A slot just inserted holds null.
    NRenderGroup*& group = mGroups.FindOrInsert(id);
    if (!group)
        group = new NRenderGroup(id);
    return group;
}

NRenderGroup* NRenderer::FindRenderGroup(NHashedString id) const
{
    const auto* node = mGroups.FindNode(id);
    return node != nullptr ? node->GetValue() : nullptr;
}

// An unknown id is ignored and makes no group; FindOrAddRenderGroup has to have made it before.
void NRenderer::AddToRenderGroup(NRenderableInterface* renderable, NHashedString id)
{
    if (NRenderGroup* group = FindRenderGroup(id))
        group->Add(renderable);
}

void NRenderer::RemoveFromRenderGroup(NRenderableInterface* renderable, NHashedString id)
{
    if (NRenderGroup* group = FindRenderGroup(id))
        group->Remove(renderable);
}

void NRenderer::RemoveFromAllRenderGroups(NRenderObject* object)
{
    // The groups that hold the object know it; the others are not visited.
    NRenderObject::RemoveFromAllRenderGroups(object);
}
