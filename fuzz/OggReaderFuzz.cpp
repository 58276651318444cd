// Ogg Vorbis files come from packages and loose files: any bytes must open or
// be refused, and a stream whose format is accepted must decode (to the end,
// looping, after a seek) in the mixer's format without reading outside the
// bytes given.

#include "fuzz/FuzzInput.h"

#include "audio/NMixerFeed.h"
#include "audio/SoundReaders.h"

#include <cstddef>
#include <cstdint>
#include <vector>

int FuzzOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    NMemoryWindow window(bytes.data(), bytes.size());
    NOggDecoder decoder;
    if (!decoder.Open(&window))
        return 0;
    NSourceFormat format;
    int64_t frames = 0;
    if (!decoder.GetFormat(format.mChannels, format.mSampleRate, frames) ||
        !CheckChannelsAndRate(uint32_t(format.mChannels), uint32_t(format.mSampleRate)).empty())
        return 0;
    NMixerFeed feed;
    feed.Start(&decoder, format);
    static uint8_t region[4096];
    for (bool loop : {false, true})
    {
        for (int fill = 0; fill < 16; ++fill)
        {
            if (feed.Fill(loop, NAudioRegion{region, sizeof(region)}))
                break;
        }
        feed.Seek(0.5f);
    }
    return 0;
}
