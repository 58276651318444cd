// Compiled effect files come from the packages: any bytes give an effect file
// or a reason, and a file read writes back to the same bytes less padding.

#include "fuzz/FuzzInput.h"

#include "d3d9/layer/fxo/FxoFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int FuzzOneInput(const uint8_t* data, size_t size)
{
    NFxoFile file;
    std::string error;
    if (!ReadFxo(data, size, file, error))
    {
        if (error.empty())
            abort();
        return 0;
    }
    const std::vector<uint8_t> written = WriteFxo(file);
    if (written.size() > size || std::memcmp(written.data(), data, written.size()) != 0)
        abort();
    for (size_t at = written.size(); at < size; ++at)
    {
        if (data[at] != 0)
            abort();
    }
    return 0;
}
