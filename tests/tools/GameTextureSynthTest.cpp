// The game's texture kinds: every recipe of the game package draws, and the
// pictures have the shapes their materials rely on. Also the logo splash's
// grid and the mask the splash slides diagonally over its mesh, open towards
// the top-left and shut towards the bottom-right.

#include "tools/GameTextureSynth.h"
#include "tools/TextureSynth.h"
#include "tools/ToolFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Parses one recipe line and draws it. EXPECT is used because ASSERT cannot stand in a function
// that returns a value; the size test keeps recipes[0] from being read when the line was refused,
// and the caller then gets the image undrawn.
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

// A texel takes 4 bytes in the order red, green, blue, alpha, so (5, 8) in an image 32 wide starts
// at (8 * 32 + 5) * 4 = 1044. The range is not checked here, and the pointer is good only as long
// as the image lives.
const uint8_t* Pixel(const NSynthImage& image, int x, int y)
{
    return &image.mPixels[(size_t(y) * size_t(image.mWidth) + size_t(x)) * 4];
}

TEST(GameTextureSynth, EveryRecipeOfTheGamePackageDraws)
{
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(ReadToolFile(VELK_ASSET_SOURCE_DIR "/textures/Brackwin.textures", bytes, error)) << error;
    std::vector<NTextureRecipe> recipes;
    ASSERT_TRUE(ParseTextureRecipes(std::string(bytes.begin(), bytes.end()), recipes, error)) << error;
    // A fixed count, so adding or removing a recipe in the package means changing this number too.
    EXPECT_EQ(recipes.size(), 26u);
    for (const NTextureRecipe& recipe : recipes)
    {
        NSynthImage first;
        NSynthImage second;
        // Drawn twice because a generator that depended on time or leftover state could give
        // another picture on the second run.
        ASSERT_TRUE(SynthesizeTexture(recipe, first, error)) << error;
        ASSERT_TRUE(SynthesizeTexture(recipe, second, error));
        EXPECT_EQ(first.mPixels, second.mPixels) << recipe.mName << " is not the same twice";
    }
}

TEST(GameTextureSynth, TheSkyRunsFromZenithToHorizonDownTheRows)
{
    const NSynthImage sky = Draw("skybox.dds sky 64 32");
    const uint8_t* zenith = Pixel(sky, 0, 0);
    // Row 15 of 32 is the last one above the middle, where the horizon is expected.
    const uint8_t* horizon = Pixel(sky, 0, 15);
    EXPECT_GT(zenith[2], zenith[0] + 100);
    EXPECT_GT(horizon[0], zenith[0] + 100);
    // The seam: the first and last columns meet.
    EXPECT_NEAR(Pixel(sky, 0, 8)[2], Pixel(sky, 63, 8)[2], 8);
}

TEST(GameTextureSynth, PuffsAndShadowsFadeToClearEdges)
{
    for (const char* line : {"cloud.dds puff 32 32 255 255 255", "shadow.dds blob 32 32"})
    {
        const NSynthImage image = Draw(line);
        EXPECT_GT(Pixel(image, 16, 16)[3], 100) << line;
        EXPECT_EQ(Pixel(image, 0, 0)[3], 0) << line;
    }
}

TEST(GameTextureSynth, TheBatteryLightsAsManyBarsAsItsCount)
{
    // Counts the rows of the middle column whose green is above 150, which the bar colour 90 220
    // 90 passes.
    auto litRows = [](const NSynthImage& image) {
        int rows = 0;
        for (int y = 0; y < image.mHeight; ++y)
            rows += Pixel(image, image.mWidth / 2, y)[1] > 150;
        return rows;
    };
    const int one = litRows(Draw("b.dds bars 32 64 1 90 220 90"));
    EXPECT_EQ(litRows(Draw("b.dds bars 32 64 0 90 220 90")), 0);
    EXPECT_GT(one, 0);
    // Two rows of slack, since four bars need not cover exactly four times the rows of one.
    EXPECT_NEAR(litRows(Draw("b.dds bars 32 64 4 90 220 90")), 4 * one, 2);
}

TEST(GameTextureSynth, TheToyPicturesTellTheFourKindsApart)
{
    const NSynthImage toys[4] = {Draw("c.dds toy 64 64 0 200 20 40"), Draw("s.dds toy 64 64 1 235 50 70"),
                                 Draw("b.dds toy 64 64 2 35 35 45"), Draw("o.dds toy 64 64 3 40 190 70")};
    // The cherries are red round the middle.
    int red = 0;
    // Looks at the middle 16 by 16 pixels; more than 153 of the 256 must have red above green by
    // more than 60.
    for (int y = 24; y < 40; ++y)
        for (int x = 24; x < 40; ++x)
            red += Pixel(toys[0], x, y)[0] > Pixel(toys[0], x, y)[1] + 60 ? 1 : 0;
    EXPECT_GT(red, 16 * 16 * 6 / 10);
    // Each picture differs from every other in a good part of its disc.
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
        {
            // A pixel counts when its largest colour difference passes 60, and more than 230 of
            // the 48 by 48 must count. Alpha is left out.
            int different = 0;
            for (int y = 8; y < 56; ++y)
                for (int x = 8; x < 56; ++x)
                {
                    int most = 0;
                    for (int c = 0; c < 3; ++c)
                        most = std::max(most, std::abs(Pixel(toys[a], x, y)[c] - Pixel(toys[b], x, y)[c]));
                    different += most > 60 ? 1 : 0;
                }
            EXPECT_GT(different, 48 * 48 / 10) << "kinds " << a << " and " << b;
        }
}

// The overlay's texel under a point of the table, in inches from its centre.
const uint8_t* OverlayAt(const NSynthImage& overlay, float x, float y)
{
    // Both axes are turned round: positive x lies left of the middle and positive y above it, so x
    // = -25 falls in the right half. The overlay is twice as long as high, hence half the length
    // for v. A point exactly on the right or bottom edge would give an index one too large.
    const float u = 0.5f - x / kOverlayLength;
    const float v = 0.5f - y / (kOverlayLength * 0.5f);
    return Pixel(overlay, int(u * float(overlay.mWidth)), int(v * float(overlay.mHeight)));
}

TEST(GameTextureSynth, TheOverlayMarksTheHeadStringAtTheBallsEndAndThreeSpots)
{
    const NSynthImage overlay = Draw("tableoverlay.dds overlay 512 256");
    // Premultiplied chalk: grey colours that never add up past opaque.
    for (size_t i = 0; i < overlay.mPixels.size(); i += 4)
    {
        // Byte 3 tells how much cloth shows through: clear cloth has colour 0 and 255 here, a
        // chalk spot more than 200 and less than 40. The sum may reach 256, one more than a full
        // byte.
        const uint8_t* p = &overlay.mPixels[i];
        ASSERT_EQ(p[0], p[1]);
        ASSERT_EQ(p[0], p[2]);
        ASSERT_LE(p[0] + p[3], 256) << "texel " << i / 4;
    }
    // Clear cloth away from the marks and the cushions.
    EXPECT_EQ(OverlayAt(overlay, 10.0f, 10.0f)[0], 0);
    EXPECT_EQ(OverlayAt(overlay, 10.0f, 10.0f)[3], 255);
    // The head, centre and foot spots, a quarter of the 100-inch bed apart.
    for (const float x : {-25.0f, 0.0f, 25.0f})
    {
        EXPECT_GT(OverlayAt(overlay, x, 0.0f)[0], 200) << x;
        EXPECT_LT(OverlayAt(overlay, x, 0.0f)[3], 40) << x;
        EXPECT_EQ(OverlayAt(overlay, x + 1.0f, 0.0f)[0], 0) << "an inch across: " << x;
        EXPECT_EQ(OverlayAt(overlay, x - 1.0f, 0.0f)[0], 0) << "an inch across: " << x;
    }
    // The string crosses the bed at the ball's end (x = -25) only, and stops
    // at the cushions' noses (|y| = 25).
    for (const float y : {-20.0f, -5.0f, 5.0f, 20.0f})
    {
        EXPECT_GT(OverlayAt(overlay, -25.0f, y)[0], 20) << y;
        EXPECT_EQ(OverlayAt(overlay, 25.0f, y)[0], 0) << y;
    }
    // At 0.8 inch beyond the nose the string must be gone, on both sides.
    EXPECT_EQ(OverlayAt(overlay, -25.0f, 25.8f)[0], 0);
    EXPECT_EQ(OverlayAt(overlay, -25.0f, -25.8f)[0], 0);
}

TEST(GameTextureSynth, OnlyTheOverlayKeepsItsMipLevelsAndItsSidesArePowersOfTwo)
{
    EXPECT_TRUE(GameTextureHasMips("overlay"));
    EXPECT_FALSE(GameTextureHasMips("grain"));
    std::vector<NTextureRecipe> recipes;
    std::string error;
    // The overlay refuses 500 by 250, yet grain of that same size passes below, so the rule
    // belongs to the kind and not to textures in general.
    EXPECT_FALSE(ParseTextureRecipes("o.dds overlay 500 250", recipes, error));
    EXPECT_NE(error.find("overlay sides are powers of two"), std::string::npos) << error;
    EXPECT_TRUE(ParseTextureRecipes("o.dds overlay 512 256\ng.dds grain 500 250 1 2 3 4", recipes, error)) << error;
}

TEST(GameTextureSynth, AGameKindWithTooFewNumbersIsRefused)
{
    std::vector<NTextureRecipe> recipes;
    std::string error;
    EXPECT_FALSE(ParseTextureRecipes("ball.dds ball 16 16 1 2", recipes, error));
    EXPECT_FALSE(error.empty());
}

TEST(LogoTextureSynth, TheGridDrawsItsColourEveryCellsPixels)
{
    const NSynthImage grid = Draw("vux_grid.dds grid 32 32 100 200 40 8");
    for (int at : {0, 8, 16, 24})
    {
        EXPECT_EQ(Pixel(grid, at, 5)[0], 100) << at;
        EXPECT_EQ(Pixel(grid, 5, at)[1], 200) << at;
    }
    // With cells of 8, pixel 5 lies between the lines at 0 and 8; red 100 is dimmed to 35 there
    // while alpha stays full.
    EXPECT_EQ(Pixel(grid, 5, 5)[0], 35) << "a dim fill between the lines";
    EXPECT_EQ(Pixel(grid, 5, 5)[3], 255);
}

TEST(LogoTextureSynth, TheMaskIsOpenAboveTheDiagonalAndShutBelow)
{
    const NSynthImage mask = Draw("vux_grid_mask.dds sweep 64 64");
    EXPECT_EQ(Pixel(mask, 0, 0)[0], 255);
    // Here u + v is about 25 / 64 = 0.39; (40, 35) gives about 75 / 64 = 1.17, and (32, 31) lies
    // almost on 1.
    EXPECT_EQ(Pixel(mask, 20, 5)[0], 255) << "u + v below 0.9";
    EXPECT_EQ(Pixel(mask, 63, 63)[0], 0);
    EXPECT_EQ(Pixel(mask, 40, 35)[0], 0) << "u + v past 1.1";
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
