#pragma once
// The font baker of the data build: a font file rendered at one pixel size
// into an atlas texture and its glyph map (".uv": the "font" tag, version,
// glyph count, the 56-byte metrics block, then 30 bytes per glyph: code, black
// box width, the cell's texture rectangle, left and right bearings).
//
// Every glyph cell is as wide as the glyph's black box and as high as the
// font (ascent + descent), with the baseline at the ascent, so the engine
// draws each character as one quad at 1:1 texel scale. Cells are packed in
// rows in code order with a gap of two pixels. Atlas pixels hold the coverage
// in all four channels, white text at full coverage.

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// One recipe line: "<name> <font file> <pixel size> <atlas size> <ranges>..."
// with ranges of hexadecimal codes "20-7E" or single codes "20AC". The
// outputs are "<name>.dds" and "<name>.uv".
struct NFontRecipe
{
    std::string mName;
    std::string mFontFile;
    int mPixelHeight = 0;
    int mAtlasSize = 0;
    std::vector<std::pair<uint32_t, uint32_t>> mRanges; // inclusive
};

struct NBakedFont
{
    std::vector<uint8_t> mAtlas; // the DDS file
    std::vector<uint8_t> mMap;   // the ".uv" file
    int mGlyphCount = 0;
};

// The recipes of a text (one a line, '#' starts a comment); false with a
// message naming the line at fault.
bool ParseFontRecipes(const std::string& text, std::vector<NFontRecipe>& out, std::string& error);
// Renders a recipe with its font file found in fontFolder. Codes the font has
// no glyph for are left out; false when nothing fits the atlas or the font
// cannot be read.
bool BakeFont(const NFontRecipe& recipe, const std::filesystem::path& fontFolder, NBakedFont& out,
              std::string& error);
