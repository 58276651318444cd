#pragma once
// Textures shared by name. A material, font, glyph set or sprite asks for a
// texture file under a texture id of its choice; the registry loads the file
// once, counts the references and deletes the texture when the last one is
// released, after warning about shader parameters still bound to it. Render
// targets register their colour textures here under their names, so
// materials bind file textures and render-target textures alike.
//
// Files are DDS (DXT1, DXT3, DXT5, 24- and 32-bit, with mip levels) and BMP
// images; a device with a DDS reader of its own reads the DDS files. A file that is missing or refused still yields a registered
// texture, without a device texture (0 x 0 for a BMP name); binding it binds
// nothing.
//
// Ownership: the registry owns the textures; a texture owns its device
// texture unless a render target does. The registry also records which
// effect parameter was last bound to which texture, for the warning. Main
// thread only, with the device's context current.

#include "core/NHashedString.h"
#include "core/NTreeMap.h"

#include <cstddef>
#include <cstdint>

template <typename T>
class NSingletonSlot;
class NEffectParam;
class NGLTexture;
class NRenderTarget;
struct NBmpImage;

class NTexture
{
public:
    // Called with a loaded BMP image before it is uploaded; it may change it.
    using ImageCallback = void (*)(NBmpImage& image);

    NTexture() = default;
    // Destroys the device texture unless a render target owns it.
    virtual ~NTexture();
    NTexture(const NTexture&) = delete;
    NTexture& operator=(const NTexture&) = delete;

    // Fills the texture from a ".dds" or ".bmp" file (the ending compared
    // exactly); any other name loads nothing.
    static void LoadFile(const char* name, ImageCallback callback, NTexture& texture, NHashedString id);

    // The render target whose colour texture this is, or null.
    NRenderTarget* GetRenderTarget() const { return mRenderTarget; }

    NHashedString mNameId;                 // the id it is registered under
    NGLTexture* mDeviceTexture = nullptr;  // null when the file was missing or refused
    NRenderTarget* mRenderTarget = nullptr;
    bool mCubeMap = false;                 // the first face alone, unless the device reads DDS files itself
    int32_t mWidth = 0;                    // -1 for render-target textures
    int32_t mHeight = 0;
    int32_t mMipLevels = 0;
};

class NTextureMgr
{
public:
    static NTextureMgr* GetInstance();
    // The registry when it exists, else null (nothing is made).
    static NTextureMgr* GetExisting();
    // Teardown: deletes every texture and the registry.
    static void DestroyInstance();

    // The texture registered under id, loading the file on the first request;
    // every call counts one reference. Null only for a null name.
    NTexture* Load(NHashedString id, NTexture::ImageCallback callback, const char* name);
    // Drops one reference; the last one deletes the texture.
    void Release(NHashedString id);
    // Registers a render target's colour texture under id, replacing (and
    // deleting) a texture registered there and keeping its count.
    void SetFromData(NGLTexture* deviceTexture, NRenderTarget* target, NHashedString id);
    NTexture* Find(NHashedString id) const;
    // Deletes every texture; counts are not consulted.
    void Clear();
    // Records that parameter is bound to the texture of id, or forgets the
    // parameter when id names no texture.
    void BindParam(NEffectParam* parameter, NHashedString id);
    // The texture a parameter was last bound to, or null.
    NTexture* GetBoundTexture(NEffectParam* parameter) const;
    // Logs every parameter still bound to the texture and unbinds it.
    void WarnIfStillBound(NTexture* texture);

    uint32_t GetReferenceCount(NHashedString id) const;

private:
    friend class NSingletonSlot<NTextureMgr>; // deletes it at the engine teardown
    NTextureMgr() = default;
    ~NTextureMgr();

    struct Entry
    {
        NTexture* mTexture = nullptr;
        int32_t mCount = 0;
    };
    NTreeMap<NHashedString, Entry> mTextures;
    NTreeMap<NEffectParam*, NTexture*> mParamBindings;
};
