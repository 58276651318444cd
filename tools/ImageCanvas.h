#pragma once
// Pictures the data build draws (font atlases, button glyph atlases): a
// canvas of straight-alpha RGBA bytes, rows top-down, that shapes and text
// are painted onto with source-over blending, and its file form, an
// uncompressed 32-bit DDS file (the engine's reader takes the format from the
// header, whatever the file is called).

#include <cstddef>
#include <cstdint>
#include <vector>

struct NRGBA
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 255;
};

class NCanvas
{
public:
    NCanvas(int width, int height); // fully transparent

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    const std::vector<uint8_t>& GetPixels() const { return mPixels; }
    const uint8_t* PixelAt(int x, int y) const { return &mPixels[(size_t(y) * mWidth + x) * 4]; }

    // Lays colour over one pixel with coverage 0..1; pixels outside are left.
    void Blend(int x, int y, NRGBA colour, float coverage);
    // Paints colour over every pixel whose centre region the predicate
    // inside(x, y) covers, sampled 4 x 4 times per pixel, within the box
    // [left, right) x [top, bottom) in pixels.
    template <class Inside>
    void Paint(float left, float top, float right, float bottom, NRGBA colour, Inside inside);
    // Writes a pixel as it is, without blending.
    void Set(int x, int y, NRGBA colour);

private:
    int mWidth;
    int mHeight;
    std::vector<uint8_t> mPixels;
};

// The canvas as an uncompressed DDS file: one level, 32 bits per pixel,
// stored blue, green, red, alpha.
std::vector<uint8_t> EncodeDDS32(const NCanvas& canvas);

template <class Inside>
void NCanvas::Paint(float left, float top, float right, float bottom, NRGBA colour, Inside inside)
{
    constexpr int kSamples = 4;
    const int x0 = left > 0.0f ? static_cast<int>(left) : 0;
    const int y0 = top > 0.0f ? static_cast<int>(top) : 0;
    const int x1 = right < float(mWidth) ? static_cast<int>(right + 1.0f) : mWidth;
    const int y1 = bottom < float(mHeight) ? static_cast<int>(bottom + 1.0f) : mHeight;
    for (int y = y0; y < y1; ++y)
    {
        for (int x = x0; x < x1; ++x)
        {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy)
            {
                for (int sx = 0; sx < kSamples; ++sx)
                {
                    const float px = float(x) + (float(sx) + 0.5f) / kSamples;
                    const float py = float(y) + (float(sy) + 0.5f) / kSamples;
                    hits += inside(px, py) ? 1 : 0;
                }
            }
            if (hits > 0)
                Blend(x, y, colour, float(hits) / (kSamples * kSamples));
        }
    }
}
