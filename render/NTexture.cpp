/*
 * Turns texture files into device textures and shares them by id with a reference count. LoadFile
 * picks a reader by the name's ending, and a file that cannot be read still gives a registered
 * texture, only without a device texture. Beside the textures, the registry records which effect
 * parameter is bound to which texture; these records hold no reference. So SetFromData redirects
 * them when it replaces a texture, and the last Release has the bound parameters cleared before it
 * deletes one.
 */
#include "render/NTexture.h"

#include "core/NCoreApp.h"
#include "core/NLog.h"
#include "core/NSingletonSlot.h"
#include "core/TextFormat.h"
#include "data/NStreamMgr.h"
#include "render/DDSFile.h"
#include "render/NBmpImage.h"
#include "render/NEffect.h"
#include "render/NGLResource.h"
#include "render/NGLTechnique.h"
#include "render/NRenderBackend.h"
#include "render/NRenderTarget.h"
#include "render/NRenderer.h"

#include <cstring>
#include <memory>

namespace
{
NSingletonSlot<NTextureMgr> gTextures;

// The name's last four characters, compared exactly.
bool EndsWith(const char* name, const char* ending)
{
    const size_t length = strlen(name);
    // The length test keeps the pointer inside the string: "a.dds" has length 5 and is compared
    // from index 1. An ending must itself be four characters long to match.
    return length >= 4 && strcmp(name + length - 4, ending) == 0;
}

void LoadDDSFile(const char* name, NTexture& texture)
{
    int32_t size = 0;
    std::unique_ptr<char[]> bytes;
    if (!NStreamMgr::GetInstance()->ReadFile(name, false, size, bytes) || size < 0)
        return;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.get());
    NRenderBackend* backend = NRenderer::GetInstance()->GetBackend();
    NFileTextureInfo read;
    // The backend may take the file's bytes directly. If it declines, or there is no backend, the
    // file is parsed here and its levels go through the renderer's CreateTexture.
    if (backend && backend->CreateTextureFromDDS(data, static_cast<size_t>(size), name, texture.mDeviceTexture, read))
    {
        texture.mWidth = read.mWidth;
        texture.mHeight = read.mHeight;
        texture.mCubeMap = read.mCubeMap;
        texture.mMipLevels = read.mMipLevels;
        return;
    }
    NDDSInfo info;
    // Leaving early is fine for the caller: the texture keeps the zero sizes and null device
    // texture that LoadFile set.
    if (!ParseDDS(data, static_cast<size_t>(size), info, name))
        return;
    texture.mWidth = info.mWidth;
    texture.mHeight = info.mHeight;
    texture.mCubeMap = info.mCubeMap;
    texture.mMipLevels = info.mMipLevels;
    texture.mDeviceTexture = NRenderer::GetInstance()->CreateTexture(
        info.mMipLevels, info.mWidth, info.mHeight, info.mFormat, info.mLevels, info.mUnitBytes, info.mCompressed);
}

void LoadBMPFile(const char* name, NTexture::ImageCallback callback, NTexture& texture)
{
    NBmpImage image;
    NBmpImage::Load(name, image);
    // Runs before the sizes are read, so what the callback changes in the image is what gets
    // measured and uploaded.
    if (callback)
        callback(image);
    texture.mWidth = image.mWidth;
    texture.mHeight = image.mHeight;
    texture.mCubeMap = false;
    NRenderer* renderer = NRenderer::GetInstance();
    NArray<NTextureLevel> levels;
    // The level carries no pixels: the texture is created first and filled through mPendingPixels
    // below.
    levels.Add(NTextureLevel{image.mWidth, image.mHeight, nullptr, 0});
    NGLTexture* device = renderer->CreateTexture(1, image.mWidth, image.mHeight, kTextureFormatARGB8, levels, 4,
                                                 false);
    texture.mDeviceTexture = device;
    texture.mMipLevels = 1;
    if (device && device->mByteSize > 0)
    {
        // The trailing parentheses zero the buffer, so its bytes are defined even when there is no
        // backend to read the texture back.
        device->mPendingPixels.reset(new uint8_t[device->mByteSize]());
        if (NRenderBackend* backend = renderer->GetBackend())
            backend->ReadTexture(device, device->mPendingPixels.get());
        uint8_t* out = device->mPendingPixels.get();
        // Rows are packed without padding, four bytes a pixel: in an image 3 wide, pixel (1, 1)
        // lands at (1 * 3 + 1) * 4 = byte 16.
        for (int32_t y = 0; y < image.mHeight; ++y)
        {
            for (int32_t x = 0; x < image.mWidth; ++x, out += 4)
                NBmpImage::GetPixel(image, x, y, out);
        }
        renderer->UploadTextureData(device);
    }
    NBmpImage::Free(image);
}
} // namespace

NTexture::~NTexture()
{
    mNameId = gNullNameId;
    // A cube map's first face is an ordinary texture of its own.
    NRenderer* renderer = NRenderer::GetExisting();
    // With a render target set, the device texture is left alone and only the pointer is dropped.
    if (!mRenderTarget && mDeviceTexture && renderer)
        renderer->DestroyTexture(mDeviceTexture);
    mDeviceTexture = nullptr;
}

// Everything is reset first because the readers return early on failure. The old mDeviceTexture is
// overwritten, not destroyed, so pass a texture that holds none. The id is set even when nothing
// was loaded.
void NTexture::LoadFile(const char* name, ImageCallback callback, NTexture& texture, NHashedString id)
{
    texture.mNameId = gNullNameId;
    texture.mDeviceTexture = nullptr;
    texture.mWidth = 0;
    texture.mHeight = 0;
    texture.mMipLevels = 0;
    texture.mCubeMap = false;
    if (name && EndsWith(name, ".dds"))
        LoadDDSFile(name, texture);
    else if (name && EndsWith(name, ".bmp"))
        LoadBMPFile(name, callback, texture);
    texture.mNameId = id;
    texture.mRenderTarget = nullptr;
}

NTextureMgr* NTextureMgr::GetInstance()
{
    return gTextures.GetOrCreate([] { return new NTextureMgr(); });
}

NTextureMgr* NTextureMgr::GetExisting()
{
    return gTextures.Get();
}

void NTextureMgr::DestroyInstance()
{
    gTextures.Destroy();
}

NTextureMgr::~NTextureMgr()
{
    // Clear leaves the parameter records alone, so they are emptied separately.
    Clear();
    mParamBindings.Clear();
}

// The id alone decides: for a registered id, name and callback go unused and only the count rises.
// That includes a texture whose file failed to load, so the file is not tried again until the last
// release. A null name gives null even for a registered id.
NTexture* NTextureMgr::Load(NHashedString id, NTexture::ImageCallback callback, const char* name)
{
    if (!name)
        return nullptr;
    if (auto* node = mTextures.FindNode(id))
    {
        ++node->GetValue().mCount;
        return node->GetValue().mTexture;
    }
    auto* texture = new NTexture();
    NTexture::LoadFile(name, callback, *texture, id);
    mTextures.Set(id, Entry{texture, 1});
    return texture;
}

void NTextureMgr::Release(NHashedString id)
{
    auto* node = mTextures.FindNode(id);
    if (!node)
        return;
    Entry& entry = node->GetValue();
    if (--entry.mCount > 0)
        return;
    NTexture* texture = entry.mTexture;
    // The pointer is copied out first because the entry goes with its node. Once erased, the id
    // can no longer be found or bound while the remaining parameters are cleared.
    mTextures.Erase(id);
    WarnIfStillBound(texture);
    delete texture;
}

// Registers a texture around an existing device texture, with -1 for the sizes and mip levels it
// is not told. Replacing a registered id keeps its count: an id loaded three times stays at 3, so
// the three releases still balance. A new id starts at 1.
void NTextureMgr::SetFromData(NGLTexture* deviceTexture, NRenderTarget* target, NHashedString id)
{
    auto* texture = new NTexture();
    texture->mNameId = id;
    texture->mDeviceTexture = deviceTexture;
    texture->mRenderTarget = target;
    texture->mWidth = -1;
    texture->mHeight = -1;
    texture->mMipLevels = -1;
    if (auto* node = mTextures.FindNode(id))
    {
        NTexture* old = node->GetValue().mTexture;
        node->GetValue().mTexture = texture;
        // Parameters must not keep pointing at the texture that goes.
        for (auto* binding = mParamBindings.GetFirst(); binding != nullptr; binding = binding->Successor())
        {
            // GetValue gives access to the stored pointer itself, so the record is changed in
            // place and the walk is not disturbed.
            if (binding->GetValue() == old)
                binding->GetValue() = texture;
        }
        delete old;
        return;
    }
    mTextures.Set(id, Entry{texture, 1});
}

NTexture* NTextureMgr::Find(NHashedString id) const
{
    const auto* node = mTextures.FindNode(id);
    return node != nullptr ? node->GetValue().mTexture : nullptr;
}

void NTextureMgr::Clear()
{
    // Deletes regardless of the reference counts, so pointers handed out by Load or Find are
    // invalid afterwards.
    for (auto* node = mTextures.GetFirst(); node != nullptr; node = node->Successor())
        delete node->GetValue().mTexture;
    mTextures.Clear();
}

uint32_t NTextureMgr::GetReferenceCount(NHashedString id) const
{
    const auto* node = mTextures.FindNode(id);
    return node != nullptr ? static_cast<uint32_t>(node->GetValue().mCount) : 0;
}

// Records the texture now registered under the id. An unknown id removes the parameter's record,
// so no earlier texture stays bound.
void NTextureMgr::BindParam(NEffectParam* parameter, NHashedString id)
{
    if (NTexture* texture = Find(id))
        mParamBindings.Set(parameter, texture);
    else
        mParamBindings.Erase(parameter);
}

NTexture* NTextureMgr::GetBoundTexture(NEffectParam* parameter) const
{
    return mParamBindings.Find(parameter);
}

// Called by Release between erasing the entry and deleting the texture, so the texture can still
// be read for the message.
void NTextureMgr::WarnIfStillBound(NTexture* texture)
{
    // Gathered first, so the tree is not being walked while the parameters are cleared below.
    NArray<NEffectParam*> bound;
    for (auto* node = mParamBindings.GetFirst(); node != nullptr; node = node->Successor())
    {
        if (node->GetValue() == texture)
            bound.Add(node->GetKey());
    }
    NRenderer* renderer = NRenderer::GetInstance();
    for (NEffectParam* parameter : bound)
    {
        NEffect* effect = parameter->GetEffect();
        NGLTechniqueTable* device = effect ? effect->GetDeviceEffect() : nullptr;
        if (NCoreApp::ShouldLog())
        {
            const char* kind = texture->GetRenderTarget() ? "Render target texture" : "Texture";
            // Without the null test, a parameter with no device effect would match a renderer that
            // has no current one and be reported as active.
            const char* state = device && device == renderer->GetCurrentDeviceEffect() ? "active" : "inactive";
            const char* textureName = texture->mNameId.GetText();
            const char* parameterName = parameter->mNameId.GetText();
            const char* effectName = effect ? effect->GetEffectId().GetText() : nullptr;
            const char* line = FormatTempString(
                "WARNING: %s '%s' pending deletion is referenced by param '%s' in %s shader '%s'", kind,
                textureName ? textureName : "", parameterName ? parameterName : "", state,
                effectName ? effectName : "");
            if (line)
            {
                NLog::GetInstance()->Write(line);
                NLog::GetInstance()->Print(line);
            }
        }
        // Outside the logging test on purpose: the texture is deleted right after this method
        // returns, so the parameters must let go of it whether or not a warning was written.
        renderer->ForgetTechnique(device);
        parameter->ClearTexture();
    }
}
