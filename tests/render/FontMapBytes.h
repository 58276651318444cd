#pragma once
// Font maps (".uv") made in memory for the font tests and the fuzz corpus.

#include "data/LittleEndian.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

struct TestGlyph
{
    uint16_t mCode = 0;
    uint32_t mB = 0;
    float mLeftU = 0.0f;
    float mTopV = 0.0f;
    float mRightU = 0.0f;
    float mBottomV = 0.0f;
    int32_t mA = 0;
    int32_t mC = 0;
};

inline void AppendTestFloat(std::vector<uint8_t>& out, float value)
{
    uint32_t bits = 0;
    memcpy(&bits, &value, sizeof(bits));
    AppendLE32(out, bits);
}

// A map with the tag and version (30-byte entries) or without (29-byte
// entries, 1-byte codes); the count written is the number of glyphs unless
// countOverride is not negative. Metrics: height, ascent and external leading
// as given, the other fields numbered so misplaced reads show.
inline std::vector<uint8_t> MakeFontMap(bool tagged, int32_t height, int32_t ascent, int32_t externalLeading,
                                        const std::vector<TestGlyph>& glyphs, int64_t countOverride = -1)
{
    std::vector<uint8_t> out;
    if (tagged)
    {
        out.insert(out.end(), {'f', 'o', 'n', 't'});
        AppendLE32(out, 7);
    }
    AppendLE32(out, countOverride >= 0 ? uint32_t(countOverride) : uint32_t(glyphs.size()));
    const int32_t metrics[11] = {height, ascent, height - ascent, 1, externalLeading, 6, 12, 400, 0, 96, 96};
    for (int32_t value : metrics)
        AppendLE32(out, uint32_t(value));
    out.insert(out.end(), {32, 126, '?', ' ', 0, 0, 0, 0x22, 0, 0, 0, 0});
    for (const TestGlyph& glyph : glyphs)
    {
        if (tagged)
            AppendLE16(out, glyph.mCode);
        else
            out.push_back(uint8_t(glyph.mCode));
        AppendLE32(out, glyph.mB);
        AppendTestFloat(out, glyph.mLeftU);
        AppendTestFloat(out, glyph.mTopV);
        AppendTestFloat(out, glyph.mRightU);
        AppendTestFloat(out, glyph.mBottomV);
        AppendLE32(out, uint32_t(glyph.mA));
        AppendLE32(out, uint32_t(glyph.mC));
    }
    return out;
}
