// glyphgen: draws the button glyph atlases of a recipe file into a folder,
// with their labels in the given font, and touches a stamp file.
// Usage: glyphgen <recipes> <label font> <output folder> <stamp>

#include "tools/GlyphArt.h"
#include "tools/ToolFile.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 5)
    {
        std::fprintf(stderr, "usage: glyphgen <recipes> <label font> <output folder> <stamp>\n");
        return 2;
    }
    std::string error;
    std::vector<uint8_t> text;
    std::vector<NGlyphAtlasArt> atlases;
    if (!ReadToolFile(argv[1], text, error) ||
        !ParseGlyphArt(std::string(text.begin(), text.end()), atlases, error))
    {
        std::fprintf(stderr, "glyphgen: error: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::filesystem::path folder = argv[3];
    for (const NGlyphAtlasArt& atlas : atlases)
    {
        std::vector<uint8_t> bytes;
        if (!DrawGlyphAtlas(atlas, argv[2], bytes, error) || !WriteToolFile(folder / atlas.mFile, bytes, error))
        {
            std::fprintf(stderr, "glyphgen: error: %s\n", error.c_str());
            return 1;
        }
    }
    const std::vector<uint8_t> stamp;
    if (!WriteToolFile(argv[4], stamp, error))
    {
        std::fprintf(stderr, "glyphgen: error: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
