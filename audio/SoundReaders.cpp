/*
 * Turns the bytes of a WAV or Ogg Vorbis window into whole frames of samples. For a WAV file,
 * ReadWavHeader leaves the window on the first sample byte, CheckWavFormat derives the sample
 * format or words a refusal, and NWavSamples reads the data between its start and size. For Ogg
 * Vorbis, NOggDecoder gives vorbisfile four callbacks over the window and passes on what it
 * decodes. The WAV reader keeps no position but the window's own, so whatever moves the window
 * moves the reading.
 */
#include "audio/SoundReaders.h"

#include "core/MathUtil.h"

#include <vorbis/vorbisfile.h>

#include <climits>
#include <cstdio>
#include <cstring>

namespace
{
// A WAV format code, and the sample code of the extensible format.
constexpr uint16_t kWavPcm = 0x0001;
constexpr uint16_t kWavFloat = 0x0003;
constexpr uint16_t kWavExtensible = 0xFFFE;
// The bytes of an extensible format's sample GUID after its 2-byte code.
constexpr uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                   0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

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
    // Widened to 64 bits before the pad is added: a size of 5 skips 6 bytes, and 0xFFFFFFFF does
    // not wrap to 0.
    return window.Seek(int64_t(size) + (size & 1), NByteWindow::kFromCurrent);
}

// Reads chunk headers until one named id; false at the end of the window.
bool FindChunk(NByteWindow& window, char (&outId)[4], const char* id)
{
    // On success the window stands on the found chunk's size, which the caller reads next.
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

// The extensible format's fields after the first 16 bytes: extension size,
// valid bits, channel mask and the sample GUID, whose code it keeps when the
// GUID is one of the standard audio ones.
void ReadExtension(NByteWindow& window, NWavHeader& out)
{
    uint16_t extension = 0;
    uint16_t validBits = 0;
    uint32_t channelMask = 0;
    uint16_t code = 0;
    uint8_t tail[14];
    // The fields are read in file order, stopping at the first failure. 16 basic bytes and the 24
    // read here make 40; the extension's own count leaves out its 2-byte size field, hence 22.
    if (out.mFmtSize >= 40 && window.ReadU16(extension) && window.ReadU16(validBits) &&
        window.ReadU32(channelMask) && window.ReadU16(code) && window.Read(tail, sizeof(tail)) == sizeof(tail) &&
        extension >= 22 && memcmp(tail, kGuidTail, sizeof(tail)) == 0)
        out.mSubFormatCode = code;
}

const char* EncodingName(uint16_t code)
{
    switch (code)
    {
    case 0x0002:
        return "Microsoft ADPCM";
    case 0x0006:
        return "A-law";
    case 0x0007:
        return "mu-law";
    case 0x0011:
        return "IMA ADPCM";
    case 0x0050:
    case 0x0055:
        return "MPEG audio";
    default:
        // Completes the refusal for a code not listed, which then gives the number: "an encoding
        // (format 0x1234)".
        return "an encoding";
    }
}

// Formats that use fewer than three values are fine, since snprintf ignores the rest. Text over
// 159 characters is cut.
std::string Format(const char* format, uint32_t a, uint32_t b = 0, uint32_t c = 0)
{
    char text[160];
    snprintf(text, sizeof(text), format, a, b, c);
    return text;
}

int32_t BytesPerSample(NSampleEncoding encoding)
{
    switch (encoding)
    {
    case NSampleEncoding::kUnsigned8:
        return 1;
    case NSampleEncoding::kSigned16:
        return 2;
    case NSampleEncoding::kSigned24:
        return 3;
    case NSampleEncoding::kSigned32:
    case NSampleEncoding::kFloat32:
        return 4;
    }
    return 0;
}
} // namespace

int32_t NSourceFormat::GetBlockAlign() const
{
    // 24-bit stereo gives 2 × 3 = 6 bytes a frame.
    return mChannels * BytesPerSample(mEncoding);
}

bool NSourceFormat::IsMixerFormat() const
{
    return mEncoding == NSampleEncoding::kSigned16 && mChannels == 2 && mSampleRate == kMixerRate;
}

NAudioFormat MixerFormat()
{
    NAudioFormat format;
    format.mChannels = 2;
    format.mBitsPerSample = 16;
    format.mSampleRate = kMixerRate;
    return format;
}

uint64_t MixerBytesFor(uint64_t frames, int32_t rate)
{
    if (rate <= 0)
        return 0;
    // Adding rate - 1 rounds the division up: 1 frame at 48000 Hz gives (44100 + 47999) / 48000 =
    // 1 mixer frame, 4 bytes, where plain division would give none.
    return (frames * uint64_t(kMixerRate) + uint64_t(rate) - 1) / uint64_t(rate) * kMixerBlockAlign;
}

const char* ReadWavHeader(NByteWindow& window, NWavHeader& out)
{
    const int64_t start = window.Tell();
    if (!ReadId(window, out.mRiffId) || !window.ReadU32(out.mRiffSize) || !ReadId(window, out.mWaveId))
        return "no RIFF header";
    if (!FindChunk(window, out.mFmtId, "fmt ") || !window.ReadU32(out.mFmtSize))
        return "no \"fmt \" chunk";
    const int64_t fmtBody = window.Tell();
    // A shorter format chunk would make the reader take the next chunk's bytes.
    if (out.mFmtSize < 16 || !window.ReadU16(out.mFormatCode) || !window.ReadU16(out.mChannels) ||
        !window.ReadU32(out.mSampleRate) || !window.ReadU32(out.mByteRate) || !window.ReadU16(out.mBlockAlign) ||
        !window.ReadU16(out.mBitsPerSample))
        return "a short \"fmt \" chunk";
    if (out.mFormatCode == kWavExtensible)
        ReadExtension(window, out);
    // Returns to the body's start and skips the declared size, so the next chunk is found however
    // much of the extension was read.
    if (!window.Seek(fmtBody, NByteWindow::kFromStart) || !SkipChunk(window, out.mFmtSize))
        return "a short \"fmt \" chunk";
    if (!FindChunk(window, out.mDataId, "data") || !window.ReadU32(out.mDataSize))
        return "no \"data\" chunk";
    // Counted from where the window stood on entry, which need not be 0. A plain file gives 12 + 8
    // + 16 + 8 = 44.
    out.mHeaderLength = uint32_t(window.Tell() - start);
    // A size beyond the file (a cut file) would have the reader wait for
    // bytes that never come.
    const int64_t present = window.GetSize() - window.Tell();
    if (int64_t(out.mDataSize) > present)
        out.mDataSize = uint32_t(present);
    return nullptr;
}

std::string CheckWavFormat(const NWavHeader& header, NSourceFormat& out)
{
    // An extensible header is judged by its sub-format code, which stays 0 when ReadExtension did
    // not recognise the GUID.
    const uint16_t code = header.mFormatCode == kWavExtensible ? header.mSubFormatCode : header.mFormatCode;
    const uint32_t bits = header.mBitsPerSample;
    if (code == kWavPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32))
        out.mEncoding = bits == 8    ? NSampleEncoding::kUnsigned8
                        : bits == 16 ? NSampleEncoding::kSigned16
                        : bits == 24 ? NSampleEncoding::kSigned24
                                     : NSampleEncoding::kSigned32;
    else if (code == kWavFloat && bits == 32)
        out.mEncoding = NSampleEncoding::kFloat32;
    else if (code == kWavPcm)
        return Format("its samples are %u-bit PCM; only 8, 16, 24 and 32 bits play", bits);
    else if (code == kWavFloat)
        return Format("its samples are %u-bit float; only 32-bit float plays", bits);
    else if (header.mFormatCode == kWavExtensible && code == 0)
        return "its samples are in an extensible format of no known kind; only PCM and 32-bit float play";
    else
        return std::string("its samples are ") + EncodingName(code) + Format(" (format 0x%04x), which does not play; "
                                                                             "only PCM and 32-bit float do", code);
    // The encoding is already written to out here, so out is complete only when the returned text
    // is empty.
    std::string refusal = CheckChannelsAndRate(header.mChannels, header.mSampleRate);
    if (!refusal.empty())
        return refusal;
    out.mChannels = header.mChannels;
    out.mSampleRate = int32_t(header.mSampleRate);
    // The readers step through the data by this size, so a header that disagrees with its own
    // channels and bits would put every later frame out of place.
    if (header.mBlockAlign != uint32_t(out.GetBlockAlign()))
        return Format("its block align of %u bytes does not fit %u channels of %u bits", header.mBlockAlign,
                      header.mChannels, bits);
    return std::string();
}

std::string CheckChannelsAndRate(uint32_t channels, uint32_t rate)
{
    if (channels < 1 || channels > 2)
        return Format("it has %u channels; only mono and stereo play", channels);
    if (rate < kMinSoundRate || rate > kMaxSoundRate)
        return Format("its rate of %u Hz is outside %u to %u Hz", rate, kMinSoundRate, kMaxSoundRate);
    return std::string();
}

// A block align of 0 or less becomes 1, since Read and Seek divide by it.
NWavSamples::NWavSamples(NByteWindow& window, int64_t dataStart, int64_t dataSize, int32_t blockAlign)
    : mWindow(window), mDataStart(dataStart), mDataSize(dataSize), mBlockAlign(blockAlign > 0 ? blockAlign : 1)
{
}

uint32_t NWavSamples::Read(uint8_t* out, uint32_t bytes, Status& status)
{
    int64_t remaining = mDataStart + mDataSize - mWindow.Tell();
    if (remaining < 0)
        remaining = 0;
    uint32_t ask = int64_t(bytes) < remaining ? bytes : uint32_t(remaining);
    // Only whole frames are asked for: 1023 bytes at 4 a frame become 1020. A request smaller than
    // one frame reads nothing and reports kEnd, even with data left.
    ask -= ask % uint32_t(mBlockAlign);
    // A short read is a cut file: its data ends there.
    const uint32_t got = ask > 0 ? uint32_t(mWindow.Read(out, ask)) / uint32_t(mBlockAlign) * uint32_t(mBlockAlign) : 0;
    // With the end moved to where the window stopped, the next Read finds nothing remaining, and
    // later seeks take their fraction of the shortened length.
    if (got < ask)
        mDataSize = mWindow.Tell() - mDataStart;
    status = got > 0 ? kMore : kEnd;
    return got;
}

bool NWavSamples::Rewind()
{
    return mWindow.Seek(mDataStart, NByteWindow::kFromStart);
}

void NWavSamples::Seek(float fraction)
{
    const int64_t frames = mDataSize / mBlockAlign;
    // Works in frames so the position falls on a frame's start: 0.25 of 1000 frames of 4 bytes is
    // frame 250, byte 1000. A fraction of 1 lands on the end, where Read gives kEnd.
    const int64_t frame = int64_t(double(Clamp01(fraction)) * double(frames));
    mWindow.Seek(mDataStart + frame * mBlockAlign, NByteWindow::kFromStart);
}

// Keeps vorbisfile's type out of the header. The constructor and destructor are defined in this
// file because unique_ptr needs the complete type there.
struct NOggDecoder::State
{
    OggVorbis_File mFile;
};

namespace
{
// Returns a count of items, as fread does, not of bytes.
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

// ov_clear calls this, so closing an open decoder closes its window too.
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
    // This also closes the window of an earlier stream, so a caller reusing that window must call
    // Close before opening it again.
    Close();
    const ov_callbacks callbacks = {&OggRead, &OggSeek, &OggClose, &OggTell};
    mOpen = ov_open_callbacks(window, &mState->mFile, nullptr, 0, callbacks) == 0;
    const vorbis_info* info = mOpen ? ov_info(&mState->mFile, -1) : nullptr;
    // Read compares later parts of a chained stream with this shape.
    mChannels = info ? info->channels : 0;
    mRate = info ? int32_t(info->rate) : 0;
    return mOpen;
}

void NOggDecoder::Close()
{
    // ov_clear may only run on a stream that opened; the flag also lets the destructor follow an
    // explicit Close.
    if (mOpen)
        ov_clear(&mState->mFile);
    mOpen = false;
}

bool NOggDecoder::GetFormat(int32_t& channels, int32_t& rate, int64_t& frames)
{
    if (!mOpen || mChannels == 0)
        return false;
    channels = mChannels;
    rate = mRate;
    // -1 asks for the total over all parts of a chained stream, so it can exceed what Read gives
    // when a later part changes shape. A stream that cannot seek yields OV_EINVAL, reported as 0.
    const ogg_int64_t total = ov_pcm_total(&mState->mFile, -1);
    frames = total != OV_EINVAL && total > 0 ? total : 0;
    return true;
}

uint32_t NOggDecoder::Read(uint8_t* out, uint32_t bytes, Status& status)
{
    status = kEnd;
    if (!mOpen)
        return 0;
    int bitstream = 0;
    // The arguments 0, 2, 1 ask for little-endian, 2-byte, signed samples. ov_read often returns
    // less than asked, so a short count with kMore is normal and the caller reads again for the
    // rest.
    const long got =
        ov_read(&mState->mFile, reinterpret_cast<char*>(out), bytes < INT_MAX ? int(bytes) : INT_MAX, 0, 2, 1, &bitstream);
    if (got == 0)
        return 0;
    if (got == 1 || got < 0)
    {
        status = kError;
        return 0;
    }
    // Frames of another shape would be read as frames of the first.
    const vorbis_info* info = ov_info(&mState->mFile, bitstream);
    // The status is still kEnd, and returning 0 drops the samples just written to out.
    if (!info || info->channels != mChannels || int32_t(info->rate) != mRate)
        return 0;
    status = kMore;
    return uint32_t(got);
}

bool NOggDecoder::Rewind()
{
    return mOpen && ov_raw_seek(&mState->mFile, 0) == 0;
}

void NOggDecoder::Seek(float fraction)
{
    if (!mOpen)
        return;
    const ogg_int64_t total = ov_pcm_total(&mState->mFile, -1);
    // A negative total means the stream cannot seek; the position stays as it was.
    if (total < 0)
        return;
    ov_pcm_seek(&mState->mFile, ogg_int64_t(double(Clamp01(fraction)) * double(total)));
}
