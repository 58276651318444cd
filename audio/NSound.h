#pragma once
// Sounds: playable audio data registered with the audio manager. A file
// source (NWavSource, NOggSource) streams from its file each time it plays;
// an NStaticSound holds the whole decoded data in memory. A sound makes the
// voices (NVoice) that play it.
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

    const NAudioFormat& GetFormat() const { return mFormat; }
    NArray<NVoice*>& GetVoices() { return mVoices; }

protected:
    NAudioFormat mFormat; // the first triple only
    NArray<NVoice*> mVoices;
};

// A sound that reads its file anew for each voice.
class NFileSource : public NSound
{
public:
    // Finds the file through the stream manager and reads its header; false,
    // with what went wrong logged, when the file is missing or its header
    // cannot be read or gives no playable format.
    bool Open(const char* fileName);
    const NStreamLocation& GetLocation() const { return mLocation; }

protected:
    virtual bool OpenFile();
    // Null when the header was read, else what went wrong.
    virtual const char* ReadHeader(NByteWindow& window) = 0;
    virtual void CloseFile();

    NStreamLocation mLocation;
    NFileWindow mWindow; // open only while the header is read
};

class NWavSource : public NFileSource
{
public:
    NVoice* CreateVoice() override;
    uint32_t GetDataSize() const override { return mHeader.mDataSize; }
    const NWavHeader& GetHeader() const { return mHeader; }

protected:
    const char* ReadHeader(NByteWindow& window) override;

private:
    NWavHeader mHeader;
};

class NOggSource : public NFileSource
{
public:
    NVoice* CreateVoice() override;
    uint32_t GetDataSize() const override { return mDataSize; }

protected:
    const char* ReadHeader(NByteWindow& window) override;

private:
    uint32_t mDataSize = 0;
};

// The whole decoded data of a source, in memory.
class NStaticSound : public NSound, public NAudioBuffer
{
public:
    // Largest block a static sound keeps; a longer sound is streamed.
    static constexpr uint32_t kMaxBytes = 256u << 20;

    // Takes the source's format and a zeroed block of its data size.
    explicit NStaticSound(const NSound& source);
    NVoice* CreateVoice() override;
    uint32_t GetDataSize() const override { return mSize; }
    NAudioRegion GetBuffer() override { return NAudioRegion{mData.get(), mSize}; }

private:
    std::unique_ptr<uint8_t[]> mData;
    uint32_t mSize;
};
