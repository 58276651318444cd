/*
 * Wraps one FreeType library and one face, kept as void pointers so that the header needs no
 * FreeType types. Open must succeed before Render or the metric getters are called, since they use
 * the face unchecked. FreeType measures in 64ths of a pixel here, and each value is rounded to
 * whole pixels on the way out.
 */
#include "tools/FontRaster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{
FT_Library Library(void* library)
{
    return static_cast<FT_Library>(library);
}

FT_Face Face(void* face)
{
    return static_cast<FT_Face>(face);
}
} // namespace

NFontRaster::~NFontRaster()
{
    // The face goes first, because it belongs to the library.
    if (mFace)
        FT_Done_Face(Face(mFace));
    if (mLibrary)
        FT_Done_FreeType(Library(mLibrary));
}

bool NFontRaster::Open(const std::string& path, int pixelHeight, std::string& error)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        error = "FreeType cannot start";
        return false;
    }
    // Stored at once, so the destructor releases it even if a later step fails.
    mLibrary = library;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0)
    {
        error = "cannot open the font " + path;
        return false;
    }
    mFace = face;
    if (pixelHeight < 1 || FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelHeight)) != 0)
    {
        error = path + " cannot be drawn at " + std::to_string(pixelHeight) + " pixels";
        return false;
    }
    return true;
}

bool NFontRaster::Render(uint32_t code, NRasterGlyph& out)
{
    out = NRasterGlyph();
    FT_Face face = Face(mFace);
    const FT_UInt index = FT_Get_Char_Index(face, code);
    // Index 0 is FreeType's missing glyph, treated as a failure so that no placeholder box is
    // baked.
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0)
        return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    out.mWidth = int(bitmap.width);
    out.mHeight = int(bitmap.rows);
    out.mLeft = slot->bitmap_left;
    out.mTop = slot->bitmap_top;
    // Rounds to nearest: 672 / 64 is 10.5, and (672 + 32) >> 6 gives 11.
    out.mAdvance = int((slot->advance.x + 32) >> 6);
    out.mCoverage.resize(size_t(out.mWidth) * out.mHeight);
    for (int row = 0; row < out.mHeight; ++row)
    {
        // Rows are pitch bytes apart, which may be more than the width, so they are copied one by
        // one into a tightly packed array.
        const unsigned char* line = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
        for (int column = 0; column < out.mWidth; ++column)
            out.mCoverage[size_t(row) * out.mWidth + column] = line[column];
    }
    return true;
}

int NFontRaster::GetLineSpacing() const
{
    return int((Face(mFace)->size->metrics.height + 32) >> 6);
}

int NFontRaster::GetAscent() const
{
    // Rounds up, so no part of a row is cut off: 641 becomes 11.
    return int((Face(mFace)->size->metrics.ascender + 63) >> 6);
}

int NFontRaster::GetDescent() const
{
    // FreeType's descender is negative below the baseline, so it is negated before rounding up:
    // -130 becomes 3.
    return int((-Face(mFace)->size->metrics.descender + 63) >> 6);
}
