#pragma once
// The pictures the test builds of the programs save: 24-bit BMP files.

#include "tests/app/e2e/E2ESupport.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace e2e
{
// A 24-bit BMP file as the engine writes it: rows bottom-up, padded to 4 bytes.
struct Picture
{
    int mWidth = 0;
    int mHeight = 0;
    std::vector<uint8_t> mBytes;
    int mStride = 0;
    uint32_t mOffset = 0;

    // Red, green, blue of pixel (x, y), (0, 0) the top-left.
    std::array<int, 3> At(int x, int y) const
    {
        const size_t at = mOffset + size_t(mHeight - 1 - y) * size_t(mStride) + size_t(x) * 3;
        return {mBytes[at + 2], mBytes[at + 1], mBytes[at]};
    }
};

inline uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

inline bool ReadPicture(const std::filesystem::path& path, Picture& out)
{
    const std::string text = ReadWhole(path);
    out.mBytes.assign(text.begin(), text.end());
    if (out.mBytes.size() < 54 || out.mBytes[0] != 'B' || out.mBytes[1] != 'M' || out.mBytes[28] != 24)
        return false;
    out.mOffset = Le32(out.mBytes, 10);
    out.mWidth = int(Le32(out.mBytes, 18));
    out.mHeight = int(Le32(out.mBytes, 22));
    out.mStride = (out.mWidth * 3 + 3) & ~3;
    return out.mBytes.size() >= out.mOffset + size_t(out.mStride) * size_t(out.mHeight);
}

} // namespace e2e
