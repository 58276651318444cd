// The mixing step of the streaming thread: every playing voice of a bus into
// the stretch of the bus's output buffer ahead of the device.

#include "audio/NAudioBus.h"
#include "audio/NAudioFilter.h"
#include "audio/NAudioMgr.h"
#include "audio/NSound.h"
#include "audio/NAudioOutput.h"
#include "audio/NSoundRingBuffer.h"
#include "audio/NVoice.h"
#include "core/MathUtil.h"

#include <cstring>

namespace
{
constexpr uint32_t kChunkBytes = 4096;
constexpr uint32_t kChunkFrames = kChunkBytes / 4;
constexpr uint32_t kBlockAlign = 4;
constexpr uint32_t kReadBytes = kDeviceReadFrames * kBlockAlign;

// Shared by all buses: only the streaming thread mixes.
float gMix[kChunkFrames * 2];
int16_t gScratch[kChunkFrames * 2];

uint32_t RoundUp(uint32_t value)
{
    return (value + kBlockAlign - 1) / kBlockAlign * kBlockAlign;
}

int16_t SaturateSample(float value)
{
    if (!(value > -32768.0f))
        return -32768;
    if (value > 32767.0f)
        return 32767;
    return int16_t(value);
}

// Adds one voice's share of the chunk to the mix block.
void MixVoice(NVoice& voice, uint32_t chunk)
{
    NAudioRegion first{reinterpret_cast<uint8_t*>(gScratch), chunk};
    NAudioRegion second;
    voice.FillRegions(first, second);
    const uint32_t frames = chunk / 4;
    const uint32_t skipped = (chunk - first.mSize) / 4;
    const uint32_t mixed = frames - skipped;
    if (mixed == 0)
        return;
    const float dt = float(mixed) / float(voice.GetSound()->GetFormat().mSampleRate);
    bool fadedOut = false;
    if (voice.GetVolumeRamp().Advance(dt, &fadedOut) && fadedOut)
        voice.Stop(0.0f); // this chunk is still heard
    voice.GetPanRamp().Advance(dt, nullptr);
    const float volume = voice.GetVolumeRamp().GetValue();
    const float pan = voice.GetPanRamp().GetValue();
    const float leftGain = volume / 32768.0f * Clamp(1.0f - pan, 0.0f, 1.0f);
    const float rightGain = volume / 32768.0f * Clamp(1.0f + pan, 0.0f, 1.0f);
    for (uint32_t f = skipped; f < frames; ++f)
    {
        gMix[2 * f] += float(gScratch[2 * f]) * leftGain;
        gMix[2 * f + 1] += float(gScratch[2 * f + 1]) * rightGain;
    }
}

void MixRegion(NAudioBus& bus, NAudioRegion region, float outputGain)
{
    NAudioFilter* filter = bus.GetFilter();
    uint8_t* out = region.mData;
    uint32_t left = region.mSize;
    while (left > 0)
    {
        const uint32_t chunk = left < kChunkBytes ? left : kChunkBytes;
        const uint32_t frames = chunk / 4;
        memset(gMix, 0, sizeof(gMix));
        memset(gScratch, 0, sizeof(gScratch));
        for (NVoice* voice : bus.GetVoices())
        {
            if (voice && voice->IsPlaying())
                MixVoice(*voice, chunk);
        }
        if (filter)
        {
            for (uint32_t f = 0; f < frames; ++f)
            {
                float pair[2] = {gMix[2 * f], gMix[2 * f + 1]};
                filter->Process(pair, bus.GetFormat());
                gMix[2 * f] = pair[0];
                gMix[2 * f + 1] = pair[1];
            }
        }
        {
            // Held while storing, so the device never reads a half-written frame.
            NMutexLock lock(NSoundRingBuffer::GetListLock());
            for (uint32_t i = 0; i < 2 * frames; ++i)
            {
                const uint16_t sample = uint16_t(SaturateSample(gMix[i] * outputGain));
                out[2 * i] = uint8_t(sample);
                out[2 * i + 1] = uint8_t(sample >> 8);
            }
        }
        out += chunk;
        left -= chunk;
    }
}
} // namespace

uint64_t NAudioMgr::GetLateBytes(uint32_t position, uint32_t write, uint64_t behind, uint32_t size)
{
    if (size == 0)
        return behind;
    const uint32_t next = uint32_t((position + behind % size) % size);
    int64_t toCursor = int64_t((uint64_t(write) + size - next) % size);
    if (toCursor > int64_t(size / 2))
        toCursor -= int64_t(size);
    const int64_t late = int64_t(behind) + toCursor;
    return late > 0 ? uint64_t(late) : 0;
}

void NAudioMgr::Mix(NAudioBus& bus)
{
    const float masterGain = mMasterGain;
    const uint32_t size = bus.mBufferSize;
    if (size == 0 || !bus.mOutput)
        return;
    uint32_t play = 0;
    uint32_t write = 0;
    bus.mOutput->GetCursors(play, write);
    const NRingLateReads late = bus.mOutput->TakeLateReads();
    bus.mLateReads = late.mReads;
    bus.mLastReadAt = late.mLastReadAt;
    const auto forward = [size](uint32_t from, uint32_t to) { return to > from ? to - from : size - from + to; };

    const uint32_t playAdvance = forward(bus.mLastPlayCursor, play);
    const uint32_t writeAdvance = forward(bus.mLastWriteCursor, write);
    uint32_t position = bus.mWritePosition;
    const bool reading = play <= write ? position >= play && position < write : position >= play || position < write;
    // Overtaken by the device, the mixer would otherwise go on writing just
    // behind it, to be heard a lap late. What it jumps over played as
    // silence: the voices' pending starts and stops take it as mixed, or
    // each would come that much later again, after the silence.
    if (reading || late.mBehind > 0)
    {
        const uint64_t skipped = GetLateBytes(position, write, late.mBehind, size);
        for (NVoice* voice : bus.GetVoices())
        {
            if (voice && voice->IsPlaying())
                voice->SkipLateBytes(skipped);
        }
        position = write;
    }
    bus.mPlayAdvance.Push(float(playAdvance));
    bus.mWriteAdvance.Push(float(writeAdvance));

    const int64_t end = write < play ? int64_t(write) + size : int64_t(write);
    const int64_t ahead =
        int64_t(-3.0f * (bus.mWriteAdvance.GetAverage() + bus.mPlayAdvance.GetAverage()) * 0.5f);
    const uint32_t target = RoundUp((uint32_t(int64_t(play) + end - ahead) >> 1) % size) % size;
    // Measured from the play cursor: from it up to the write position lies
    // what the device has yet to read. A write position already at or past
    // the target (passes with no device read between them) writes nothing:
    // going on up to the play cursor would write over a lap not yet heard.
    const auto fromPlay = [play, size](uint32_t at) { return at >= play ? at - play : size - play + at; };
    const uint32_t written = fromPlay(position);
    uint32_t wanted = fromPlay(target);
    // After late passes of a busy machine the mixer writes further ahead by
    // as much, short of the device's stretch a lap on.
    const uint32_t extra = RoundUp(uint32_t(mStallSeconds * float(kDeviceRate) * float(kBlockAlign)));
    const uint32_t farthest = size > 3 * kReadBytes ? size - 2 * kReadBytes : 0;
    if (wanted < farthest)
        wanted = wanted + extra < farthest ? wanted + extra : farthest;
    const uint32_t amount = wanted > written ? RoundUp(wanted - written) : 0;

    NAudioRegion first;
    NAudioRegion second;
    if (amount > 0)
        bus.mOutput->Lock(amount, position, 0, first, second);
    // Every byte of the regions is written below, chunk by chunk.
    const float outputGain = masterGain * 32768.0f * bus.GetVolume();
    if (first.mData)
        MixRegion(bus, first, outputGain);
    if (second.mData)
        MixRegion(bus, second, outputGain);
    if (first.mData)
        bus.mOutput->Unlock();

    bus.mLastPlayCursor = play;
    bus.mLastWriteCursor = write;
    bus.mWritePosition = (position + amount) % size;
    const uint32_t writtenTo = fromPlay(bus.mWritePosition);
    const uint32_t readTo = fromPlay(write);
    bus.mAhead = writtenTo > readTo ? writtenTo - readTo : 0;
}
