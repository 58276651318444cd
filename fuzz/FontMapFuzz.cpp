// Font maps (".uv") come from files next to the program or from packages: any
// bytes must parse or be refused, and a parsed map never holds more glyphs
// than the file has entries for, nor a number that is no number.

#include "fuzz/FuzzInput.h"

#include "render/NFontMap.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

int FuzzOneInput(const uint8_t* data, size_t size)
{
    NFontMapFile map;
    if (!ParseFontMap(data, size, map, "fuzz.uv"))
    {
        if (map.mGlyphs.GetCount() != 0)
            std::abort();
        return 0;
    }
    const bool tagged = size >= 4 && memcmp(data, "font", 4) == 0;
    const size_t header = tagged ? 68 : 60;
    const size_t entry = tagged ? 30 : 29;
    if (size < header || map.mGlyphs.GetCount() > (size - header) / entry)
        std::abort();
    for (auto* node = map.mGlyphs.GetFirst(); node != nullptr; node = node->Successor())
    {
        const NFontMapGlyph& g = node->GetValue();
        if (!std::isfinite(g.mLeftU) || !std::isfinite(g.mTopV) || !std::isfinite(g.mRightU) ||
            !std::isfinite(g.mBottomV) || (!tagged && node->GetKey() > 0xFF))
            std::abort();
    }
    return 0;
}
