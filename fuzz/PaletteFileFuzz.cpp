// The sprite palette file comes from the packages: any bytes must read
// without going past the length given, never more than 256 entries, and
// every colour key must name a colour.

#include "fuzz/FuzzInput.h"

#include "components/NPalette.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

int FuzzOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so reading one byte past the length is caught.
    const std::vector<uint8_t> bytes(data, data + size);
    NPaletteFile file;
    const int32_t read = ReadPaletteFile(bytes, file);
    if (read < 0 || read > NPaletteFile::kMaxEntries || (size < 24 && read != 0))
        std::abort();
    const NPalette palette(bytes);
    for (int i = 0; i < NPalette::kColours; ++i)
    {
        const uint8_t* colour = palette.GetColour8(i);
        const uint32_t key = (uint32_t(colour[0]) << 16) | (uint32_t(colour[1]) << 8) | colour[2];
        const Vec4 value = palette.ToFloatColor(key);
        if (value.x < 0.0f || value.x > 1.0f || value.w < 0.0f || value.w > 1.0f)
            std::abort();
    }
    return 0;
}
