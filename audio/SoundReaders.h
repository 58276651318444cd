#pragma once
// The readers of the two sound file kinds, as functions and classes over byte
// windows so that they read a packaged file, a loose file or a block in memory
// alike: the engine's own RIFF reader for WAV files, and vorbisfile for Ogg
// Vorbis files, whose callbacks see only the window. Both give the sound's
// samples as the file holds them (NSampleSource); NMixerFeed turns those into
// the mixer's format. Each voice keeps its own window and reader; nothing here
// is shared between threads.

#include "audio/NAudioObject.h"
#include "audio/NByteWindow.h"

#include <cstdint>
#include <memory>
#include <string>

// How a sound's samples are stored, frame by frame (channels interleaved,
// little-endian).
enum class NSampleEncoding : uint8_t
{
    kUnsigned8,
    kSigned16,
    kSigned24,
    kSigned32,
    kFloat32,
};

// The format of the samples a file holds.
struct NSourceFormat
{
    NSampleEncoding mEncoding = NSampleEncoding::kSigned16;
    int32_t mChannels = 0;
    int32_t mSampleRate = 0;

    int32_t GetBlockAlign() const;
    // The mixer's own format: nothing to convert.
    bool IsMixerFormat() const;
};

// The mixer's format: 44100 Hz, signed 16-bit stereo.
inline constexpr int32_t kMixerRate = 44100;
inline constexpr int32_t kMixerBlockAlign = 4;
NAudioFormat MixerFormat();

// Rates a sound may have; other rates are refused.
inline constexpr uint32_t kMinSoundRate = 4000;
inline constexpr uint32_t kMaxSoundRate = 192000;

// Bytes of mixer frames that frames frames at rate give, the last one
// included: ceil(frames × 44100 ÷ rate) frames of 4 bytes.
uint64_t MixerBytesFor(uint64_t frames, int32_t rate);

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
    uint16_t mSubFormatCode = 0; // an extensible format's sample code, 0 for others
    char mDataId[4] = {};
    uint32_t mDataSize = 0;     // cut to the bytes the window holds after the header
    uint32_t mHeaderLength = 0; // bytes from the start to the first sample byte
};

// Reads the header from the window's current position: chunks before "fmt "
// and between it and "data" are skipped (with the pad byte of an odd size).
// The identifiers are not checked. Null on success, else what was missing;
// the header then holds what could be read.
const char* ReadWavHeader(NByteWindow& window, NWavHeader& out);

// Whether the engine plays the samples a WAV header describes: PCM of 8, 16,
// 24 or 32 bits or 32-bit float, mono or stereo, at 4 to 192 kHz. Empty, with
// out set, when it does; else what the file holds that does not play.
std::string CheckWavFormat(const NWavHeader& header, NSourceFormat& out);
// The same for channels and rate alone (decoded Ogg Vorbis is 16-bit).
std::string CheckChannelsAndRate(uint32_t channels, uint32_t rate);

// A sound's samples as its file holds them, read frame by frame.
class NSampleSource
{
public:
    enum Status
    {
        kMore,  // frames were read
        kEnd,   // the data is over: nothing was read
        kError, // the data cannot be read further now: nothing was read
    };

    virtual ~NSampleSource() = default;
    // Up to bytes bytes of whole frames from the current position.
    virtual uint32_t Read(uint8_t* out, uint32_t bytes, Status& status) = 0;
    // Back to the first frame; false when that fails.
    virtual bool Rewind() = 0;
    // To the frame at fraction (clamped to 0..1) of the length.
    virtual void Seek(float fraction) = 0;
};

// The samples of a WAV file: [dataStart, dataStart + dataSize) of a window. A
// short read (a file cut since its header was read) ends the data there.
class NWavSamples : public NSampleSource
{
public:
    NWavSamples(NByteWindow& window, int64_t dataStart, int64_t dataSize, int32_t blockAlign);
    uint32_t Read(uint8_t* out, uint32_t bytes, Status& status) override;
    bool Rewind() override;
    void Seek(float fraction) override;

private:
    NByteWindow& mWindow;
    int64_t mDataStart;
    int64_t mDataSize;
    int32_t mBlockAlign;
};

// An Ogg Vorbis decoder reading through a window, 16-bit signed little-endian
// output. A chained stream whose later part has another channel count or rate
// ends where that part begins.
class NOggDecoder : public NSampleSource
{
public:
    NOggDecoder();
    ~NOggDecoder() override;
    NOggDecoder(const NOggDecoder&) = delete;
    NOggDecoder& operator=(const NOggDecoder&) = delete;

    // Opens the decoder on the window (kept, not owned); false when the bytes
    // are no Ogg Vorbis stream.
    bool Open(NByteWindow* window);
    void Close();
    bool IsOpen() const { return mOpen; }
    // The stream's channels and rate, and its total frames (0 when unknown);
    // false when the stream gives no information.
    bool GetFormat(int32_t& channels, int32_t& rate, int64_t& frames);

    // A decode error (a negative result, or the single byte the decoder never
    // gives for whole frames) reads as kError. Not open: kEnd.
    uint32_t Read(uint8_t* out, uint32_t bytes, Status& status) override;
    bool Rewind() override;
    void Seek(float fraction) override;

private:
    struct State;
    std::unique_ptr<State> mState;
    bool mOpen = false;
    int32_t mChannels = 0; // of the first part; 0 until asked
    int32_t mRate = 0;
};
