// WAV files come from packages and loose files: any bytes must give a header
// whose sample data lies inside them (or a refusal), and filling voices from
// them, looping or not, must end without reading past the bytes given.

#include "audio/SoundReaders.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    NMemoryWindow window(bytes.data(), bytes.size());
    NWavHeader header;
    if (ReadWavHeader(window, header) != nullptr)
        return 0;
    if (uint64_t(header.mHeaderLength) + header.mDataSize > size)
        std::abort();
    uint8_t region[4096];
    for (bool loop : {false, true})
    {
        window.Seek(header.mHeaderLength, NByteWindow::kFromStart);
        for (int fill = 0; fill < 8; ++fill)
        {
            if (FillFromWindow(window, header.mHeaderLength, header.mDataSize, loop, NAudioRegion{region, 4096}))
                break;
        }
    }
    return 0;
}
