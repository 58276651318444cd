#pragma once
// The game's pictures for the data build (texgen): cloth and wood, the table
// overlay, the sky in the UV sphere's layout, cloud and fire puffs, the blob
// shadow, the ball, the toys and the battery. Recipe kinds and their numbers:
//   grain     r g b amount   a colour varied by smooth noise of that amplitude
//   wood      r g b          a colour in bands of grain along the width
//   overlay                  the table's markings, premultiplied, with every mip
//                            level (sides powers of two)
//   sky                      zenith blue at the top row, haze at the middle, ground below
//   puff      r g b          a soft noisy round puff on clear
//   blob                     a black round shadow fading to its edge
//   ball      r g b          white with a coloured band round the middle
//   badge     r g b          a coloured disc with a highlight and a dark outline
//   toy       shape r g b    a badge with a toy's picture: 0 cherries, 1 a
//                            strawberry, 2 a bomb, 3 a one-up
//   bars      count r g b    a battery showing count of four bars
//   streak    r g b          vertical streaks of light
// Deterministic: the same recipe always gives the same pixels.

#include "tools/TextureSynth.h"

#include <string>

// The length in inches of the table the overlay spans (its width is half of
// it); the table shader maps the cloth onto the overlay by it.
constexpr float kOverlayLength = 105.0f;

// The count of numbers a game kind takes, or -1 when the kind is not one.
int GameTextureNumbers(const std::string& kind);
// Whether a game kind's file carries every mip level down to 1 x 1.
bool GameTextureHasMips(const std::string& kind);
// Draws a recipe of a game kind into image (already sized, cleared).
void SynthesizeGameTexture(const NTextureRecipe& recipe, NSynthImage& image);
