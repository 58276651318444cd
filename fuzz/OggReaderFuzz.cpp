// Ogg Vorbis files come from packages and loose files: any bytes must open or
// be refused, and decoding them (to the end, looping, after a seek) must end
// without reading outside the bytes given.

#include "audio/SoundReaders.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    NMemoryWindow window(bytes.data(), bytes.size());
    NOggDecoder decoder;
    if (!decoder.Open(&window))
        return 0;
    NAudioFormat format;
    int64_t dataSize = 0;
    decoder.GetFormat(format, dataSize);
    static uint8_t region[4096];
    for (bool loop : {false, true})
    {
        for (int fill = 0; fill < 16; ++fill)
        {
            if (decoder.Fill(loop, NAudioRegion{region, sizeof(region)}))
                break;
        }
        decoder.Seek(0.5f);
    }
    return 0;
}
