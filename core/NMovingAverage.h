#pragma once
// Running sum of the last 32 float samples. The audio manager updates its
// statistics on the streaming thread under its own lock; this class does not
// lock.

#include <cstdint>
#include <memory>

class NMovingAverage
{
public:
    static constexpr uint32_t kCapacity = 32;

    NMovingAverage();

    // Replaces the oldest sample once the window is full.
    void Push(float value);

    uint32_t GetFilledCount() const { return mFilled; }
    float GetSum() const { return mSum; }
    // Sum over the filled samples divided by their count; 0 before any push.
    float GetAverage() const { return mFilled ? mSum / float(mFilled) : 0.0f; }

private:
    uint32_t mFilled;                   // samples pushed so far, at most mCapacity
    uint32_t mCapacity;                 // kCapacity
    std::unique_ptr<float[]> mSamples;  // mCapacity entries, zeroed at construction
    uint32_t mIndex;                    // next slot to write
    float mSum;                         // running sum of the stored samples
};
