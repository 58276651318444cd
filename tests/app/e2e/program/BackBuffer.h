#pragma once
// The test builds of the program save the back buffer before the swap.

#include "render/NBmpImage.h"

#include <GL/glew.h>

#include <cstdint>
#include <string>
#include <vector>

// The back buffer of width x height as a 24-bit BMP file, top row first;
// false when it could not be written.
inline bool SaveBackBuffer(const std::string& path, int width, int height)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    NBmpImage image;
    if (!NBmpImage::Create(image, width, height, 3, 24))
        return false;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const uint8_t* pixel = &pixels[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4];
            NBmpImage::SetPixel(image, x, y, uint32_t(pixel[0]) | uint32_t(pixel[1]) << 8 | uint32_t(pixel[2]) << 16);
        }
    }
    const bool saved = NBmpImage::Save(path.c_str(), image);
    NBmpImage::Free(image);
    return saved;
}
