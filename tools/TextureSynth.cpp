/*
 * Turns recipe text into pictures and pictures into image files. ParseTextureRecipes checks the
 * kind, size and count of numbers on each line, and SynthesizeTexture relies on those checks when
 * it indexes the numbers and picks a painter by kind; kinds not drawn here go on to
 * SynthesizeGameTexture. The painters fill an RGBA image that is already sized for them and write
 * through Put, which clamps and rounds. EncodeDDS and EncodeBMP then lay the same top-down pixels
 * out in the byte order of their format. A new kind drawn here has to be added to KnownKind, to
 * SynthesizeTexture and, if it takes numbers, to Need.
 */
#include "tools/TextureSynth.h"

#include "tools/GameTextureSynth.h"
#include "tools/ToolFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

namespace
{
// Bounds the largest image to 4096 * 4096 * 4 bytes, 64 MiB, so the 32-bit sizes in the file
// headers cannot overflow.
constexpr int kMaxSide = 4096;

// The least count of numbers a kind must bring; SynthesizeTexture indexes up to this count without
// checking again. More numbers than this are accepted.
size_t Need(const std::string& kind)
{
    if (kind == "solid")
        return 4;
    if (kind == "panel")
        return 2;
    if (kind == "highlight")
        return 1;
    if (kind == "grid")
        return 4;
    // A negative answer from GameTextureNumbers marks a kind that is not the game's; it becomes 0
    // here, as a negative value cast to size_t would be a huge demand.
    return size_t(std::max(GameTextureNumbers(kind), 0));
}

// Must accept the same kinds as the branches of SynthesizeTexture, so that a bad kind is reported
// with its line number at parsing.
bool KnownKind(const std::string& kind)
{
    return kind == "solid" || kind == "panel" || kind == "highlight" || kind == "title" || kind == "calibration" ||
           kind == "grid" || kind == "sweep" || GameTextureNumbers(kind) >= 0;
}

// Takes channels on a 0 to 255 scale. x and y must lie inside the image, as the index is not
// checked.
void Put(NSynthImage& image, int x, int y, float r, float g, float b, float a)
{
    uint8_t* pixel = &image.mPixels[(size_t(y) * size_t(image.mWidth) + size_t(x)) * 4];
    const float values[4] = {r, g, b, a};
    // Clamping comes before the cast, because converting a float outside the byte's range is
    // undefined. Adding 0.5 makes the truncation round: 127.6 gives 128, while 255.5 still gives
    // 255.
    for (int i = 0; i < 4; ++i)
        pixel[i] = uint8_t(std::clamp(values[i], 0.0f, 255.0f) + 0.5f);
}

// Distance outside a rectangle whose corners are rounded by radius (negative inside).
float RoundedDistance(float x, float y, float width, float height, float radius)
{
    // Folds the point into one quadrant and measures from the centre of that corner's arc. Only a
    // point beyond the arc's centre on both axes gets a true diagonal distance.
    const float dx = std::max(std::fabs(x - width * 0.5f) - (width * 0.5f - radius), 0.0f);
    const float dy = std::max(std::fabs(y - height * 0.5f) - (height * 0.5f - radius), 0.0f);
    // Inside the inner rectangle dx and dy are both 0, so this negative term supplies the depth.
    // In the centre of a 64 x 64 shape with radius 8 it is -24, and the result is -24 - 8 = -32,
    // the distance to the nearest side.
    const float inner = std::min(std::max(std::fabs(x - width * 0.5f) - (width * 0.5f - radius),
                                          std::fabs(y - height * 0.5f) - (height * 0.5f - radius)),
                                 0.0f);
    return std::sqrt(dx * dx + dy * dy) + inner - radius;
}

// Blends fill and border colours by one distance, so the rounded corners and the border stay
// concentric.
void Panel(NSynthImage& image, float radius, float border)
{
    for (int y = 0; y < image.mHeight; ++y)
    {
        for (int x = 0; x < image.mWidth; ++x)
        {
            // Pixels are sampled at their centres, hence the half added to x and y; this keeps the
            // shape symmetrical in the image.
            const float d = RoundedDistance(x + 0.5f, y + 0.5f, float(image.mWidth), float(image.mHeight), radius);
            // The outline gets a soft step one pixel wide: full cover at d = -0.5, half at 0, none
            // at 0.5.
            const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
            // The border's inner side is softened the same way. With a border of 2, edge is 0 at d
            // = -2.5, one half at -2 and 1 from -1.5 outwards.
            const float edge = std::clamp(d + border + 0.5f, 0.0f, 1.0f); // 1 on the border
            const float r = 24.0f + (200.0f - 24.0f) * edge;
            const float g = 32.0f + (220.0f - 32.0f) * edge;
            const float b = 64.0f + (255.0f - 64.0f) * edge;
            // The fill has alpha 200 and the border 240, both scaled by the cover at the outline.
            Put(image, x, y, r, g, b, cover * (200.0f + 40.0f * edge));
        }
    }
}

// The radius must be above zero because it divides below; SynthesizeTexture raises it to at least
// 1.
void Highlight(NSynthImage& image, float radius)
{
    for (int y = 0; y < image.mHeight; ++y)
    {
        for (int x = 0; x < image.mWidth; ++x)
        {
            const float d = RoundedDistance(x + 0.5f, y + 0.5f, float(image.mWidth), float(image.mHeight), radius);
            // Solid in the middle, fading over the radius towards the edge.
            const float alpha = std::clamp(-d / radius, 0.0f, 1.0f);
            // The colour stays white even where alpha is 0, so the fade changes only the opacity.
            Put(image, x, y, 255.0f, 255.0f, 255.0f, 255.0f * alpha);
        }
    }
}

// 5 x 7 block letters, one row a byte, bit 4 the left column.
const uint8_t* Glyph(char letter)
{
    static const uint8_t kQ[7] = {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D};
    static const uint8_t kU[7] = {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E};
    static const uint8_t kE[7] = {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F};
    static const uint8_t kN[7] = {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11};
    static const uint8_t kD[7] = {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E};
    static const uint8_t kL[7] = {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F};
    switch (letter)
    {
    case 'Q':
        return kQ;
    case 'U':
        return kU;
    case 'E':
        return kE;
    case 'N':
        return kN;
    case 'D':
        return kD;
    // L shares the default, so a letter without a case of its own also draws as an L. Changing the
    // word in Title means adding its new letters here.
    default:
        return kL;
    }
}

void Title(NSynthImage& image)
{
    const char* word = "QUENDLE";
    const int letters = int(strlen(word));
    // Cells of 6 x 9 blocks (a letter and its spacing), the word centred.
    const int block = std::max(1, std::min(image.mWidth / (letters * 6), image.mHeight / 9));
    // The last letter needs no spacing, so the word is 7 * 6 - 1 = 41 blocks wide. At 512 x 128 a
    // block is min(512 / 42, 128 / 9) = 12 pixels, the word 492 pixels and left 10.
    const int left = (image.mWidth - (letters * 6 - 1) * block) / 2;
    const int top = (image.mHeight - 7 * block) / 2;
    for (int y = 0; y < image.mHeight; ++y)
    {
        for (int x = 0; x < image.mWidth; ++x)
        {
            const int column = (x - left) / block;
            const int row = (y - top) / block;
            bool lit = false;
            // Integer division rounds towards zero, so pixels just left of or above the word would
            // also give column or row 0; testing x and y against left and top first rules them
            // out. Column 5 of each cell is the gap between letters.
            if (x >= left && y >= top && row < 7 && column < letters * 6 && column % 6 < 5)
                lit = (Glyph(word[column / 6])[row] >> (4 - column % 6)) & 1;
            // Warm at the top of the letters, deeper below; a dark rim around them.
            const float shade = float(y - top) / float(7 * block);
            if (lit)
                Put(image, x, y, 255.0f, 220.0f - 90.0f * shade, 90.0f - 60.0f * shade, 255.0f);
            else
                Put(image, x, y, 20.0f, 12.0f, 40.0f, 0.0f);
        }
    }
}

void Calibration(NSynthImage& image)
{
    // The bottom eighth of the height holds the ramp, and the disc is centred in the field above
    // it. Below 8 rows the ramp's height is 0 and no ramp is drawn.
    const int ramp = image.mHeight / 8;
    const float cx = image.mWidth * 0.5f;
    const float cy = (image.mHeight - ramp) * 0.5f;
    const float radius = std::min(float(image.mWidth), float(image.mHeight - ramp)) * 0.3f;
    for (int y = 0; y < image.mHeight; ++y)
    {
        for (int x = 0; x < image.mWidth; ++x)
        {
            float value = 0.0f;
            // Runs from 0 in the first column to exactly 255 in the last. The max keeps a picture
            // one pixel wide from dividing by zero.
            if (y >= image.mHeight - ramp)
                value = 255.0f * float(x) / float(std::max(1, image.mWidth - 1));
            else if (std::hypot(x + 0.5f - cx, y + 0.5f - cy) < radius)
                value = 16.0f; // just visible at the right brightness
            Put(image, x, y, value, value, value, 255.0f);
        }
    }
}

// Lines of colour one pixel wide every cells pixels, over a dim fill of it.
void Grid(NSynthImage& image, float r, float g, float b, int cells)
{
    for (int y = 0; y < image.mHeight; ++y)
    {
        for (int x = 0; x < image.mWidth; ++x)
        {
            // Lines fall on column and row 0 but not on the far edges unless the spacing puts them
            // there: 64 pixels with cells of 16 have lines at 0, 16, 32 and 48, so repeated tiles
            // keep an even spacing. cells must be at least 1 for the remainder.
            const bool line = x % cells == 0 || y % cells == 0;
            const float k = line ? 1.0f : 0.35f;
            Put(image, x, y, r * k, g * k, b * k, 255.0f);
        }
    }
}

// White where u + v < 0.9, black past 1.1, a smooth edge between.
void Sweep(NSynthImage& image)
{
    for (int y = 0; y < image.mHeight; ++y)
    {
        for (int x = 0; x < image.mWidth; ++x)
        {
            const float s = (x + 0.5f) / float(image.mWidth) + (y + 0.5f) / float(image.mHeight);
            // t is 1 at s = 0.9 and 0 at s = 1.1. The cubic below flattens both ends, so no crease
            // shows where the fade meets plain white or black; at s = 1.0 it gives half white.
            const float t = std::clamp((1.1f - s) / 0.2f, 0.0f, 1.0f);
            const float v = 255.0f * t * t * (3.0f - 2.0f * t);
            Put(image, x, y, v, v, v, 255.0f);
        }
    }
}

// Writes the lowest byte first by shifting, so the file does not depend on the machine's byte
// order: 124 becomes 7C 00 00 00.
void PutLe32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}
} // namespace

// Appends to out without clearing it. When a line fails, the recipes of the lines before it are
// already in out.
bool ParseTextureRecipes(const std::string& text, std::vector<NTextureRecipe>& out, std::string& error)
{
    return ForEachRecipeLine(text, [&](std::istringstream& words, const std::string& where) {
        NTextureRecipe recipe;
        if (!(words >> recipe.mName >> recipe.mKind >> recipe.mWidth >> recipe.mHeight))
        {
            error = where + "expected a kind, a width and a height";
            return false;
        }
        if (!KnownKind(recipe.mKind))
        {
            error = where + "unknown kind \"" + recipe.mKind + "\"";
            return false;
        }
        // This check has to precede the power-of-two test, which would let a side of 0 pass.
        if (recipe.mWidth < 1 || recipe.mHeight < 1 || recipe.mWidth > kMaxSide || recipe.mHeight > kMaxSide)
        {
            error = where + "sizes are 1 to " + std::to_string(kMaxSide) + " pixels";
            return false;
        }
        // A power of two has a single bit set, which subtracting 1 clears: 64 & 63 is 0, but 96 &
        // 95 is 64.
        const auto powerOfTwo = [](int side) { return (side & (side - 1)) == 0; };
        if (GameTextureHasMips(recipe.mKind) && (!powerOfTwo(recipe.mWidth) || !powerOfTwo(recipe.mHeight)))
        {
            error = where + recipe.mKind + " sides are powers of two";
            return false;
        }
        float value = 0.0f;
        while (words >> value)
            recipe.mNumbers.push_back(value);
        // Running out of words sets eof. A loop that stopped earlier met a word such as "abc" that
        // does not read as a number.
        if (!words.eof())
        {
            error = where + "not a number after the size";
            return false;
        }
        if (recipe.mNumbers.size() < Need(recipe.mKind))
        {
            error = where + recipe.mKind + " needs " + std::to_string(Need(recipe.mKind)) + " numbers";
            return false;
        }
        out.push_back(recipe);
        return true;
    });
}

// Expects a recipe that passed ParseTextureRecipes, since the numbers are indexed without a check.
// Any earlier contents of out are replaced; an unknown kind is the one failure reported.
bool SynthesizeTexture(const NTextureRecipe& recipe, NSynthImage& out, std::string& error)
{
    out.mWidth = recipe.mWidth;
    out.mHeight = recipe.mHeight;
    out.mPixels.assign(size_t(recipe.mWidth) * size_t(recipe.mHeight) * 4, 0);
    const std::vector<float>& n = recipe.mNumbers;
    if (recipe.mKind == "solid")
    {
        for (int y = 0; y < out.mHeight; ++y)
            for (int x = 0; x < out.mWidth; ++x)
                Put(out, x, y, n[0], n[1], n[2], n[3]);
    }
    else if (recipe.mKind == "panel")
        Panel(out, std::max(n[0], 1.0f), n[1]);
    else if (recipe.mKind == "highlight")
        Highlight(out, std::max(n[0], 1.0f));
    else if (recipe.mKind == "title")
        Title(out);
    else if (recipe.mKind == "calibration")
        Calibration(out);
    else if (recipe.mKind == "grid")
        Grid(out, n[0], n[1], n[2], std::max(int(n[3]), 1));
    else if (recipe.mKind == "sweep")
        Sweep(out);
    else if (GameTextureNumbers(recipe.mKind) >= 0)
        SynthesizeGameTexture(recipe, out);
    else
    {
        error = recipe.mName + ": unknown kind \"" + recipe.mKind + "\"";
        return false;
    }
    return true;
}

// The magic word and 31 header words make the 128 bytes reserved ahead of the pixels. The order
// and number of these writes is the format itself, so none can be moved or dropped.
std::vector<uint8_t> EncodeDDS(const NSynthImage& image)
{
    std::vector<uint8_t> out;
    out.reserve(128 + image.mPixels.size());
    PutLe32(out, 0x20534444);                      // "DDS "
    PutLe32(out, 124);                             // header size
    PutLe32(out, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000); // caps, height, width, pitch, pixel format
    PutLe32(out, uint32_t(image.mHeight));
    PutLe32(out, uint32_t(image.mWidth));
    PutLe32(out, uint32_t(image.mWidth) * 4); // pitch
    PutLe32(out, 0);                          // depth
    PutLe32(out, 0);                          // mip count (no flag: one level)
    // Eleven reserved words of the header.
    for (int i = 0; i < 11; ++i)
        PutLe32(out, 0);
    PutLe32(out, 32);          // pixel format size
    PutLe32(out, 0x40 | 0x1); // RGB with alpha
    PutLe32(out, 0);           // no four-character code
    PutLe32(out, 32);          // bits
    // Masks for red, green, blue and alpha within a little-endian 32-bit pixel. Blue is in the
    // lowest byte, which is why the loop at the end swaps red and blue.
    PutLe32(out, 0x00FF0000);
    PutLe32(out, 0x0000FF00);
    PutLe32(out, 0x000000FF);
    PutLe32(out, 0xFF000000);
    PutLe32(out, 0x1000); // caps: texture
    // The remaining capability words and a reserved one, all unused by a plain 2D texture.
    for (int i = 0; i < 4; ++i)
        PutLe32(out, 0);
    for (size_t i = 0; i < image.mPixels.size(); i += 4)
    {
        out.push_back(image.mPixels[i + 2]);
        out.push_back(image.mPixels[i + 1]);
        out.push_back(image.mPixels[i]);
        out.push_back(image.mPixels[i + 3]);
    }
    return out;
}

std::vector<uint8_t> EncodeBMP(const NSynthImage& image)
{
    // Rounds a row up to a multiple of four bytes: 5 pixels take 15 bytes and get a stride of 16.
    const uint32_t stride = (uint32_t(image.mWidth) * 3 + 3) & ~3u;
    const uint32_t pixelBytes = stride * uint32_t(image.mHeight);
    std::vector<uint8_t> out;
    out.reserve(54 + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    PutLe32(out, 54 + pixelBytes); // file size
    PutLe32(out, 0);               // reserved
    PutLe32(out, 54);              // pixel offset
    PutLe32(out, 40);              // info header size
    PutLe32(out, uint32_t(image.mWidth));
    PutLe32(out, uint32_t(image.mHeight)); // positive: bottom row first
    // Two 16-bit fields written as one word; the low half comes first in the file.
    PutLe32(out, 1 | (24u << 16));        // one plane, 24 bits
    PutLe32(out, 0);                       // no compression
    PutLe32(out, pixelBytes);
    // The field counts pixels per metre, and 72 / 0.0254 is about 2835.
    PutLe32(out, 2835); // 72 dots per inch
    PutLe32(out, 2835);
    PutLe32(out, 0); // no palette
    PutLe32(out, 0);
    for (int y = image.mHeight - 1; y >= 0; --y)
    {
        const uint8_t* row = image.mPixels.data() + size_t(y) * size_t(image.mWidth) * 4;
        for (int x = 0; x < image.mWidth; ++x)
        {
            out.push_back(row[x * 4 + 2]);
            out.push_back(row[x * 4 + 1]);
            out.push_back(row[x * 4]);
        }
        // Zero to three bytes of padding, which bring the row up to stride.
        out.insert(out.end(), stride - uint32_t(image.mWidth) * 3, 0);
    }
    return out;
}
