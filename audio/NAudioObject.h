#pragma once
// The base of every object of the audio subsystem (sounds, voices, buses,
// filters) and the small records they share. Audio objects are known to the
// rest of the engine only by the 32-bit handles of the audio manager's own
// registry (numbered from 1, 0 meaning none), never by pointer.
//
// Ownership: the manager's object map refers to every live audio object but
// owns none; each kind has its own owner (sounds the manager's commands,
// voices their sound, filters their bus or enclosing filter).
//
// Threads: construction and destruction take the manager lock; everything else
// runs on the thread that holds it (main thread for sounds, "Streaming Thread"
// for voices and mixing).

#include <cstdint>

class NAudioObject
{
public:
    // Takes the next handle of the manager's counter and enters the object in
    // its object map.
    NAudioObject();
    // Removes the handle from the object map.
    virtual ~NAudioObject();
    NAudioObject(const NAudioObject&) = delete;
    NAudioObject& operator=(const NAudioObject&) = delete;

    uint32_t GetHandle() const { return mHandle; }
    // Only the manager re-enters an object under another handle.
    void SetHandle(uint32_t handle) { mHandle = handle; }
    // Set by NAudioMgr::DestroyObject: a dying sound makes no more voices.
    bool IsDying() const { return mDying; }
    void SetDying() { mDying = true; }

private:
    uint32_t mHandle = 0;
    bool mDying = false;
};

// The format a sound was recorded in; buses also keep the format their output
// buffer really has in the second triple.
struct NAudioFormat
{
    int32_t mChannels = 0;
    int32_t mBitsPerSample = 0;
    int32_t mSampleRate = 0;
    int32_t mActualChannels = 0;
    int32_t mActualBitsPerSample = 0;
    int32_t mActualSampleRate = 0;

    int32_t GetBlockAlign() const { return mChannels * mBitsPerSample / 8; }
};

// A byte region to fill or to read.
struct NAudioRegion
{
    uint8_t* mData = nullptr;
    uint32_t mSize = 0;
};

// Something that holds sample data in memory.
class NAudioBuffer
{
public:
    virtual ~NAudioBuffer() = default;
    virtual NAudioRegion GetBuffer() = 0;
};

// A linear change of a value over time (seconds).
struct NAudioRamp
{
    float mStart = 0.0f;
    float mTarget = 0.0f;
    float mElapsed = 0.0f;
    float mDuration = 0.0f;

    float GetValue() const;
    // Moves the ramp on by dt; true when it moved. fadedOut is set when this
    // step finished a ramp towards 0.
    bool Advance(float dt, bool* fadedOut);
    // Starts from the current value towards target; with a time of 0 the
    // earlier timing stays.
    void SetTarget(float target, float time);
};
