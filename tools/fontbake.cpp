// fontbake: renders the fonts of a recipe file into atlas textures and glyph
// maps in a folder, and touches a stamp file.
// Usage: fontbake <recipes> <font folder> <output folder> <stamp>

#include "tools/FontBake.h"
#include "tools/ToolFile.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 5)
    {
        std::fprintf(stderr, "usage: fontbake <recipes> <font folder> <output folder> <stamp>\n");
        return 2;
    }
    std::string error;
    std::vector<uint8_t> text;
    std::vector<NFontRecipe> recipes;
    if (!ReadToolFile(argv[1], text, error) ||
        !ParseFontRecipes(std::string(text.begin(), text.end()), recipes, error))
    {
        std::fprintf(stderr, "fontbake: error: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::filesystem::path folder = argv[3];
    for (const NFontRecipe& recipe : recipes)
    {
        NBakedFont baked;
        if (!BakeFont(recipe, argv[2], baked, error) ||
            !WriteToolFile(folder / (recipe.mName + ".dds"), baked.mAtlas, error) ||
            !WriteToolFile(folder / (recipe.mName + ".uv"), baked.mMap, error))
        {
            std::fprintf(stderr, "fontbake: error: %s\n", error.c_str());
            return 1;
        }
    }
    const std::vector<uint8_t> stamp;
    if (!WriteToolFile(argv[4], stamp, error))
    {
        std::fprintf(stderr, "fontbake: error: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
