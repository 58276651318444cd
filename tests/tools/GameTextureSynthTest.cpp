// The game's texture kinds: every recipe of the game package draws, and the
// pictures have the shapes their materials rely on.

#include "tools/GameTextureSynth.h"
#include "tools/TextureSynth.h"
#include "tools/ToolFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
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
    EXPECT_EQ(recipes.size(), 26u);
    for (const NTextureRecipe& recipe : recipes)
    {
        NSynthImage first;
        NSynthImage second;
        ASSERT_TRUE(SynthesizeTexture(recipe, first, error)) << error;
        ASSERT_TRUE(SynthesizeTexture(recipe, second, error));
        EXPECT_EQ(first.mPixels, second.mPixels) << recipe.mName << " is not the same twice";
    }
}

TEST(GameTextureSynth, TheSkyRunsFromZenithToHorizonDownTheRows)
{
    const NSynthImage sky = Draw("skybox.dds sky 64 32");
    const uint8_t* zenith = Pixel(sky, 0, 0);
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
    auto litRows = [](const NSynthImage& image) {
        int rows = 0;
        for (int y = 0; y < image.mHeight; ++y)
            rows += Pixel(image, image.mWidth / 2, y)[1] > 150;
        return rows;
    };
    const int one = litRows(Draw("b.dds bars 32 64 1 90 220 90"));
    EXPECT_EQ(litRows(Draw("b.dds bars 32 64 0 90 220 90")), 0);
    EXPECT_GT(one, 0);
    EXPECT_NEAR(litRows(Draw("b.dds bars 32 64 4 90 220 90")), 4 * one, 2);
}

TEST(GameTextureSynth, AGameKindWithTooFewNumbersIsRefused)
{
    std::vector<NTextureRecipe> recipes;
    std::string error;
    EXPECT_FALSE(ParseTextureRecipes("ball.dds ball 16 16 1 2", recipes, error));
    EXPECT_FALSE(error.empty());
}
} // namespace
