#pragma once
// Texture synthesis for the data build: the engine's pictures (the white
// modulation texture, the menu panels, the title and calibration pictures)
// are drawn here as 32-bit pixels and written as uncompressed DDS files, one
// level, which the engine's DDS reader takes as ARGB8.

#include <cstdint>
#include <string>
#include <vector>

// One recipe line: "<name> <kind> <width> <height> <numbers>..." with the kinds
//   solid        r g b a               every pixel alike
//   panel        radius border         a rounded translucent panel with a light
//                                      border (the menu underlay's nine slices)
//   highlight    radius                a rounded white bar fading at its edges
//   title                              the game's name in block letters on clear
//   calibration                        a black field with a barely visible disc
//                                      over a grey ramp
//   grid         r g b cells           lines of the colour every cells pixels
//                                      over a dim fill of it
//   sweep                              white where u + v < 0.9 fading to black
//                                      by 1.1 (a mask slid diagonally)
// and the game's kinds (tools/GameTextureSynth.h). Sizes are 1 to 4096 pixels.
struct NTextureRecipe
{
    std::string mName;
    std::string mKind;
    int mWidth = 0;
    int mHeight = 0;
    std::vector<float> mNumbers;
};

// Pixels red, green, blue, alpha, rows from the top.
struct NSynthImage
{
    int mWidth = 0;
    int mHeight = 0;
    std::vector<uint8_t> mPixels;
};

// The recipes of a text (one a line, '#' starts a comment); false with a
// message naming the line at fault.
bool ParseTextureRecipes(const std::string& text, std::vector<NTextureRecipe>& out, std::string& error);
bool SynthesizeTexture(const NTextureRecipe& recipe, NSynthImage& out, std::string& error);

// A DDS file: the 128-byte header (32-bit RGB with alpha) and one level of
// pixels stored blue, green, red, alpha.
std::vector<uint8_t> EncodeDDS(const NSynthImage& image);
// A 24-bit bitmap file (the splash window's picture, which has no alpha):
// rows bottom first, blue, green, red, each row padded to four bytes.
std::vector<uint8_t> EncodeBMP(const NSynthImage& image);
