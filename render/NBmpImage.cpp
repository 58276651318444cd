/*
 * Reads, writes, creates and edits bitmaps held in an NBmpImage record that owns its pixels and
 * palette through raw pointers. LoadFromBytes checks the headers and the space for palette and
 * rows, has Create allocate the buffers, then copies the data in, widening 4-bit pixels to a byte
 * each. GetPixel and SetPixel share PixelAt, which turns top-left coordinates into an address in
 * the bottom-up rows. Free is the one place that deletes the buffers, and loading and Create call
 * it first, so the record passed in must already be initialised.
 */
#include "render/NBmpImage.h"

#include "core/NLog.h"
#include "data/LittleEndian.h"
#include "data/NStreamMgr.h"
#include "platform/Platform.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr size_t kHeadersBytes = 54; // file header 14, info header 40
constexpr uint16_t kTypeBM = 0x4D42;
constexpr int32_t kMaxSize = 16384;

bool Refuse(NBmpImage& image, const char* name, const char* reason)
{
    // Frees the record before reporting, so every refusal leaves an empty image.
    NBmpImage::Free(image);
    char line[512];
    snprintf(line, sizeof(line), "BMP file %s refused: %s", name ? name : "(unnamed)", reason);
    ReportFileProblem(line);
    return false;
}

// Adding 3 and clearing the two low bits gives the next multiple of 4: 5 becomes 8, and 8 stays 8.
int32_t RoundUpTo4(int32_t value)
{
    return (value + 3) & ~3;
}

// The bytes of one row in memory: below 8 bits a pixel, one byte a pixel
// over the padded row of the file.
int32_t RowStride(int32_t width, int32_t bytesPerPixel, int32_t bitCount)
{
    // For width 5 at 4 bits, 20 bits take 3 bytes, padded to 4 in the file, which hold 8 pixels
    // and so 8 bytes in memory.
    if (bitCount >= 1 && bitCount <= 7)
        return RoundUpTo4((width * bitCount + 7) / 8) * 8 / bitCount;
    // Five pixels of 3 bytes are 15 bytes, padded to 16.
    return RoundUpTo4(width * bytesPerPixel);
}

// The bytes of pixel (x, y), (0, 0) the top-left, or null outside the image.
uint8_t* PixelAt(const NBmpImage& image, int32_t x, int32_t y)
{
    // The null test also covers an empty record; callers treat a null result as outside the image.
    if (!image.mPixels || x < 0 || y < 0 || x >= image.mWidth || y >= image.mHeight)
        return nullptr;
    // Rows are stored bottom first, so y is flipped: in an image 3 high, y 0 is stored row 2 and y
    // 2 is stored row 0.
    return image.mPixels + static_cast<size_t>(image.mHeight - y - 1) * static_cast<size_t>(image.mStride) +
           static_cast<size_t>(x) * static_cast<size_t>(image.mBytesPerPixel);
}
} // namespace

bool NBmpImage::Load(const char* name, NBmpImage& image)
{
    // Freed before the read, so a missing file leaves an empty image too; that case returns false
    // without a line logged here.
    Free(image);
    int32_t size = 0;
    std::unique_ptr<char[]> bytes;
    if (!name || !NStreamMgr::GetInstance()->ReadFile(name, false, size, bytes) || size < 0)
        return false;
    return LoadFromBytes(reinterpret_cast<const uint8_t*>(bytes.get()), static_cast<size_t>(size), image, name);
}

bool NBmpImage::LoadFromBytes(const uint8_t* bytes, size_t size, NBmpImage& image, const char* name)
{
    Free(image);
    // The fixed header reads below reach up to byte 54, so this check has to come before them.
    if (!bytes || size < kHeadersBytes)
        return Refuse(image, name, "shorter than its headers");
    const uint8_t* p = bytes;
    const uint16_t type = LoadLE16(p);
    const uint32_t fileSize = LoadLE32(p + 2);
    const uint16_t reserved1 = LoadLE16(p + 6);
    const uint16_t reserved2 = LoadLE16(p + 8);
    const uint32_t pixelOffset = LoadLE32(p + 10);
    const uint32_t headerSize = LoadLE32(p + 14);
    const int32_t width = static_cast<int32_t>(LoadLE32(p + 18));
    const int32_t height = static_cast<int32_t>(LoadLE32(p + 22));
    const uint16_t planes = LoadLE16(p + 26);
    const uint16_t bitCount = LoadLE16(p + 28);
    const uint32_t compression = LoadLE32(p + 30);
    if (type != kTypeBM)
        return Refuse(image, name, "no \"BM\" magic");
    if (headerSize != 40 || planes != 1 || compression != 0)
        return Refuse(image, name, "not an uncompressed bitmap with the 40-byte header");
    // Sizes are read as signed, so a negative height, which marks a top-down bitmap, is refused
    // here. The upper limit keeps stride times rows at 1 GiB or less.
    if (width < 1 || height < 1 || width > kMaxSize || height > kMaxSize)
        return Refuse(image, name, "width or height outside 1 to 16384");
    if (bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
        return Refuse(image, name, "bit count other than 4, 8, 24 and 32");

    // The palette and the rows follow the headers directly; they must all be
    // there before anything is made for them.
    const size_t stride = static_cast<size_t>(RowStride(width, bitCount < 8 ? 1 : bitCount / 8, bitCount));
    // Turns the memory stride back into the file's padded row: at 4 bits a stride of 8 is 4 bytes
    // in the file.
    const size_t rowBytes = bitCount < 8 ? stride * bitCount / 8 : stride;
    // Four bytes an entry: 64 for 4-bit files, 1024 for 8-bit files, none above that.
    const size_t paletteBytes = bitCount <= 8 ? (size_t{1} << bitCount) * 4 : 0;
    const size_t rows = static_cast<size_t>(height);
    // Must precede the row check, whose subtraction would wrap round if the palette were larger
    // than what is left.
    if (paletteBytes > size - kHeadersBytes)
        return Refuse(image, name, "file ends inside its palette");
    if (rowBytes * rows > size - kHeadersBytes - paletteBytes)
        return Refuse(image, name, "file ends before its last row");

    // The sizes already passed the limits Create tests. For 4-bit files bitCount / 8 is 0, which
    // Create replaces with 1.
    Create(image, width, height, bitCount / 8, bitCount);
    // The file's own header values replace those Create worked out. The bit count is not among
    // them: it stays 8 for a 4-bit file, matching the bytes in memory.
    image.mType = type;
    image.mFileSize = fileSize;
    image.mReserved1 = reserved1;
    image.mReserved2 = reserved2;
    image.mPixelOffset = pixelOffset;
    image.mImageSize = LoadLE32(p + 34);
    image.mPixelsPerMetreX = static_cast<int32_t>(LoadLE32(p + 38));
    image.mPixelsPerMetreY = static_cast<int32_t>(LoadLE32(p + 42));
    image.mColoursUsed = LoadLE32(p + 46);
    image.mImportantColours = LoadLE32(p + 50);

    const uint8_t* in = bytes + kHeadersBytes;
    // Create sets the palette size to 256 even for 24- and 32-bit images, which have no palette,
    // so the pointer is tested as well.
    for (int32_t i = 0; i < image.mPaletteSize && image.mPalette; ++i, in += 4)
        image.mPalette[i] = LoadLE32(in);
    if (bitCount >= 8)
    {
        // From 8 bits up, a row in memory has the same padded length as in the file, so one copy
        // takes them all.
        memcpy(image.mPixels, in, stride * rows);
        return true;
    }
    // Two pixels a byte, the high four bits on the left.
    for (size_t row = 0; row < rows; ++row)
    {
        const uint8_t* rowIn = in + row * rowBytes;
        uint8_t* out = image.mPixels + row * stride;
        // Padding is unpacked too, which fills the stride exactly, as it is twice rowBytes. A byte
        // 0x3A becomes 3, then 10.
        for (size_t i = 0; i < rowBytes; ++i)
        {
            out[2 * i] = static_cast<uint8_t>(rowIn[i] >> 4);
            out[2 * i + 1] = static_cast<uint8_t>(rowIn[i] & 0x0F);
        }
    }
    return true;
}

bool NBmpImage::Save(const char* path, const NBmpImage& image)
{
    // Nothing to write or nowhere to write it: false without a logged line.
    if (!path || !image.mPixels)
        return false;
    std::vector<uint8_t> out;
    const size_t pixelBytes = static_cast<size_t>(image.mStride) * static_cast<size_t>(image.mHeight);
    out.reserve(kHeadersBytes + static_cast<size_t>(image.mPaletteSize) * 4 + pixelBytes);
    // The headers go out field by field in the order and widths LoadFromBytes reads them, which
    // keeps struct padding and the machine's byte order out of the file.
    AppendLE16(out, image.mType);
    AppendLE32(out, image.mFileSize);
    AppendLE16(out, image.mReserved1);
    AppendLE16(out, image.mReserved2);
    AppendLE32(out, image.mPixelOffset);
    AppendLE32(out, image.mHeaderSize);
    AppendLE32(out, static_cast<uint32_t>(image.mInfoWidth));
    AppendLE32(out, static_cast<uint32_t>(image.mInfoHeight));
    AppendLE16(out, image.mPlanes);
    AppendLE16(out, image.mBitCount);
    AppendLE32(out, image.mCompression);
    AppendLE32(out, image.mImageSize);
    AppendLE32(out, static_cast<uint32_t>(image.mPixelsPerMetreX));
    AppendLE32(out, static_cast<uint32_t>(image.mPixelsPerMetreY));
    AppendLE32(out, image.mColoursUsed);
    AppendLE32(out, image.mImportantColours);
    if (image.mBitCount == 8 && image.mPalette)
    {
        for (int32_t i = 0; i < image.mPaletteSize; ++i)
            AppendLE32(out, image.mPalette[i]);
    }
    // Rows are already bottom-up and padded, so they are written as they lie in memory.
    out.insert(out.end(), image.mPixels, image.mPixels + pixelBytes);
    if (PlatformReplaceFile(path, out.data(), out.size()))
        return true;
    char line[512];
    snprintf(line, sizeof(line), "BMP file %s could not be written", path);
    ReportFileProblem(line);
    return false;
}

bool NBmpImage::Create(NBmpImage& image, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t bitCount)
{
    Free(image);
    if (width < 1 || height < 1 || width > kMaxSize || height > kMaxSize)
        return false;
    image.mPaletteSize = 256;
    // Below 8 bits the caller's bytesPerPixel is ignored; the palette has two to the power of
    // bitCount entries, 16 for 4 bits.
    if (bitCount >= 1 && bitCount <= 7)
    {
        image.mPaletteSize = 1 << bitCount;
        bytesPerPixel = 1;
    }
    if (bytesPerPixel < 1 || bytesPerPixel > 4)
        return false;
    image.mStride = RowStride(width, bytesPerPixel, bitCount);
    image.mWidth = width;
    image.mHeight = height;
    image.mBytesPerPixel = bytesPerPixel;

    image.mType = kTypeBM;
    image.mPixelOffset = 54 + (bytesPerPixel == 1 ? static_cast<uint32_t>(image.mPaletteSize) * 4 : 0);
    image.mImageSize = static_cast<uint32_t>(image.mStride) * static_cast<uint32_t>(height);
    image.mFileSize = image.mImageSize + 54;
    image.mHeaderSize = 40;
    image.mInfoWidth = width;
    image.mInfoHeight = height;
    image.mPlanes = 1;
    // Describes the pixels as held in memory, not the bitCount asked for.
    image.mBitCount = static_cast<uint16_t>(bytesPerPixel * 8);

    // The trailing brackets zero the buffer; the casts make the product a size_t.
    image.mPixels = new uint8_t[static_cast<size_t>(image.mStride) * static_cast<size_t>(height)]();
    if (bytesPerPixel == 1)
        image.mPalette = new uint32_t[static_cast<size_t>(image.mPaletteSize)]();
    return true;
}

void NBmpImage::GetPixel(const NBmpImage& image, int32_t x, int32_t y, uint8_t out[4])
{
    // Set before the lookup, so a pixel outside the image reads as four zeros.
    out[0] = out[1] = out[2] = out[3] = 0;
    const uint8_t* p = PixelAt(image, x, y);
    if (!p)
        return;
    // Pixels are stored blue first, so red and blue change places on the way out; formats without
    // alpha report 255.
    switch (image.mBytesPerPixel)
    {
    case 4:
        out[0] = p[2];
        out[1] = p[1];
        out[2] = p[0];
        out[3] = p[3];
        break;
    case 3:
        out[0] = p[2];
        out[1] = p[1];
        out[2] = p[0];
        out[3] = 255;
        break;
    case 1:
        if (image.mPalette && image.mPaletteSize > 0)
        {
            // The remainder keeps an index inside a short palette: with 16 entries, index 18 reads
            // entry 2. An entry 0x00FF8000 gives red 255, green 128, blue 0.
            const uint32_t entry = image.mPalette[p[0] % image.mPaletteSize];
            out[0] = static_cast<uint8_t>(entry >> 16);
            out[1] = static_cast<uint8_t>(entry >> 8);
            out[2] = static_cast<uint8_t>(entry);
        }
        else
        {
            out[0] = out[1] = out[2] = p[0];
        }
        out[3] = 255;
        break;
    default:
        break;
    }
}

void NBmpImage::SetPixel(NBmpImage& image, int32_t x, int32_t y, uint32_t colour)
{
    uint8_t* p = PixelAt(image, x, y);
    if (!p)
        return;
    // Here red is in the low byte, the reverse of a palette entry, where blue is; the two must not
    // be compared whole.
    const uint8_t red = static_cast<uint8_t>(colour);
    const uint8_t green = static_cast<uint8_t>(colour >> 8);
    const uint8_t blue = static_cast<uint8_t>(colour >> 16);
    const uint8_t alpha = static_cast<uint8_t>(colour >> 24);
    switch (image.mBytesPerPixel)
    {
    case 1:
        if (image.mPalette && image.mPaletteSize > 0)
        {
            int32_t nearest = 0;
            float best = 0.0f;
            // Searches for the smallest squared distance in red, green and blue; alpha plays no
            // part. For grey 100, black is 30000 away and white 72075, so black wins.
            for (int32_t i = 0; i < image.mPaletteSize; ++i)
            {
                const uint32_t entry = image.mPalette[i];
                const float dr = float(int32_t((entry >> 16) & 0xFF) - red);
                const float dg = float(int32_t((entry >> 8) & 0xFF) - green);
                const float db = float(int32_t(entry & 0xFF) - blue);
                const float distance = dr * dr + dg * dg + db * db;
                // The first entry always sets the mark; the strict comparison then gives ties to
                // the lower index.
                if (i == 0 || distance < best)
                {
                    nearest = i;
                    best = distance;
                }
            }
            p[0] = static_cast<uint8_t>(nearest);
        }
        else
        {
            p[0] = red;
        }
        break;
    case 3:
    case 4:
        p[0] = blue;
        p[1] = green;
        p[2] = red;
        if (image.mBytesPerPixel == 4)
            p[3] = alpha;
        break;
    default:
        break;
    }
}

void NBmpImage::Free(NBmpImage& image)
{
    delete[] image.mPixels;
    delete[] image.mPalette;
    // Clearing the pointers makes a second Free harmless. A plain copy of the record shares the
    // buffers, so only one of the two may be freed.
    image = NBmpImage();
}
