#pragma once
// The DDS file reader: a 128-byte header ("DDS ", a 124-byte header with the
// pixel format) and the levels of the first surface, largest first, each
// tightly packed. Five pixel formats are read: DXT1, DXT3 and DXT5 (by
// four-character code) and 24- and 32-bit RGB, stored blue, green, red
// (alpha). A file whose magic, header size, format, size (1 to 16384 each
// way), level count or level bytes do not fit is refused with a logged line.

#include "core/NArray.h"
#include "render/TextureFormat.h"

#include <cstddef>
#include <cstdint>

// The file's layout: its header's words, counted from the magic, and flags.
namespace DDSLayout
{
constexpr size_t kHeaderBytes = 128;
constexpr uint32_t kMagic = 0x20534444; // "DDS "
constexpr uint32_t kHeaderSize = 124;
constexpr uint32_t kFlagMipCount = 0x20000;
constexpr uint32_t kPixelFourCC = 0x4;
constexpr uint32_t kPixelRGB = 0x40;
constexpr uint32_t kCaps2CubeMap = 0x200;
constexpr int32_t kMaxSize = 16384;

enum Word
{
    kWordMagic = 0,
    kWordSize = 1,
    kWordFlags = 2,
    kWordHeight = 3,
    kWordWidth = 4,
    kWordMipCount = 7,
    kWordPixelFlags = 20,
    kWordFourCC = 21,
    kWordRGBBitCount = 22,
    kWordCaps2 = 28,
};
} // namespace DDSLayout

// Logs that the file name is refused and why; false.
bool RefuseDDS(const char* name, const char* reason);

struct NDDSInfo
{
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mMipLevels = 0;   // levels read: the header's count with its flag, else 1
    bool mCubeMap = false;
    int32_t mFormat = kTextureFormatNone;
    uint32_t mUnitBytes = 0;  // per 4 x 4 block when compressed, else per pixel
    bool mCompressed = false;
    NArray<NTextureLevel> mLevels; // pointing into the bytes given
};

// The levels of a texture as they are uploaded: mip levels of width x height
// (levels 0 make one level), halving down to 1; compressed sizes count 4 x 4
// blocks. With data, each level points at its bytes, one after the other; a
// level that does not fit in size bytes ends the list early (false).
bool ComputeTextureLevels(int32_t levels, int32_t width, int32_t height, uint32_t unitBytes, bool compressed,
                          const uint8_t* data, size_t size, NArray<NTextureLevel>& out);

// Reads a DDS file from its bytes; false (with a logged line naming name)
// when it is refused.
bool ParseDDS(const uint8_t* bytes, size_t size, NDDSInfo& out, const char* name);
