#pragma once
// The pure arithmetic of video modes: how a 4:3 design area of 1024 x 768
// units sits in the chosen resolution, the default window size for a desktop,
// the mapping of a mouse position into rendering coordinates, and the list of
// distinct resolutions from the display's modes.

#include "app/NAppPlatform.h"
#include "core/NArray.h"

#include <cstdint>

struct NVideoLayout
{
    float aspect = 0.0f;      // width / height
    float scaleX = 0.0f;
    float scaleY = 0.0f;
    float sideBarX = 0.0f;    // fraction of the width left of and right of the design area
    float barY = 0.0f;        // the same for the height
    float unitsPerPixelX = 0.0f;
    float unitsPerPixelY = 0.0f;
    float offsetX = 0.0f;     // pixels
    float offsetY = 0.0f;

    static NVideoLayout Compute(int32_t width, int32_t height);
};

struct NResolution
{
    uint32_t width = 0;
    uint32_t height = 0;

    friend bool operator==(const NResolution&, const NResolution&) = default;
};

// The first of 1600x900, 1280x720, 1024x768, 800x600 and 640x480 strictly
// smaller than the desktop in both directions; 320x240 when none is.
void DefaultWindowSize(int32_t desktopWidth, int32_t desktopHeight, int32_t& outWidth, int32_t& outHeight);

// A mouse position in window pixels mapped into the chosen resolution of a
// window that covers its display (the picture is letterboxed inside it).
void MapMouseToResolution(float& x, float& y, int32_t windowWidth, int32_t windowHeight, int32_t resolutionWidth,
                          int32_t resolutionHeight);

// Appends the distinct (width, height) pairs of modes not yet in out, then
// sorts out ascending by width, then height.
void CollectResolutions(const NArray<NDisplayMode>& modes, NArray<NResolution>& out);
