/*
 * Builds a managed Direct3D 9 texture, flat or cube, from a DDS file held in memory.
 * ReadDDSTexture checks the header into a Layout, makes sure the data covers the levels of all
 * faces, and only then creates the texture and copies into it. LevelUnits is the one rule for a
 * level's size: DataBytes sums with it and the copy loop advances with it, and the two must agree
 * or the copy would read past the buffer.
 */
#include "platform/d3d9/render/ND3D9TextureFile.h"

#include "data/LittleEndian.h"
#include "platform/d3d9/d3d/D3DXTexture.h"
#include "render/DDSFile.h"

#include <algorithm>
#include <cstring>

using namespace DDSLayout;

namespace
{
// What the header says, in the form the copy needs. ReadDDSTexture fills it once; the helpers only
// read it.
struct Layout
{
    D3DFORMAT mFormat = D3DFMT_UNKNOWN;
    uint32_t mUnitBytes = 0; // in the file: per block, or per pixel
    bool mBlocks = false;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    uint32_t mLevels = 0;
    uint32_t mFaces = 1;
};

// A level's size in the file's units: pixels, or the 4 x 4 blocks that
// cover them (a level of 5 pixels takes 2 blocks, of 2 pixels 1). The pixels
// halve from level to level; halving the blocks instead would lose the
// partial ones.
void LevelUnits(const Layout& layout, uint32_t level, uint32_t& wide, uint32_t& high)
{
    wide = layout.mWidth;
    high = layout.mHeight;
    // Halving rounds down and stops at 1, so a side of 5 goes 5, 2, 1, 1. In blocks, level 1 of a
    // 20 x 4 texture is 10 x 2 pixels and takes 3 x 1 blocks.
    for (uint32_t i = 0; i < level; ++i)
    {
        wide = std::max(1u, wide / 2);
        high = std::max(1u, high / 2);
    }
    if (layout.mBlocks)
    {
        wide = (wide + 3) / 4;
        high = (high + 3) / 4;
    }
}

// Bytes of pixel data the file must hold. A 4 x 4 DXT1 texture with 3 levels needs 8 + 8 + 8 = 24,
// a cube of them 144. The sum is 64-bit because a cube of 16384-pixel faces at 4 bytes a pixel
// passes 32 bits.
uint64_t DataBytes(const Layout& layout)
{
    uint64_t total = 0;
    for (uint32_t level = 0; level < layout.mLevels; ++level)
    {
        uint32_t wide = 0;
        uint32_t high = 0;
        LevelUnits(layout, level, wide, high);
        total += uint64_t(wide) * high * layout.mUnitBytes;
    }
    return total * layout.mFaces;
}

// One level of the file into a locked level, row by row at the pitch; 3-byte
// pixels widened to 4. Rows and bytes beyond the locked level are left out.
void CopyUnits(const Layout& layout, const uint8_t* from, uint32_t wide, uint32_t high, const D3DLOCKED_RECT& locked,
               const D3DSURFACE_DESC& desc)
{
    // D3DX may create a texture of another size than asked for, so the copy is bounded by what was
    // really locked.
    const uint32_t lockedWide = layout.mBlocks ? std::max(1u, (desc.Width + 3) / 4) : desc.Width;
    const uint32_t lockedHigh = layout.mBlocks ? std::max(1u, (desc.Height + 3) / 4) : desc.Height;
    const uint32_t columns = std::min(wide, lockedWide);
    const uint32_t rows = std::min(high, lockedHigh);
    // The stride follows the file's full width and not the columns copied; otherwise a trimmed row
    // would shift the ones after it.
    const size_t sourceRow = size_t(wide) * layout.mUnitBytes;
    for (uint32_t row = 0; row < rows; ++row)
    {
        const uint8_t* source = from + row * sourceRow;
        auto* to = static_cast<uint8_t*>(locked.pBits) + size_t(row) * size_t(locked.Pitch);
        if (layout.mUnitBytes != 3)
        {
            std::memcpy(to, source, size_t(columns) * layout.mUnitBytes);
            continue;
        }
        // Pixel 2 comes from bytes 6 to 8 and lands in bytes 8 to 10; byte 11, the one the file
        // lacks, becomes 0xFF.
        for (uint32_t x = 0; x < columns; ++x)
        {
            std::memcpy(to + x * 4, source + x * 3, 3);
            to[x * 4 + 3] = 0xFF;
        }
    }
}
} // namespace

// out is reset first and filled only at the end, so a refusal leaves it empty. result is written
// only once the device has been asked for a texture; an earlier refusal leaves the caller's value.
bool ReadDDSTexture(IDirect3DDevice9* device, const uint8_t* bytes, size_t size, const char* name,
                    ND3D9FileTexture& out, HRESULT& result)
{
    out = ND3D9FileTexture();
    if (!device || !bytes || size < kHeaderBytes)
        return RefuseDDS(name, "shorter than its 128-byte header");
    // index counts 32-bit words from the start of the buffer: word 3 is bytes 12 to 15.
    auto word = [bytes](int index) { return LoadLE32(bytes + 4 * index); };

    Layout layout;
    layout.mWidth = word(kWordWidth);
    layout.mHeight = word(kWordHeight);
    if (layout.mWidth < 1 || layout.mHeight < 1 || layout.mWidth > uint32_t(kMaxSize) || layout.mHeight > uint32_t(kMaxSize))
        return RefuseDDS(name, "width or height outside 1 to 16384");
    const bool cube = (word(kWordCaps2) & kCaps2CubeMap) != 0;
    if (cube && layout.mWidth != layout.mHeight)
        return RefuseDDS(name, "a cube map whose faces are not square");
    layout.mFaces = cube ? 6 : 1;
    // Without the flag the count field is not looked at and the file has one level.
    layout.mLevels = (word(kWordFlags) & kFlagMipCount) ? word(kWordMipCount) : 1;
    uint32_t chain = 1;
    // The length of a full mip chain, set by the longer side: 256 gives 9 levels, 5 gives 3 (5, 2,
    // 1).
    for (uint32_t side = std::max(layout.mWidth, layout.mHeight); side > 1; side /= 2)
        ++chain;
    if (layout.mLevels < 1 || layout.mLevels > chain)
        return RefuseDDS(name, "a mip count of 0 or more levels than its size has");

    const uint32_t pixelFlags = word(kWordPixelFlags);
    if (pixelFlags & kPixelFourCC)
    {
        // For the DXT formats the D3DFORMAT value is the four-character code itself, so the word
        // can be cast. A 4 x 4 block takes 8 bytes in DXT1 and 16 in the others.
        layout.mFormat = D3DFORMAT(word(kWordFourCC));
        layout.mBlocks = true;
        if (layout.mFormat == D3DFMT_DXT1)
            layout.mUnitBytes = 8;
        else if (layout.mFormat == D3DFMT_DXT2 || layout.mFormat == D3DFMT_DXT3 || layout.mFormat == D3DFMT_DXT4 ||
                 layout.mFormat == D3DFMT_DXT5)
            layout.mUnitBytes = 16;
        else
            return RefuseDDS(name, "four-character code other than DXT1 to DXT5");
    }
    else if (pixelFlags & kPixelRGB)
    {
        const uint32_t bits = word(kWordRGBBitCount);
        // Other depths would not fill the 32-bit texels they are read into.
        if (bits != 24 && bits != 32)
            return RefuseDDS(name, "RGB data of other than 24 or 32 bits");
        // 24-bit data gets a format with 4-byte texels, while mUnitBytes stays 3; that difference
        // is what makes CopyUnits widen.
        layout.mFormat = bits == 32 ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
        layout.mUnitBytes = bits / 8;
    }
    else
    {
        return RefuseDDS(name, "neither a four-character code nor RGB data");
    }
    // The copy loop has no bounds check of its own and relies on this one. The subtraction cannot
    // wrap, since size was tested against the header above. Extra bytes at the end are accepted.
    if (DataBytes(layout) > size - kHeaderBytes)
        return RefuseDDS(name, "fewer bytes than its levels need");

    // At most one of these gets set; from here on a non-null faces selects the cube calls.
    IDirect3DTexture9* flat = nullptr;
    IDirect3DCubeTexture9* faces = nullptr;
    if (cube)
        result = D3DXCreateCubeTexture(device, layout.mWidth, layout.mLevels, 0, layout.mFormat, D3DPOOL_MANAGED,
                                       &faces);
    else
        result = D3DXCreateTexture(device, layout.mWidth, layout.mHeight, layout.mLevels, 0, layout.mFormat,
                                   D3DPOOL_MANAGED, &flat);
    if (!flat && !faces)
        return RefuseDDS(name, "the device made no texture for it");

    // The file stores a face with its whole mip chain before the next face, so from runs straight
    // through and the faces must stay the outer loop.
    const uint8_t* from = bytes + kHeaderBytes;
    for (uint32_t face = 0; face < layout.mFaces; ++face)
    {
        for (uint32_t level = 0; level < layout.mLevels; ++level)
        {
            uint32_t wide = 0;
            uint32_t high = 0;
            LevelUnits(layout, level, wide, high);
            D3DSURFACE_DESC desc{};
            D3DLOCKED_RECT locked{};
            const HRESULT locking =
                faces ? faces->LockRect(D3DCUBEMAP_FACES(face), level, &locked, nullptr, 0)
                      : flat->LockRect(level, &locked, nullptr, 0);
            if (locking == D3D_OK && (faces ? faces->GetLevelDesc(level, &desc) : flat->GetLevelDesc(level, &desc)) ==
                                         D3D_OK)
                CopyUnits(layout, from, wide, high, locked, desc);
            if (locking == D3D_OK)
                result = faces ? faces->UnlockRect(D3DCUBEMAP_FACES(face), level) : flat->UnlockRect(level);
            // Advances by the level's size in the file, even when the lock failed or the copy was
            // trimmed, so that the next level starts at the right byte.
            from += size_t(wide) * high * layout.mUnitBytes;
        }
    }
    // The reference from the create call passes to out. Size and level count are the header's, not
    // read back from the texture.
    out.mTexture = faces ? static_cast<IDirect3DBaseTexture9*>(faces) : flat;
    out.mWidth = int32_t(layout.mWidth);
    out.mHeight = int32_t(layout.mHeight);
    out.mMipCount = int32_t(layout.mLevels);
    out.mCube = cube;
    out.mFormat = layout.mFormat;
    return true;
}
