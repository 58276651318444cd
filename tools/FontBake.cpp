/*
 * Turns recipe lines into baked fonts. ParseFontRecipes checks each line and collects the code
 * ranges; BakeFont then works in passes over one list of glyphs: render them all, place them, draw
 * them, and write the map. The passes can't be merged, because the cell height comes from the
 * tallest and deepest glyph and is known only once all are rendered. Positions chosen while
 * placing serve both the drawing and the texture coordinates in the map.
 */
#include "tools/FontBake.h"

#include "core/TextFormat.h"
#include "data/LittleEndian.h"
#include "tools/FontRaster.h"
#include "tools/ImageCanvas.h"

#include "tools/ToolFile.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace
{
constexpr int kGap = 2;           // pixels between cells, so filtering never reads a neighbour
constexpr uint32_t kMaxCode = 0xFFFF; // the map stores 16-bit codes

bool ParseCode(const std::string& text, uint32_t& out)
{
    // Four hexadecimal digits at most, so a parsed code can't exceed FFFF.
    return text.size() <= 4 && ParseHexDigits(text.data(), text.size(), out);
}

bool ParseRange(const std::string& word, std::pair<uint32_t, uint32_t>& out)
{
    // A word without a dash is parsed into both ends, so "20AC" becomes the range 20AC to 20AC.
    // With a dash, "20-7E" is split around it, and a reversed range such as "7E-20" is refused.
    const size_t dash = word.find('-');
    if (dash == std::string::npos)
        return ParseCode(word, out.first) && ParseCode(word, out.second);
    return ParseCode(word.substr(0, dash), out.first) && ParseCode(word.substr(dash + 1), out.second) &&
           out.first <= out.second;
}

void AppendFloat(std::vector<uint8_t>& out, float value)
{
    uint32_t bits = 0;
    // Copies the float's bit pattern, so the map holds the float itself and not a value converted
    // to an integer.
    memcpy(&bits, &value, sizeof(bits));
    AppendLE32(out, bits);
}

struct BakedGlyph
{
    uint32_t mCode = 0;
    NRasterGlyph mRaster;
    int mX = 0; // the cell's top-left in the atlas
    int mY = 0;
};
} // namespace

bool ParseFontRecipes(const std::string& text, std::vector<NFontRecipe>& out, std::string& error)
{
    out.clear();
    return ForEachRecipeLine(text, [&](std::istringstream& words, const std::string& where) {
        NFontRecipe recipe;
        if (!(words >> recipe.mName >> recipe.mFontFile >> recipe.mPixelHeight >> recipe.mAtlasSize))
        {
            error = where + "expected <name> <font file> <pixel size> <atlas size> <ranges>...";
            return false;
        }
        if (recipe.mPixelHeight < 4 || recipe.mPixelHeight > 256 || recipe.mAtlasSize < 16 ||
            recipe.mAtlasSize > 4096)
        {
            error = where + "pixel size 4 to 256 and atlas size 16 to 4096 expected";
            return false;
        }
        std::string word;
        // The rest of the line is ranges, however many there are; one bad word rejects the recipe.
        while (words >> word)
        {
            std::pair<uint32_t, uint32_t> range;
            if (!ParseRange(word, range) || range.second > kMaxCode)
            {
                error = where + "\"" + word + "\" is no hexadecimal code or range of codes";
                return false;
            }
            recipe.mRanges.push_back(range);
        }
        if (recipe.mRanges.empty())
        {
            error = where + "no characters named";
            return false;
        }
        out.push_back(std::move(recipe));
        return true;
    });
}

bool BakeFont(const NFontRecipe& recipe, const std::filesystem::path& fontFolder, NBakedFont& out,
              std::string& error)
{
    // The result is reset first and filled only after the last check, so a failed bake leaves it
    // empty.
    out = NBakedFont();
    NFontRaster raster;
    if (!raster.Open((fontFolder / recipe.mFontFile).string(), recipe.mPixelHeight, error))
        return false;

    std::vector<BakedGlyph> glyphs;
    // At least the font's own, so lines keep their height whatever characters are baked.
    int ascent = raster.GetAscent();
    int descent = raster.GetDescent();
    int maxAdvance = 0;
    int averageWidth = 0;
    for (const auto& range : recipe.mRanges)
    {
        for (uint32_t code = range.first; code <= range.second; ++code)
        {
            BakedGlyph glyph;
            glyph.mCode = code;
            // A code the font can't supply is skipped without an error; baking fails only if no
            // glyph at all is left.
            if (!raster.Render(code, glyph.mRaster))
                continue;
            // A later range naming the same code replaces it, as the reader would.
            auto same = std::find_if(glyphs.begin(), glyphs.end(), [code](const BakedGlyph& g) { return g.mCode == code; });
            // The new glyph goes to the end of the list, not into the old one's place: ranges
            // 41-43 and then 42 give the order 41, 43, 42.
            if (same != glyphs.end())
                glyphs.erase(same);
            // A blank such as the space has no bitmap and so no say in the height, but its advance
            // still counts below.
            if (glyph.mRaster.mWidth > 0)
            {
                ascent = std::max(ascent, glyph.mRaster.mTop);
                // Rows below the baseline: a bitmap of 12 rows whose top is 9 above the baseline
                // reaches 3 below it.
                descent = std::max(descent, glyph.mRaster.mHeight - glyph.mRaster.mTop);
            }
            maxAdvance = std::max(maxAdvance, glyph.mRaster.mAdvance);
            // Stays 0 when the recipe doesn't bake an 'x'.
            if (code == 'x')
                averageWidth = glyph.mRaster.mAdvance;
            glyphs.push_back(std::move(glyph));
        }
    }
    if (glyphs.empty())
    {
        error = recipe.mFontFile + " has none of the characters of " + recipe.mName;
        return false;
    }
    const int height = ascent + descent;
    const int size = recipe.mAtlasSize;

    // Rows of cells, in the order the glyphs were named.
    int x = kGap;
    int y = kGap;
    for (BakedGlyph& glyph : glyphs)
    {
        // A cell needs its gap on the right too. In an atlas of 64, a glyph 10 wide at x = 52 ends
        // at 64 with the gap and fits; at x = 53 it starts a new row.
        if (x + glyph.mRaster.mWidth + kGap > size)
        {
            x = kGap;
            y += height + kGap;
        }
        // Tested after the wrap, so it catches a glyph too wide for even an empty row (61 + 4 >
        // 64) as well as a row running past the bottom.
        if (glyph.mRaster.mWidth + 2 * kGap > size || y + height + kGap > size)
        {
            error = recipe.mName + ": " + std::to_string(glyphs.size()) + " glyphs of " +
                    std::to_string(height) + " pixels do not fit an atlas of " + std::to_string(size) + " pixels";
            return false;
        }
        glyph.mX = x;
        glyph.mY = y;
        x += glyph.mRaster.mWidth + kGap;
    }

    NCanvas atlas(size, size);
    for (const BakedGlyph& glyph : glyphs)
    {
        const NRasterGlyph& r = glyph.mRaster;
        for (int row = 0; row < r.mHeight; ++row)
        {
            // Lines the glyph up on the common baseline: with an ascent of 12 and a top of 9, its
            // first row lands on row 3 of the cell.
            const int cellRow = ascent - r.mTop + row;
            if (cellRow < 0 || cellRow >= height)
                continue;
            for (int column = 0; column < r.mWidth; ++column)
            {
                const uint8_t c = r.mCoverage[size_t(row) * r.mWidth + column];
                atlas.Set(glyph.mX + column, glyph.mY + cellRow, NRGBA{c, c, c, c});
            }
        }
    }
    out.mAtlas = EncodeDDS32(atlas);

    const int lineSpacing = raster.GetLineSpacing();
    std::vector<uint8_t>& map = out.mMap;
    map.insert(map.end(), {'f', 'o', 'n', 't'});
    AppendLE32(map, 1); // version
    AppendLE32(map, uint32_t(glyphs.size()));
    // The order is the file's layout. These 44 bytes, the four character bytes and the eight flag
    // bytes below make up the 56-byte metrics block.
    const int32_t metrics[11] = {
        height,
        ascent,
        descent,
        std::max(0, height - recipe.mPixelHeight), // internal leading
        std::max(0, lineSpacing - height),         // external leading
        averageWidth,
        maxAdvance,
        400,                                       // weight: regular
        0,                                         // overhang
        96,
        96,
    };
    for (int32_t value : metrics)
        AppendLE32(map, uint32_t(value));
    const uint32_t first = glyphs.front().mCode;
    const uint32_t last = glyphs.back().mCode;
    // One byte each, so a code above 255 is written as 255; the full codes stand in the glyph
    // records.
    map.push_back(uint8_t(std::min<uint32_t>(first, 255))); // first character
    map.push_back(uint8_t(std::min<uint32_t>(last, 255)));  // last character
    map.push_back('?');                                     // default character
    map.push_back(' ');                                     // break character
    map.insert(map.end(), {0, 0, 0, 0x22, 0, 0, 0, 0});     // not italic, underlined or struck out; variable pitch
    for (const BakedGlyph& glyph : glyphs)
    {
        const NRasterGlyph& r = glyph.mRaster;
        AppendLE16(map, uint16_t(glyph.mCode));
        AppendLE32(map, uint32_t(r.mWidth));
        // Texture coordinates are fractions of the atlas side: x = 32 in an atlas of 256 is 0.125.
        // The bottom edge uses the common height, not the bitmap's own rows, so the rectangle
        // covers the whole cell.
        AppendFloat(map, float(glyph.mX) / float(size));
        AppendFloat(map, float(glyph.mY) / float(size));
        AppendFloat(map, float(glyph.mX + r.mWidth) / float(size));
        AppendFloat(map, float(glyph.mY + height) / float(size));
        AppendLE32(map, uint32_t(int32_t(r.mLeft)));
        // What remains of the advance after the left bearing and the box: 10 - 1 - 8 leaves 1. It
        // is negative when the glyph reaches past its advance, hence the signed cast.
        AppendLE32(map, uint32_t(int32_t(r.mAdvance - r.mLeft - r.mWidth)));
    }
    out.mGlyphCount = int(glyphs.size());
    return true;
}
