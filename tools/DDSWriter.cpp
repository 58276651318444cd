/*
 * Builds a DDS file in memory: a header of 32 words, then the pixels of each mip level, largest
 * first. WriteDDS counts the levels, fills the header and loops over them, swapping channels as it
 * appends. Between levels it replaces its working copy with the result of HalveLevel, so each
 * level is averaged from the one before it and not from the source image.
 */
#include "tools/DDSWriter.h"

#include "data/LittleEndian.h"

namespace
{
// The next level: each pixel the rounded mean of a 2 x 2 block (a side of 1 stays 1).
std::vector<uint8_t> HalveLevel(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba)
{
    const uint32_t halfWidth = width > 1 ? width / 2 : 1;
    const uint32_t halfHeight = height > 1 ? height / 2 : 1;
    std::vector<uint8_t> out(size_t(halfWidth) * halfHeight * 4);
    for (uint32_t y = 0; y < halfHeight; ++y)
    {
        for (uint32_t x = 0; x < halfWidth; ++x)
        {
            // When a side is already 1, both samples of the block fall on the same pixel, which
            // keeps the reads inside the image: a 4 x 1 level averages (0,0), (1,0) and the same
            // two again.
            const uint32_t x0 = width > 1 ? 2 * x : 0;
            const uint32_t y0 = height > 1 ? 2 * y : 0;
            const uint32_t x1 = width > 1 ? x0 + 1 : x0;
            const uint32_t y1 = height > 1 ? y0 + 1 : y0;
            for (uint32_t channel = 0; channel < 4; ++channel)
            {
                auto at = [&](uint32_t px, uint32_t py) { return rgba[(size_t(py) * width + px) * 4 + channel]; };
                const uint32_t sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
                // Adding 2 before the division rounds to nearest: a sum of 6 gives 2, where plain
                // division would give 1.
                out[(size_t(y) * halfWidth + x) * 4 + channel] = static_cast<uint8_t>((sum + 2) / 4);
            }
        }
    }
    return out;
}
} // namespace

std::vector<uint8_t> WriteDDS(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba)
{
    // The longer side sets the count: 8 x 2 passes through 8, 4, 2 and 1, so 4 levels.
    uint32_t levels = 1;
    for (uint32_t size = width > height ? width : height; size > 1; size /= 2)
        ++levels;
    // 32 words are 128 bytes: the tag and the 124-byte header. Words not set below stay zero.
    uint32_t words[32] = {};
    words[0] = 0x20534444;             // "DDS "
    words[1] = 124;                    // header size
    words[2] = 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | 0x8; // caps, height, width, pixel format, mip count, pitch
    words[3] = height;
    words[4] = width;
    words[5] = width * 4;              // pitch
    words[7] = levels;
    words[19] = 32;                    // pixel format size
    words[20] = 0x40 | 0x1;            // RGB with alpha
    words[22] = 32;
    words[23] = 0x00FF0000;            // red mask
    words[24] = 0x0000FF00;
    words[25] = 0x000000FF;
    words[26] = 0xFF000000;            // alpha mask
    words[27] = 0x1000 | 0x8 | 0x400000; // texture, complex, mip map
    std::vector<uint8_t> out;
    for (uint32_t word : words)
        AppendLE32(out, word);

    std::vector<uint8_t> level = rgba;
    uint32_t levelWidth = width;
    uint32_t levelHeight = height;
    for (uint32_t i = 0; i < levels; ++i)
    {
        for (size_t p = 0; p + 3 < level.size(); p += 4)
        {
            out.push_back(level[p + 2]);
            out.push_back(level[p + 1]);
            out.push_back(level[p]);
            out.push_back(level[p + 3]);
        }
        // The last level has no successor, so nothing is halved after it.
        if (i + 1 < levels)
        {
            level = HalveLevel(levelWidth, levelHeight, level);
            levelWidth = levelWidth > 1 ? levelWidth / 2 : 1;
            levelHeight = levelHeight > 1 ? levelHeight / 2 : 1;
        }
    }
    return out;
}
