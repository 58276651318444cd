/*
 * Turns an audio file into a sound that voices can play. Open finds the file, has the subclass's
 * ReadHeader fill mSourceFormat, and on success sets mFormat to the mixer's format; it has to come
 * before CreateVoice and GetMixerDataSize, which use what it found. A static sound takes its size
 * from a source opened this way and starts as zeroed memory.
 */
#include "audio/NSound.h"

#include "audio/NVoice.h"
#include "core/NLog.h"

#include <algorithm>
#include <cstdio>

namespace
{
// A file that is there but cannot be read or is refused for what it holds
// is a problem with the file; a missing one is logged.
void LogSoundFailure(const char* fileName, const char* what, bool fileProblem)
{
    char line[512];
    snprintf(line, sizeof(line), "Sound %s cannot be played: %s", fileName, what);
    if (fileProblem)
        ReportFileProblem(line);
    else
        WriteLogLine(line);
}
} // namespace

NSound::~NSound()
{
    // The voice's destructor takes it out of mVoices, so the count falls on each pass and the next
    // voice moves to index 0.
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
        LogSoundFailure(fileName, "no data source holds it", false);
        return false;
    }
    if (!OpenFile())
    {
        LogSoundFailure(fileName, "its file cannot be read", true);
        return false;
    }
    const std::string failure = ReadHeader(mWindow);
    // Closed before the result is looked at, so a refused file is not left open either.
    CloseFile();
    if (!failure.empty())
    {
        LogSoundFailure(fileName, failure.c_str(), true);
        return false;
    }
    mFormat = MixerFormat();
    return true;
}

uint64_t NFileSource::GetMixerDataSize() const
{
    // A block size of 0 would divide by zero. The division drops an incomplete last frame.
    const int32_t blockAlign = mSourceFormat.GetBlockAlign();
    return blockAlign > 0 ? MixerBytesFor(GetDataSize() / uint32_t(blockAlign), mSourceFormat.mSampleRate) : 0;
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

std::string NWavSource::ReadHeader(NByteWindow& window)
{
    if (const char* failure = ReadWavHeader(window, mHeader))
        return failure;
    return CheckWavFormat(mHeader, mSourceFormat);
}

NVoice* NOggSource::CreateVoice()
{
    return new NOggVoice(this);
}

std::string NOggSource::ReadHeader(NByteWindow& window)
{
    NOggDecoder decoder;
    if (!decoder.Open(&window))
        return "it is no Ogg Vorbis stream";
    int32_t channels = 0;
    int32_t rate = 0;
    int64_t frames = 0;
    if (!decoder.GetFormat(channels, rate, frames))
        return "its stream gives no format";
    std::string refusal = CheckChannelsAndRate(uint32_t(channels), uint32_t(rate));
    if (!refusal.empty())
        return refusal;
    mSourceFormat.mEncoding = NSampleEncoding::kSigned16;
    mSourceFormat.mChannels = channels;
    mSourceFormat.mSampleRate = rate;
    // Two bytes per 16-bit sample, counted in 64 bits: 2^30 stereo frames make 2^32 bytes, which
    // are held at 0xFFFFFFFF instead of wrapping to 0.
    const int64_t dataSize = 2 * int64_t(channels) * frames;
    mDataSize = dataSize > 0xFFFFFFFF ? 0xFFFFFFFFu : uint32_t(dataSize);
    return std::string();
}

NStaticSound::NStaticSound(const NFileSource& source)
    : mSize(uint32_t(std::min<uint64_t>(source.GetMixerDataSize(), kMaxBytes)))
{
    mFormat = MixerFormat();
    // An empty sound still gets one byte, so GetBuffer gives a real pointer with size 0.
    mData.reset(new uint8_t[mSize ? mSize : 1]());
}

NVoice* NStaticSound::CreateVoice()
{
    return new NStaticVoice(this);
}
