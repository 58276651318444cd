#include "audio/SoundReaders.h"

#include "core/MathUtil.h"

#include <vorbis/vorbisfile.h>

#include <climits>
#include <cstring>

namespace
{
bool ReadId(NByteWindow& window, char (&out)[4])
{
    return window.Read(out, 4) == 4;
}

bool IdEquals(const char (&id)[4], const char* text)
{
    return memcmp(id, text, 4) == 0;
}

// Skips a chunk's body and its pad byte; false when the window ends first.
bool SkipChunk(NByteWindow& window, uint32_t size)
{
    return window.Seek(int64_t(size) + (size & 1), NByteWindow::kFromCurrent);
}

// Reads chunk headers until one named id; false at the end of the window.
bool FindChunk(NByteWindow& window, char (&outId)[4], const char* id)
{
    if (!ReadId(window, outId))
        return false;
    while (!IdEquals(outId, id))
    {
        uint32_t size = 0;
        if (!window.ReadU32(size) || !SkipChunk(window, size) || !ReadId(window, outId))
            return false;
    }
    return true;
}
} // namespace

const char* ReadWavHeader(NByteWindow& window, NWavHeader& out)
{
    const int64_t start = window.Tell();
    if (!ReadId(window, out.mRiffId) || !window.ReadU32(out.mRiffSize) || !ReadId(window, out.mWaveId))
        return "no RIFF header";
    if (!FindChunk(window, out.mFmtId, "fmt ") || !window.ReadU32(out.mFmtSize))
        return "no \"fmt \" chunk";
    // A shorter format chunk would make the reader take the next chunk's bytes.
    if (out.mFmtSize < 16 || !window.ReadU16(out.mFormatCode) || !window.ReadU16(out.mChannels) ||
        !window.ReadU32(out.mSampleRate) || !window.ReadU32(out.mByteRate) || !window.ReadU16(out.mBlockAlign) ||
        !window.ReadU16(out.mBitsPerSample))
        return "a short \"fmt \" chunk";
    if (out.mFmtSize > 16 && !SkipChunk(window, out.mFmtSize - 16))
        return "a short \"fmt \" chunk";
    if (!FindChunk(window, out.mDataId, "data") || !window.ReadU32(out.mDataSize))
        return "no \"data\" chunk";
    out.mHeaderLength = uint32_t(window.Tell() - start);
    // A size beyond the file (a cut file) would have the reader wait for
    // bytes that never come.
    const int64_t present = window.GetSize() - window.Tell();
    if (int64_t(out.mDataSize) > present)
        out.mDataSize = uint32_t(present);
    return nullptr;
}

bool FillFromWindow(NByteWindow& window, int64_t dataStart, int64_t dataSize, bool loop, NAudioRegion region)
{
    uint8_t* out = region.mData;
    uint32_t wanted = region.mSize;
    bool ended = false;
    bool rewoundEmpty = false; // back at the start with nothing read since
    while (wanted > 0)
    {
        int64_t remaining = dataStart + dataSize - window.Tell();
        if (remaining < 0)
            remaining = 0;
        const uint32_t ask = int64_t(wanted) < remaining ? wanted : uint32_t(remaining);
        const size_t got = window.Read(out, ask);
        out += got;
        wanted -= uint32_t(got);
        if (got > 0)
            rewoundEmpty = false;
        // A short read is a cut file: its data ends here.
        if (got < ask || int64_t(got) == remaining)
        {
            window.Seek(dataStart, NByteWindow::kFromStart);
            if (!loop || rewoundEmpty)
            {
                ended = true;
                break;
            }
            rewoundEmpty = true;
        }
    }
    if (ended && wanted > 0)
        memset(out, 0, wanted);
    return ended;
}

struct NOggDecoder::State
{
    OggVorbis_File mFile;
};

namespace
{
size_t OggRead(void* out, size_t size, size_t count, void* source)
{
    if (size == 0)
        return 0;
    return static_cast<NByteWindow*>(source)->Read(out, size * count) / size;
}

int OggSeek(void* source, ogg_int64_t offset, int origin)
{
    NByteWindow::Origin from = NByteWindow::kFromStart;
    if (origin == SEEK_CUR)
        from = NByteWindow::kFromCurrent;
    else if (origin == SEEK_END)
        from = NByteWindow::kFromEnd;
    static_cast<NByteWindow*>(source)->Seek(offset, from);
    return 0;
}

int OggClose(void* source)
{
    static_cast<NByteWindow*>(source)->Close();
    return 0;
}

long OggTell(void* source)
{
    return long(static_cast<NByteWindow*>(source)->Tell());
}
} // namespace

NOggDecoder::NOggDecoder() : mState(std::make_unique<State>())
{
}

NOggDecoder::~NOggDecoder()
{
    Close();
}

bool NOggDecoder::Open(NByteWindow* window)
{
    Close();
    const ov_callbacks callbacks = {&OggRead, &OggSeek, &OggClose, &OggTell};
    mOpen = ov_open_callbacks(window, &mState->mFile, nullptr, 0, callbacks) == 0;
    return mOpen;
}

void NOggDecoder::Close()
{
    if (mOpen)
        ov_clear(&mState->mFile);
    mOpen = false;
}

bool NOggDecoder::GetFormat(NAudioFormat& format, int64_t& dataSize)
{
    const vorbis_info* info = mOpen ? ov_info(&mState->mFile, -1) : nullptr;
    if (!info)
        return false;
    format.mChannels = info->channels;
    format.mBitsPerSample = 16;
    format.mSampleRate = int32_t(info->rate);
    const ogg_int64_t total = ov_pcm_total(&mState->mFile, -1);
    if (total != OV_EINVAL && total >= 0)
        dataSize = 2 * int64_t(info->channels) * total;
    return true;
}

void NOggDecoder::Seek(float fraction)
{
    if (!mOpen)
        return;
    const ogg_int64_t total = ov_pcm_total(&mState->mFile, -1);
    if (total < 0)
        return;
    ov_pcm_seek(&mState->mFile, ogg_int64_t(double(Clamp01(fraction)) * double(total)));
}

bool NOggDecoder::Fill(bool loop, NAudioRegion region)
{
    if (!mOpen)
        return true;
    char* out = reinterpret_cast<char*>(region.mData);
    uint32_t wanted = region.mSize;
    bool ended = false;
    bool rewoundEmpty = false;
    while (wanted > 0)
    {
        int bitstream = 0;
        const long got = ov_read(&mState->mFile, out, wanted < INT_MAX ? int(wanted) : INT_MAX, 0, 2, 1, &bitstream);
        if (got == 0)
        {
            // A stream that gives nothing after a rewind would loop for ever.
            if (ov_raw_seek(&mState->mFile, 0) != 0 || !loop || rewoundEmpty)
            {
                ended = true;
                break;
            }
            rewoundEmpty = true;
            continue;
        }
        if (got == 1 || got < 0)
            break;
        rewoundEmpty = false;
        out += got;
        wanted -= uint32_t(got);
    }
    if (ended && wanted > 0)
        memset(out, 0, wanted);
    return ended;
}
