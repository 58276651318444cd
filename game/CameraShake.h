#pragma once
// The game's camera shake: a small rotation of the view that wanders with a
// noise generator, so the camera record itself never moves. The angles come
// from the noise once a frame; the strength comes from the player's speed and
// scales them when the view-projection matrix is asked for.

#include "core/NMatrix.h"
#include "core/NVector.h"

class NCamera;

// Shake angles in radians from a noise sample: 4 degrees times the squared
// length of the sample, along its direction (x turns about Y, y about X).
Vec2 ShakeAnglesForSample(const Vec2& sample);
// The view rotation for the angles at a strength.
NMatrix ShakeRotation(const Vec2& angles, float amount);
// view x rotation x projection of the camera, brought up to date first.
NMatrix ShakenViewProjection(NCamera& camera, const Vec2& angles, float amount);
