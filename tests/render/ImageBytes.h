#pragma once
// DDS and BMP files made in memory for the readers' tests.

#include "data/LittleEndian.h"

#include <cstdint>
#include <string>
#include <vector>

// A DDS header of width x height; fourCC "DXT1" etc., or null for RGB of
// bitCount bits; mipCount < 0 leaves out the mip-count flag. dataBytes
// bytes of level data follow.
inline std::vector<uint8_t> MakeDDS(uint32_t width, uint32_t height, const char* fourCC, uint32_t bitCount,
                                    int32_t mipCount, size_t dataBytes, bool cubeMap = false)
{
    uint32_t words[32] = {};
    words[0] = 0x20534444;
    words[1] = 124;
    words[2] = 0x1007 | (mipCount >= 0 ? 0x20000u : 0u);
    words[3] = height;
    words[4] = width;
    words[7] = mipCount >= 0 ? static_cast<uint32_t>(mipCount) : 0;
    words[19] = 32;
    if (fourCC)
    {
        words[20] = 0x4;
        words[21] = uint32_t(uint8_t(fourCC[0])) | uint32_t(uint8_t(fourCC[1])) << 8 |
                    uint32_t(uint8_t(fourCC[2])) << 16 | uint32_t(uint8_t(fourCC[3])) << 24;
    }
    else
    {
        words[20] = 0x40;
        words[22] = bitCount;
    }
    words[27] = 0x1000;
    words[28] = cubeMap ? 0xFE00 : 0;
    std::vector<uint8_t> out;
    for (uint32_t word : words)
        AppendLE32(out, word);
    for (size_t i = 0; i < dataBytes; ++i)
        out.push_back(static_cast<uint8_t>(i * 7 + 1));
    return out;
}

// A BMP of width x height with bitCount bits per pixel, pixel bytes filled
// with a pattern; paletteEntries entries of palette after the headers.
inline std::vector<uint8_t> MakeBMP(int32_t width, int32_t height, uint16_t bitCount, uint32_t paletteEntries,
                                    size_t pixelBytes)
{
    std::vector<uint8_t> out;
    AppendLE16(out, 0x4D42);
    AppendLE32(out, 0);
    AppendLE16(out, 0);
    AppendLE16(out, 0);
    AppendLE32(out, 54 + paletteEntries * 4);
    AppendLE32(out, 40);
    AppendLE32(out, static_cast<uint32_t>(width));
    AppendLE32(out, static_cast<uint32_t>(height));
    AppendLE16(out, 1);
    AppendLE16(out, bitCount);
    for (int i = 0; i < 6; ++i)
        AppendLE32(out, 0);
    for (uint32_t i = 0; i < paletteEntries; ++i)
        AppendLE32(out, (i * 0x010203u) & 0xFFFFFFu);
    for (size_t i = 0; i < pixelBytes; ++i)
        out.push_back(static_cast<uint8_t>(i * 13 + 5));
    return out;
}
