/*
 * Filters one stereo frame at a time, in place, so that filters can be nested, weighed side by
 * side or run one after another. The comb and all-pass filters keep a delay line of interleaved
 * left and right samples and a position that moves one frame per call; the limiter keeps an
 * envelope. Since this state moves on with each call, a filter has to see the frames of one
 * stream, in order and once each. Containers delete the filters given to them, so a filter belongs
 * to one owner only.
 */
#include "audio/NAudioFilter.h"

#include "core/MathUtil.h"

#include <cmath>

namespace
{
uint32_t DelayFrames(float delayMs, float sampleRate)
{
    // 500 ms at 44100 Hz gives 22050 frames; a fraction of a frame is dropped.
    const float frames = delayMs / 1000.0f * sampleRate;
    // A line needs one frame at least; NaN and negative delays get that.
    return frames >= 1.0f ? uint32_t(frames) : 1;
}

float FeedbackGain(float delayMs, float decaySeconds)
{
    // The gain per trip through the line that brings an echo down to a thousandth (-60 dB) after
    // decaySeconds. A 100 ms delay with a decay of 1 s gives 0.001^0.1, about 0.5, and ten trips
    // multiply to 0.001.
    return std::pow(0.001f, (delayMs / 1000.0f) / decaySeconds);
}
} // namespace

NCombFilter::NCombFilter(float delayMs, float decaySeconds, float sampleRate)
    : mLength(DelayFrames(delayMs, sampleRate)), mLine(new float[2 * size_t(mLength)]()),
      mGain(FeedbackGain(delayMs, decaySeconds))
{
}

NCombFilter::~NCombFilter()
{
    delete mNested;
}

void NCombFilter::SetNestedFilter(NAudioFilter* filter)
{
    if (filter == mNested)
        return;
    delete mNested;
    mNested = filter;
}

void NCombFilter::Process(float (&pair)[2], const NAudioFormat& format)
{
    // The slot at mPosition holds the oldest frame, written mLength calls ago; it must be read
    // before the new one replaces it.
    float delayed[2] = {mLine[mPosition], mLine[mPosition + 1]};
    // The nested filter sits inside the loop: it shapes what is heard and, again on every trip,
    // what is fed back.
    if (mNested)
        mNested->Process(delayed, format);
    mLine[mPosition] = delayed[0] * mGain + pair[0];
    mLine[mPosition + 1] = delayed[1] * mGain + pair[1];
    // Only the delayed signal goes out. Without a nested filter and at gain 0.5, a single 1 comes
    // out as 1, 0.5, 0.25, one line length apart.
    pair[0] = delayed[0];
    pair[1] = delayed[1];
    mPosition = (mPosition + 2) % (2 * mLength);
}

NAllPassFilter::NAllPassFilter(float delayMs, float decaySeconds, float sampleRate)
    : mLength(DelayFrames(delayMs, sampleRate)), mLine(new float[2 * size_t(mLength)]()),
      mGain(FeedbackGain(delayMs, decaySeconds))
{
}

void NAllPassFilter::Process(float (&pair)[2], const NAudioFormat& /*format*/)
{
    for (int channel = 0; channel < 2; ++channel)
    {
        float& line = mLine[mPosition + channel];
        // The output needs the old line value, and the line needs the untouched input, so these
        // three steps keep their order. At gain 0.5, a 1 into an empty line gives -0.5 and stores
        // 0.75, which comes out one line length later.
        const float output = line - mGain * pair[channel];
        line = pair[channel] + mGain * output;
        pair[channel] = output;
    }
    mPosition = (mPosition + 2) % (2 * mLength);
}

void NLimiterFilter::Process(float (&pair)[2], const NAudioFormat& format)
{
    for (float sample : pair)
    {
        // The envelope rises at once, before the division, so the peak itself is already held
        // down: at threshold 0.5, a sample of 1 raises a lower envelope to 2 and leaves as 0.5.
        // Both channels share the divisor, which keeps the stereo balance.
        const float magnitude = std::fabs(sample);
        if (magnitude > mThreshold && magnitude / mThreshold > mEnvelope)
            mEnvelope = magnitude / mThreshold;
    }
    pair[0] /= mEnvelope;
    pair[1] /= mEnvelope;
    // The share of the gap closed per frame, taken from the sample rate so that the release lasts
    // equally long at any rate.
    const float c = Clamp(1.0f - std::exp(-mReleaseRate / float(format.mSampleRate)), 0.0f, 1.0f);
    mEnvelope += c * (mThreshold - mEnvelope);
}

NFilterBank::~NFilterBank()
{
    for (const Entry& entry : mEntries)
        delete entry.mFilter;
}

void NFilterBank::AddFilter(NAudioFilter* filter, float weight)
{
    Entry entry;
    entry.mFilter = filter;
    entry.mWeight = weight;
    mEntries.Add(entry);
}

void NFilterBank::Process(float (&pair)[2], const NAudioFormat& format)
{
    // An empty bank has nothing to weigh: the frame passes unchanged.
    if (mEntries.GetCount() == 0)
        return;
    float sum[2] = {0.0f, 0.0f};
    for (const Entry& entry : mEntries)
    {
        // Each filter gets its own copy of the input, so the order of entries does not matter. A
        // null filter adds the unfiltered frame at its weight.
        float copy[2] = {pair[0], pair[1]};
        if (entry.mFilter)
            entry.mFilter->Process(copy, format);
        sum[0] += entry.mWeight * copy[0];
        sum[1] += entry.mWeight * copy[1];
    }
    // Divides by the number of entries, not by the sum of weights: 0.8 through two null entries
    // weighted 1 and 0.5 gives (0.8 + 0.4) / 2 = 0.6.
    const float scale = 1.0f / float(mEntries.GetCount());
    pair[0] = sum[0] * scale;
    pair[1] = sum[1] * scale;
}

NFilterChain::~NFilterChain()
{
    for (NAudioFilter* filter : mFilters)
        delete filter;
}

void NFilterChain::AddFilter(NAudioFilter* filter)
{
    mFilters.Add(filter);
}

void NFilterChain::Process(float (&pair)[2], const NAudioFormat& format)
{
    // Each filter works on the result of the one before, in the order added; null entries are
    // skipped, and an empty chain changes nothing.
    for (NAudioFilter* filter : mFilters)
    {
        if (filter)
            filter->Process(pair, format);
    }
}
