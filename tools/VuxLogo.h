#pragma once
// The engine's logo, shown by the intro: a "V" of two slanted bars meeting
// in a short foot, with a diamond in its notch. The model is the shape
// extruded (front face towards +z, 2 units wide); the picture is the same
// shape seen from the front on a transparent square, and the model's texture
// coordinates put each point of its front on the picture's matching pixel.

#include "tools/M3DWriter.h"

#include <cstdint>
#include <vector>

// One object "VUX": POSITION, NORMAL, TEXCOORD0 and COLOR streams.
NM3DObjectData BuildVuxLogoModel();

// size x size pixels, red, green, blue, alpha, top row first.
std::vector<uint8_t> DrawVuxLogoPicture(uint32_t size);
