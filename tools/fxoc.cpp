// fxoc: compiles one effect's technique files into its compiled effect file.
// Usage: fxoc <B_GLSL.xml> <B.fxo>; the pass files are read next to the list.

#include "tools/FxoCompile.h"
#include "tools/ToolFile.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: fxoc <technique list> <output>\n");
        return 2;
    }
    const std::filesystem::path list(argv[1]);
    const std::string suffix = "_GLSL.xml";
    const std::string listName = list.filename().string();
    std::string error;
    std::vector<uint8_t> bytes;
    NFxoFile file;
    const auto read = [&](const std::string& name, std::string& text) {
        std::vector<uint8_t> content;
        std::string ignored;
        if (!ReadToolFile(list.parent_path() / name, content, ignored))
            return false;
        text.assign(content.begin(), content.end());
        return true;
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
