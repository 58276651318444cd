#include "audio/NAudioBus.h"

#include "audio/NAudioFilter.h"
#include "audio/NAudioOutput.h"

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

NAudioBus::NAudioBus(NHashedString name, float streamLength, NAudioOutput& output, bool muteWhenUnfocused)
    : mName(name), mBufferSize(BufferSizeFor(streamLength))
{
    mFormat.mChannels = 2;
    mFormat.mBitsPerSample = 16;
    mFormat.mSampleRate = 44100;
    mOutput = output.CreateBuffer(mFormat, mBufferSize, muteWhenUnfocused);
    if (mOutput)
        mOutput->Play(true);
}

NAudioBus::~NAudioBus()
{
    if (mOutput)
    {
        mOutput->Stop();
        mOutput->Release();
    }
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
