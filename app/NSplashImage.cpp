/*
 * Looks for a stream source before reading, then accepts only a picture whose buffer covers every
 * row.
 */
#include "app/NSplashImage.h"

#include "data/NStreamMgr.h"

bool LoadSplashImage(NSplashImageReader reader, const char* fileName, NSplashImage& out)
{
    if (!reader || NStreamMgr::GetInstance()->FindSource(fileName, false) < 0 || !reader(fileName, out))
        return false;
    // At 3 bytes a pixel, 10 pixels need a stride of at least 30.
    return (out.bytesPerPixel == 3 || out.bytesPerPixel == 4) && out.width > 0 && out.height > 0 &&
           out.stride >= out.width * out.bytesPerPixel &&
           out.pixels.size() >= static_cast<size_t>(out.stride) * static_cast<size_t>(out.height);
}
