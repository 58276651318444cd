// The logo splash's mesh textures: the grid's lines every so many pixels, and
// the mask that the splash slides diagonally over the mesh, open towards the
// top-left and shut towards the bottom-right.

#include "tools/TextureSynth.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A refused line fails the test through EXPECT and gives back the image undrawn, since recipes[0]
// is read only when exactly one recipe came out.
NSynthImage Draw(const std::string& line)
{
    std::vector<NTextureRecipe> recipes;
    std::string error;
    EXPECT_TRUE(ParseTextureRecipes(line, recipes, error)) << error;
    NSynthImage image;
    if (recipes.size() == 1)
    {
        EXPECT_TRUE(SynthesizeTexture(recipes[0], image, error)) << error;
    }
    return image;
}

// The offset is in bytes, 4 to a pixel; the image must contain (x, y) and outlive the pointer.
const uint8_t* Pixel(const NSynthImage& image, int x, int y)
{
    return &image.mPixels[(size_t(y) * size_t(image.mWidth) + size_t(x)) * 4];
}

TEST(LogoTextureSynth, TheGridDrawsItsColourEveryCellsPixels)
{
    const NSynthImage grid = Draw("vux_grid.dds grid 32 32 100 200 40 8");
    // An image of 32 pixels with cells of 8 has lines at 0, 8, 16 and 24. The other coordinate is
    // 5, which is on no line, so each check proves one direction by itself.
    for (int at : {0, 8, 16, 24})
    {
        EXPECT_EQ(Pixel(grid, at, 5)[0], 100) << at;
        EXPECT_EQ(Pixel(grid, 5, at)[1], 200) << at;
    }
    EXPECT_EQ(Pixel(grid, 5, 5)[0], 35) << "a dim fill between the lines";
    EXPECT_EQ(Pixel(grid, 5, 5)[3], 255);
}

TEST(LogoTextureSynth, TheMaskIsOpenAboveTheDiagonalAndShutBelow)
{
    const NSynthImage mask = Draw("vux_grid_mask.dds sweep 64 64");
    EXPECT_EQ(Pixel(mask, 0, 0)[0], 255);
    EXPECT_EQ(Pixel(mask, 20, 5)[0], 255) << "u + v below 0.9";
    EXPECT_EQ(Pixel(mask, 63, 63)[0], 0);
    EXPECT_EQ(Pixel(mask, 40, 35)[0], 0) << "u + v past 1.1";
    // 32 + 31 is 63, just under the 64 at which u + v reaches 1, so the value should be near the
    // middle of the ramp.
    const int edge = Pixel(mask, 32, 31)[0];
    EXPECT_GT(edge, 64);
    EXPECT_LT(edge, 192) << "a smooth edge at u + v = 1";
}

TEST(LogoTextureSynth, AGridWithTooFewNumbersIsRefused)
{
    std::vector<NTextureRecipe> recipes;
    std::string error;
    EXPECT_FALSE(ParseTextureRecipes("vux_grid.dds grid 8 8 1 2 3", recipes, error));
    EXPECT_NE(error.find("grid needs 4 numbers"), std::string::npos) << error;
}
} // namespace
