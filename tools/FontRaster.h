#pragma once
// A font file rasterised by FreeType at one pixel size, for the data build's
// font atlases and the labels of its button glyphs. Each character comes out
// as an 8-bit coverage bitmap placed by its left bearing and its top above
// the baseline, with its advance rounded to whole pixels.

#include <cstdint>
#include <string>
#include <vector>

struct NRasterGlyph
{
    int mWidth = 0;    // bitmap columns (the black box)
    int mHeight = 0;   // bitmap rows
    int mLeft = 0;     // from the pen to the first column
    int mTop = 0;      // from the baseline up to the first row
    int mAdvance = 0;  // pen step in whole pixels
    std::vector<uint8_t> mCoverage; // mWidth x mHeight, rows top-down
};

class NFontRaster
{
public:
    NFontRaster() = default;
    ~NFontRaster();
    NFontRaster(const NFontRaster&) = delete;
    NFontRaster& operator=(const NFontRaster&) = delete;

    // Opens the font file at pixelHeight pixels to the em; false with a
    // message naming the file.
    bool Open(const std::string& path, int pixelHeight, std::string& error);
    // False when the font has no glyph for code (nothing is rendered then).
    bool Render(uint32_t code, NRasterGlyph& out);
    // The font's recommended distance between baselines, in pixels.
    int GetLineSpacing() const;
    // The font's own ascent and descent (both positive), in pixels.
    int GetAscent() const;
    int GetDescent() const;

private:
    void* mLibrary = nullptr; // FT_Library
    void* mFace = nullptr;    // FT_Face
};
