// Definition files come from packages and loose files, and the same node
// encoding from save files in the user's folder: any bytes must read or stop
// cleanly inside the data. What was read, damaged input included (the reader
// keeps it), must write back to bytes that read again to the same tree and
// write again to the same bytes, and, when the dumper can spell it, compile
// back to the same tree.

#include "fuzz/FuzzInput.h"

#include "data/NDefNode.h"
#include "tools/NddXml.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

int FuzzOneInput(const uint8_t* data, size_t size)
{
    NDefNode root;
    size_t offset = 0;
    const char* error = nullptr;
    const bool read = root.ReadFileBytes(std::span<const uint8_t>(data, size), offset, &error);
    if (offset > size || (!read && error == nullptr))
        std::abort();

    std::vector<uint8_t> written;
    BuildNddFile(root, written);
    NDefNode again;
    std::string why;
    if (!ParseNddFile(written, again, why) || !DefNodesEqual(root, again))
        std::abort();
    std::vector<uint8_t> rewritten;
    BuildNddFile(again, rewritten);
    if (rewritten != written)
        std::abort();

    std::string text;
    if (WriteNddXml(root, text, why))
    {
        NDefNode compiled;
        const std::span<const uint8_t> source(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        if (!ParseNddXml(source, "dump", compiled, why) || !DefNodesEqual(root, compiled))
            std::abort();
    }
    return 0;
}
