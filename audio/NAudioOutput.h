#pragma once
// The output device the audio manager plays through, and the looping buffers
// its buses mix into: each bus asks the device for a buffer of its format
// and byte size and keeps it playing; the mixer locks the span ahead of the
// device's cursors, writes it and unlocks it. The device clears what it has
// read, so a mixer that falls behind is heard as silence, never as the
// buffer's old data (PlatformRingFill.h). Each program installs its output
// (NAudioMgr::SetOutput): Marrowby_TOSK SDL's audio device
// (audio/tosk/NSDLAudioOutput.h), Marrowby its DirectSound output.
//
// Threads: a device is opened and closed on the main thread; buffers are
// made and released under the manager lock and used by the mixer on the
// "Streaming Thread".

#include "audio/NAudioObject.h"
#include "platform/PlatformRingFill.h"

#include <cstdint>

// The device reads 44100 Hz signed 16-bit stereo, 1024 frames a read.
inline constexpr int32_t kDeviceRate = 44100;
inline constexpr uint32_t kDeviceReadFrames = 1024;
// How long the device takes to read one block, in milliseconds.
inline constexpr double kDeviceReadMs = 1000.0 * double(kDeviceReadFrames) / double(kDeviceRate);

class NAudioOutputBuffer
{
public:
    // Lock flags.
    static constexpr uint32_t kLockEntireBuffer = 1;
    static constexpr uint32_t kLockFromWriteCursor = 2;

    // Frees the buffer.
    virtual void Release() = 0;
    // bytes from offset as up to two regions (the second when the span wraps
    // to the start); both regions empty when nothing can be locked.
    virtual void Lock(uint32_t bytes, uint32_t offset, uint32_t flags, NAudioRegion& first, NAudioRegion& second) = 0;
    virtual void Unlock() = 0;
    virtual void GetCursors(uint32_t& play, uint32_t& write) = 0;
    // The device's reads since the last call that met bytes not written for
    // them, which played silence, how far the device has read past the end
    // of the last write (the writer then starts again at the write cursor),
    // and when it last read.
    virtual NRingLateReads TakeLateReads() = 0;
    virtual void Play(bool looping) = 0;
    virtual void Stop() = 0;

protected:
    virtual ~NAudioOutputBuffer() = default;
};

// Says on one line, on stderr too, that the memory for a buffer of size
// bytes was not given: its bus plays silence.
void LogBufferNotMade(uint32_t size);

class NAudioOutput
{
public:
    virtual ~NAudioOutput() = default;

    // Opens the device; false (reported by the device) when none opens.
    virtual bool Open() = 0;
    virtual void Close() = 0;
    // Whether the streaming thread runs when no device opened.
    virtual bool StreamsWithoutDevice() const = 0;
    // The most bytes a buffer of this device holds.
    virtual uint32_t GetLongestBuffer() const = 0;
    // A silent buffer of size bytes in format (whose actual triple it
    // fills), not yet playing; null when the device cannot make one (one
    // longer than GetLongestBuffer among them). A buffer
    // of a program that mutes when unfocused falls silent while the game's
    // window does not have the focus.
    virtual NAudioOutputBuffer* CreateBuffer(NAudioFormat& format, uint32_t size, bool muteWhenUnfocused) = 0;
};
