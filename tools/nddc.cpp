// nddc: compiles one NDD-XML definition source into a definition file (".ndd").
// Usage: nddc <source.ndd.xml> <output.ndd>

#include "tools/NddXml.h"
#include "tools/ToolFile.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: nddc <source.ndd.xml> <output.ndd>\n");
        return 2;
    }
    std::vector<uint8_t> text;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadToolFile(argv[1], text, error) || !CompileNddXml(text, argv[1], bytes, error) ||
        !WriteToolFile(argv[2], bytes, error))
    {
        std::fprintf(stderr, "nddc: error: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
