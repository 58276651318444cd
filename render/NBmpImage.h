#pragma once
// BMP images: uncompressed Windows bitmaps with the 40-byte info header, of
// 4, 8, 24 or 32 bits per pixel, rows bottom-up as in the file, each padded
// to a multiple of 4 bytes. Palette images keep one palette index per byte
// in memory (a 4-bit row of width 5 is 8 pixels wide in memory). Used by the
// texture loader, the splash window and the render-target captures.
//
// The record is plain data, zeroed when made and freed with Free.
// Readers take the file's bytes; a file whose header or sizes do not fit is
// refused with a logged line and the image is left empty. Any thread (the
// readers touch no shared state; Load reads through the stream manager).

#include <cstddef>
#include <cstdint>

struct NBmpImage
{
    // Reads a BMP file through the stream manager; false when it is missing
    // or refused.
    static bool Load(const char* name, NBmpImage& image);
    // Reads a BMP file from its bytes; false (image empty) when refused. name
    // only labels the logged line.
    static bool LoadFromBytes(const uint8_t* bytes, size_t size, NBmpImage& image, const char* name);
    // Writes the image to path; false when the file cannot be made or written.
    static bool Save(const char* path, const NBmpImage& image);
    // An image of width x height, zeroed; 1 byte per pixel (with a zeroed
    // palette) for bit counts below 8. False for sizes it cannot hold.
    static bool Create(NBmpImage& image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t bitCount);
    // Red, green, blue, alpha of pixel (x, y), (0, 0) the top-left; zeros outside.
    static void GetPixel(const NBmpImage& image, int32_t x, int32_t y, uint8_t out[4]);
    // colour: red in bits 0-7, green 8-15, blue 16-23, alpha 24-31. Palette
    // images store the nearest palette entry.
    static void SetPixel(NBmpImage& image, int32_t x, int32_t y, uint32_t colour);
    // Frees pixels and palette and zeroes the record.
    static void Free(NBmpImage& image);

    // The two headers as in the file.
    uint16_t mType = 0;
    uint32_t mFileSize = 0;
    uint16_t mReserved1 = 0;
    uint16_t mReserved2 = 0;
    uint32_t mPixelOffset = 0;
    uint32_t mHeaderSize = 0;
    int32_t mInfoWidth = 0;
    int32_t mInfoHeight = 0;
    uint16_t mPlanes = 0;
    uint16_t mBitCount = 0;
    uint32_t mCompression = 0;
    uint32_t mImageSize = 0;
    int32_t mPixelsPerMetreX = 0;
    int32_t mPixelsPerMetreY = 0;
    uint32_t mColoursUsed = 0;
    uint32_t mImportantColours = 0;

    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mBytesPerPixel = 0; // 1 for palette images
    int32_t mStride = 0;        // bytes per row in memory
    int32_t mPaletteSize = 0;   // entries
    uint32_t* mPalette = nullptr;     // blue in the low byte, then green, red; 1 byte per pixel only
    uint8_t* mPixels = nullptr;       // mStride x mHeight bytes, bottom row first
};
