// The Direct3D build's DDS reader against the recording device: the level
// sizes it reads, where each level's bytes land (compressed levels whose
// sides are no multiple of 4 included, against the OpenGL build's reader and
// the pixels they decode to), the formats of RGB files, the six faces of a
// cube map, and damaged files refused before anything is made.

#include "platform/d3d9/d3d/D3D9Layer.h"
#include "tests/platform/d3d9/d3d/D3D9TestDevice.h"
#include "platform/d3d9/render/ND3D9TextureFile.h"
#include "render/DDSFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// A DDS header of size x size (height when given); fourCC, or 0 for RGB of
// bits bits; levels 0 leaves out the mip-count flag.
std::vector<uint8_t> Header(uint32_t width, uint32_t height, uint32_t levels, uint32_t fourCC, uint32_t bits,
                            bool cube = false)
{
    // 128 bytes hold the four-byte mark and the 124-byte header that follows it. The vector starts
    // zeroed, so each word not put below reads as 0.
    std::vector<uint8_t> file(128);
    // Writes a 32-bit word by its index from the start of the file, so word 20 lands at byte 80.
    // The damaged-file cases rely on this layout when they overwrite single bytes.
    const auto put = [&](size_t word, uint32_t value) { std::memcpy(file.data() + word * 4, &value, 4); };
    put(0, 0x20534444); // "DDS "
    put(1, 124);
    put(2, 0x1007 | (levels ? 0x20000u : 0u));
    put(3, height);
    put(4, width);
    put(7, levels);
    put(19, 32);
    // The flag and the next two words have to agree: a file with a code passes bits 0, and an RGB
    // file passes code 0 with its bit count.
    put(20, fourCC ? 0x4 : 0x40);
    put(21, fourCC);
    put(22, bits);
    put(28, cube ? 0xFE00 : 0);
    return file;
}

// Appends count bytes of value.
void Fill(std::vector<uint8_t>& file, size_t count, uint8_t value)
{
    file.insert(file.end(), count, value);
}

// Gives each test a recorder, a device made under it, and one FileTexture that Read refills. The
// tests check two things: the calls the recorder noted while a file was read, and the bytes that
// locking the finished texture gives back.
class ND3D9TextureFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The recorder goes in before the interface is made, so the interface and the device both
        // come into being with it in place.
        D3D9InstallRecorder(&mRecorder);
        mInterface = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(mInterface, nullptr);
        ASSERT_EQ(CreateTestDevice(mInterface, 64, 64, &mDevice), D3D_OK);
        // Drops whatever the setup itself recorded, so the counts and lists in a test cover the
        // reader's calls.
        mRecorder.Clear();
    }

    void TearDown() override
    {
        // The texture is released before the device because the next line wants the device's count
        // to reach 0, and a resource that still held a reference would spoil it.
        if (mRead.mTexture)
            mRead.mTexture->Release();
        EXPECT_EQ(mDevice->Release(), 0u);
        mInterface->Release();
        // The recorder is a member and dies with the fixture, so the layer must not keep its
        // address.
        D3D9InstallRecorder(nullptr);
    }

    bool Read(const std::vector<uint8_t>& file)
    {
        // One test may read several files, so the texture of the previous read is released here.
        // The pointer is not cleared, which means the reader has to overwrite it even when it
        // refuses a file. Otherwise the next Read or TearDown would release the same texture
        // twice.
        if (mRead.mTexture)
            mRead.mTexture->Release();
        HRESULT result = D3D_OK;
        return ReadDDSTexture(mDevice, file.data(), file.size(), "test.dds", mRead, result);
    }

    // rows rows of rowBytes bytes of a level of the flat texture read, each
    // taken at the lock's pitch.
    std::vector<uint8_t> LevelRows(UINT level, size_t rowBytes, size_t rows)
    {
        D3DLOCKED_RECT locked{};
        std::vector<uint8_t> bytes(rowBytes * rows);
        auto* texture = static_cast<IDirect3DTexture9*>(mRead.mTexture);
        EXPECT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        // A failed lock has already been reported above. Returning the zeroed bytes keeps the copy
        // below from reading through null.
        if (!locked.pBits)
            return bytes;
        // The pitch may be larger than rowBytes, so rows are copied one at a time and packed. The
        // result can then be compared directly with the tightly packed bytes of a file. For
        // compressed levels a row is a row of blocks, not of texels.
        for (size_t row = 0; row < rows; ++row)
            std::memcpy(bytes.data() + row * rowBytes, static_cast<const uint8_t*>(locked.pBits) + row * locked.Pitch,
                        rowBytes);
        texture->UnlockRect(level);
        return bytes;
    }

    // The first bytes of a level of the texture read (face: a cube's face).
    std::vector<uint8_t> LevelBytes(UINT level, size_t count, int face = -1)
    {
        // The pitch is ignored here, so count must stay within the first row of the level. The
        // callers ask for one 8-byte block, two 4-byte texels of a 2 x 2 picture, or one 4-byte
        // texel.
        D3DLOCKED_RECT locked{};
        std::vector<uint8_t> bytes(count);
        if (face < 0)
        {
            auto* texture = static_cast<IDirect3DTexture9*>(mRead.mTexture);
            EXPECT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
            std::memcpy(bytes.data(), locked.pBits, count);
            texture->UnlockRect(level);
        }
        else
        {
            // The cast has to match what was read: a face of 0 or more is valid only after a cube
            // file, and the default -1 only after a flat one.
            auto* texture = static_cast<IDirect3DCubeTexture9*>(mRead.mTexture);
            EXPECT_EQ(texture->LockRect(D3DCUBEMAP_FACES(face), level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
            std::memcpy(bytes.data(), locked.pBits, count);
            texture->UnlockRect(D3DCUBEMAP_FACES(face), level);
        }
        return bytes;
    }

    D3D9Recorder mRecorder;
    IDirect3D9* mInterface = nullptr;
    IDirect3DDevice9* mDevice = nullptr;
    ND3D9FileTexture mRead;
};

constexpr uint32_t kDXT1 = MAKEFOURCC('D', 'X', 'T', '1');

TEST_F(ND3D9TextureFileTest, ADxt1FileOf256With9LevelsReads64By64BlocksThenOneBlockForLevels6To8)
{
    std::vector<uint8_t> file = Header(256, 256, 9, kDXT1, 0);
    // A level needs its side divided by 4, rounded up, in each direction. Level 5 is 8 texels wide
    // and takes 2 x 2 blocks. Levels 6, 7 and 8 are 4, 2 and 1 texels wide, and each still takes
    // one whole block.
    const size_t blocks[9] = {64 * 64, 32 * 32, 16 * 16, 8 * 8, 4 * 4, 2 * 2, 1, 1, 1};
    for (uint8_t level = 0; level < 9; ++level)
        Fill(file, blocks[level] * 8, uint8_t(level + 1));
    ASSERT_TRUE(Read(file));
    // The arguments are width, height, levels, usage, format and pool. 827611204 is the decimal
    // form of kDXT1, whose four characters serve as the Direct3D format.
    EXPECT_EQ(mRecorder.Find("CreateTexture("),
              std::vector<std::string>{"CreateTexture(256, 256, 9, 0, 827611204, 1)"});
    EXPECT_EQ(mRead.mWidth, 256);
    EXPECT_EQ(mRead.mHeight, 256);
    EXPECT_EQ(mRead.mMipCount, 9);
    EXPECT_FALSE(mRead.mCube);
    // Each level holds its own bytes: the reader advanced by exactly its size.
    for (UINT level = 0; level < 9; ++level)
        EXPECT_EQ(LevelBytes(level, 8), std::vector<uint8_t>(8, uint8_t(level + 1))) << level;

    // One byte fewer is refused before a texture is made.
    file.pop_back();
    // Without this the count below would still include the texture made by the successful read
    // above.
    mRecorder.Clear();
    EXPECT_FALSE(Read(file));
    EXPECT_EQ(mRead.mTexture, nullptr);
    EXPECT_EQ(mRecorder.Count("CreateTexture("), 0u);
}

// Compressed pictures whose sides are no multiple of 4: each block of each
// level has colours and an alpha of its own, and its texels alternate between
// its two colours (and two alphas) like a chessboard.
struct BlockPicture
{
    static uint16_t Colour(uint32_t level, uint32_t bx, uint32_t by)
    {
        return uint16_t(1 + ((level * 7919 + bx * 131 + by * 17) % 65000)); // above 0: four-colour blocks
    }
    // The largest value the DXT5 cases reach is 200, at level 5 with its single block, so nothing
    // wraps. Level 0 of 37 x 23 ends at block (9, 5) with 63 + 15 = 78.
    static uint8_t Alpha(uint32_t level, uint32_t bx, uint32_t by) { return uint8_t(level * 40 + bx * 7 + by * 3); }

    // The block's bytes: DXT5 puts its alpha block (two alphas, 16 three-bit
    // indices) before the colour block (colour 0, colour 1 = black, 16
    // two-bit indices).
    static void AppendBlock(std::vector<uint8_t>& file, bool dxt5, uint32_t level, uint32_t bx, uint32_t by)
    {
        if (dxt5)
        {
            file.push_back(Alpha(level, bx, by));
            file.push_back(uint8_t(255 - Alpha(level, bx, by)));
            uint64_t indices = 0;
            // texel % 4 is the column and texel / 4 the row, so their sum is odd on every other
            // square. Texel 4 (column 0, row 1) gets index 1 and texel 5 (column 1, row 1) gets
            // index 0. Sixteen indices of three bits fill 48 bits, hence the six bytes written
            // next, lowest first.
            for (int texel = 0; texel < 16; ++texel)
                indices |= uint64_t((texel % 4 + texel / 4) % 2) << (3 * texel);
            for (int i = 0; i < 6; ++i)
                file.push_back(uint8_t(indices >> (8 * i)));
        }
        const uint16_t colour = Colour(level, bx, by);
        file.push_back(uint8_t(colour));
        file.push_back(uint8_t(colour >> 8));
        file.push_back(0);
        file.push_back(0);
        uint32_t indices = 0;
        // The same chessboard as the alpha indices, with two bits a texel, so 32 bits in four
        // bytes.
        for (int texel = 0; texel < 16; ++texel)
            indices |= uint32_t((texel % 4 + texel / 4) % 2) << (2 * texel);
        for (int i = 0; i < 4; ++i)
            file.push_back(uint8_t(indices >> (8 * i)));
    }

    // Colour (as 565) and alpha of texel (x, y) of a level's decoded blocks.
    static void Decode(const std::vector<uint8_t>& level, bool dxt5, uint32_t blocksWide, uint32_t x, uint32_t y,
                       uint16_t& colour, uint8_t& alpha)
    {
        const size_t unit = dxt5 ? 16 : 8;
        // Blocks are stored row by row, so the number of blocks across must be the rounded-up one.
        // With 10 blocks across, texel (9, 5) is in block 1 * 10 + 2 = 12, which starts at byte
        // 192 for DXT5, and is texel 1 * 4 + 1 = 5 within it.
        const uint8_t* block = level.data() + (size_t(y / 4) * blocksWide + x / 4) * unit;
        const int texel = int(y % 4 * 4 + x % 4);
        // DXT1 blocks here are of the four-colour kind, which has no transparent texel, so their
        // alpha stays at 255.
        alpha = 255;
        if (dxt5)
        {
            uint64_t indices = 0;
            for (int i = 0; i < 6; ++i)
                indices |= uint64_t(block[2 + i]) << (8 * i);
            const uint32_t index = uint32_t(indices >> (3 * texel)) & 7;
            alpha = index == 0 ? block[0] : index == 1 ? block[1] : 0; // only 0 and 1 are written
            // Steps over the alpha half, so the colour code below reads the same offsets for both
            // formats.
            block += 8;
        }
        const uint16_t colour0 = uint16_t(block[0] | block[1] << 8);
        const uint16_t colour1 = uint16_t(block[2] | block[3] << 8);
        const uint32_t indices = uint32_t(block[4] | block[5] << 8 | block[6] << 16 | uint32_t(block[7]) << 24);
        const uint32_t index = (indices >> (2 * texel)) & 3;
        // Colour gives at most 65000 and the second colour is 0, so 0xFFFF matches neither. A
        // misplaced block that yields index 2 or 3 therefore counts as wrong.
        colour = index == 0 ? colour0 : index == 1 ? colour1 : 0xFFFF; // only 0 and 1 are written
    }
};

// Each picture is checked in three ways: the OpenGL build's reader must use up the file exactly,
// each level in the texture must hold the same bytes as that reader's level, and the texels
// decoded from those bytes must show the pattern written.
TEST_F(ND3D9TextureFileTest, CompressedLevelsWhoseSidesAreNoMultipleOf4ReadAsTheOpenGLBuildReadsThem)
{
    constexpr uint32_t kDXT5 = MAKEFOURCC('D', 'X', 'T', '5');
    const struct
    {
        uint32_t width;
        uint32_t height;
        uint32_t levels;
        uint32_t fourCC;
    } cases[] = {
        {20, 20, 5, kDXT1}, // 5, 3, 2, 1, 1 blocks a side
        {12, 12, 4, kDXT1}, // 3, 2, 1, 1
        {37, 23, 6, kDXT5}, // 10 x 6, 5 x 3, 3 x 2, 1 x 1, 1 x 1, 1 x 1
        {37, 23, 1, kDXT5},
    };
    for (const auto& c : cases)
    {
        const bool dxt5 = c.fourCC == kDXT5;
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + (dxt5 ? " DXT5" : " DXT1") + ", " +
                     std::to_string(c.levels) + " levels");
        std::vector<uint8_t> file = Header(c.width, c.height, c.levels, c.fourCC, 0);
        // Sides halve rounding down and stop at 1, while blocks round up. A width of 37 gives 37,
        // 18, 9, 4, 2, 1 texels and 10, 5, 3, 1, 1, 1 blocks. Rounding blocks down would lose the
        // edge column and shift every level after it.
        for (uint32_t level = 0, w = c.width, h = c.height; level < c.levels;
             ++level, w = std::max(1u, w / 2), h = std::max(1u, h / 2))
            for (uint32_t by = 0; by < (h + 3) / 4; ++by)
                for (uint32_t bx = 0; bx < (w + 3) / 4; ++bx)
                    BlockPicture::AppendBlock(file, dxt5, level, bx, by);

        // The OpenGL build's reader takes the file whole, to its last byte.
        NDDSInfo gl;
        ASSERT_TRUE(ParseDDS(file.data(), file.size(), gl, "test.dds"));
        ASSERT_EQ(gl.mLevels.GetCount(), c.levels);
        const NTextureLevel& last = gl.mLevels[c.levels - 1];
        EXPECT_EQ(last.mData + last.mByteSize, file.data() + file.size());

        ASSERT_TRUE(Read(file));
        for (uint32_t level = 0; level < c.levels; ++level)
        {
            const NTextureLevel& expected = gl.mLevels[level];
            const uint32_t blocksWide = (uint32_t(expected.mWidth) + 3) / 4;
            const uint32_t blocksHigh = (uint32_t(expected.mHeight) + 3) / 4;
            const std::vector<uint8_t> read = LevelRows(level, blocksWide * (dxt5 ? 16u : 8u), blocksHigh);
            ASSERT_EQ(read.size(), expected.mByteSize) << "level " << level;
            EXPECT_EQ(read, std::vector<uint8_t>(expected.mData, expected.mData + expected.mByteSize))
                << "level " << level;

            // Every texel decodes to its block's colours and alphas.
            int wrong = 0;
            // Only texels inside the picture are checked, not the padding of edge blocks. At width
            // 37 the tenth block contributes one column, x = 36.
            for (uint32_t y = 0; y < uint32_t(expected.mHeight); ++y)
            {
                for (uint32_t x = 0; x < uint32_t(expected.mWidth); ++x)
                {
                    uint16_t colour = 0;
                    uint8_t alpha = 0;
                    BlockPicture::Decode(read, dxt5, blocksWide, x, y, colour, alpha);
                    // The picture's coordinates can stand in for those within a block because a
                    // block is 4 texels a side, an even number, so the chessboard runs on unbroken
                    // across block borders.
                    const bool second = (x + y) % 2 == 1;
                    const uint16_t wantColour = second ? 0 : BlockPicture::Colour(level, x / 4, y / 4);
                    const uint8_t own = BlockPicture::Alpha(level, x / 4, y / 4);
                    const uint8_t wantAlpha = !dxt5 ? 255 : second ? uint8_t(255 - own) : own;
                    // Mismatches are counted rather than reported one by one: level 0 of 37 x 23
                    // alone has 851 texels, and one message a level is enough.
                    wrong += colour != wantColour || alpha != wantAlpha;
                }
            }
            EXPECT_EQ(wrong, 0) << "level " << level << " of " << expected.mWidth << " x " << expected.mHeight;
        }
    }
}

TEST_F(ND3D9TextureFileTest, RgbFilesOf24BitsAreWidenedToX8R8G8B8And32BitsAreA8R8G8B8)
{
    struct Case
    {
        uint32_t bits;
        const char* create;
        std::vector<uint8_t> texel;
    };
    // The created format is 22 for 24-bit files and 21 for 32-bit ones. The expected texels are
    // the top row of the picture: the 24-bit case gains a 0xFF after each three bytes, and the
    // 32-bit case keeps its fourth byte.
    const Case cases[] = {
        {24, "CreateTexture(2, 2, 1, 0, 22, 1)", {10, 20, 30, 0xFF, 40, 50, 60, 0xFF}},
        {32, "CreateTexture(2, 2, 1, 0, 21, 1)", {10, 20, 30, 40, 50, 60, 70, 80}},
    };
    for (const Case& c : cases)
    {
        mRecorder.Clear();
        std::vector<uint8_t> file = Header(2, 2, 1, 0, c.bits);
        // Four texels of bits / 8 bytes, with no padding between rows: 12 bytes from 10 to 120 for
        // 24 bits, 16 bytes from 10 to 160 for 32 bits. All values differ, so a swapped or skipped
        // byte shows.
        for (uint32_t i = 0; i < 4 * c.bits / 8; ++i)
            file.push_back(uint8_t(10 + 10 * i));
        ASSERT_TRUE(Read(file)) << c.bits;
        EXPECT_EQ(mRecorder.Find("CreateTexture("), std::vector<std::string>{c.create}) << c.bits;
        EXPECT_EQ(LevelBytes(0, 8), c.texel) << c.bits;
    }
}

TEST_F(ND3D9TextureFileTest, ACubeMapFillsSixFacesInOrderEachFromItsTopLevel)
{
    std::vector<uint8_t> file = Header(4, 4, 3, 0, 32, true);
    // A face is followed by its own smaller levels before the next face starts: 64, 16 and 4
    // bytes. The fill value names both, so face 2 level 1 holds 33, and a reader that took all top
    // levels first would put wrong values in the faces.
    for (uint8_t face = 0; face < 6; ++face)
        for (uint8_t level = 0, size = 4; level < 3; ++level, size /= 2)
            Fill(file, size_t(size) * size * 4, uint8_t(face * 16 + level));
    ASSERT_TRUE(Read(file));
    EXPECT_TRUE(mRead.mCube);
    EXPECT_EQ(mRead.mMipCount, 3);
    EXPECT_EQ(mRecorder.Find("CreateCubeTexture("), std::vector<std::string>{"CreateCubeTexture(4, 3, 0, 21, 1)"});
    std::vector<std::string> locks;
    for (int face = 0; face < 6; ++face)
        for (int level = 0; level < 3; ++level)
            locks.push_back("cube#1.LockRect(" + std::to_string(face) + ", " + std::to_string(level) + ", 0)");
    // Compared before the bytes are read back, because LevelBytes locks the same cube and would
    // add its own locks to the list.
    EXPECT_EQ(mRecorder.Find("cube#1.LockRect("), locks);
    for (int face = 0; face < 6; ++face)
        for (UINT level = 0; level < 3; ++level)
            EXPECT_EQ(LevelBytes(level, 4, face), std::vector<uint8_t>(4, uint8_t(face * 16 + level)))
                << face << "." << level;
}

TEST_F(ND3D9TextureFileTest, DamagedFilesAreRefusedBeforeATextureIsMade)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> file;
    };
    // The header asks for a full chain of 15 levels whose top level alone is 16384 * 16384 * 4
    // bytes, 1 GiB, while 4096 bytes follow. The reader has to weigh the claimed size against the
    // file before it makes anything.
    std::vector<uint8_t> huge = Header(16384, 16384, 15, 0, 32);
    Fill(huge, 4096, 1);
    std::vector<uint8_t> garbage(128, 0xFF);
    const Case cases[] = {
        {"empty", {}},
        {"127 bytes", std::vector<uint8_t>(127, 0)},
        {"garbage header", garbage},
        {"zero width", Header(0, 4, 1, 0, 32)},
        {"too wide", Header(16385, 4, 1, 0, 32)},
        {"mip count 0 with its flag", [] {
             std::vector<uint8_t> file = Header(4, 4, 1, 0, 32);
             // Byte 28 is the low byte of word 7, the level count. The flag in word 2 stays set,
             // because the header was built with one level.
             file[28] = 0;
             return file;
         }()},
        {"more levels than the size has", Header(4, 4, 4, 0, 32)},
        {"unknown code", Header(4, 4, 1, MAKEFOURCC('A', 'T', 'I', '2'), 0)},
        {"16-bit RGB", Header(4, 4, 1, 0, 16)},
        {"neither code nor RGB", [] {
             std::vector<uint8_t> file = Header(4, 4, 1, 0, 32);
             // Byte 80 is the low byte of word 20. Clearing it removes the RGB flag and sets no
             // other.
             file[80] = 0;
             return file;
         }()},
        {"a cube of unequal sides", Header(8, 4, 1, 0, 32, true)},
        {"huge and truncated", huge},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(Read(c.file)) << c.what;
        EXPECT_EQ(mRead.mTexture, nullptr) << c.what;
    }
    // The recorder is not cleared between the cases, so these two counts speak for all of them
    // together.
    EXPECT_EQ(mRecorder.Count("CreateTexture("), 0u);
    EXPECT_EQ(mRecorder.Count("CreateCubeTexture("), 0u);
}
} // namespace
