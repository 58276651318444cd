#pragma once
// Filters that a bus runs over every mixed frame: feedback comb, all-pass and
// limiter, combined in parallel (NFilterBank) and in series (NFilterChain).
// Their state (delay lines, positions, envelope) lasts from pass to pass.
//
// Ownership: a bus owns its one filter; banks, chains and combs own the
// filters inside them. Threads: the game installs a bus's filter holding the
// manager lock; Process runs on the "Streaming Thread".

#include "audio/NAudioObject.h"
#include "core/NArray.h"

#include <cstdint>
#include <memory>

class NAudioFilter : public NAudioObject
{
public:
    // Processes one stereo frame in place.
    virtual void Process(float (&pair)[2], const NAudioFormat& format) = 0;
};

// A delay line with feedback; the echoes fall to 0.001 after the decay time.
class NCombFilter : public NAudioFilter
{
public:
    NCombFilter(float delayMs, float decaySeconds, float sampleRate);
    ~NCombFilter() override;
    void Process(float (&pair)[2], const NAudioFormat& format) override;

    uint32_t GetLength() const { return mLength; }
    float GetGain() const { return mGain; }
    // Takes ownership; the delayed frames pass through it.
    void SetNestedFilter(NAudioFilter* filter);

private:
    uint32_t mLength;               // frames
    std::unique_ptr<float[]> mLine; // 2 × length floats
    uint32_t mPosition = 0;         // index into the line, steps by 2
    float mGain;
    NAudioFilter* mNested = nullptr;
};

class NAllPassFilter : public NAudioFilter
{
public:
    NAllPassFilter(float delayMs, float decaySeconds, float sampleRate);
    void Process(float (&pair)[2], const NAudioFormat& format) override;

    uint32_t GetLength() const { return mLength; }

private:
    uint32_t mLength;
    std::unique_ptr<float[]> mLine;
    uint32_t mPosition = 0;
    float mGain;
};

// Keeps loud frames at or below the threshold and lets the gain recover at
// the release rate.
class NLimiterFilter : public NAudioFilter
{
public:
    NLimiterFilter(float threshold, float envelope, float releaseRate)
        : mThreshold(threshold), mEnvelope(envelope), mReleaseRate(releaseRate)
    {
    }
    void Process(float (&pair)[2], const NAudioFormat& format) override;
    float GetEnvelope() const { return mEnvelope; }

private:
    float mThreshold;
    float mEnvelope;
    float mReleaseRate; // per second
};

// Weighted sum of its entries' outputs, divided by the number of entries.
class NFilterBank : public NAudioFilter
{
public:
    ~NFilterBank() override;
    // Takes ownership of filter, which may be null (the entry then passes its
    // input).
    void AddFilter(NAudioFilter* filter, float weight);
    void Process(float (&pair)[2], const NAudioFormat& format) override;

private:
    struct Entry
    {
        NAudioFilter* mFilter = nullptr;
        float mWeight = 0.0f;
    };
    NArray<Entry> mEntries;
};

// Its filters in order, each on the output of the one before.
class NFilterChain : public NAudioFilter
{
public:
    ~NFilterChain() override;
    // Takes ownership; a null filter is skipped.
    void AddFilter(NAudioFilter* filter);
    void Process(float (&pair)[2], const NAudioFormat& format) override;

private:
    NArray<NAudioFilter*> mFilters;
};
