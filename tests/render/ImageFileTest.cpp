// The DDS and BMP readers over bytes: level layouts, strides, pixels,
// palettes, writing and reading back, and damaged files refused.

#include "render/DDSFile.h"
#include "render/NBmpImage.h"
#include "tests/render/ImageBytes.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// A plain vector lets one comparison check both the number of levels and their sizes, and prints
// them when it fails.
std::vector<uint32_t> LevelSizes(const NDDSInfo& info)
{
    std::vector<uint32_t> out;
    for (const NTextureLevel& level : info.mLevels)
        out.push_back(level.mByteSize);
    return out;
}

TEST(DDSFile, LevelsAreReadLargestFirstInBlocksOrPixels)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t format;
        std::vector<uint32_t> levels;
    };
    // DXT1 takes 8 bytes per 4x4 block, DXT3 and DXT5 take 16. An 8x8 DXT1 level has four blocks,
    // 32 bytes, and the 4x4, 2x2 and 1x1 levels still need a whole block each, 56 in all.
    // Uncompressed rows are not padded: 3x5 at 24 bits is 45 bytes, and the next level, 1x2, is 6.
    const Case cases[] = {
        {"DXT1 8x8, 4 levels", MakeDDS(8, 8, "DXT1", 0, 4, 56), kTextureFormatDXT1, {32, 8, 8, 8}},
        {"DXT1 4x4, 3 levels", MakeDDS(4, 4, "DXT1", 0, 3, 24), kTextureFormatDXT1, {8, 8, 8}},
        {"DXT5 16x8, 2 levels", MakeDDS(16, 8, "DXT5", 0, 2, 128 + 32), kTextureFormatDXT5, {128, 32}},
        {"DXT3 6x6 rounds up to whole blocks", MakeDDS(6, 6, "DXT3", 0, 1, 64), kTextureFormatDXT3, {64}},
        {"32-bit 256x256, 9 levels", MakeDDS(256, 256, nullptr, 32, 9, 349524), kTextureFormatARGB8,
         {262144, 65536, 16384, 4096, 1024, 256, 64, 16, 4}},
        {"32-bit without the mip flag reads level 0 only", MakeDDS(4, 4, nullptr, 32, -1, 64 + 16),
         kTextureFormatARGB8, {64}},
        {"24-bit 3x5, 2 levels", MakeDDS(3, 5, nullptr, 24, 2, 45 + 6), kTextureFormatXRGB8, {45, 6}},
    };
    for (const Case& c : cases)
    {
        NDDSInfo info;
        ASSERT_TRUE(ParseDDS(c.bytes.data(), c.bytes.size(), info, c.name)) << c.name;
        EXPECT_EQ(info.mFormat, c.format) << c.name;
        EXPECT_EQ(LevelSizes(info), c.levels) << c.name;
        // Level data points into the input, right after the 4-byte magic and 124-byte header, so
        // the bytes must outlive the info.
        EXPECT_EQ(info.mLevels[0].mData, c.bytes.data() + 128) << c.name;
    }
    NDDSInfo cube;
    // Data for six 8-byte faces is present, so the single level is not the result of a short file.
    const std::vector<uint8_t> bytes = MakeDDS(4, 4, "DXT1", 0, 1, 8 * 6, true);
    ASSERT_TRUE(ParseDDS(bytes.data(), bytes.size(), cube, "cube"));
    EXPECT_TRUE(cube.mCubeMap);
    EXPECT_EQ(cube.mLevels.GetCount(), 1u) << "only the first face";
}

TEST(DDSFile, DamagedFilesAreRefused)
{
    std::vector<uint8_t> badMagic = MakeDDS(4, 4, "DXT1", 0, 1, 8);
    badMagic[0] = 'X';
    std::vector<uint8_t> badSize = MakeDDS(4, 4, "DXT1", 0, 1, 8);
    // Byte 4 is the low byte of the header size, which changes from 124 to 100.
    badSize[4] = 100;
    std::vector<uint8_t> truncatedHeader = MakeDDS(4, 4, "DXT1", 0, 1, 8);
    truncatedHeader.resize(100);
    // Several cases sit one step past a limit: height 16385, 55 bytes where four levels need 56,
    // and 16383 where 64x64 needs 16384. The five-level case has its full 64 bytes, so only the
    // level count can be wrong: 8x8 is down to 1x1 after four.
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"empty", {}},
        {"cut in the header", truncatedHeader},
        {"wrong magic", badMagic},
        {"wrong header size", badSize},
        {"width 0", MakeDDS(0, 4, "DXT1", 0, 1, 8)},
        {"height over 16384", MakeDDS(4, 16385, nullptr, 32, 1, 0)},
        {"huge width", MakeDDS(0xFFFFFFFFu, 4, nullptr, 32, 1, 0)},
        {"more levels than the size has", MakeDDS(8, 8, "DXT1", 0, 5, 64)},
        {"last level missing", MakeDDS(8, 8, "DXT1", 0, 4, 55)},
        {"level 0 cut", MakeDDS(64, 64, nullptr, 32, 1, 16383)},
        {"unknown four-character code", MakeDDS(4, 4, "DXT2", 0, 1, 16)},
        {"16-bit RGB", MakeDDS(4, 4, nullptr, 16, 1, 32)},
    };
    for (const auto& [name, bytes] : cases)
    {
        NDDSInfo info;
        // No application logs here: the refusal shows on stderr all the same.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(ParseDDS(bytes.data(), bytes.size(), info, name)) << name;
        // Only the start of the message is fixed, so the reason after it can be reworded without
        // breaking the test.
        EXPECT_EQ(testing::internal::GetCapturedStderr().rfind(std::string("DDS file ") + name + " refused: ", 0), 0u)
            << name;
        // A refused file must leave no partly read header behind for a caller to use.
        EXPECT_EQ(info.mLevels.GetCount(), 0u) << name;
        EXPECT_EQ(info.mWidth, 0) << name;
    }
}

TEST(NBmpImage, StridesPadRowsToFourBytes)
{
    struct Case
    {
        int32_t width;
        int32_t bytesPerPixel;
        int32_t bitCount;
        int32_t stride;
        int32_t palette;
    };
    // At 8 bits and above the stride is the row rounded up to 4 bytes: 3 pixels of 24 bits take 9,
    // so 12. Below that, pixels are held one per byte and the stride is the number of pixels the
    // padded file row can hold: 9 pixels of 4 bits need 5 bytes, padded to 8, hence 16; one pixel
    // of 1 bit needs 4 bytes, hence 32.
    const Case cases[] = {
        {3, 3, 24, 12, 256}, {4, 3, 24, 12, 256}, {5, 4, 32, 20, 256}, {5, 1, 8, 8, 256},
        {5, 0, 4, 8, 16},    {9, 0, 4, 16, 16},   {1, 0, 1, 32, 2},
    };
    for (const Case& c : cases)
    {
        NBmpImage image;
        ASSERT_TRUE(NBmpImage::Create(image, c.width, 2, c.bytesPerPixel, c.bitCount));
        EXPECT_EQ(image.mStride, c.stride) << c.width << " at " << c.bitCount << " bits";
        EXPECT_EQ(image.mPaletteSize, c.palette) << c.width << " at " << c.bitCount << " bits";
        EXPECT_EQ(image.mImageSize, static_cast<uint32_t>(c.stride * 2));
        // The 54 bytes are the two headers; the palette is not counted in this field, even for the
        // indexed cases.
        EXPECT_EQ(image.mFileSize, image.mImageSize + 54);
        NBmpImage::Free(image);
    }
}

TEST(NBmpImage, PixelsAreAddressedFromTheTopRow)
{
    // 24-bit, 3 x 2: the file's first row is the image's bottom row.
    const std::vector<uint8_t> bytes = MakeBMP(3, 2, 24, 0, 24);
    NBmpImage image;
    ASSERT_TRUE(NBmpImage::LoadFromBytes(bytes.data(), bytes.size(), image, "rgb"));
    uint8_t rgba[4];
    // Row 1 is the bottom row, so its first pixel follows the headers directly. The file stores
    // blue, green, red, which is why red is read from offset 2.
    NBmpImage::GetPixel(image, 0, 1, rgba);
    EXPECT_EQ(rgba[0], bytes[54 + 2]);
    EXPECT_EQ(rgba[1], bytes[54 + 1]);
    EXPECT_EQ(rgba[2], bytes[54 + 0]);
    EXPECT_EQ(rgba[3], 255);
    NBmpImage::GetPixel(image, 0, 0, rgba);
    // Each 9-byte row is padded to 12, so the second file row starts 12 bytes after the first.
    EXPECT_EQ(rgba[2], bytes[54 + 12]) << "(0, 0) is the first pixel of the file's last row";
    // Column 3 is one past the last; alpha 0 tells it from a real pixel, which reads 255 here.
    NBmpImage::GetPixel(image, 3, 0, rgba);
    EXPECT_EQ(rgba[3], 0) << "outside the image";
    // The colour argument has red in its low byte and alpha in its high byte. A 24-bit image has
    // no room for the alpha 0x80, so it reads back as 255.
    NBmpImage::SetPixel(image, 2, 1, 0x80112233u);
    NBmpImage::GetPixel(image, 2, 1, rgba);
    EXPECT_EQ((std::vector<int>{rgba[0], rgba[1], rgba[2], rgba[3]}), (std::vector<int>{0x33, 0x22, 0x11, 255}));
    NBmpImage::Free(image);

    // 4-bit, width 5: each file row is 4 bytes, two pixels a byte.
    const std::vector<uint8_t> nibbles = MakeBMP(5, 1, 4, 16, 4);
    ASSERT_TRUE(NBmpImage::LoadFromBytes(nibbles.data(), nibbles.size(), image, "nibbles"));
    EXPECT_EQ(image.mStride, 8);
    // The pixels start after 54 header bytes and 16 palette entries of 4 bytes, at 118. The first
    // byte is 5, so the left pixel, in the high half, is index 0 and the next is index 5.
    const uint8_t first = nibbles[54 + 16 * 4];
    EXPECT_EQ(image.mPixels[0], first >> 4);
    EXPECT_EQ(image.mPixels[1], first & 0x0F);
    NBmpImage::GetPixel(image, 1, 0, rgba);
    const uint32_t entry = image.mPalette[first & 0x0F];
    // Palette entries have red in bits 16 to 23, the reverse of the SetPixel argument. Entry 5 is
    // made as 0x050A0F, giving red 5 and blue 15.
    EXPECT_EQ(rgba[0], (entry >> 16) & 0xFF);
    EXPECT_EQ(rgba[2], entry & 0xFF);
    NBmpImage::Free(image);
}

TEST(NBmpImage, SettingAPalettePixelStoresTheFirstNearestEntry)
{
    NBmpImage image;
    ASSERT_TRUE(NBmpImage::Create(image, 2, 2, 1, 8));
    // Two equal entries create a tie, which the lower index must win: 3, not 9.
    image.mPalette[3] = 0xFF0000; // pure red, twice
    image.mPalette[9] = 0xFF0000;
    image.mPalette[4] = 0x00FF00;
    NBmpImage::SetPixel(image, 0, 0, 0xFF0000F0u); // red 240 is nearest pure red
    NBmpImage::SetPixel(image, 1, 0, 0xFF0010FFu);
    NBmpImage::SetPixel(image, 1, 1, 0xFF00FF00u);
    // Row 0 is the top row and is stored last, so in this image of two rows it begins one stride
    // into the pixels.
    EXPECT_EQ(image.mPixels[image.mStride], 3);
    EXPECT_EQ(image.mPixels[image.mStride + 1], 3);
    EXPECT_EQ(image.mPixels[1], 4);
    NBmpImage::Free(image);
}

TEST(NBmpImage, SavedImagesReadBackPixelForPixel)
{
    TempFolder folder;
    const std::string path = folder.Path() + "/saved.bmp";
    NBmpImage image;
    ASSERT_TRUE(NBmpImage::Create(image, 5, 3, 3, 24));
    for (int32_t y = 0; y < 3; ++y)
    {
        for (int32_t x = 0; x < 5; ++x)
            NBmpImage::SetPixel(image, x, y, 0xFF000000u | uint32_t(x * 50) | uint32_t(y * 80) << 8 | 0x7Fu << 16);
    }
    ASSERT_TRUE(NBmpImage::Save(path.c_str(), image));
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Five pixels take 15 bytes, padded to 16, so three rows and the headers make 102.
    EXPECT_EQ(bytes.size(), 54u + 16u * 3u);
    NBmpImage loaded;
    ASSERT_TRUE(NBmpImage::LoadFromBytes(bytes.data(), bytes.size(), loaded, "saved"));
    for (int32_t y = 0; y < 3; ++y)
    {
        for (int32_t x = 0; x < 5; ++x)
        {
            uint8_t a[4];
            uint8_t b[4];
            NBmpImage::GetPixel(image, x, y, a);
            NBmpImage::GetPixel(loaded, x, y, b);
            EXPECT_EQ(std::vector<uint8_t>(a, a + 4), std::vector<uint8_t>(b, b + 4)) << x << "," << y;
        }
    }
    // A file that cannot be made reports it, and nothing is left behind.
    EXPECT_FALSE(NBmpImage::Save((folder.Path() + "/missing/saved.bmp").c_str(), image));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/missing"));
    NBmpImage::Free(image);
    NBmpImage::Free(loaded);
}

TEST(NBmpImage, DamagedFilesAreRefusedAndLeaveTheImageEmpty)
{
    std::vector<uint8_t> badMagic = MakeBMP(2, 2, 24, 0, 16);
    badMagic[0] = 'X';
    std::vector<uint8_t> compressed = MakeBMP(2, 2, 24, 0, 16);
    // Byte 30 is the low byte of the compression field, which is 0 for plain rows.
    compressed[30] = 1;
    std::vector<uint8_t> oldHeader = MakeBMP(2, 2, 24, 0, 16);
    // Byte 14 is the low byte of the info header's size, 40 in the files made here.
    oldHeader[14] = 12;
    std::vector<uint8_t> cutHeaders = MakeBMP(2, 2, 24, 0, 16);
    cutHeaders.resize(40);
    // The 16384x16384 case is within the size limit, so it has to be refused by comparing the
    // gigabyte it needs with the 64 bytes present. A 2x2 image at 24 bits needs two 8-byte rows,
    // so 15 bytes is one short; the 4-bit case needs 24 bytes and has 11.
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"empty", {}},
        {"headers cut", cutHeaders},
        {"wrong magic", badMagic},
        {"compressed", compressed},
        {"other header size", oldHeader},
        {"width 0", MakeBMP(0, 2, 24, 0, 16)},
        {"top-down rows", MakeBMP(2, -2, 24, 0, 16)},
        {"width over 16384", MakeBMP(16385, 1, 24, 0, 0)},
        {"a gigabyte of pixels in a tiny file", MakeBMP(16384, 16384, 32, 0, 64)},
        {"16 bits", MakeBMP(2, 2, 16, 0, 8)},
        {"last row missing", MakeBMP(2, 2, 24, 0, 15)},
        {"palette cut", MakeBMP(2, 2, 8, 100, 0)},
        {"4-bit rows missing", MakeBMP(9, 3, 4, 16, 11)},
    };
    for (const auto& [name, bytes] : cases)
    {
        NBmpImage image;
        // The width is preset so that the check for 0 below proves the failed load resets the
        // image.
        image.mWidth = 99;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(NBmpImage::LoadFromBytes(bytes.data(), bytes.size(), image, name)) << name;
        EXPECT_EQ(testing::internal::GetCapturedStderr().rfind(std::string("BMP file ") + name + " refused: ", 0), 0u)
            << name;
        // With no pixels held after a refusal, there is nothing for the test to free.
        EXPECT_EQ(image.mPixels, nullptr) << name;
        EXPECT_EQ(image.mWidth, 0) << name;
    }
}
} // namespace
