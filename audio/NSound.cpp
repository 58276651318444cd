#include "audio/NSound.h"

#include "audio/NVoice.h"
#include "core/NLog.h"

#include <cstdio>

namespace
{
void LogSoundFailure(const char* fileName, const char* what)
{
    char line[512];
    snprintf(line, sizeof(line), "Sound %s cannot be played: %s", fileName, what);
    WriteLogLine(line);
}
} // namespace

NSound::~NSound()
{
    while (mVoices.GetCount() > 0)
    {
        NVoice* voice = mVoices[0];
        voice->Close();
        delete voice;
    }
}

bool NFileSource::Open(const char* fileName)
{
    NStreamMgr::GetInstance()->GetStreamLocation(fileName, mLocation);
    if (mLocation.mPath.GetByteLength() == 0)
    {
        LogSoundFailure(fileName, "no data source holds it");
        return false;
    }
    if (!OpenFile())
    {
        LogSoundFailure(fileName, "its file cannot be read");
        return false;
    }
    const char* failure = ReadHeader(mWindow);
    CloseFile();
    if (!failure && !mFormat.IsPlayable())
        failure = "it has no playable sample format";
    if (failure)
        LogSoundFailure(fileName, failure);
    return failure == nullptr;
}

bool NFileSource::OpenFile()
{
    return mWindow.Open(mLocation.mPath, mLocation.mOffset, mLocation.mSize);
}

void NFileSource::CloseFile()
{
    mWindow.Close();
}

NVoice* NWavSource::CreateVoice()
{
    return new NWavVoice(this);
}

const char* NWavSource::ReadHeader(NByteWindow& window)
{
    const char* failure = ReadWavHeader(window, mHeader);
    mFormat.mChannels = mHeader.mChannels;
    mFormat.mBitsPerSample = mHeader.mBitsPerSample;
    mFormat.mSampleRate = int32_t(mHeader.mSampleRate > 0x7FFFFFFF ? 0 : mHeader.mSampleRate);
    return failure;
}

NVoice* NOggSource::CreateVoice()
{
    return new NOggVoice(this);
}

const char* NOggSource::ReadHeader(NByteWindow& window)
{
    NOggDecoder decoder;
    if (!decoder.Open(&window))
        return "it is no Ogg Vorbis stream";
    int64_t dataSize = 0;
    if (!decoder.GetFormat(mFormat, dataSize))
        return "its stream gives no format";
    mDataSize = dataSize > 0xFFFFFFFF ? 0xFFFFFFFFu : uint32_t(dataSize);
    return nullptr;
}

NStaticSound::NStaticSound(const NSound& source) : mSize(source.GetDataSize())
{
    mFormat = source.GetFormat();
    mData.reset(new uint8_t[mSize ? mSize : 1]());
}

NVoice* NStaticSound::CreateVoice()
{
    return new NStaticVoice(this);
}
