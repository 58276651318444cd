#pragma once
// Texture format codes: the values of render-path "Format" attributes and of
// the image readers. The device layer maps each to its own format.

#include <cstdint>

inline constexpr int32_t kTextureFormatNone = 0;
inline constexpr int32_t kTextureFormatXRGB8 = 1;
inline constexpr int32_t kTextureFormatARGB8 = 2;
inline constexpr int32_t kTextureFormatARGB16F = 3;
inline constexpr int32_t kTextureFormatARGB32F = 4;
inline constexpr int32_t kTextureFormatR16F = 5;
inline constexpr int32_t kTextureFormatARGBHPM = 0x1001; // ARGB8 in high-performance mode, else ARGB16F
inline constexpr int32_t kTextureFormatDXT1 = 0x2001;
inline constexpr int32_t kTextureFormatDXT3 = 0x2002;
inline constexpr int32_t kTextureFormatDXT5 = 0x2003;

// One mip level as it is uploaded: its size in pixels and its bytes (null
// for a level without data).
struct NTextureLevel
{
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    const uint8_t* mData = nullptr;
    uint32_t mByteSize = 0;
};
