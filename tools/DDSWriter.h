#pragma once
// Writing uncompressed DDS textures: 32 bits per pixel with alpha, stored
// blue, green, red, alpha, with every mip level down to 1 x 1 made by
// averaging 2 x 2 blocks (so a sampler that filters between levels finds them).

#include <cstdint>
#include <vector>

// width x height pixels, red, green, blue, alpha, top row first. Sizes must be
// powers of two.
std::vector<uint8_t> WriteDDS(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba);
