// WAV files come from packages and loose files: any bytes must give a header
// whose sample data lies inside them (or a refusal), and a header whose format
// is accepted must play, looping or not and after a seek, in the mixer's
// format: every fill ends without reading past the bytes given, and a sound
// that ends has given no more frames than its length at 44100 Hz.

#include "fuzz/FuzzInput.h"

#include "audio/NMixerFeed.h"
#include "audio/SoundReaders.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

int FuzzOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    NMemoryWindow window(bytes.data(), bytes.size());
    NWavHeader header;
    if (ReadWavHeader(window, header) != nullptr)
        return 0;
    if (uint64_t(header.mHeaderLength) + header.mDataSize > size)
        std::abort();
    NSourceFormat format;
    if (!CheckWavFormat(header, format).empty())
        return 0;
    if (format.mChannels < 1 || format.mChannels > 2 || format.GetBlockAlign() != header.mBlockAlign)
        std::abort();
    const int32_t blockAlign = format.GetBlockAlign();
    const uint64_t length = MixerBytesFor(header.mDataSize / uint32_t(blockAlign), format.mSampleRate);
    NWavSamples samples(window, header.mHeaderLength, header.mDataSize, blockAlign);
    NMixerFeed feed;
    static uint8_t region[4096];
    for (bool loop : {false, true})
    {
        samples.Rewind();
        feed.Start(&samples, format);
        uint64_t played = 0;
        for (int fill = 0; fill < 8; ++fill)
        {
            const bool ended = feed.Fill(loop, NAudioRegion{region, sizeof(region)});
            played += sizeof(region);
            if (ended)
            {
                if (loop && header.mDataSize >= uint32_t(blockAlign))
                    std::abort(); // a loop over data never ends
                if (played - sizeof(region) > length)
                    std::abort();
                break;
            }
        }
        feed.Seek(0.5f);
        feed.Fill(loop, NAudioRegion{region, sizeof(region)});
    }
    return 0;
}
