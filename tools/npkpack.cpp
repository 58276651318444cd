// npkpack: packs a folder of data into a package (".npk", long header,
// version 2).
// Usage: npkpack <folder> <output.npk> [<compiled folder> [<generated folder>...]]
// Definition sources ("X.ndd.xml") are stored as "X.ndd", taken from the
// compiled folder when one is given, otherwise compiled on the way; the files
// of the generated folders are stored as they are.

#include "tools/PackageFolder.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: npkpack <folder> <output.npk> [<compiled folder> [<generated folder>...]]\n");
        return 2;
    }
    const std::vector<std::filesystem::path> generated(argv + (argc > 4 ? 4 : argc), argv + argc);
    std::string error;
    std::vector<std::string> skipped;
    const bool packed =
        PackFolder(argv[1], argc >= 4 ? argv[3] : "", argv[2], error, generated, &skipped);
    for (const std::string& entry : skipped)
        std::fprintf(stderr, "npkpack: warning: skipped %s\n", entry.c_str());
    if (!packed)
    {
        std::fprintf(stderr, "npkpack: error: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
