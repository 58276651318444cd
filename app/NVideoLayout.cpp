/*
 * Works out layouts, window sizes, mouse positions and resolution lists from the arguments alone,
 * keeping no state between calls. The layout and the mouse mapping both compare aspects to find
 * the axis that has bars; the other axis is filled edge to edge. The resolution list is gathered
 * first and sorted in place afterwards.
 */
#include "app/NVideoLayout.h"

NVideoLayout NVideoLayout::Compute(int32_t width, int32_t height)
{
    NVideoLayout layout;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    layout.aspect = w / h;
    if (layout.aspect >= 4.0f / 3.0f)
    {
        // At 1920 x 1080 the design area is 1440 pixels wide: sideBarX is 0.25 (both bars
        // together), offsetX is -240 (one bar), and scaleX is 1 / 682.7, from half the screen's
        // width in design units.
        const float designWidth = 4.0f * h / 3.0f;
        layout.scaleX = 1.0f / (0.75f * layout.aspect * 512.0f);
        layout.scaleY = 1.0f / 384.0f;
        layout.sideBarX = 1.0f - designWidth / w;
        layout.barY = 0.0f;
        layout.unitsPerPixelX = layout.unitsPerPixelY = 1024.0f / designWidth;
        layout.offsetX = -(w - designWidth) / 2.0f;
        layout.offsetY = 0.0f;
    }
    else
    {
        // At 1280 x 1024 the design area is 960 pixels high, so barY is 0.0625 and offsetY is -32.
        const float designHeight = 3.0f * w / 4.0f;
        layout.scaleX = 1.0f / 512.0f;
        layout.scaleY = 1.0f / (384.0f / (0.75f * layout.aspect));
        layout.sideBarX = 0.0f;
        layout.barY = 1.0f - designHeight / h;
        layout.unitsPerPixelX = layout.unitsPerPixelY = 768.0f / designHeight;
        layout.offsetX = 0.0f;
        layout.offsetY = -(h - designHeight) / 2.0f;
    }
    return layout;
}

void DefaultWindowSize(int32_t desktopWidth, int32_t desktopHeight, int32_t& outWidth, int32_t& outHeight)
{
    static constexpr int32_t kSizes[][2] = {{1600, 900}, {1280, 720}, {1024, 768}, {800, 600}, {640, 480}};
    for (const auto& size : kSizes)
    {
        // A desktop of exactly 1600 x 900 therefore gets 1280 x 720.
        if (size[0] < desktopWidth && size[1] < desktopHeight)
        {
            outWidth = size[0];
            outHeight = size[1];
            return;
        }
    }
    outWidth = 320;
    outHeight = 240;
}

void MapMouseToResolution(float& x, float& y, int32_t windowWidth, int32_t windowHeight, int32_t resolutionWidth,
                          int32_t resolutionHeight)
{
    const float ww = static_cast<float>(windowWidth);
    const float wh = static_cast<float>(windowHeight);
    const float rw = static_cast<float>(resolutionWidth);
    const float rh = static_cast<float>(resolutionHeight);
    // A size of zero or less leaves the position unchanged and never reaches the divisions.
    if (ww <= 0.0f || wh <= 0.0f || rw <= 0.0f || rh <= 0.0f)
        return;
    x *= rw / ww;
    y *= rh / wh;
    const float windowAspect = ww / wh;
    const float resolutionAspect = rw / rh;
    // With a 1920 x 1080 window and a 1024 x 768 resolution, x = 240 (the picture's left edge)
    // scales to 128, then becomes 170.7 - 170.7 = 0. Positions over the bars fall outside the
    // resolution; nothing clamps them.
    if (resolutionAspect < windowAspect)
        x = x * (windowAspect / resolutionAspect) - (windowAspect * rh - rw) / 2.0f;
    else
        y = y * (resolutionAspect / windowAspect) - (rw / windowAspect - rh) / 2.0f;
}

void CollectResolutions(const NArray<NDisplayMode>& modes, NArray<NResolution>& out)
{
    // Exact duplicates collapse into their first occurrence; a size met again
    // with another depth or rate adds nothing either.
    for (const NDisplayMode& mode : modes)
    {
        const NResolution resolution{mode.width, mode.height};
        bool present = false;
        for (const NResolution& known : out)
            present = present || known == resolution;
        if (!present)
            out.Add(resolution);
    }
    for (uint32_t i = 0; i < out.GetCount(); ++i)
    {
        // Each pass leaves the smallest remaining resolution at out[i].
        for (uint32_t j = i + 1; j < out.GetCount(); ++j)
        {
            const bool later = out[j].width < out[i].width ||
                               (out[j].width == out[i].width && out[j].height < out[i].height);
            if (later)
            {
                const NResolution swap = out[i];
                out[i] = out[j];
                out[j] = swap;
            }
        }
    }
}
