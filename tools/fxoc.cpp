// fxoc: compiles one effect's technique files into its compiled effect file.
// Usage: fxoc <B_GLSL.xml> <B.fxo> [<folder>...]; the pass files are read next
// to the list, else from the first folder given that holds them (where the
// data build copies the files a package shares).

#include "tools/FxoCompile.h"
#include "tools/ToolFile.h"

#include <cstdio>
#include <filesystem>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: fxoc <technique list> <output> [<folder>...]\n");
        return 2;
    }
    const std::filesystem::path list(argv[1]);
    const std::string suffix = "_GLSL.xml";
    const std::string listName = list.filename().string();
    std::string error;
    std::vector<uint8_t> bytes;
    NFxoFile file;
    std::vector<std::filesystem::path> folders{list.parent_path()};
    folders.insert(folders.end(), argv + 3, argv + argc);
    const auto read = [&](const std::string& name, std::string& text) {
        for (const std::filesystem::path& folder : folders)
        {
            std::vector<uint8_t> content;
            std::string ignored;
            if (ReadToolFile(folder / name, content, ignored))
            {
                text.assign(content.begin(), content.end());
                return true;
            }
        }
        return false;
    };
    if (!listName.ends_with(suffix))
        error = "the technique list's name does not end in " + suffix;
    else if (ReadToolFile(list, bytes, error) &&
             CompileEffect(listName.substr(0, listName.size() - suffix.size()), std::string(bytes.begin(), bytes.end()),
                           read, file, error) &&
             WriteToolFile(argv[2], WriteFxo(file), error))
        return 0;
    std::fprintf(stderr, "fxoc: error: %s: %s\n", argv[1], error.c_str());
    return 1;
}
