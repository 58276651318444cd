#pragma once
// The start-up splash picture as the window layers show it: the program
// hands its platform a reader (the engine's bitmap reader lives above the
// application framework), and LoadSplashImage checks what it read before a
// window is made of it. Main thread only.

#include <cstdint>
#include <vector>

// A splash picture as the bitmap reader hands it over: 3 or 4 bytes per
// pixel (blue, green, red[, alpha]), rows bottom-up, stride bytes apart.
struct NSplashImage
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerPixel = 0;
    int32_t stride = 0;
    std::vector<uint8_t> pixels;
};
// Reads a bitmap file through the stream manager; false when it cannot.
using NSplashImageReader = bool (*)(const char* fileName, NSplashImage& out);

// The picture of fileName, when a stream source holds it and reader reads a
// whole picture of 3 or 4 bytes per pixel from it; false otherwise, silently.
bool LoadSplashImage(NSplashImageReader reader, const char* fileName, NSplashImage& out);
