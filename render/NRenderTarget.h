#pragma once
// Render targets: off-screen colour textures, each with a depth-stencil
// buffer, that passes draw into and materials read by name. A named target
// registers its colour texture in the texture registry under its name. The
// renderer keeps every target in its render-target list from its creation to
// its deletion, re-creates the device objects after a reset and deletes the
// targets at shutdown.
//
// NResSensTarget takes its size as fractions of the application's screen and
// follows resolution changes (the renderer reset that follows makes the new
// size real). NResSensQuad is a full-screen triangle for post-processing
// that is rebuilt after a resolution change. Main thread only.

#include "app/NResSensListener.h"
#include "core/NHashedString.h"
#include "render/NRenderPathAsset.h"
#include "render/NRenderable.h"

#include <cstdint>

class NGLResource;
class NGLTexture;

class NRenderTarget : public NRTTIClass<NRenderPathAsset, "NRenderTarget">
{
public:
    // Makes the device objects through the renderer (which lists the target)
    // and registers a named target's colour texture.
    NRenderTarget(NHashedString nameId, int32_t width, int32_t height, int32_t format, bool mips, bool depthStencil);
    // Drops the registration, releases the device objects and leaves the list.
    ~NRenderTarget() override;

    // Binds the target for drawing: its framebuffer, its size as the current
    // target size, viewport and scissor on the whole target; marks the mips
    // for regeneration.
    void Bind();

    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mFormat = 0;
    bool mMips = false;
    bool mDepthStencil = false;
    NHashedString mNameId;
    NGLResource* mFramebuffer = nullptr;
    NGLTexture* mColorTexture = nullptr;
    NGLResource* mDepthBuffer = nullptr;
    bool mMipsDirty = false;

protected:
    // For the screen-sized target, which computes its size first.
    NRenderTarget() = default;
    // The constructor's steps with the values given.
    void Init(NHashedString nameId, int32_t width, int32_t height, int32_t format, bool mips, bool depthStencil);
};

class NResSensTarget : public NRTTIClass<NRenderTarget, "NResSensTarget">, public NResSensListener
{
public:
    // The size is the application's chosen resolution times the factors,
    // each truncated.
    NResSensTarget(float widthFactor, float heightFactor, NHashedString nameId, int32_t format, bool mips,
                   bool depthStencil);

    // Stores the new size; the renderer reset that follows re-creates the
    // device objects at it.
    void OnResolutionChanged(int32_t width, int32_t height) override;

    float mWidthFactor = 1.0f;
    float mHeightFactor = 1.0f;
};

class NResSensQuad : public NRTTIClass<NMesh, "NResSensQuad">, public NResSensListener
{
public:
    NResSensQuad(float widthFactor, float heightFactor, bool nonVirtual);
    // Releases its buffers.
    ~NResSensQuad() override;

    // Releases the buffers and builds the full-screen triangle again for the
    // screen's share.
    void OnResolutionChanged(int32_t width, int32_t height) override;

    float mWidthFactor = 1.0f;
    float mHeightFactor = 1.0f;
    bool mNonVirtual = false;
};
