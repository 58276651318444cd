#pragma once
// Where on the screen a marker for a world point goes and which way it
// points: the point's own projection while it lies inside a margin rectangle
// (kMarkerOnScreen); otherwise a spot on the rectangle's edge towards the
// point, with the marker's angle (kMarkerOffScreenInFront in front of the
// camera, kMarkerBehindCamera behind it). Screen
// coordinates are normalised device coordinates (-1 to 1); the angle's
// direction on the screen is (-sin angle, cos angle), 0 pointing up.

#include "core/NVector.h"

#include <cstdint>

class NCamera;

enum : int32_t
{
    kMarkerOnScreen = 1,
    kMarkerOffScreenInFront = 2,
    kMarkerBehindCamera = 3,
};

struct NScreenMarker
{
    float x = 0.0f;
    float y = 0.0f;
    float angle = 0.0f; // radians
    int32_t state = 0;  // one of the kMarker states
};

// marginX and marginY are the rectangle's half-width and half-height (both
// positive). Brings the camera's matrices up to date.
NScreenMarker PlaceScreenMarker(const Vec3& point, NCamera& camera, float marginX, float marginY);
