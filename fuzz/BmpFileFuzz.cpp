// BMP images come from files next to the program (the splash picture,
// textures): any bytes must load or be refused, and a loaded image must hold
// every pixel its size names.

#include "fuzz/FuzzInput.h"

#include "render/NBmpImage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

int FuzzOneInput(const uint8_t* data, size_t size)
{
    NBmpImage image;
    if (!NBmpImage::LoadFromBytes(data, size, image, "fuzz.bmp"))
    {
        if (image.mPixels || image.mPalette)
            std::abort();
        return 0;
    }
    if (image.mWidth < 1 || image.mHeight < 1 || image.mStride < image.mWidth * image.mBytesPerPixel)
        std::abort();
    for (int32_t y = 0; y < image.mHeight; ++y)
    {
        for (int32_t x = 0; x < image.mWidth; ++x)
        {
            uint8_t rgba[4];
            NBmpImage::GetPixel(image, x, y, rgba);
            const uint32_t colour = uint32_t(rgba[0]) | uint32_t(rgba[1]) << 8 | uint32_t(rgba[2]) << 16 |
                                    uint32_t(rgba[3]) << 24;
            NBmpImage::SetPixel(image, x, y, colour);
        }
    }
    NBmpImage::Free(image);
    return 0;
}
