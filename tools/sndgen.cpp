// sndgen: synthesises the sounds of a recipe file into a folder, as WAV or
// Ogg Vorbis files by each name's extension, and touches a stamp file.
// Usage: sndgen <recipes> <output folder> <stamp>

#include "tools/SoundSynth.h"
#include "tools/ToolFile.h"

#include <cstdio>
#include <filesystem>

// Takes each recipe through synthesis, encoding and writing in one pass, and stops at the first
// failure. Sounds written before that stay in the folder, but the stamp is then not written, so a
// new stamp means that the whole list succeeded.
int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: sndgen <recipes> <output folder> <stamp>\n");
        return 2;
    }
    std::string error;
    std::vector<uint8_t> text;
    std::vector<NSoundRecipe> recipes;
    if (!ReadToolFile(argv[1], text, error) ||
        !ParseSoundRecipes(std::string(text.begin(), text.end()), recipes, error))
    {
        std::fprintf(stderr, "sndgen: error: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::filesystem::path folder = argv[2];
    // This overload does not throw on a filesystem error. The code is not examined, so trouble
    // here ends the run only when a later write fails.
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    for (const NSoundRecipe& recipe : recipes)
    {
        NSynthSamples samples;
        std::vector<uint8_t> bytes;
        // The test is case-sensitive: "a.OGG" is refused.
        const bool ogg = recipe.mName.ends_with(".ogg");
        if (!ogg && !recipe.mName.ends_with(".wav"))
            error = recipe.mName + ": the name ends in neither .wav nor .ogg";
        else if (SynthesizeSound(recipe, samples, error))
        {
            if (ogg)
                EncodeOgg(samples, bytes, error);
            else
                bytes = EncodeWav(samples);
        }
        // A bad name or a failed synthesis leaves bytes empty, so this one test stops both before
        // a file is written.
        if (bytes.empty() || !WriteToolFile(folder / recipe.mName, bytes, error))
        {
            std::fprintf(stderr, "sndgen: error: %s\n", error.c_str());
            return 1;
        }
    }
    const std::vector<uint8_t> stamp;
    if (!WriteToolFile(argv[3], stamp, error))
    {
        std::fprintf(stderr, "sndgen: error: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
