#include "audio/NAudioBus.h"

#include "audio/NAudioFilter.h"
#include "audio/NSoundRingBuffer.h"

#include <cmath>

namespace
{
constexpr uint32_t kBusBlockAlign = 4;
constexpr float kBusBytesPerSecond = 176400.0f; // 44100 frames of 4 bytes
} // namespace

uint32_t NAudioBus::BufferSizeFor(float streamLength)
{
    const uint32_t bytes = uint32_t(std::floor(streamLength * kBusBytesPerSecond));
    return (bytes + kBusBlockAlign - 1) / kBusBlockAlign * kBusBlockAlign;
}

NAudioBus::NAudioBus(NHashedString name, float streamLength) : mName(name), mBufferSize(BufferSizeFor(streamLength))
{
    mFormat.mChannels = 2;
    mFormat.mBitsPerSample = 16;
    mFormat.mSampleRate = 44100;
    mOutput = NSoundRingBuffer::Create(mBufferSize, mFormat);
    mOutput->SetPlaying(true);
    mOutput->SetLooping(true);
}

NAudioBus::~NAudioBus()
{
    mOutput->SetPlaying(false);
    NSoundRingBuffer::Destroy(mOutput);
    delete mFilter;
}

void NAudioBus::SetVolume(float volume)
{
    mVolume = volume > 0.0f ? (volume < 1.0f ? volume : 1.0f) : 0.0f;
}

void NAudioBus::SetFilter(NAudioFilter* filter)
{
    if (filter == mFilter)
        return;
    delete mFilter;
    mFilter = filter;
}
