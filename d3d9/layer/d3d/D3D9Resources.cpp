// The resources of our Direct3D 9 devices: textures and their level
// surfaces, the device's own surfaces, vertex and index buffers,
// declarations and event queries. Locks hand out the resource's own memory;
// unlocking a managed resource on a drawing device uploads it.

#include "d3d9/layer/d3d/D3D9GL.h"
#include "d3d9/layer/d3d/D3D9Internal.h"

#include <algorithm>

// Gives the bytes in one row of an image; for block formats a row is a row of 4 by 4 blocks. A
// DXT1 image 5 pixels wide has (5 + 3) / 4 = 2 blocks, so 16 bytes. A format without its own case
// counts as four bytes a pixel, so one of another size needs a case here before images of it are
// allocated or locked.
uint32_t FormatRowBytes(D3DFORMAT format, uint32_t width)
{
    switch (format)
    {
    case D3DFMT_DXT1:
        return std::max(1u, (width + 3) / 4) * 8;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
        return std::max(1u, (width + 3) / 4) * 16;
    case D3DFMT_R16F:
        return width * 2;
    case D3DFMT_A16B16G16R16F:
        return width * 8;
    case D3DFMT_A32B32G32R32F:
        return width * 16;
    default:
        return width * 4;
    }
}

bool IsBlockFormat(D3DFORMAT format)
{
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 ||
           format == D3DFMT_DXT5;
}

// Counts the rows that FormatRowBytes describes, so the two must agree on what a row is: 5 pixel
// rows of a block format are 2 block rows, of any other format 5.
uint32_t FormatRows(D3DFORMAT format, uint32_t height)
{
    return IsBlockFormat(format) ? std::max(1u, (height + 3) / 4) : height;
}

// Rounds the row up to a multiple of 16 bytes: 5 pixels of a four-byte format take 20 bytes and
// get a pitch of 32. Code that walks an image's rows must step by the pitch, not by the row's
// bytes.
uint32_t FormatPitch(D3DFORMAT format, uint32_t width)
{
    return (FormatRowBytes(format, width) + 15u) & ~15u;
}

void D3D9Image::Allocate(D3DFORMAT format, uint32_t width, uint32_t height)
{
    mFormat = format;
    mWidth = width;
    mHeight = height;
    mPitch = FormatPitch(format, width);
    // Replaces the old contents with zeros. A 5 by 5 DXT1 image has a pitch of 16 and 2 block
    // rows, so 32 bytes. Pointers handed out by an earlier lock may dangle after this.
    mBits.assign(size_t(mPitch) * FormatRows(format, height), 0);
}

namespace
{
// A lock of rect (null: all) on an image.
HRESULT LockImage(D3D9Image& image, D3DLOCKED_RECT* out, const RECT* rect)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    size_t offset = 0;
    if (rect)
    {
        // Right and bottom are exclusive, and an empty or reversed rectangle is refused. The sizes
        // are cast to LONG so that the comparison with the signed edges stays signed.
        if (rect->left < 0 || rect->top < 0 || rect->right > LONG(image.mWidth) ||
            rect->bottom > LONG(image.mHeight) || rect->left >= rect->right || rect->top >= rect->bottom)
            return D3DERR_INVALIDCALL;
        const bool blocks = IsBlockFormat(image.mFormat);
        // Block formats are addressed by whole blocks, so an edge inside a block rounds down to
        // the block's start. In a DXT1 image 16 wide (pitch 32), left 8 and top 4 give row 1 and
        // column 2, hence offset 32 + 16 = 48.
        const uint32_t row = blocks ? uint32_t(rect->top) / 4 : uint32_t(rect->top);
        const uint32_t column = blocks ? uint32_t(rect->left) / 4 : uint32_t(rect->left);
        offset = size_t(row) * image.mPitch;
        // Column 0 must skip this, because FormatRowBytes counts at least one block and would move
        // the pointer 8 or 16 bytes on for a width of 0.
        if (column > 0)
            offset += FormatRowBytes(image.mFormat, blocks ? column * 4 : column);
    }
    out->Pitch = static_cast<int>(image.mPitch);
    // The pointer goes straight into the image's vector, so what the program writes is in place
    // without a copy at unlock. The pitch is the whole image's, also for a partial lock.
    out->pBits = image.mBits.data() + offset;
    return D3D_OK;
}

std::string LockFlags(DWORD flags)
{
    return RecordNumber(flags);
}
} // namespace

// ---- Tracking ----

HRESULT GiveDevice(D3D9Device* device, IDirect3DDevice9** out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    // The reference taken here belongs to the caller, who has to release it.
    device->AddRef();
    *out = device;
    return D3D_OK;
}

// Holds a device reference for as long as the resource lives, so destructors of derived classes
// can still use mDevice: this base is torn down after them.
D3D9Tracked::D3D9Tracked(D3D9Device* device, D3DPOOL pool, DWORD usage, const char* kind)
    : mDevice(device), mPool(pool), mUsage(usage), mName(device->NextName(kind))
{
    mDevice->AddRef();
    mDevice->Track(this);
}

D3D9Tracked::~D3D9Tracked()
{
    // Untrack comes before Release, since the reference given up may be the device's last.
    mDevice->Untrack(this);
    mDevice->Release();
}

// ---- Surfaces ----

D3D9Surface::D3D9Surface(D3D9Device* device, Kind kind, D3DFORMAT format, uint32_t width, uint32_t height,
                         D3DPOOL pool, DWORD usage)
    : mKind(kind), mOwner(device)
{
    const char* name = kind == Kind::kBackBuffer ? "backbuffer" : kind == Kind::kDepthStencil ? "depth" : "surface";
    // The program holds no reference on the back buffer until it asks for one.
    if (kind == Kind::kBackBuffer)
        mReferences = 0;
    else
        mTracked = std::make_unique<D3D9Tracked>(device, pool, usage, name);
    // All kinds carry format and size, so that GetDesc can answer. Memory is allocated for
    // offscreen surfaces alone, which is why LockRect turns the other device surfaces away.
    mImage.mFormat = format;
    mImage.mWidth = width;
    mImage.mHeight = height;
    if (kind == Kind::kOffscreen)
        mImage.Allocate(format, width, height);
    if (kind == Kind::kDepthStencil && device->GetGL())
        mRenderbuffer = device->GetGL()->CreateDepthStencil(width, height);
}

D3D9Surface::D3D9Surface(D3D9Texture* texture, uint32_t level)
    : mKind(Kind::kTextureLevel), mOwner(texture->mDevice), mTexture(texture), mLevel(level)
{
}

D3D9Surface::~D3D9Surface()
{
    // A level surface is owned by its texture and has no device object of its own, so there is
    // nothing to forget or delete.
    if (mKind == Kind::kTextureLevel)
        return;
    // The device reference sits in mTracked, a member destroyed after this body, so mOwner can
    // still be used here.
    mOwner->ForgetSurface(this);
    if (mRenderbuffer && mOwner->GetGL())
        mOwner->GetGL()->DeleteRenderbuffer(mRenderbuffer);
}

ULONG D3D9Surface::AddRef()
{
    // A level has no count of its own: a reference on it is one on the texture. Holding a level
    // thus keeps the whole texture alive, and the texture needs no reference on its surfaces.
    if (mKind == Kind::kTextureLevel)
        return mTexture->AddRef();
    return ++mReferences;
}

ULONG D3D9Surface::Release()
{
    if (mKind == Kind::kTextureLevel)
        return mTexture->Release();
    // A release too many on the back buffer stops at zero instead of wrapping the unsigned count.
    if (mReferences == 0)
        return 0;
    // The count is copied first because the object may be gone by the return.
    const ULONG left = --mReferences;
    // The back buffer stays with its device.
    if (left == 0 && mKind != Kind::kBackBuffer)
        delete this;
    return left;
}

HRESULT D3D9Surface::GetDevice(IDirect3DDevice9** device)
{
    return GiveDevice(mOwner, device);
}

D3D9Image& D3D9Surface::Image()
{
    // A level is looked up by index at each call, so the texture's vector may grow without leaving
    // a stale pointer here; mImage stays unused for levels.
    return mKind == Kind::kTextureLevel ? mTexture->mLevels[mLevel] : mImage;
}

std::string D3D9Surface::Name() const
{
    if (mKind == Kind::kTextureLevel)
        return mTexture->mName + "." + RecordNumber(mLevel);
    return mTracked ? mTracked->mName : std::string("backbuffer");
}

HRESULT D3D9Surface::GetDesc(D3DSURFACE_DESC* out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    const D3D9Image& image = Image();
    *out = D3DSURFACE_DESC{};
    out->Format = image.mFormat;
    out->Type = D3DRTYPE_SURFACE;
    out->Width = image.mWidth;
    out->Height = image.mHeight;
    out->MultiSampleType = D3DMULTISAMPLE_NONE;
    if (mKind == Kind::kTextureLevel)
    {
        out->Usage = mTexture->mUsage;
        out->Pool = mTexture->mPool;
    }
    else if (mKind == Kind::kBackBuffer)
    {
        out->Usage = D3DUSAGE_RENDERTARGET;
        out->Pool = D3DPOOL_DEFAULT;
    }
    else
    {
        out->Usage = mTracked->mUsage;
        out->Pool = mTracked->mPool;
    }
    return D3D_OK;
}

HRESULT D3D9Surface::LockRect(D3DLOCKED_RECT* out, const RECT* rect, DWORD flags)
{
    // Levels go through the texture, which records the call under its own name and keeps bounds,
    // usage and lock checks in one place.
    if (mKind == Kind::kTextureLevel)
        return mTexture->LockRect(mLevel, out, rect, flags);
    mOwner->Record([&] { return Name() + ".LockRect(" + LockFlags(flags) + ")"; });
    // Only memory surfaces are locked here.
    if (mKind != Kind::kOffscreen || mLocked)
        return D3DERR_INVALIDCALL;
    const HRESULT result = LockImage(mImage, out, rect);
    // A refused rectangle leaves the surface unlocked, so the program may try again. The flags are
    // recorded and change nothing else.
    mLocked = result == D3D_OK;
    return result;
}

HRESULT D3D9Surface::UnlockRect()
{
    if (mKind == Kind::kTextureLevel)
        return mTexture->UnlockRect(mLevel);
    // Nothing is uploaded here; the written bytes already sit in mImage.
    mOwner->Record([&] { return Name() + ".UnlockRect()"; });
    if (!mLocked)
        return D3DERR_INVALIDCALL;
    mLocked = false;
    return D3D_OK;
}

// ---- Textures ----

D3D9Texture::D3D9Texture(D3D9Device* device, uint32_t width, uint32_t height, uint32_t levels, DWORD usage,
                         D3DFORMAT format, D3DPOOL pool)
    : D3D9Tracked(device, pool, usage, "texture"), mFormat(format), mWidth(width), mHeight(height)
{
    uint32_t levelWidth = width;
    uint32_t levelHeight = height;
    for (uint32_t level = 0; level < levels; ++level)
    {
        D3D9Image image;
        // Render target levels get format and size but no memory, and LockRect refuses them for
        // that reason.
        if (usage & D3DUSAGE_RENDERTARGET)
        {
            image.mFormat = format;
            image.mWidth = levelWidth;
            image.mHeight = levelHeight;
        }
        else
        {
            image.Allocate(format, levelWidth, levelHeight);
        }
        // Image and surface are pushed together, so one level number indexes both vectors.
        mLevels.push_back(std::move(image));
        mSurfaces.push_back(std::make_unique<D3D9Surface>(this, level));
        // Each side halves by itself and stops at 1: 8 by 2 goes to 4 by 1, 2 by 1 and 1 by 1.
        levelWidth = std::max(1u, levelWidth / 2);
        levelHeight = std::max(1u, levelHeight / 2);
    }
    // An automatic chain is the device's own: the program sees one level.
    mGLLevels = levels;
    if (usage & D3DUSAGE_AUTOGENMIPMAP)
        for (uint32_t size = std::max(width, height) >> 1; size > 0; size >>= 1)
            ++mGLLevels;
    if (D3D9GL* gl = device->GetGL())
        mGLTexture = gl->CreateTexture(format, width, height, mGLLevels);
}

void D3D9Texture::GenerateMipSubLevels()
{
    mDevice->Record([&] { return mName + ".GenerateMipSubLevels()"; });
    if (!(mUsage & D3DUSAGE_AUTOGENMIPMAP))
        return;
    if (D3D9GL* gl = mDevice->GetGL())
        gl->GenerateMipmaps(mGLTexture);
}

D3D9Texture::~D3D9Texture()
{
    // The device drops the texture before its GL objects go. The base class releases the device
    // after this body, so GetGL can still be asked.
    mDevice->ForgetTexture(this);
    if (D3D9GL* gl = mDevice->GetGL())
    {
        if (mGLFramebuffer)
            gl->DeleteFramebuffer(mGLFramebuffer);
        if (mGLTexture)
            gl->DeleteTexture(mGLTexture);
    }
}

HRESULT D3D9Texture::GetDevice(IDirect3DDevice9** device)
{
    return GiveDevice(mDevice, device);
}

HRESULT D3D9Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* out)
{
    if (level >= mSurfaces.size())
        return D3DERR_INVALIDCALL;
    return mSurfaces[level]->GetDesc(out);
}

HRESULT D3D9Texture::GetSurfaceLevel(UINT level, IDirect3DSurface9** out)
{
    mDevice->Record([&] { return mName + ".GetSurfaceLevel(" + RecordNumber(level) + ")"; });
    if (!out || level >= mSurfaces.size())
        return D3DERR_INVALIDCALL;
    // The texture's count is raised because the surface's Release hands on to the texture; the two
    // calls balance.
    AddRef();
    *out = mSurfaces[level].get();
    return D3D_OK;
}

HRESULT D3D9Texture::LockRect(UINT level, D3DLOCKED_RECT* out, const RECT* rect, DWORD flags)
{
    mDevice->Record([&] { return mName + ".LockRect(" + RecordNumber(level) + ", " + LockFlags(flags) + ")"; });
    // Render targets live on the device only.
    if (level >= mSurfaces.size() || (mUsage & D3DUSAGE_RENDERTARGET) || mSurfaces[level]->mLocked)
        return D3DERR_INVALIDCALL;
    const HRESULT result = LockImage(mLevels[level], out, rect);
    mSurfaces[level]->mLocked = result == D3D_OK;
    return result;
}

HRESULT D3D9Texture::UnlockRect(UINT level)
{
    mDevice->Record([&] { return mName + ".UnlockRect(" + RecordNumber(level) + ")"; });
    if (level >= mSurfaces.size() || !mSurfaces[level]->mLocked)
        return D3DERR_INVALIDCALL;
    mSurfaces[level]->mLocked = false;
    // The whole level is handed over, whatever rectangle was locked, since the rectangle is not
    // kept. The pool is not looked at.
    if (D3D9GL* gl = mDevice->GetGL())
        gl->UploadLevel(mGLTexture, level, mLevels[level]);
    return D3D_OK;
}

D3D9GLTexture GLTextureOf(IDirect3DBaseTexture9* texture)
{
    // The type is asked before the cast because the two texture classes are laid out differently;
    // a null texture must not get here. Flat textures report mGLLevels, which includes an
    // automatic chain the program does not see.
    if (texture->GetType() == D3DRTYPE_CUBETEXTURE)
    {
        const auto* cube = static_cast<D3D9CubeTexture*>(texture);
        return D3D9GLTexture{cube->mGLTexture, cube->mLevelCount, true};
    }
    const auto* flat = static_cast<D3D9Texture*>(texture);
    return D3D9GLTexture{flat->mGLTexture, flat->mGLLevels, false};
}

// ---- Cube textures ----

D3D9CubeTexture::D3D9CubeTexture(D3D9Device* device, uint32_t size, uint32_t levels, DWORD usage, D3DFORMAT format,
                                 D3DPOOL pool)
    : D3D9Tracked(device, pool, usage, "cube"), mFormat(format), mSize(size), mLevelCount(levels)
{
    // Images lie face by face, at face * levels + level: with 3 levels, face 2 and level 1 are
    // index 7. mLocked uses the same index.
    mImages.resize(size_t(6) * levels);
    mLocked.assign(mImages.size(), false);
    for (uint32_t face = 0; face < 6; ++face)
        for (uint32_t level = 0; level < levels; ++level)
            mImages[face * levels + level].Allocate(format, std::max(1u, size >> level), std::max(1u, size >> level));
    if (D3D9GL* gl = device->GetGL())
        mGLTexture = gl->CreateTexture(format, size, size, levels, true);
}

D3D9CubeTexture::~D3D9CubeTexture()
{
    mDevice->ForgetTexture(this);
    if (D3D9GL* gl = mDevice->GetGL(); gl && mGLTexture)
        gl->DeleteTexture(mGLTexture);
}

HRESULT D3D9CubeTexture::GetDevice(IDirect3DDevice9** device)
{
    return GiveDevice(mDevice, device);
}

void D3D9CubeTexture::GenerateMipSubLevels()
{
    mDevice->Record([&] { return mName + ".GenerateMipSubLevels()"; });
}

HRESULT D3D9CubeTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* out)
{
    if (!out || level >= mLevelCount)
        return D3DERR_INVALIDCALL;
    *out = D3DSURFACE_DESC{};
    out->Format = mFormat;
    out->Type = D3DRTYPE_SURFACE;
    out->Usage = mUsage;
    out->Pool = mPool;
    out->MultiSampleType = D3DMULTISAMPLE_NONE;
    // The level alone as an index means face 0, which serves because all six faces have the same
    // sizes.
    out->Width = mImages[level].mWidth;
    out->Height = mImages[level].mHeight;
    return D3D_OK;
}

HRESULT D3D9CubeTexture::LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* out, const RECT* rect,
                                  DWORD flags)
{
    mDevice->Record([&] {
        return mName + ".LockRect(" + RecordNumber(face) + ", " + RecordNumber(level) + ", " + LockFlags(flags) + ")";
    });
    // The index is computed before the checks but used after them: the face and level tests stand
    // to the left of mLocked[index].
    const size_t index = size_t(face) * mLevelCount + level;
    if (face > D3DCUBEMAP_FACE_NEGATIVE_Z || level >= mLevelCount || mLocked[index])
        return D3DERR_INVALIDCALL;
    const HRESULT result = LockImage(mImages[index], out, rect);
    mLocked[index] = result == D3D_OK;
    return result;
}

HRESULT D3D9CubeTexture::UnlockRect(D3DCUBEMAP_FACES face, UINT level)
{
    mDevice->Record([&] { return mName + ".UnlockRect(" + RecordNumber(face) + ", " + RecordNumber(level) + ")"; });
    const size_t index = size_t(face) * mLevelCount + level;
    if (face > D3DCUBEMAP_FACE_NEGATIVE_Z || level >= mLevelCount || !mLocked[index])
        return D3DERR_INVALIDCALL;
    mLocked[index] = false;
    // The face goes along so that the upload reaches the right side of the cube.
    if (D3D9GL* gl = mDevice->GetGL())
        gl->UploadLevel(mGLTexture, level, mImages[index], int(face));
    return D3D_OK;
}

// ---- Buffers ----

D3D9BufferData::D3D9BufferData(D3D9Device* device, bool indices, uint32_t bytes)
    : mDevice(device), mIndices(indices), mBytes(bytes, 0)
{
    if (D3D9GL* gl = device->GetGL())
        mGLBuffer = gl->CreateBuffer(indices, bytes);
}

D3D9BufferData::~D3D9BufferData()
{
    if (D3D9GL* gl = mDevice->GetGL())
        gl->DeleteBuffer(mGLBuffer, mIndices);
}

// One lock at a time. The offset is tested first, so size minus offset cannot go below zero, and
// comparing with that difference avoids an offset plus length that could overflow.
HRESULT D3D9BufferData::Lock(const std::string& name, UINT offset, UINT bytes, void** out, DWORD flags)
{
    mDevice->Record([&] {
        return name + ".Lock(" + RecordNumber(offset) + ", " + RecordNumber(bytes) + ", " + LockFlags(flags) + ")";
    });
    // A lock of bytes at offset (0 bytes: to the end).
    if (mLocked || !out || offset > mBytes.size() || (bytes != 0 && bytes > mBytes.size() - offset))
        return D3DERR_INVALIDCALL;
    *out = mBytes.data() + offset;
    mLocked = true;
    mLockOffset = offset;
    // Zero is turned into a real length for the upload: offset 40 of 100 bytes gives 60. An offset
    // equal to the size gives 0, and Unlock then uploads nothing.
    mLockBytes = bytes != 0 ? bytes : mBytes.size() - offset;
    return D3D_OK;
}

HRESULT D3D9BufferData::Unlock(const std::string& name)
{
    mDevice->Record([&] { return name + ".Unlock()"; });
    if (!mLocked)
        return D3DERR_INVALIDCALL;
    mLocked = false;
    D3D9GL* gl = mDevice->GetGL();
    // Sends just the locked range, from the same offset in memory and in the GL buffer.
    if (gl && mLockBytes > 0)
        gl->UploadBuffer(mGLBuffer, mIndices, mLockOffset, mLockBytes, mBytes.data() + mLockOffset);
    return D3D_OK;
}

D3D9VertexBuffer::D3D9VertexBuffer(D3D9Device* device, uint32_t bytes, DWORD usage, D3DPOOL pool)
    : D3D9Tracked(device, pool, usage, "vb"), mData(device, false, bytes)
{
}

HRESULT D3D9VertexBuffer::GetDevice(IDirect3DDevice9** device)
{
    return GiveDevice(mDevice, device);
}

D3D9IndexBuffer::D3D9IndexBuffer(D3D9Device* device, uint32_t bytes, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : D3D9Tracked(device, pool, usage, "ib"), mFormat(format), mData(device, true, bytes)
{
}

HRESULT D3D9IndexBuffer::GetDevice(IDirect3DDevice9** device)
{
    return GiveDevice(mDevice, device);
}

// ---- Declarations and queries ----

D3D9VertexDeclaration::D3D9VertexDeclaration(D3D9Device* device, const D3DVERTEXELEMENT9* elements)
    : D3D9Tracked(device, D3DPOOL_MANAGED, 0, "decl")
{
    // The element with stream 0xFF ends the array and is not stored; without it the loop would run
    // past the array's end.
    for (const D3DVERTEXELEMENT9* element = elements; element->Stream != 0xFF; ++element)
        mElements.push_back(*element);
}

HRESULT D3D9VertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* out, UINT* count)
{
    if (!count)
        return D3DERR_INVALIDCALL;
    // The end element is counted too, so three elements need room for four. When out is given,
    // count must hold the room in it; a null out asks for the number alone.
    const UINT needed = static_cast<UINT>(mElements.size() + 1);
    if (out)
    {
        if (*count < needed)
            return D3DERR_INVALIDCALL;
        std::copy(mElements.begin(), mElements.end(), out);
        out[mElements.size()] = D3DDECL_END;
    }
    *count = needed;
    return D3D_OK;
}

D3D9Query::D3D9Query(D3D9Device* device) : D3D9Tracked(device, D3DPOOL_MANAGED, 0, "query")
{
}

D3D9Query::~D3D9Query()
{
    if (mFence && mDevice->GetGL())
        mDevice->GetGL()->DeleteFence(mFence);
}

HRESULT D3D9Query::Issue(DWORD flags)
{
    mDevice->Record([&] { return mName + ".Issue(" + RecordNumber(flags) + ")"; });
    if (!(flags & D3DISSUE_END))
        return D3DERR_INVALIDCALL;
    if (D3D9GL* gl = mDevice->GetGL())
    {
        // Issuing again replaces the older fence, so GetData answers for the latest Issue.
        if (mFence)
            gl->DeleteFence(mFence);
        mFence = gl->InsertFence();
    }
    return D3D_OK;
}

HRESULT D3D9Query::GetData(void* out, DWORD size, DWORD flags)
{
    mDevice->Record([&] { return mName + ".GetData(" + RecordNumber(size) + ", " + RecordNumber(flags) + ")"; });
    // A lost device is reported before the fence is asked.
    if (mDevice->IsLost())
        return D3DERR_DEVICELOST;
    // Without a fence the query counts as done. This covers a device that does not draw and a
    // query never issued, so a program waiting on it does not wait forever.
    bool done = true;
    if (mFence && mDevice->GetGL())
        done = mDevice->GetGL()->IsFenceDone(mFence, (flags & D3DGETDATA_FLUSH) != 0);
    if (!done)
        return S_FALSE;
    // The result is written when there is room for a BOOL; a null or smaller buffer still gets
    // S_OK, which answers the question by itself.
    if (out && size >= sizeof(BOOL))
        *static_cast<BOOL*>(out) = TRUE;
    return S_OK;
}
