// The engine's built package holds the font and glyph atlases the engine's
// fonts and glyph sets name, and every cell they name shows something.

#include "data/NStreamMgr.h"
#include "render/DDSFile.h"
#include "render/NFontMap.h"
#include "render/NXboxGlyphs.h"
#include "tests/render/RendererFixture.h"
#include "ui/NGenGlyphs.h"
#include "ui/NPSGlyphs.h"
#include "ui/NUIGlyphs.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
class EngineGlyphDataTest : public RendererFixture
{
protected:
    EngineGlyphDataTest() { NStreamMgr::GetInstance()->AddPackageSource(VELK_PACKAGE_DIR "/Engine.npk"); }
    // The stream manager is shared by the process, so the package is dropped with it before the
    // next test.
    ~EngineGlyphDataTest() override { NStreamMgr::DestroyInstance(); }

    // Returns the whole file. A missing one is recorded as a failure under its name and comes back
    // empty; EXPECT is used because a fatal gtest assertion cannot stand in a function that
    // returns a value.
    std::vector<uint8_t> Read(const char* name)
    {
        int32_t size = 0;
        std::unique_ptr<char[]> bytes;
        EXPECT_TRUE(NStreamMgr::GetInstance()->ReadFileIfPresent(name, false, size, bytes)) << name;
        if (!bytes)
            return {};
        return std::vector<uint8_t>(bytes.get(), bytes.get() + size);
    }
};

// Opaque pixels of a rectangle of a 32-bit DDS, and a fingerprint of them.
struct Ink
{
    int mPixels = 0;
    // InkOf mixes pixel bytes into this start value one after another, so the result depends on
    // their order as well as their values.
    uint64_t mPrint = 1469598103934665603ull;
};

// Takes the rectangle as fractions of the top level and turns it into pixels with the end
// excluded: u 0.25 and du 0.125 on a width of 256 cover columns 64 to 95. The rectangle must lie
// inside the level and a pixel must take four bytes.
Ink InkOf(const NDDSInfo& dds, float u, float v, float du, float dv)
{
    Ink ink;
    const NTextureLevel& level = dds.mLevels[0];
    const int x0 = int(u * float(level.mWidth)), x1 = int((u + du) * float(level.mWidth));
    const int y0 = int(v * float(level.mHeight)), y1 = int((v + dv) * float(level.mHeight));
    for (int y = y0; y < y1; ++y)
    {
        for (int x = x0; x < x1; ++x)
        {
            const uint8_t* pixel = level.mData + (size_t(y) * level.mWidth + x) * 4;
            if (pixel[3] > 128)
                ++ink.mPixels;
            // All four bytes count, also in transparent pixels, so cells of equal shape but
            // different colour get different fingerprints.
            for (int i = 0; i < 4; ++i)
                ink.mPrint = (ink.mPrint ^ pixel[i]) * 1099511628211ull;
        }
    }
    return ink;
}

TEST_F(EngineGlyphDataTest, EveryCellOfEveryButtonGlyphSetShowsItsOwnPicture)
{
    std::vector<std::unique_ptr<NGlyphSet>> sets;
    sets.push_back(std::make_unique<NXboxGlyphs>());
    sets.push_back(std::make_unique<NGenGlyphs>());
    sets.push_back(std::make_unique<NPSGlyphs>());
    sets.push_back(std::make_unique<NUIGlyphs>());
    for (const auto& set : sets)
    {
        const std::string name = set->GetTextureName().GetText();
        SCOPED_TRACE(name);
        const std::vector<uint8_t> bytes = Read(name.c_str());
        NDDSInfo dds;
        ASSERT_TRUE(ParseDDS(bytes.data(), bytes.size(), dds, name.c_str()));
        // InkOf steps four bytes a pixel, so any other format has to stop the test here.
        ASSERT_EQ(dds.mUnitBytes, 4u);
        // Made anew for each glyph set: two sets may share a picture, two cells of one set may
        // not.
        std::set<uint64_t> prints;
        for (auto* node = set->GetCells().GetFirst(); node != nullptr; node = node->Successor())
        {
            const NGlyphCell& cell = node->GetValue();
            const Ink ink = InkOf(dds, cell.mU, cell.mV, cell.mDU, cell.mDV);
            // The cell's size in pixels. More than a twentieth must be opaque: a 64 x 64 cell has
            // 4096 pixels and needs at least 205.
            const int area = int(cell.mDU * float(dds.mWidth) * cell.mDV * float(dds.mHeight));
            EXPECT_GT(ink.mPixels, area / 20) << node->GetKey().GetText() << " is blank";
            // The insertion reports false when an earlier cell of this set already had the
            // fingerprint.
            EXPECT_TRUE(prints.insert(ink.mPrint).second) << node->GetKey().GetText() << " looks like another cell";
        }
    }
}

TEST_F(EngineGlyphDataTest, DefaultFontMapCoversPrintableAsciiWithCellsInItsAtlas)
{
    const std::vector<uint8_t> map = Read("Font_Tahoma_8_256.uv");
    NFontMapFile font;
    ASSERT_TRUE(ParseFontMap(map.data(), map.size(), font, "Font_Tahoma_8_256.uv"));
    EXPECT_EQ(font.mMetrics.mHeight, font.mMetrics.mAscent + font.mMetrics.mDescent);
    EXPECT_GE(font.mMetrics.mHeight, 11);
    EXPECT_LE(font.mMetrics.mHeight, 16);
    for (uint16_t code = 0x20; code <= 0x7E; ++code)
        EXPECT_TRUE(font.mGlyphs.Contains(code)) << "character " << code;
    EXPECT_TRUE(font.mGlyphs.Contains(0xE9)) << "accented letters for the translations";

    const std::vector<uint8_t> atlas = Read("Font_Tahoma_8_256.dds");
    NDDSInfo dds;
    ASSERT_TRUE(ParseDDS(atlas.data(), atlas.size(), dds, "Font_Tahoma_8_256.dds"));
    // The checks below use this 256 to turn texture fractions back into pixels.
    EXPECT_EQ(dds.mWidth, 256);
    for (auto* node = font.mGlyphs.GetFirst(); node != nullptr; node = node->Successor())
    {
        const NFontMapGlyph& glyph = node->GetValue();
        // A glyph from pixel 10 to pixel 17 spans 7/256 of the width, so its black box must be 7.
        EXPECT_FLOAT_EQ((glyph.mRightU - glyph.mLeftU) * 256.0f, glyph.mB) << "cell as wide as the black box";
        EXPECT_FLOAT_EQ((glyph.mBottomV - glyph.mTopV) * 256.0f, float(font.mMetrics.mHeight));
        EXPECT_LE(glyph.mBottomV, 1.0f);
    }
    const NFontMapGlyph& a = font.mGlyphs.Find('A');
    // InkOf wants a size where the map stores edges, hence the differences.
    EXPECT_GT(InkOf(dds, a.mLeftU, a.mTopV, a.mRightU - a.mLeftU, a.mBottomV - a.mTopV).mPixels, 10);
    // A blank has no black box, so its whole advance must come from the spacing before and after
    // it, checked next.
    EXPECT_EQ(font.mGlyphs.Find(' ').mB, 0.0f);
    EXPECT_GT(font.mGlyphs.Find(' ').mC + font.mGlyphs.Find(' ').mA, 0.0f) << "a blank still advances";
}
} // namespace
