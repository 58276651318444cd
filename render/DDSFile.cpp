/*
 * Turns the bytes of a DDS file into a size, a pixel format and a list of level pointers, copying
 * no pixel data. ParseDDS checks the header, then ComputeTextureLevels walks the levels and checks
 * each against the bytes left. Refusals in ParseDDS go through RefuseDDS, which logs the reason
 * and returns false. The file's bytes must outlive the result, whose levels point into them.
 */
#include "render/DDSFile.h"

#include "core/NLog.h"
#include "data/LittleEndian.h"

#include <cstdio>
#include <utility>

using namespace DDSLayout;

namespace
{
// Puts the first character in the low byte, as LoadLE32 reads the code from the file: "DXT1"
// becomes 0x31545844.
constexpr uint32_t FourCC(const char text[5])
{
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
           uint32_t(uint8_t(text[3])) << 24;
}


// Halves the longer side until it is 1, counting the full size as a level: 256 x 64 has 9.
int32_t MaxLevels(int32_t width, int32_t height)
{
    int32_t size = width > height ? width : height;
    int32_t levels = 1;
    while (size > 1)
    {
        size /= 2;
        ++levels;
    }
    return levels;
}
} // namespace

bool RefuseDDS(const char* name, const char* reason)
{
    char line[512];
    snprintf(line, sizeof(line), "DDS file %s refused: %s", name ? name : "(unnamed)", reason);
    ReportFileProblem(line);
    return false;
}

bool ComputeTextureLevels(int32_t levels, int32_t width, int32_t height, uint32_t unitBytes, bool compressed,
                          const uint8_t* data, size_t size, NArray<NTextureLevel>& out)
{
    // Emptied first, so after a false return the list holds just the levels that fitted.
    out.RemoveAll();
    const int32_t count = levels > 1 ? levels : 1;
    int32_t levelWidth = width;
    int32_t levelHeight = height;
    size_t offset = 0;
    for (int32_t level = 0; level < count; ++level)
    {
        // Compressed levels are whole 4 x 4 blocks, at least one each way.
        const uint64_t columns = compressed ? (levelWidth + 3) / 4 : levelWidth;
        const uint64_t rows = compressed ? (levelHeight + 3) / 4 : levelHeight;
        // A 5 x 5 DXT1 level is 2 x 2 blocks of 8 bytes, 32 in all.
        const uint64_t bytes = (columns > 0 ? columns : 1) * (rows > 0 ? rows : 1) * unitBytes;
        NTextureLevel entry{levelWidth, levelHeight, nullptr, static_cast<uint32_t>(bytes)};
        if (data)
        {
            // Compared with what is left rather than by adding to offset, so the sum cannot wrap;
            // offset stays at or below size.
            if (bytes > size - offset)
                return false;
            entry.mData = data + offset;
            offset += bytes;
        }
        out.Add(entry);
        // Each side stops at 1 on its own: 8 x 2 goes to 4 x 1, 2 x 1, 1 x 1.
        levelWidth = levelWidth / 2 > 1 ? levelWidth / 2 : 1;
        levelHeight = levelHeight / 2 > 1 ? levelHeight / 2 : 1;
    }
    return true;
}

bool ParseDDS(const uint8_t* bytes, size_t size, NDDSInfo& result, const char* name)
{
    // The caller's record is reset at once and filled only at the end, so a refused file leaves no
    // half-read values in it.
    result = NDDSInfo();
    NDDSInfo out;
    if (!bytes || size < kHeaderBytes)
        return RefuseDDS(name, "shorter than its 128-byte header");
    auto word = [bytes](int index) { return LoadLE32(bytes + 4 * index); };
    if (word(kWordMagic) != kMagic)
        return RefuseDDS(name, "no \"DDS \" magic");
    if (word(kWordSize) != kHeaderSize)
        return RefuseDDS(name, "header size is not 124");
    const uint32_t width = word(kWordWidth);
    const uint32_t height = word(kWordHeight);
    // The upper limit also keeps the casts to signed sizes below in range.
    if (width < 1 || height < 1 || width > kMaxSize || height > kMaxSize)
        return RefuseDDS(name, "width or height outside 1 to 16384");
    out.mWidth = static_cast<int32_t>(width);
    out.mHeight = static_cast<int32_t>(height);

    uint32_t levels = (word(kWordFlags) & kFlagMipCount) ? word(kWordMipCount) : 1;
    // Writers that store no count mean the one level.
    if (levels == 0)
        levels = 1;
    // Bounds the level loop before it runs: the largest size, 16384, allows 15 levels.
    if (levels > static_cast<uint32_t>(MaxLevels(out.mWidth, out.mHeight)))
        return RefuseDDS(name, "more mip levels than its size has");
    out.mMipLevels = static_cast<int32_t>(levels);
    out.mCubeMap = (word(kWordCaps2) & kCaps2CubeMap) != 0;

    const uint32_t pixelFlags = word(kWordPixelFlags);
    // The four-character code is tested first and wins when both flags are set.
    if (pixelFlags & kPixelFourCC)
    {
        const uint32_t code = word(kWordFourCC);
        out.mCompressed = true;
        if (code == FourCC("DXT1"))
        {
            out.mFormat = kTextureFormatDXT1;
            out.mUnitBytes = 8;
        }
        else if (code == FourCC("DXT3"))
        {
            out.mFormat = kTextureFormatDXT3;
            out.mUnitBytes = 16;
        }
        else if (code == FourCC("DXT5"))
        {
            out.mFormat = kTextureFormatDXT5;
            out.mUnitBytes = 16;
        }
        else
        {
            return RefuseDDS(name, "four-character code other than DXT1, DXT3 and DXT5");
        }
    }
    else if (pixelFlags & kPixelRGB)
    {
        const uint32_t bits = word(kWordRGBBitCount);
        if (bits == 24)
        {
            out.mFormat = kTextureFormatXRGB8;
            out.mUnitBytes = 3;
        }
        else if (bits == 32)
        {
            out.mFormat = kTextureFormatARGB8;
            out.mUnitBytes = 4;
        }
        else
        {
            return RefuseDDS(name, "RGB bit count other than 24 and 32");
        }
    }
    else
    {
        return RefuseDDS(name, "pixel format is neither four-character code nor RGB");
    }

    // Bytes after the last level are ignored, so a longer file is accepted.
    if (!ComputeTextureLevels(out.mMipLevels, out.mWidth, out.mHeight, out.mUnitBytes, out.mCompressed,
                              bytes + kHeaderBytes, size - kHeaderBytes, out.mLevels))
    {
        return RefuseDDS(name, "file ends before the last of its levels");
    }
    result = std::move(out);
    return true;
}
