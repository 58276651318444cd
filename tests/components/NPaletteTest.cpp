/*
 * Checks how palette bytes are parsed, how colours are looked up by a packed key and how marker
 * colours are written into an image palette. PaletteBytes builds small palettes in memory, while
 * the first test reads a real file from the package directory. The bytes go through
 * ReadPaletteFile for the raw header and entries, or into an NPalette whose ToFloatColor turns a
 * 24-bit key or a special code into floats. The tests share no state.
 */
#include "components/NPalette.h"

#include "components/NSpriteComponent.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

namespace
{
// Writes a 24-byte header, then the entries. The two size fields stay at 1044 and 1032 however
// many entries follow, so a test can let the count disagree with the bytes really present.
std::vector<uint8_t> PaletteBytes(int16_t count, std::vector<uint8_t> entries)
{
    std::vector<uint8_t> bytes = {'R', 'I', 'F', 'F', 0x14, 0x04, 0, 0, 'P', 'A', 'L', ' ', 'd', 'a', 't', 'a',
                                  0x08, 0x04, 0, 0, 0x00, 0x03};
    // The count is stored low byte first, and a negative one keeps its bit pattern: -5 becomes FB
    // FF.
    bytes.push_back(static_cast<uint8_t>(count & 0xFF));
    bytes.push_back(static_cast<uint8_t>((count >> 8) & 0xFF));
    bytes.insert(bytes.end(), entries.begin(), entries.end());
    return bytes;
}

TEST(NPalette, TheGeneratedFileHoldsFiftySixDistinctColours)
{
    std::ifstream file(VELK_PACKAGE_DIR "/nes_palette_w_trans.pal", std::ios::binary);
    ASSERT_TRUE(file.good());
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 1048u); // 24 header bytes, 256 entries of 4
    NPaletteFile header;
    EXPECT_EQ(ReadPaletteFile(bytes, header), 256);
    EXPECT_EQ(header.mRiffSize, 1044u);
    EXPECT_EQ(header.mChunkSize, 1032u);
    EXPECT_EQ(header.mVersion, 0x0300);
    const NPalette palette(bytes);
    std::set<uint32_t> keys;
    for (int i = 0; i < NPalette::kColours; ++i)
    {
        const uint8_t* colour = palette.GetColour8(i);
        // Alpha is left out of the key, so cells that differ only in alpha share one. The alpha
        // check below therefore also needs cells with the same key to have the same alpha.
        const uint32_t key = (uint32_t(colour[0]) << 16) | (uint32_t(colour[1]) << 8) | colour[2];
        keys.insert(key);
        const Vec4 value = palette.ToFloatColor(key);
        EXPECT_FLOAT_EQ(value.x, colour[0] / 255.0f);
        EXPECT_FLOAT_EQ(value.w, colour[3] / 255.0f);
    }
    EXPECT_EQ(keys.size(), 56u);
}

TEST(NPalette, SpecialCodesAndUnknownKeys)
{
    const NPalette palette(PaletteBytes(1, {10, 20, 30, 255}));
    const Vec4 grey = palette.ToFloatColor(kSubpaletteLightGrey);
    EXPECT_FLOAT_EQ(grey.x, 0.667f);
    EXPECT_FLOAT_EQ(palette.ToFloatColor(kSubpaletteWhite).y, 1.0f);
    EXPECT_FLOAT_EQ(palette.ToFloatColor(kSubpaletteDarkGrey).z, 0.333f);
    // The low 24 bits, 0x123456, do not show in the result: this key gives opaque black.
    const Vec4 black = palette.ToFloatColor(0xFF123456u);
    EXPECT_EQ(black.x + black.y + black.z, 0.0f);
    EXPECT_FLOAT_EQ(black.w, 1.0f);
    // A colour the palette does not hold comes back as magenta rather than as an error.
    const Vec4 magenta = palette.ToFloatColor(0x00ABCDEFu);
    EXPECT_FLOAT_EQ(magenta.x, 1.0f);
    EXPECT_FLOAT_EQ(magenta.y, 0.0f);
    EXPECT_FLOAT_EQ(magenta.z, 1.0f);
    EXPECT_FLOAT_EQ(palette.ToFloatColor(0x000A141Eu).y, 20.0f / 255.0f);
    // The cells the file did not fill stay opaque black under key 0.
    EXPECT_FLOAT_EQ(palette.ToFloatColor(0).w, 1.0f);
}

// The same entry bytes (10, 20, 30, 255): red first, or as a D3DCOLOR word
// blue first; the key is red x 65536 + green x 256 + blue either way and the
// bytes are kept as the file holds them.
TEST(NPalette, EntriesReadInTheRenderersColourOrder)
{
    struct Case
    {
        bool mD3DColours;
        uint32_t mKey;
        float mRed;
        float mBlue;
    };
    for (const Case c : {Case{false, 0x0A141Eu, 10.0f, 30.0f}, Case{true, 0x1E140Au, 30.0f, 10.0f}})
    {
        const NPalette palette(PaletteBytes(1, {10, 20, 30, 255}), c.mD3DColours);
        const Vec4 colour = palette.ToFloatColor(c.mKey);
        EXPECT_FLOAT_EQ(colour.x, c.mRed / 255.0f) << c.mD3DColours;
        EXPECT_FLOAT_EQ(colour.y, 20.0f / 255.0f) << c.mD3DColours;
        EXPECT_FLOAT_EQ(colour.z, c.mBlue / 255.0f) << c.mD3DColours;
        EXPECT_EQ(palette.GetColour8(0)[0], 10) << c.mD3DColours;
    }
}

TEST(NPalette, CountsAreHeldToTheBufferAndTheBytes)
{
    struct Case
    {
        int16_t count;
        size_t entryBytes;
        int32_t read;
    };
    // A negative count reads nothing. 32000 stops at the 256 entries of the buffer although 2000
    // bytes would hold 500, and 41 bytes give 10 whole entries with the odd byte dropped.
    for (const Case c : {Case{-5, 40, 0}, Case{32000, 2000, 256}, Case{100, 41, 10}, Case{3, 12, 3}})
    {
        NPaletteFile file;
        EXPECT_EQ(ReadPaletteFile(PaletteBytes(c.count, std::vector<uint8_t>(c.entryBytes, 7)), file), c.read)
            << c.count;
        // The last alpha is 7 only when all 256 entries were filled; otherwise its preset 255
        // remains.
        EXPECT_EQ(file.mEntries[255][3], c.read == 256 ? 7 : 255);
    }
    NPaletteFile empty;
    EXPECT_EQ(ReadPaletteFile({}, empty), 0);
    // The entry count in the struct keeps its preset 256 on empty input, so callers must use the
    // return value to learn how much was read.
    EXPECT_EQ(empty.mEntryCount, 256);
}

TEST(NPalette, TheLaterOfTwoEqualColoursTakesTheKey)
{
    NPalette palette(PaletteBytes(0, {}));
    const uint8_t red[4] = {200, 0, 0, 255};
    // 200 is 0xC8, so both colours have the key 0x00C80000, and the one added last decides the
    // alpha.
    const uint8_t redHalf[4] = {200, 0, 0, 128};
    palette.AddColour(red, 0, 0);
    palette.AddColour(redHalf, 13, 3);
    EXPECT_FLOAT_EQ(palette.ToFloatColor(0x00C80000u).w, 128.0f / 255.0f);
}

TEST(SubpaletteHook, EntriesZeroSixteenAndThirtyTwoBecomeRedGreenBlue)
{
    uint8_t entries[40][4] = {};
    ApplySubpaletteHook(entries, 40);
    // The markers are written blue first: byte 2 is red, byte 1 green and byte 0 blue.
    EXPECT_EQ(entries[0][2], 255);
    EXPECT_EQ(entries[16][1], 255);
    EXPECT_EQ(entries[32][0], 255);
    EXPECT_EQ(entries[0][0] + entries[16][0] + entries[32][2], 0);
    uint8_t few[20][4] = {};
    ApplySubpaletteHook(few, 20); // entry 32 is beyond the image's palette
    EXPECT_EQ(few[16][1], 255);
}
} // namespace
