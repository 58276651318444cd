// Definition files come from packages and loose files, and the same node
// encoding from save files in the user's folder: any bytes must read or stop
// cleanly inside the data, and a tree that was read must write back, read
// again the same, and, when the dumper can spell it, compile back the same.

#include "data/NDefNode.h"
#include "tools/NddXml.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    if (size < NDefNode::kFileHeaderBytes)
        return 0; // refused before any node is read, as loading does

    NDefNode root;
    size_t offset = NDefNode::kFileHeaderBytes;
    const char* error = nullptr;
    const bool read = root.ReadBinary(bytes, offset, &error);
    if (offset > size || (!read && error == nullptr))
        std::abort();
    if (!read)
        return 0;

    std::vector<uint8_t> written;
    BuildNddFile(root, written);
    NDefNode again;
    std::string why;
    if (!ParseNddFile(written, again, why) || !DefNodesEqual(root, again))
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
