// texgen: draws the textures of a recipe file into a folder as DDS files (or
// 24-bit bitmaps, for names ending in ".bmp") and touches a stamp file. The
// kinds seen from afar get every mip level.
// Usage: texgen <recipes> <output folder> <stamp>

#include "tools/DDSWriter.h"
#include "tools/GameTextureSynth.h"
#include "tools/TextureSynth.h"
#include "tools/ToolFile.h"

#include <cstdio>

namespace
{
std::vector<uint8_t> Encode(const NTextureRecipe& recipe, const NSynthImage& image)
{
    if (recipe.mName.ends_with(".bmp"))
        return EncodeBMP(image);
    if (GameTextureHasMips(recipe.mKind))
        return WriteDDS(uint32_t(image.mWidth), uint32_t(image.mHeight), image.mPixels);
    return EncodeDDS(image);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: texgen <recipes> <output folder> <stamp>\n");
        return 2;
    }
    std::string error;
    std::vector<uint8_t> text;
    std::vector<NTextureRecipe> recipes;
    if (!ReadToolFile(argv[1], text, error) ||
        !ParseTextureRecipes(std::string(text.begin(), text.end()), recipes, error))
    {
        std::fprintf(stderr, "texgen: error: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    for (const NTextureRecipe& recipe : recipes)
    {
        NSynthImage image;
        const bool bitmap = recipe.mName.ends_with(".bmp");
        if (!bitmap && !recipe.mName.ends_with(".dds"))
            error = recipe.mName + ": the name does not end in .dds or .bmp";
        else if (SynthesizeTexture(recipe, image, error) &&
                 WriteToolFile(std::filesystem::path(argv[2]) / recipe.mName, Encode(recipe, image), error))
            continue;
        std::fprintf(stderr, "texgen: error: %s\n", error.c_str());
        return 1;
    }
    const std::vector<uint8_t> stamp;
    if (!WriteToolFile(argv[3], stamp, error))
    {
        std::fprintf(stderr, "texgen: error: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
