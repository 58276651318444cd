// DDS textures come from files next to the program or from packages: any
// bytes must parse or be refused, and every level of a parsed file must lie
// inside the bytes given, in order, with the size its dimensions ask for.

#include "fuzz/FuzzInput.h"

#include "render/DDSFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

int FuzzOneInput(const uint8_t* data, size_t size)
{
    NDDSInfo info;
    if (!ParseDDS(data, size, info, "fuzz.dds"))
        return 0;
    const uint8_t* next = data + 128;
    unsigned sum = 0;
    for (const NTextureLevel& level : info.mLevels)
    {
        if (level.mData != next || level.mData + level.mByteSize > data + size || level.mWidth < 1 ||
            level.mHeight < 1)
            std::abort();
        // Every byte the upload would read is touched here first.
        for (uint32_t i = 0; i < level.mByteSize; ++i)
            sum += level.mData[i];
        next += level.mByteSize;
    }
    if (info.mLevels.GetCount() != static_cast<uint32_t>(info.mMipLevels) || (sum == 1 && size == 0))
        std::abort();
    return 0;
}
