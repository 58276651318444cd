/*
 * Makes, binds and captures off-screen targets, and keeps screen-sized targets and quads in step
 * with the resolution. Construction goes through Init, which has the renderer build the device
 * objects before the colour texture is registered; destruction undoes the two steps in reverse. On
 * a resolution change a target only stores its new size, while a quad rebuilds its mesh at once.
 */
#include "render/NRenderTarget.h"

#include "app/NAppScreen.h"
#include "core/FileUtil.h"
#include "core/NLog.h"
#include "core/TextFormat.h"
#include "render/NBmpImage.h"
#include "render/NGLResource.h"
#include "render/NRenderBackend.h"
#include "render/NRenderer.h"
#include "render/NTexture.h"
#include "render/ProceduralMesh.h"

#include <cstdio>
#include <memory>

NRenderTarget::NRenderTarget(NHashedString nameId, int32_t width, int32_t height, int32_t format, bool mips,
                             bool depthStencil)
{
    Init(nameId, width, height, format, mips, depthStencil);
}

void NRenderTarget::Init(NHashedString nameId, int32_t width, int32_t height, int32_t format, bool mips,
                         bool depthStencil)
{
    mNameId = nameId;
    mWidth = width;
    mHeight = height;
    mFormat = format;
    mMips = mips;
    mDepthStencil = depthStencil;
    mMipsDirty = false;
    // The device objects must exist first, because the registration below hands over the colour
    // texture made here. A target with the null name id stays out of the registry.
    NRenderer::GetInstance()->initRenderTarget(*this, false);
    if (nameId != gNullNameId)
        NTextureMgr::GetInstance()->SetFromData(mColorTexture, this, nameId);
}

NRenderTarget::~NRenderTarget()
{
    if (mNameId != gNullNameId)
    {
        // The registry can be gone before the last target at teardown, so it is asked for without
        // creating it.
        if (NTextureMgr* textures = NTextureMgr::GetExisting())
            textures->Release(mNameId);
    }
    NRenderer::GetInstance()->releaseRenderTarget(*this, false);
}

void NRenderTarget::Bind()
{
    NRenderer* renderer = NRenderer::GetInstance();
    if (NRenderBackend* backend = renderer->GetBackend())
    {
        backend->BindFramebuffer(mFramebuffer);
        backend->SetViewport(0, 0, mWidth, mHeight);
    }
    // Set even without a backend: NRenderer::ApplyViewport turns viewport fractions into pixels of
    // this size.
    renderer->SetCurrentTargetSize(mWidth, mHeight);
    mMipsDirty = true;
}

namespace
{
// The application's chosen resolution times a factor, truncated.
int32_t ScreenFraction(int32_t size, float factor)
{
    // The cast drops the fraction: 1365 times 0.5 is 682.5 and gives 682.
    return static_cast<int32_t>(static_cast<float>(size) * factor);
}
} // namespace

NResSensTarget::NResSensTarget(float widthFactor, float heightFactor, NHashedString nameId, int32_t format, bool mips,
                               bool depthStencil)
    : mWidthFactor(widthFactor), mHeightFactor(heightFactor)
{
    NAppScreen* app = NAppScreen::Get();
    // Without an application object the target starts at 0 by 0 and gets a real size only from
    // OnResolutionChanged.
    const int32_t width = app ? app->GetChosenWidth() : 0;
    const int32_t height = app ? app->GetChosenHeight() : 0;
    Init(nameId, ScreenFraction(width, widthFactor), ScreenFraction(height, heightFactor), format, mips,
         depthStencil);
}

void NResSensTarget::OnResolutionChanged(int32_t width, int32_t height)
{
    mWidth = ScreenFraction(width, mWidthFactor);
    mHeight = ScreenFraction(height, mHeightFactor);
}

NResSensQuad::NResSensQuad(float widthFactor, float heightFactor, bool nonVirtual)
    : mWidthFactor(widthFactor), mHeightFactor(heightFactor), mNonVirtual(nonVirtual)
{
    NAppScreen* app = NAppScreen::Get();
    // Runs this class's own version, since a virtual call in a constructor never reaches a derived
    // class.
    OnResolutionChanged(app ? app->GetChosenWidth() : 0, app ? app->GetChosenHeight() : 0);
}

NResSensQuad::~NResSensQuad()
{
    if (NRenderer* renderer = NRenderer::GetExisting())
        renderer->ReleaseMeshBuffers(*this);
}

void NResSensQuad::OnResolutionChanged(int32_t width, int32_t height)
{
    NRenderer::GetInstance()->ReleaseMeshBuffers(*this);
    CreateFullScreenTriangle(*this, ScreenFraction(width, mWidthFactor), ScreenFraction(height, mHeightFactor));
}

void NRenderer::CaptureTarget(NRenderTarget& target)
{
    const int32_t width = target.mWidth;
    const int32_t height = target.mHeight;
    NBmpImage image;
    if (!NBmpImage::Create(image, width, height, 3, 24))
        return;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Four bytes for each pixel, zeroed beforehand, although the image itself is made with 24
    // bits.
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[count * 4]());
    ReadBackRenderTarget(count * 4, target.mColorTexture, pixels.get());
    // The device's rows run bottom-up: the first row read is the image's last.
    const uint8_t* pixel = pixels.get();
    for (int32_t y = height - 1; y >= 0; --y)
    {
        for (int32_t x = 0; x < width; ++x, pixel += 4)
        {
            // The first byte read ends up lowest: the bytes 11 22 33 ff (hex) become 0xff332211.
            const uint32_t colour = uint32_t(pixel[0]) | uint32_t(pixel[1]) << 8 | uint32_t(pixel[2]) << 16 |
                                    uint32_t(pixel[3]) << 24;
            NBmpImage::SetPixel(image, x, y, colour);
        }
    }
    char name[64];
    snprintf(name, sizeof(name), "RENDER_TARGET_OUTPUT_%04d.bmp", mCaptureCounter);
    if (!NBmpImage::Save(name, image))
        WriteLogLine(FormatTempString("Render target capture %s could not be written", ShownPath(name).c_str()));
    // Advances even when the write failed, but not when the image could not be created, as that
    // returns earlier.
    ++mCaptureCounter;
    NBmpImage::Free(image);
}
