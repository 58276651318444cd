#pragma once
// The readers of the two sound file kinds, as functions over byte windows so
// that they read a packaged file, a loose file or a block in memory alike:
// the engine's own RIFF reader for WAV files, and vorbisfile for Ogg Vorbis
// files, whose callbacks see only the window. Each voice keeps its own window
// and decoder; nothing here is shared between threads.

#include "audio/NAudioObject.h"
#include "audio/NByteWindow.h"

#include <cstdint>
#include <memory>

// The header record of a WAV file, in file order, and where its samples begin.
struct NWavHeader
{
    char mRiffId[4] = {};
    uint32_t mRiffSize = 0;
    char mWaveId[4] = {};
    char mFmtId[4] = {};
    uint32_t mFmtSize = 0;
    uint16_t mFormatCode = 0;
    uint16_t mChannels = 0;
    uint32_t mSampleRate = 0;
    uint32_t mByteRate = 0;
    uint16_t mBlockAlign = 0;
    uint16_t mBitsPerSample = 0;
    char mDataId[4] = {};
    uint32_t mDataSize = 0;     // cut to the bytes the window holds after the header
    uint32_t mHeaderLength = 0; // bytes from the start to the first sample byte
};

// Reads the header from the window's current position: chunks before "fmt "
// and between it and "data" are skipped (with the pad byte of an odd size).
// The identifiers and the format code are not checked. Null on success, else
// what was missing; the header then holds what could be read.
const char* ReadWavHeader(NByteWindow& window, NWavHeader& out);

// Fills region with sample data read from window, whose samples lie in
// [dataStart, dataStart + dataSize); at the end of the data the window goes
// back to its first sample byte. True when the voice ended: it does not loop
// and reached the end, or the data yields no bytes at all; the rest of the
// region is then zero-filled.
bool FillFromWindow(NByteWindow& window, int64_t dataStart, int64_t dataSize, bool loop, NAudioRegion region);

// An Ogg Vorbis decoder reading through a window, 16-bit signed little-endian
// output.
class NOggDecoder
{
public:
    NOggDecoder();
    ~NOggDecoder();
    NOggDecoder(const NOggDecoder&) = delete;
    NOggDecoder& operator=(const NOggDecoder&) = delete;

    // Opens the decoder on the window (kept, not owned); false when the bytes
    // are no Ogg Vorbis stream.
    bool Open(NByteWindow* window);
    void Close();
    bool IsOpen() const { return mOpen; }
    // The stream's format {channels, 16, rate}, and 2 × channels × its total
    // frames; false when the stream gives no information.
    bool GetFormat(NAudioFormat& format, int64_t& dataSize);
    // Moves to the frame at fraction of the stream's length.
    void Seek(float fraction);
    // As FillFromWindow: true when the voice ended. A decode error ends this
    // fill early, leaving the rest of the region as it was.
    bool Fill(bool loop, NAudioRegion region);

private:
    struct State;
    std::unique_ptr<State> mState;
    bool mOpen = false;
};
