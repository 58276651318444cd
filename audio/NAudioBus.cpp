/*
 * Sizes, opens and closes a bus's output buffer and holds its volume and filter. The size in bytes
 * follows from the stream length, and the reverse search calls the same size function, so the two
 * cannot disagree on rounding. The constructor fixes size and format before it asks the output for
 * a buffer.
 */
#include "audio/NAudioBus.h"

#include "audio/NAudioFilter.h"
#include "audio/NAudioOutput.h"

#include "core/NLog.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>

namespace
{
// Two channels of 16 bits make a 4-byte frame; this must agree with the format the constructor
// fills in.
constexpr uint32_t kBusBlockAlign = 4;
constexpr float kBusBytesPerSecond = float(uint32_t(kDeviceRate) * kBusBlockAlign);
} // namespace

uint32_t NAudioBus::BufferSizeFor(float streamLength)
{
    const float bytes = std::floor(streamLength * kBusBytesPerSecond);
    // No length gives no buffer; one past what 32 bits count, the most they do.
    if (!(bytes > 0.0f))
        return 0;
    // The largest multiple of 4 in 32 bits, 4294967292. As a float it rounds up to 2^32, so
    // whatever passes the test below converts to uint32_t and takes the added 3 without overflow.
    constexpr uint32_t kMost = UINT32_MAX / kBusBlockAlign * kBusBlockAlign;
    if (bytes >= float(kMost))
        return kMost;
    // Rounds up to a whole frame: 5 bytes become (5 + 3) / 4 * 4 = 8.
    return (uint32_t(bytes) + kBusBlockAlign - 1) / kBusBlockAlign * kBusBlockAlign;
}

float NAudioBus::LongestStreamFor(uint32_t bytes)
{
    constexpr float kLonger = std::numeric_limits<float>::infinity();
    // The division is only a first guess, since rounding can put it on either side of the limit.
    // For 6 bytes it gives a length that needs 8, so the first loop steps down, float by float,
    // until 4 are enough.
    float seconds = float(bytes) / kBusBytesPerSecond;
    while (seconds > 0.0f && BufferSizeFor(seconds) > bytes)
        seconds = std::nextafter(seconds, 0.0f);
    // Climbs to the last float that still fits; the finite test ends the climb where every length
    // would fit.
    for (float next = std::nextafter(seconds, kLonger); BufferSizeFor(next) <= bytes && std::isfinite(next);
         next = std::nextafter(seconds, kLonger))
        seconds = next;
    return seconds;
}

void LogBufferNotMade(uint32_t size)
{
    char line[128];
    // With a ten-digit size the text has 112 characters, so it fits the array whole.
    snprintf(line, sizeof(line),
             "No memory for a sound buffer of %" PRIu32 " bytes, as long as [Audio] StreamLength asks: its sounds are not heard",
             size);
    ReportFileProblem(line);
}

NAudioBus::NAudioBus(NHashedString name, float streamLength, NAudioOutput& output, bool muteWhenUnfocused)
    : mName(name), mBufferSize(BufferSizeFor(streamLength))
{
    mFormat.mChannels = 2;
    mFormat.mBitsPerSample = 16;
    mFormat.mSampleRate = kDeviceRate;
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
    // Setting the present filter again must not delete it. Null removes the filter.
    if (filter == mFilter)
        return;
    delete mFilter;
    mFilter = filter;
}
