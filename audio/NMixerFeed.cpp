/*
 * Turns the samples of a source into the mixer's 16-bit stereo frames at the mixer's rate. Start
 * chooses between two paths: data already in the mixer's format is read straight into the region,
 * anything else is decoded to floats and interpolated between neighbouring frames. The position
 * between frames is kept from one Fill to the next, so consecutive regions join without a break.
 * Start and Seek drop that state, and so does Fill once the sound has ended.
 */
#include "audio/NMixerFeed.h"

#include <cmath>
#include <cstring>

namespace
{
int32_t ReadSigned24(const uint8_t* bytes)
{
    const uint32_t value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16;
    // Moves the sample's top bit into the sign bit, then shifts back to extend it: 0xFFFFFF
    // becomes -1.
    return int32_t(value << 8) >> 8;
}

int32_t ReadSigned32(const uint8_t* bytes)
{
    return int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
}

// One sample as -1..1 (a float sample as it is; no number reads as silence).
float ReadSample(NSampleEncoding encoding, const uint8_t* bytes)
{
    switch (encoding)
    {
    case NSampleEncoding::kUnsigned8:
        return float(int32_t(bytes[0]) - 128) / 128.0f;
    case NSampleEncoding::kSigned16:
        return float(int16_t(uint16_t(bytes[0] | bytes[1] << 8))) / 32768.0f;
    case NSampleEncoding::kSigned24:
        return float(ReadSigned24(bytes)) / 8388608.0f;
    case NSampleEncoding::kSigned32:
        return float(double(ReadSigned32(bytes)) / 2147483648.0);
    case NSampleEncoding::kFloat32:
    {
        float value = 0.0f;
        memcpy(&value, bytes, sizeof(value));
        return std::isnan(value) ? 0.0f : value;
    }
    }
    return 0.0f;
}

void StoreSample(uint8_t* out, float value)
{
    const float scaled = std::nearbyint(value * 32768.0f);
    // 0.5 is stored as 16384, while 1.0 scales to 32768 and is held at 32767. A value that is not
    // a number fails both comparisons and becomes -32768, so it never reaches the integer cast.
    const int32_t sample = scaled >= 32767.0f ? 32767 : (scaled > -32768.0f ? int32_t(scaled) : -32768);
    out[0] = uint8_t(sample);
    out[1] = uint8_t(uint32_t(sample) >> 8);
}
} // namespace

void NMixerFeed::Start(NSampleSource* source, const NSourceFormat& format)
{
    mSource = source;
    mFormat = format;
    mBlockAlign = uint32_t(format.GetBlockAlign());
    mDirect = format.IsMixerFormat();
    Restart();
}

void NMixerFeed::Restart()
{
    // Buffered input and both interpolation frames go too, or sound from before a seek would blend
    // into what follows it.
    mReadSinceStart = false;
    mInputCount = mInputPosition = 0;
    mHavePrevious = mHaveNext = mNextIsSilence = false;
    mPhase = mAdvance = 0;
}

void NMixerFeed::Seek(float fraction)
{
    if (mSource)
        mSource->Seek(fraction);
    Restart();
}

bool NMixerFeed::Fill(bool loop, NAudioRegion region)
{
    // Only whole mixer frames are written; a stray byte or three stays silent.
    const uint32_t frames = region.mSize / kMixerBlockAlign;
    uint32_t written = 0;
    // A zero block size would divide by zero in TakeFrame, a frame larger than mInput could never
    // be completed, and a rate of 0 would repeat the first frame forever.
    const bool usable = mSource && mBlockAlign > 0 && mBlockAlign <= kInputBytes && mFormat.mSampleRate > 0;
    bool ended = !usable;
    if (usable)
        ended = mDirect ? FillDirect(loop, region.mData, frames * kMixerBlockAlign, written)
                        : FillConverted(loop, region.mData, frames, written);
    if (!ended)
    {
        // A shorter count here means a read error: the rest of the region keeps what the caller
        // had in it, and the next Fill tries again.
        if (written == frames * kMixerBlockAlign)
            memset(region.mData + written, 0, region.mSize - written);
        return false;
    }
    memset(region.mData + written, 0, region.mSize - written);
    // Leaves the source at its beginning, so a later Fill plays the sound afresh.
    if (mSource)
        mSource->Rewind();
    Restart();
    return true;
}

bool NMixerFeed::FillDirect(bool loop, uint8_t* out, uint32_t bytes, uint32_t& written)
{
    while (written < bytes)
    {
        NSampleSource::Status status = NSampleSource::kEnd;
        const uint32_t got = mSource->Read(out + written, bytes - written, status);
        if (status == NSampleSource::kMore)
        {
            written += got;
            mReadSinceStart = true;
            continue;
        }
        if (status == NSampleSource::kError)
            return false;
        // Rewinds only if something was read since the last start; otherwise an empty looping
        // source would spin here forever.
        if (!loop || !mReadSinceStart || !mSource->Rewind())
            return true;
        mReadSinceStart = false;
    }
    return false;
}

NMixerFeed::Take NMixerFeed::TakeFrame(bool loop, float (&frame)[2])
{
    while (mInputPosition + mBlockAlign > mInputCount)
    {
        NSampleSource::Status status = NSampleSource::kEnd;
        // Asks for whole frames only, so a full read leaves no partial frame behind.
        mInputCount = mSource->Read(mInput, kInputBytes / mBlockAlign * mBlockAlign, status);
        mInputPosition = 0;
        if (status == NSampleSource::kMore)
            continue;
        mInputCount = 0;
        if (status == NSampleSource::kError)
            return Take::kError;
        if (!loop || !mReadSinceStart || !mSource->Rewind())
            return Take::kEnd;
        mReadSinceStart = false;
    }
    const uint8_t* bytes = mInput + mInputPosition;
    mInputPosition += mBlockAlign;
    mReadSinceStart = true;
    frame[0] = ReadSample(mFormat.mEncoding, bytes);
    // Mono goes to both sides. In a stereo 24-bit frame of 6 bytes the right sample starts at byte
    // 3.
    frame[1] = mFormat.mChannels > 1 ? ReadSample(mFormat.mEncoding, bytes + mBlockAlign / 2) : frame[0];
    return Take::kFrame;
}

bool NMixerFeed::FillConverted(bool loop, uint8_t* out, uint32_t frames, uint32_t& written)
{
    const uint32_t rate = uint32_t(mFormat.mSampleRate);
    for (uint32_t f = 0; f < frames; ++f)
    {
        // True only at the end of the source; an error returns false and leaves the first frame to
        // be fetched next time.
        if (!mHavePrevious)
        {
            const Take take = TakeFrame(loop, mPrevious);
            if (take != Take::kFrame)
                return take == Take::kEnd;
            mHavePrevious = true;
        }
        for (;;)
        {
            // Fetched before any output, since interpolation needs both neighbours. When looping,
            // TakeFrame rewinds, so the last frame blends into the first.
            if (!mHaveNext)
            {
                const Take take = TakeFrame(loop, mNext);
                if (take == Take::kError)
                    return false;
                // Without a loop the last frame slides towards silence instead of breaking off.
                mNextIsSilence = take == Take::kEnd;
                if (mNextIsSilence)
                    mNext[0] = mNext[1] = 0.0f;
                mHaveNext = true;
            }
            if (mAdvance == 0)
                break;
            // Stepping onto the silence after the last frame: the sound is over.
            if (mNextIsSilence)
                return true;
            mPrevious[0] = mNext[0];
            mPrevious[1] = mNext[1];
            mHaveNext = false;
            --mAdvance;
        }
        const float t = float(mPhase) / float(kMixerRate);
        uint8_t* frame = out + written;
        StoreSample(frame, mPrevious[0] + t * (mNext[0] - mPrevious[0]));
        StoreSample(frame + 2, mPrevious[1] + t * (mNext[1] - mPrevious[1]));
        written += kMixerBlockAlign;
        // The phase counts in units of one mixer rate per input frame. At a mixer rate of 44100, a
        // 22050 source goes from phase 0 to 22050 with no advance, then back to 0 with an advance
        // of 1, so each input frame is followed by a midpoint. The advance is carried out before
        // the next output frame, in this call or a later one.
        mPhase += rate;
        mAdvance = mPhase / uint32_t(kMixerRate);
        mPhase %= uint32_t(kMixerRate);
    }
    return false;
}
