#pragma once
// The looping output buffers of the buses: software ring buffers that behave
// like a sound card's secondary buffers (a play cursor and a write cursor,
// locked as up to two regions, playing by themselves). The output device's
// callback (NAudioMgr::AudioCallback) advances the cursors of every playing
// buffer and mixes them into the device stream. A looping buffer is cleared
// where the callback has read it and plays only what the mixer wrote for the
// read (NRingFill): a late mixer is heard as silence and counted.
//
// Ownership: each bus owns its buffer; the global list only refers to them.
//
// Threads: the mixer ("Streaming Thread", holding the manager lock) and the
// device's callback (SDL's audio thread) meet here. Every field but the size
// and the data is read and written under the ring-buffer lock, which is always
// taken after the manager lock, never before it. The lock is a global that
// exists before any device can call back.

#include "audio/NAudioOutput.h"
#include "core/NArray.h"
#include "platform/PlatformMutex.h"
#include "platform/PlatformRingFill.h"

#include <cstdint>
#include <memory>

class NSoundRingBuffer : public NAudioOutputBuffer
{
public:
    // Copies the requested format into the actual one, makes the buffer (zeroed,
    // volume 1, pan 0, cursors 0, not playing, not looping) and enters it in the
    // global list.
    static NSoundRingBuffer* Create(uint32_t size, NAudioFormat& format);
    // Takes the buffer out of the global list and frees it.
    static void Destroy(NSoundRingBuffer* buffer);

    // Locks bytes from offset as up to two regions (the second when the range
    // wraps to the start); nothing, both regions untouched, when it is locked
    // already.
    void Lock(uint32_t bytes, uint32_t offset, uint32_t flags, NAudioRegion& first, NAudioRegion& second) override;
    void Unlock() override;
    void GetCursors(uint32_t& play, uint32_t& write) override;
    NRingLateReads TakeLateReads() override;
    void Release() override { Destroy(this); }
    void Play(bool looping) override
    {
        SetLooping(looping);
        SetPlaying(true);
    }
    void Stop() override { SetPlaying(false); }
    void SetPlaying(bool playing);
    void SetLooping(bool looping);
    bool IsPlaying();
    uint32_t GetSize() const { return mSize; }

    // The ring-buffer lock.
    static NMutex& GetListLock();
    // Called by the device's callback with the list lock held: advances every
    // playing buffer's cursors and mixes them into the 16-bit stereo stream.
    static void MixAll(uint8_t* stream, uint32_t length);

private:
    NSoundRingBuffer(uint32_t size, const NAudioFormat& format);

    void StepCursors(uint32_t length);
    // Adds output frame frame of this buffer to left and right; false when it
    // stopped at its end.
    bool AddFrame(uint32_t frame, float& left, float& right);
    // Clears what this callback read of a looping buffer.
    void EndRead();

    uint32_t mSize;
    std::unique_ptr<uint8_t[]> mData;
    bool mLocked = false;
    float mVolume = 1.0f;
    float mPan = 0.0f;
    uint32_t mPlayCursor = 0;
    uint32_t mWriteCursor = 0;
    bool mPlaying = false;
    bool mLooping = false;
    int32_t mChannels;
    int32_t mBitsPerSample;
    int32_t mSampleRate;
    NRingFill mFill;           // what the mixer wrote for the coming reads
    uint32_t mReadBytes = 0;   // read by the current callback, when looping
    NRingSpan mReadSpan;       // of those, the bytes written for the read
};

// The output whose buffers are ring buffers, played by whoever calls
// NAudioMgr::AudioCallback. Alone it opens no device, so the buses mix on
// unheard: it is the audio manager's output until a program installs its own,
// and the base of the Marrowby_TOSK program's SDL device (audio/tosk/).
class NRingBufferOutput : public NAudioOutput
{
public:
    // Logs that no device is installed; false.
    bool Open() override;
    void Close() override {}
    bool StreamsWithoutDevice() const override { return true; }
    // A ring adds two of its 32-bit byte positions (an offset and its size, a
    // position and an amount): up to 2^31 bytes the sum stays within what 32
    // bits count, past it a write would be placed a lap wrong.
    static constexpr uint32_t kLongestBuffer = 0x80000000u;
    uint32_t GetLongestBuffer() const override { return kLongestBuffer; }
    NAudioOutputBuffer* CreateBuffer(NAudioFormat& format, uint32_t size, bool muteWhenUnfocused) override;
};
