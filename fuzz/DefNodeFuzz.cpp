// Definition trees come from data files and save files in the user's folder:
// any bytes must read or stop cleanly, and what was read must write back and
// read again to the same tree.

#include "data/NDefNode.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NDefNode node;
    size_t offset = 0;
    node.ReadBinary(std::span<const uint8_t>(data, size), offset);
    if (offset > size)
        std::abort();

    std::vector<uint8_t> written;
    node.WriteBinary(written);
    NDefNode again;
    size_t againOffset = 0;
    std::vector<uint8_t> rewritten;
    if (!again.ReadBinary(written, againOffset) || againOffset != written.size())
        std::abort();
    again.WriteBinary(rewritten);
    if (rewritten != written)
        std::abort();
    return 0;
}
