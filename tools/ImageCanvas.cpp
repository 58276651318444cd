/*
 * Keeps a picture of four bytes a pixel, red first, composites colours onto it and packs it as an
 * uncompressed DDS file. Blend weighs a colour by coverage and alpha, while Set overwrites; both
 * ignore points outside the picture. Colours are stored without alpha multiplied in.
 */
#include "tools/ImageCanvas.h"

#include "data/LittleEndian.h"

#include <cmath>

// A negative side counts as 0, and the zeroed bytes make every pixel start fully clear.
NCanvas::NCanvas(int width, int height)
    : mWidth(width > 0 ? width : 0), mHeight(height > 0 ? height : 0), mPixels(size_t(mWidth) * mHeight * 4, 0)
{
}

void NCanvas::Blend(int x, int y, NRGBA colour, float coverage)
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight || coverage <= 0.0f)
        return;
    if (coverage > 1.0f)
        coverage = 1.0f;
    uint8_t* pixel = &mPixels[(size_t(y) * mWidth + x) * 4];
    const float sourceAlpha = coverage * float(colour.a) / 255.0f;
    const float destAlpha = float(pixel[3]) / 255.0f;
    const float outAlpha = sourceAlpha + destAlpha * (1.0f - sourceAlpha);
    // Nothing visible results, and the division below would be by zero.
    if (outAlpha <= 0.0f)
        return;
    const uint8_t source[3] = {colour.r, colour.g, colour.b};
    for (int channel = 0; channel < 3; ++channel)
    {
        // Dividing by the new alpha keeps colours at full strength: half-covered 200 on a clear
        // pixel stays 200, while half-covered white on opaque black gives 127.5, stored as 128.
        const float value =
            (float(source[channel]) * sourceAlpha + float(pixel[channel]) * destAlpha * (1.0f - sourceAlpha)) /
            outAlpha;
        pixel[channel] = static_cast<uint8_t>(std::lround(value));
    }
    pixel[3] = static_cast<uint8_t>(std::lround(outAlpha * 255.0f));
}

void NCanvas::Set(int x, int y, NRGBA colour)
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return;
    uint8_t* pixel = &mPixels[(size_t(y) * mWidth + x) * 4];
    pixel[0] = colour.r;
    pixel[1] = colour.g;
    pixel[2] = colour.b;
    pixel[3] = colour.a;
}

std::vector<uint8_t> EncodeDDS32(const NCanvas& canvas)
{
    uint32_t header[32] = {};
    header[0] = 0x20534444; // "DDS "
    header[1] = 124;
    header[2] = 0x100F;     // caps, height, width, pitch, pixel format
    header[3] = uint32_t(canvas.GetHeight());
    header[4] = uint32_t(canvas.GetWidth());
    // Bytes in one row.
    header[5] = uint32_t(canvas.GetWidth()) * 4;
    header[19] = 32;        // pixel format size
    header[20] = 0x41;      // RGB with alpha
    header[22] = 32;
    header[23] = 0x00FF0000;
    header[24] = 0x0000FF00;
    header[25] = 0x000000FF;
    header[26] = 0xFF000000;
    header[27] = 0x1000;    // a texture
    std::vector<uint8_t> out;
    out.reserve(sizeof(header) + canvas.GetPixels().size());
    for (uint32_t word : header)
        AppendLE32(out, word);
    const std::vector<uint8_t>& pixels = canvas.GetPixels();
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        // Blue goes first because its mask above covers the lowest byte of each little-endian
        // pixel.
        out.push_back(pixels[i + 2]);
        out.push_back(pixels[i + 1]);
        out.push_back(pixels[i]);
        out.push_back(pixels[i + 3]);
    }
    return out;
}
