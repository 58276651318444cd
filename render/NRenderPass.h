#pragma once
// Render passes: the tree one frame runs (NRenderer::RunPass). A plain pass
// runs its enabled children in order; a set-target pass draws its children
// into a render target (null: the back buffer); a set-viewport pass into a
// part of the current target; a clear pass clears colour and/or depth; a
// draw-groups pass draws its render groups. A pass owns the arrays of its
// lists, not the passes and groups in them: the renderer's maps own those.
// Main thread only.

#include "core/NArray.h"
#include "core/NHashedString.h"
#include "render/NRenderPathAsset.h"

#include <cstdint>

class NRenderGroup;
class NRenderTarget;

// A viewport as fractions of the current render target: X and Y from its
// left and top edge, W and H its size, N and F the depth range.
struct NViewport
{
    float mX = 0.0f;
    float mY = 0.0f;
    float mW = 1.0f;
    float mH = 1.0f;
    float mN = 0.0f;
    float mF = 1.0f;
};

// The abstract base of every pass.
class NRenderPassInterface : public NRTTIClass<NRenderPathAsset, "NRenderPassInterface">
{
};

class NRenderPass_Subpasses : public NRTTIClass<NRenderPassInterface, "NRenderPass_Subpasses">
{
public:
    explicit NRenderPass_Subpasses(NHashedString nameId = gNullNameId) : mNameId(nameId) {}

    bool mEnabled = true;
    NRenderPass_Subpasses* mParent = nullptr; // set when placed under another pass
    NHashedString mNameId;
    NArray<NRenderPassInterface*> mChildren;   // in run order; not owned
    bool mAnchored = false;                    // placed into an existing pass by name
};

class NRenderPass_DrawGroups : public NRTTIClass<NRenderPass_Subpasses, "NRenderPass_DrawGroups">
{
public:
    using NRTTIClass::NRTTIClass;

    NArray<NRenderGroup*> mGroups; // in draw order; not owned
};

class NRenderPass_SetTarget : public NRTTIClass<NRenderPass_Subpasses, "NRenderPass_SetTarget">
{
public:
    using NRTTIClass::NRTTIClass;

    NRenderTarget* mTarget = nullptr; // null: the back buffer
};

class NRenderPass_SetViewport : public NRTTIClass<NRenderPass_Subpasses, "NRenderPass_SetViewport">
{
public:
    using NRTTIClass::NRTTIClass;

    NViewport mViewport;
};

class NRenderPass_Clear : public NRTTIClass<NRenderPass_Subpasses, "NRenderPass_Clear">
{
public:
    using NRTTIClass::NRTTIClass;

    bool mClearColor = false;
    bool mClearDepth = false;
    uint8_t mColor[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    float mDepth = 1.0f;
};
