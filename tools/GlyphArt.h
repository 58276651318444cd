#pragma once
// The button glyph atlases of the data build, drawn from a recipe file: each
// atlas is a picture of cells (the rectangles the engine's glyph sets name by
// texture coordinates), and each cell is drawn from a few shapes and a text
// label. The recipe holds, one a line ('#' starts a comment):
//   atlas <file> <width> <height>
//   cell <name> <u> <v> <du> <dv>          a cell of the atlas above it
//   disc <cx> <cy> <r> <colour>            shapes of the cell above them
//   ring <cx> <cy> <r> <width> <colour>
//   box <x0> <y0> <x1> <y1> <radius> <colour>
//   tri <x0> <y0> <x1> <y1> <x2> <y2> <colour>
//   line <x0> <y0> <x1> <y1> <width> <colour>
//   text <label> <cx> <cy> <size> <colour> ('_' in the label is a blank)
// Inside a cell, x runs 0..1 across its width and y 0..1 down its height;
// radii, widths and text sizes are fractions of its height. Colours are
// hexadecimal RRGGBB or RRGGBBAA. Shapes are drawn in order, each over the
// ones before it; labels are centred on their ink.

#include <cstdint>
#include <string>
#include <vector>

struct NGlyphShape
{
    std::string mKind;   // disc, ring, box, tri, line, text
    std::string mLabel;  // text only
    std::vector<float> mNumbers;
    uint32_t mColour = 0; // RRGGBBAA
};

struct NGlyphCellArt
{
    std::string mName;
    float mU = 0.0f;
    float mV = 0.0f;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    std::vector<NGlyphShape> mShapes;
};

struct NGlyphAtlasArt
{
    std::string mFile;
    int mWidth = 0;
    int mHeight = 0;
    std::vector<NGlyphCellArt> mCells;
};

// False with a message naming the line at fault.
bool ParseGlyphArt(const std::string& text, std::vector<NGlyphAtlasArt>& out, std::string& error);
// The atlas as a DDS file, labels set in the font file labelFont.
bool DrawGlyphAtlas(const NGlyphAtlasArt& atlas, const std::string& labelFont, std::vector<uint8_t>& out,
                    std::string& error);
