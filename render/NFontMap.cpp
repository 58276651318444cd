/*
 * Turns the bytes of a font map into metrics and a glyph table keyed by character code.
 * ParseFontMap first decides from the tag how wide the header and entries are, then checks the
 * length before each block it reads, so the small loaders need no bounds checks of their own.
 * Failures go through Refuse, which logs and returns false.
 */
#include "render/NFontMap.h"

#include "core/NLog.h"
#include "data/LittleEndian.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
constexpr size_t kMetricsBytes = sizeof(NFontMetrics);

bool Refuse(const char* name, const char* reason)
{
    char line[512];
    snprintf(line, sizeof(line), "Font map %s refused: %s", name ? name : "(unnamed)", reason);
    ReportFileProblem(line);
    return false;
}

float LoadFloat(const uint8_t* at)
{
    const uint32_t bits = LoadLE32(at);
    float value = 0.0f;
    memcpy(&value, &bits, sizeof(value));
    // An infinity or NaN in the file becomes 0, so it cannot spread into texture coordinates.
    return std::isfinite(value) ? value : 0.0f;
}

int32_t LoadInt(const uint8_t* at)
{
    return static_cast<int32_t>(LoadLE32(at));
}
} // namespace

bool ParseFontMap(const uint8_t* bytes, size_t size, NFontMapFile& out, const char* name)
{
    out = NFontMapFile();
    if (!bytes)
        return Refuse(name, "no bytes");
    const bool tagged = size >= 4 && memcmp(bytes, "font", 4) == 0;
    size_t at = tagged ? 8 : 0; // the version is read past and ignored
    const size_t entryBytes = tagged ? 30 : 29;
    // Needs 68 bytes with the tag and 60 without. This also covers a tagged file that ends inside
    // its version.
    if (size < at + 4 + kMetricsBytes)
        return Refuse(name, "shorter than its header");
    const uint32_t count = LoadLE32(bytes + at);
    at += 4;
    const uint8_t* m = bytes + at;
    NFontMetrics& metrics = out.mMetrics;
    // The order must follow the file: entry i is read from byte 4 * i, and the eleven integers end
    // at byte 44, where the single bytes begin.
    int32_t* fields[] = {&metrics.mHeight,       &metrics.mAscent,   &metrics.mDescent,  &metrics.mInternalLeading,
                         &metrics.mExternalLeading, &metrics.mAverageWidth, &metrics.mMaxWidth, &metrics.mWeight,
                         &metrics.mOverhang,     &metrics.mAspectX,  &metrics.mAspectY};
    for (size_t i = 0; i < sizeof(fields) / sizeof(fields[0]); ++i)
        *fields[i] = LoadInt(m + 4 * i);
    const uint8_t* tail = m + 44;
    metrics.mFirstChar = tail[0];
    metrics.mLastChar = tail[1];
    metrics.mDefaultChar = tail[2];
    metrics.mBreakChar = tail[3];
    metrics.mItalic = tail[4];
    metrics.mUnderlined = tail[5];
    metrics.mStruckOut = tail[6];
    metrics.mPitchAndFamily = tail[7];
    metrics.mCharSet = tail[8];
    at += kMetricsBytes;

    // Dividing avoids the overflow that count * entryBytes could have. A tagged file of 130 bytes
    // leaves 62 after its header, room for 2 entries, so a count of 3 is refused. The metrics are
    // already filled in by then, but no glyph is.
    if (count > (size - at) / entryBytes)
        return Refuse(name, "its glyph count needs more bytes than the file holds");
    for (uint32_t i = 0; i < count; ++i, at += entryBytes)
    {
        const uint8_t* e = bytes + at;
        const uint16_t code = tagged ? LoadLE16(e) : e[0];
        const uint8_t* rest = e + (tagged ? 2 : 1);
        NFontMapGlyph glyph;
        // The width is read as unsigned, while the bearings below are signed because a glyph may
        // reach outside its cell.
        glyph.mB = static_cast<float>(LoadLE32(rest));
        glyph.mLeftU = LoadFloat(rest + 4);
        glyph.mTopV = LoadFloat(rest + 8);
        glyph.mRightU = LoadFloat(rest + 12);
        glyph.mBottomV = LoadFloat(rest + 16);
        glyph.mA = static_cast<float>(LoadInt(rest + 20));
        glyph.mC = static_cast<float>(LoadInt(rest + 24));
        out.mGlyphs.Set(code, glyph);
    }
    return true;
}
