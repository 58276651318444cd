// ndddump: writes a definition file (".ndd") back as NDD-XML.
// Usage: ndddump <input.ndd> [<output.ndd.xml>]; without an output the text
// goes to standard output.

#include "tools/NddXml.h"
#include "tools/ToolFile.h"

#include <cstdio>

// Carries the input through bytes, a tree of nodes and finished XML text before any output is
// written, so input that does not parse leaves an existing output file as it was. A wrong argument
// count returns 2, a failed step returns 1, and warnings alone still return 0.
int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3)
    {
        std::fprintf(stderr, "usage: ndddump <input.ndd> [<output.ndd.xml>]\n");
        return 2;
    }
    std::vector<uint8_t> bytes;
    std::string text;
    std::string error;
    NDefNode root;
    if (!ReadToolFile(argv[1], bytes, error))
    {
        std::fprintf(stderr, "ndddump: error: %s\n", error.c_str());
        return 1;
    }
    // Filled by the parser for input it accepts but has remarks on.
    NDefNode::ReadNotes notes;
    if (!ParseNddFile(bytes, root, error, &notes) || !WriteNddXml(root, text, error))
    {
        std::fprintf(stderr, "ndddump: error: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // Warnings go to stderr so that they never mix with XML on standard output.
    for (const std::string& warning : DescribeReadNotes(notes))
        std::fprintf(stderr, "ndddump: warning: %s: %s\n", argv[1], warning.c_str());
    if (argc == 3)
    {
        if (!WriteToolFile(argv[2], std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error))
        {
            std::fprintf(stderr, "ndddump: error: %s\n", error.c_str());
            return 1;
        }
    }
    else if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
    {
        // Output is buffered, so a write error may only show at the flush; either failure ends
        // here.
        std::fprintf(stderr, "ndddump: error: cannot write to standard output\n");
        return 1;
    }
    return 0;
}
