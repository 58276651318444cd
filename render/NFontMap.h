#pragma once
// The ".uv" font map: the glyph table of one font style (little-endian,
// packed).
//   tag "font" (optional) | u32 version (only after the tag) | u32 glyph count N
//   | 56-byte metrics block | N glyph entries
// A file whose first four bytes are anything but "font" has neither tag nor
// version: it is read from offset 0 with 1-byte character codes. A glyph entry
// is the character code (u16, or u8 without the tag), u32 black-box width B,
// the cell's texture rectangle as four floats (left u, top v, right u,
// bottom v) and the i32 left and right bearings A and C. A later entry with
// the same code replaces an earlier one.
//
// The reader is a function over the file's bytes: a file shorter than its
// counts say is refused with a logged line, never read past.

#include "core/NString.h"
#include "core/NTreeMap.h"

#include <cstddef>
#include <cstdint>

// The metrics block, laid out as the 8-bit Windows TEXTMETRIC.
struct NFontMetrics
{
    int32_t mHeight = 0;
    int32_t mAscent = 0;
    int32_t mDescent = 0;
    int32_t mInternalLeading = 0;
    int32_t mExternalLeading = 0;
    int32_t mAverageWidth = 0;
    int32_t mMaxWidth = 0;
    int32_t mWeight = 0;
    int32_t mOverhang = 0;
    int32_t mAspectX = 0;
    int32_t mAspectY = 0;
    uint8_t mFirstChar = 0;
    uint8_t mLastChar = 0;
    uint8_t mDefaultChar = 0;
    uint8_t mBreakChar = 0;
    uint8_t mItalic = 0;
    uint8_t mUnderlined = 0;
    uint8_t mStruckOut = 0;
    uint8_t mPitchAndFamily = 0;
    uint8_t mCharSet = 0;
    uint8_t mPadding[3] = {};
};

static_assert(sizeof(NFontMetrics) == 56, "the metrics block of a font map is 56 bytes");

// A character's cell and spacing, all in floats. Its advance is A + B + C.
struct NFontMapGlyph
{
    float mLeftU = 0.0f;
    float mTopV = 0.0f;
    float mRightU = 0.0f;
    float mBottomV = 0.0f;
    float mB = 0.0f; // black-box width, pixels
    float mA = 0.0f; // left bearing, pixels
    float mC = 0.0f; // right bearing, pixels
};

struct NFontMapFile
{
    NFontMetrics mMetrics;
    NTreeMap<uint16_t, NFontMapGlyph> mGlyphs;
};

// Reads a font map from its bytes; false (with a logged line naming name)
// when the bytes do not hold the counts they announce. Non-finite numbers
// read as 0.
bool ParseFontMap(const uint8_t* bytes, size_t size, NFontMapFile& out, const char* name);
