#pragma once
// Sounds: playable audio data registered with the audio manager. A file
// source (NWavSource, NOggSource) streams from its file each time it plays;
// an NStaticSound holds the whole decoded data in memory. A sound makes the
// voices (NVoice) that play it, and every voice gives the mixer its own
// format (44100 Hz, 16-bit stereo) whatever the file holds. A file whose
// samples cannot be played so is refused when it is opened, with a log line
// naming the file and what it holds.
//
// Ownership: the manager's commands delete sounds (command 5); a sound owns
// its voices and deletes them with itself. Threads: sounds are made on the
// main thread, their voices on the "Streaming Thread", both under the manager
// lock.

#include "audio/NAudioObject.h"
#include "audio/SoundReaders.h"
#include "core/NArray.h"
#include "data/NStreamMgr.h"

#include <cstdint>
#include <memory>
#include <string>

class NVoice;

class NSound : public NAudioObject
{
public:
    // Closes and deletes its voices, the first one each time.
    ~NSound() override;
    // A new voice of this sound, or null.
    virtual NVoice* CreateVoice() = 0;
    // Bytes of sample data.
    virtual uint32_t GetDataSize() const = 0;

    // The format the sound's voices deliver (the first triple only).
    const NAudioFormat& GetFormat() const { return mFormat; }
    NArray<NVoice*>& GetVoices() { return mVoices; }

protected:
    NAudioFormat mFormat;
    NArray<NVoice*> mVoices;
};

// A sound that reads its file anew for each voice.
class NFileSource : public NSound
{
public:
    // Finds the file through the stream manager and reads its header; false,
    // with what went wrong logged, when the file is missing or its header
    // cannot be read or gives samples that do not play.
    bool Open(const char* fileName);
    const NStreamLocation& GetLocation() const { return mLocation; }
    // The samples as the file holds them.
    const NSourceFormat& GetSourceFormat() const { return mSourceFormat; }
    // Bytes the whole sound gives in the mixer's format.
    uint64_t GetMixerDataSize() const;

protected:
    virtual bool OpenFile();
    // Empty when the header was read and its samples play, else why not.
    virtual std::string ReadHeader(NByteWindow& window) = 0;
    virtual void CloseFile();

    NStreamLocation mLocation;
    NFileWindow mWindow; // open only while the header is read
    NSourceFormat mSourceFormat;
};

class NWavSource : public NFileSource
{
public:
    NVoice* CreateVoice() override;
    uint32_t GetDataSize() const override { return mHeader.mDataSize; }
    const NWavHeader& GetHeader() const { return mHeader; }

protected:
    std::string ReadHeader(NByteWindow& window) override;

private:
    NWavHeader mHeader;
};

class NOggSource : public NFileSource
{
public:
    NVoice* CreateVoice() override;
    uint32_t GetDataSize() const override { return mDataSize; }

protected:
    std::string ReadHeader(NByteWindow& window) override;

private:
    uint32_t mDataSize = 0;
};

// The whole decoded data of a source, in memory.
class NStaticSound : public NSound, public NAudioBuffer
{
public:
    // Largest block a static sound keeps; a longer sound is streamed.
    static constexpr uint32_t kMaxBytes = 256u << 20;

    // A zeroed block of the bytes the source gives in the mixer's format.
    explicit NStaticSound(const NFileSource& source);
    NVoice* CreateVoice() override;
    uint32_t GetDataSize() const override { return mSize; }
    NAudioRegion GetBuffer() override { return NAudioRegion{mData.get(), mSize}; }

private:
    std::unique_ptr<uint8_t[]> mData;
    uint32_t mSize;
};
