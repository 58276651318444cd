/*
 * Reads the glyph recipe into a tree of atlases, cells and shapes, then draws one atlas into the
 * bytes of a DDS file. ParseGlyphArt hangs each line on the atlas and cell read last and checks
 * how many numbers a shape has, which lets the drawing code index them unchecked. DrawGlyphAtlas
 * turns each cell into a Frame in pixels and sends its shapes, in recipe order, to DrawShape or
 * DrawText, which blend onto one shared canvas. A new shape kind needs an entry in NumberCount as
 * well as a branch in DrawShape.
 */
#include "tools/GlyphArt.h"

#include "core/TextFormat.h"
#include "tools/FontRaster.h"
#include "tools/ImageCanvas.h"

#include "tools/ToolFile.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>

namespace
{
// Numbers each shape kind takes, the colour not counted.
int NumberCount(const std::string& kind)
{
    if (kind == "disc")
        return 3;
    if (kind == "ring")
        return 4;
    if (kind == "box" || kind == "line")
        return 5;
    if (kind == "tri")
        return 6;
    // The label is a word, not a number, and is read apart from these three.
    if (kind == "text")
        return 3;
    // ParseGlyphArt takes a negative count as the sign of an unknown kind.
    return -1;
}

bool ParseColour(const std::string& text, uint32_t& out)
{
    if ((text.size() != 6 && text.size() != 8) || !ParseHexDigits(text.data(), text.size(), out))
        return false;
    // Six digits carry no alpha, so the colour is made opaque: FF8000 becomes 0xFF8000FF.
    if (text.size() == 6)
        out = out << 8 | 0xFF;
    return true;
}

// Red sits in the top byte and alpha in the lowest: 0xFF8000C0 gives 255, 128, 0 and 192.
NRGBA ToRGBA(uint32_t colour)
{
    return NRGBA{uint8_t(colour >> 24), uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour)};
}

// A cell's frame in pixels.
struct Frame
{
    float mLeft, mTop, mWidth, mHeight;

    float X(float x) const { return mLeft + x * mWidth; }
    float Y(float y) const { return mTop + y * mHeight; }
    // Lengths scale by the height alone so that a disc stays round in a wide cell: in one of 128 x
    // 64 pixels, a radius of 0.5 is 32 pixels both ways.
    float Length(float l) const { return l * mHeight; }
    // The right and bottom edges are left out: a point on an edge belongs to the cell that starts
    // there, not to the one that ends there.
    bool Contains(float x, float y) const
    {
        return x >= mLeft && y >= mTop && x < mLeft + mWidth && y < mTop + mHeight;
    }
};

// Projects the point onto the line through a and b, then measures to the nearest spot of the
// segment. From (0, 0) to (10, 0), the point (13, 4) has t = 1.3, held to 1, and so a distance of
// 5.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by)
{
    const float dx = bx - ax;
    const float dy = by - ay;
    const float lengthSquared = dx * dx + dy * dy;
    // A segment of no length would divide by zero; t = 0 measures to its one point, so such a line
    // draws as a dot.
    float t = lengthSquared > 0.0f ? ((px - ax) * dx + (py - ay) * dy) / lengthSquared : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// The sign tells on which side of the line from a to b the point lies; zero means on it.
float Cross(float ax, float ay, float bx, float by, float px, float py)
{
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// Opens the label font once for each pixel size, on first use. The fonts belong to this object, so
// a pointer from At must not outlive it.
class LabelFonts
{
public:
    explicit LabelFonts(std::string path) : mPath(std::move(path)) {}

    NFontRaster* At(int pixels, std::string& error)
    {
        // A size not seen before gets an empty slot here, and the reference lets the new font be
        // stored straight into it.
        std::unique_ptr<NFontRaster>& font = mBySize[pixels];
        if (!font)
        {
            font = std::make_unique<NFontRaster>();
            if (!font->Open(mPath, pixels, error))
                return nullptr;
        }
        return font.get();
    }

private:
    std::string mPath;
    std::map<int, std::unique_ptr<NFontRaster>> mBySize;
};

// Works in two passes, since the label can be centred only when its whole ink box is known: the
// first renders the glyphs and measures them, the second blends them at the shifted origin.
bool DrawText(NCanvas& canvas, const Frame& frame, const NGlyphShape& shape, LabelFonts& fonts, std::string& error)
{
    // The size is a fraction of the cell's height in whole pixels, at least 4: 0.6 of a 64 pixel
    // cell is 38.4, so 38.
    const int pixels = std::max(4, int(std::lround(frame.Length(shape.mNumbers[2]))));
    NFontRaster* font = fonts.At(pixels, error);
    if (!font)
        return false;
    std::vector<NRasterGlyph> glyphs;
    std::vector<int> pens;
    int pen = 0;
    // The box starts inside out so that the first glyph with ink sets all four sides; if none has
    // ink, right stays below left.
    int left = 1 << 20, right = -(1 << 20), top = 1 << 20, bottom = -(1 << 20);
    for (char c : shape.mLabel)
    {
        NRasterGlyph glyph;
        // A plain char may be signed, and without the cast a byte above 127 would reach the font
        // as a negative code.
        if (!font->Render(c == '_' ? ' ' : static_cast<unsigned char>(c), glyph))
        {
            error = std::string("the label font has no '") + c + "'";
            return false;
        }
        // A blank has no ink to widen the box but still moves the pen below.
        if (glyph.mWidth > 0)
        {
            left = std::min(left, pen + glyph.mLeft);
            right = std::max(right, pen + glyph.mLeft + glyph.mWidth);
            // mTop counts upwards from the baseline while canvas rows run downwards, hence the
            // minus.
            top = std::min(top, -glyph.mTop);
            bottom = std::max(bottom, glyph.mHeight - glyph.mTop);
        }
        pens.push_back(pen);
        pen += glyph.mAdvance;
        glyphs.push_back(std::move(glyph));
    }
    // An empty box means a label of blanks only: nothing to draw, and no error.
    if (right < left)
        return true;
    // The baseline origin that centres the ink on the point.
    const int originX = int(std::lround(frame.X(shape.mNumbers[0]) - float(left + right) * 0.5f));
    // With ink from 20 rows above the baseline down to it (top -20, bottom 0) and a point at y 32,
    // the origin is 42 and the ink fills rows 22 to 41.
    const int originY = int(std::lround(frame.Y(shape.mNumbers[1]) - float(top + bottom) * 0.5f));
    const NRGBA colour = ToRGBA(shape.mColour);
    for (size_t i = 0; i < glyphs.size(); ++i)
    {
        const NRasterGlyph& glyph = glyphs[i];
        for (int row = 0; row < glyph.mHeight; ++row)
        {
            for (int column = 0; column < glyph.mWidth; ++column)
            {
                const int x = originX + pens[i] + glyph.mLeft + column;
                const int y = originY - glyph.mTop + row;
                // Clips by the pixel's centre, so a label too wide for its cell doesn't run into
                // its neighbours.
                if (!frame.Contains(float(x) + 0.5f, float(y) + 0.5f))
                    continue;
                canvas.Blend(x, y, colour, float(glyph.mCoverage[size_t(row) * glyph.mWidth + column]) / 255.0f);
            }
        }
    }
    return true;
}

// Indexes the numbers without checking, so the shape must have as many as NumberCount gives for
// its kind.
void DrawShape(NCanvas& canvas, const Frame& frame, const NGlyphShape& shape)
{
    const std::vector<float>& n = shape.mNumbers;
    const NRGBA colour = ToRGBA(shape.mColour);
    // Joins each shape's own test with the cell's bounds, so that a shape reaching past its cell
    // leaves the neighbours alone.
    auto paint = [&](auto inside) {
        canvas.Paint(frame.mLeft, frame.mTop, frame.mLeft + frame.mWidth, frame.mTop + frame.mHeight, colour,
                     [&](float x, float y) { return frame.Contains(x, y) && inside(x, y); });
    };
    if (shape.mKind == "disc")
    {
        const float cx = frame.X(n[0]), cy = frame.Y(n[1]), r = frame.Length(n[2]);
        paint([=](float x, float y) { return std::hypot(x - cx, y - cy) <= r; });
    }
    else if (shape.mKind == "ring")
    {
        const float cx = frame.X(n[0]), cy = frame.Y(n[1]), r = frame.Length(n[2]), w = frame.Length(n[3]);
        paint([=](float x, float y) {
            const float d = std::hypot(x - cx, y - cy);
            // The width runs inwards from the outer radius; a width of at least the radius fills
            // the disc.
            return d <= r && d >= r - w;
        });
    }
    else if (shape.mKind == "box")
    {
        const float x0 = frame.X(n[0]), y0 = frame.Y(n[1]), x1 = frame.X(n[2]), y1 = frame.Y(n[3]);
        // The radius is held to half the shorter side, or opposite corners would overlap.
        const float r = std::min({frame.Length(n[4]), (x1 - x0) * 0.5f, (y1 - y0) * 0.5f});
        paint([=](float x, float y) {
            // With x0 above x1 or y0 above y1 no point passes, and the box draws nothing.
            if (x < x0 || x > x1 || y < y0 || y > y1)
                return false;
            // The distance past the box shrunk by r on every side; both parts are above zero only
            // near a corner. With r = 8, a point 2 pixels in from both sides has 6 and 6, and 72 >
            // 64 leaves it out.
            const float dx = std::max({x0 + r - x, 0.0f, x - (x1 - r)});
            const float dy = std::max({y0 + r - y, 0.0f, y - (y1 - r)});
            return dx * dx + dy * dy <= r * r;
        });
    }
    else if (shape.mKind == "tri")
    {
        const float ax = frame.X(n[0]), ay = frame.Y(n[1]), bx = frame.X(n[2]), by = frame.Y(n[3]);
        const float cx = frame.X(n[4]), cy = frame.Y(n[5]);
        paint([=](float x, float y) {
            const float d1 = Cross(ax, ay, bx, by, x, y);
            const float d2 = Cross(bx, by, cx, cy, x, y);
            const float d3 = Cross(cx, cy, ax, ay, x, y);
            const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
            const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
            // Inside, the three signs agree, whichever way round the corners are given; a zero, on
            // an edge, counts as inside.
            return !(negative && positive);
        });
    }
    else if (shape.mKind == "line")
    {
        const float ax = frame.X(n[0]), ay = frame.Y(n[1]), bx = frame.X(n[2]), by = frame.Y(n[3]);
        const float half = frame.Length(n[4]) * 0.5f;
        paint([=](float x, float y) { return SegmentDistance(x, y, ax, ay, bx, by) <= half; });
    }
}
} // namespace

// Clears out first; after a failure it may hold part of the recipe.
bool ParseGlyphArt(const std::string& text, std::vector<NGlyphAtlasArt>& out, std::string& error)
{
    out.clear();
    return ForEachRecipeLine(text, [&](std::istringstream& words, const std::string& where) {
        std::string kind;
        words >> kind;
        if (kind == "atlas")
        {
            NGlyphAtlasArt atlas;
            // The upper limit also bounds the canvas, at 4096 x 4096 x 4 bytes.
            if (!(words >> atlas.mFile >> atlas.mWidth >> atlas.mHeight) || atlas.mWidth < 1 || atlas.mHeight < 1 ||
                atlas.mWidth > 4096 || atlas.mHeight > 4096)
            {
                error = where + "expected atlas <file> <width> <height> of 1 to 4096 pixels";
                return false;
            }
            out.push_back(std::move(atlas));
            return true;
        }
        if (out.empty())
        {
            error = where + "\"" + kind + "\" before the first atlas";
            return false;
        }
        NGlyphAtlasArt& atlas = out.back();
        if (kind == "cell")
        {
            NGlyphCellArt cell;
            // A cell may touch the atlas's far edge but not cross it: u 0.75 with du 0.25 passes,
            // with du 0.5 fails.
            if (!(words >> cell.mName >> cell.mU >> cell.mV >> cell.mWidth >> cell.mHeight) || cell.mU < 0 ||
                cell.mV < 0 || cell.mWidth <= 0 || cell.mHeight <= 0 || cell.mU + cell.mWidth > 1.0f ||
                cell.mV + cell.mHeight > 1.0f)
            {
                error = where + "expected cell <name> <u> <v> <du> <dv> inside the atlas";
                return false;
            }
            atlas.mCells.push_back(std::move(cell));
            return true;
        }
        const int count = NumberCount(kind);
        if (count < 0)
        {
            error = where + "unknown shape \"" + kind + "\"";
            return false;
        }
        if (atlas.mCells.empty())
        {
            error = where + "a shape before the atlas's first cell";
            return false;
        }
        NGlyphShape shape;
        shape.mKind = kind;
        // The label is read up to the next white space, which is why a blank in it is written '_'.
        if (kind == "text" && !(words >> shape.mLabel))
        {
            error = where + "text without a label";
            return false;
        }
        shape.mNumbers.resize(size_t(count));
        for (float& value : shape.mNumbers)
        {
            // Only finiteness is checked: coordinates outside 0..1 are allowed and get clipped
            // when drawn.
            if (!(words >> value) || !std::isfinite(value))
            {
                error = where + kind + " takes " + std::to_string(count) + " numbers";
                return false;
            }
        }
        std::string colour;
        if (!(words >> colour) || !ParseColour(colour, shape.mColour))
        {
            error = where + "expected a colour RRGGBB or RRGGBBAA";
            return false;
        }
        atlas.mCells.back().mShapes.push_back(std::move(shape));
        return true;
    });
}

// Assigns out only once every shape is drawn, so a failed label leaves it as it was.
bool DrawGlyphAtlas(const NGlyphAtlasArt& atlas, const std::string& labelFont, std::vector<uint8_t>& out,
                    std::string& error)
{
    NCanvas canvas(atlas.mWidth, atlas.mHeight);
    // Shared by all cells, so labels of equal pixel size use one opened font.
    LabelFonts fonts(labelFont);
    for (const NGlyphCellArt& cell : atlas.mCells)
    {
        const Frame frame{cell.mU * float(atlas.mWidth), cell.mV * float(atlas.mHeight), cell.mWidth * float(atlas.mWidth),
                          cell.mHeight * float(atlas.mHeight)};
        for (const NGlyphShape& shape : cell.mShapes)
        {
            if (shape.mKind != "text")
                DrawShape(canvas, frame, shape);
            else if (!DrawText(canvas, frame, shape, fonts, error))
            {
                error = atlas.mFile + ", cell " + cell.mName + ": " + error;
                return false;
            }
        }
    }
    out = EncodeDDS32(canvas);
    return true;
}
