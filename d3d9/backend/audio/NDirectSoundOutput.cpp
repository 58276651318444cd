/*
 * Opens a DirectSound device and wraps its secondary buffers for the mixer. Open runs its steps in
 * a fixed order and, when one fails, reports it and closes the device again, after which
 * CreateBuffer answers null. CreateBuffer fills a description, makes the buffer, asks for its
 * newer interface and returns a wrapper that the caller ends with Release. mLastResult holds the
 * result of the latest of these calls and feeds the failure message.
 */
#include "d3d9/backend/audio/NDirectSoundOutput.h"

#include "core/NLog.h"
#include "platform/Platform.h"

#include <cstdio>
#include <cstring>

namespace
{
constexpr const char* kBoxTitle = "DirectSound Initialization Error";
constexpr const char* kSourcePath = ".\\src\\NAudioMgr";

// A bus buffer: the DirectSound buffer behind the mixer's lock, cursors and
// play state.
class NDirectSoundBuffer : public NAudioOutputBuffer
{
public:
    explicit NDirectSoundBuffer(IDirectSoundBuffer8* buffer) : mBuffer(buffer) {}

    // Gives back the reference taken over by the constructor and deletes the wrapper, so the
    // pointer is dead after this call.
    void Release() override
    {
        mBuffer->Release();
        delete this;
    }

    // The ring can split a lock in two: 300 bytes from offset 800 of a 1000-byte buffer give 200
    // at the end and 100 from the start. Without a wrap the second region stays empty, and after a
    // failure both do.
    void Lock(uint32_t bytes, uint32_t offset, uint32_t flags, NAudioRegion& first, NAudioRegion& second) override
    {
        DWORD lockFlags = 0;
        if (flags & kLockEntireBuffer)
            lockFlags |= DSBLOCK_ENTIREBUFFER;
        if (flags & kLockFromWriteCursor)
            lockFlags |= DSBLOCK_FROMWRITECURSOR;
        void* a = nullptr;
        void* b = nullptr;
        DWORD aBytes = 0;
        DWORD bBytes = 0;
        first = NAudioRegion();
        second = NAudioRegion();
        if (FAILED(mBuffer->Lock(offset, bytes, &a, &aBytes, &b, &bBytes, lockFlags)))
            return;
        first = {static_cast<uint8_t*>(a), aBytes};
        if (b)
            second = {static_cast<uint8_t*>(b), bBytes};
        // Kept because Unlock takes no arguments, yet DirectSound wants the same pointers and
        // sizes back; one pair is held, so one lock at a time.
        mFirst = first;
        mSecond = second;
    }

    void Unlock() override
    {
        mBuffer->Unlock(mFirst.mData, mFirst.mSize, mSecond.mData, mSecond.mSize);
        mFirst = NAudioRegion();
        mSecond = NAudioRegion();
    }

    void GetCursors(uint32_t& play, uint32_t& write) override
    {
        DWORD p = 0;
        DWORD w = 0;
        mBuffer->GetCurrentPosition(&p, &w);
        play = p;
        write = w;
    }

    NRingLateReads TakeLateReads() override
    {
        DWORD reads = 0;
        uint64_t behind = 0;
        uint64_t lastReadAt = 0;
        NRingLateReads late;
        // On failure the default record goes back, not a half-filled one.
        if (SUCCEEDED(mBuffer->TakeLateReads(&reads, &behind, &lastReadAt)))
        {
            late.mReads = reads;
            late.mBehind = behind;
            late.mLastReadAt = lastReadAt;
        }
        return late;
    }

    void Play(bool looping) override { mBuffer->Play(0, 0, looping ? DSBPLAY_LOOPING : 0); }
    void Stop() override { mBuffer->Stop(); }

private:
    ~NDirectSoundBuffer() override = default;

    IDirectSoundBuffer8* mBuffer;
    NAudioRegion mFirst;
    NAudioRegion mSecond;
};
} // namespace

// The description points at the wave record inside format, so format has to outlive each use of
// desc.
void FillSoundBufferDesc(NSoundBufferFormat& format, DWORD bytes, bool muteWhenUnfocused, DSBUFFERDESC& desc)
{
    WAVEFORMATEX& wave = format.mWave;
    wave.wFormatTag = WAVE_FORMAT_PCM;
    wave.nChannels = WORD(format.mChannels);
    wave.nSamplesPerSec = DWORD(format.mSampleRate);
    // Stereo at 16 bits and 44100 Hz gives 176400 bytes a second and, below, blocks of 4 bytes.
    wave.nAvgBytesPerSec = DWORD(format.mSampleRate * format.mChannels * format.mBitsPerSample / 8);
    wave.nBlockAlign = WORD(format.mChannels * format.mBitsPerSample / 8);
    wave.wBitsPerSample = WORD(format.mBitsPerSample);
    wave.cbSize = sizeof(WAVEFORMATEX);
    desc = DSBUFFERDESC{};
    desc.dwSize = kDSBufferDescSize;
    desc.dwFlags = DSBCAPS_GETCURRENTPOSITION2 | (muteWhenUnfocused ? 0 : DSBCAPS_GLOBALFOCUS);
    desc.dwBufferBytes = bytes;
    desc.dwReserved = 0;
    desc.lpwfxFormat = &wave;
}

NDirectSoundOutput::~NDirectSoundOutput()
{
    Close();
}

// The number in line comes from the caller and is only printed.
void NDirectSoundOutput::ReportFailure(int line) const
{
    char text[1024];
    snprintf(text, sizeof(text), "%s: %s\r\n\r\n%s\r\n\r\n%s\r\n\r\nFile: %s\r\nLine: %d", kBoxTitle,
             DSoundResultName(mLastResult), DSoundResultDescription(mLastResult), "Unable to proceed.", kSourcePath,
             line);
    WriteLogLine(text);
    PlatformShowMessageBox(kBoxTitle, text, PlatformBoxIcon::kError);
}

bool NDirectSoundOutput::Open()
{
    // Releases a device from an earlier Open before its pointer is overwritten.
    Close();
    mLastResult = DirectSoundCreate8(nullptr, &mDevice, nullptr);
    if (FAILED(mLastResult))
    {
        mDevice = nullptr;
        ReportFailure(91);
        return false;
    }
    struct Step
    {
        int line;
        HRESULT (*run)(NDirectSoundOutput&);
    };
    // The lambdas capture nothing, so they convert to plain function pointers and the table can be
    // constexpr.
    static constexpr Step kSteps[] = {
        {94, [](NDirectSoundOutput& o) { return o.mDevice->SetCooperativeLevel(o.mWindow, DSSCL_PRIORITY); }},
        {98,
         [](NDirectSoundOutput& o) {
             o.mCaps = DSCAPS{};
             // GetCaps checks the size field, so it is set before the call.
             o.mCaps.dwSize = kDSCapsSize;
             return o.mDevice->GetCaps(&o.mCaps);
         }},
        {103, [](NDirectSoundOutput& o) { return o.mDevice->GetSpeakerConfig(&o.mSpeakerConfig); }},
    };
    for (const Step& step : kSteps)
    {
        mLastResult = step.run(*this);
        if (FAILED(mLastResult))
        {
            ReportFailure(step.line);
            Close();
            return false;
        }
    }
    return true;
}

void NDirectSoundOutput::Close()
{
    if (mDevice)
        mDevice->Release();
    mDevice = nullptr;
}

NAudioOutputBuffer* NDirectSoundOutput::CreateBuffer(NAudioFormat& format, uint32_t size, bool muteWhenUnfocused)
{
    if (!mDevice)
        return nullptr;
    // Stays alive until CreateSoundBuffer has returned, since desc points into it.
    NSoundBufferFormat record;
    record.mChannels = format.mChannels;
    record.mBitsPerSample = format.mBitsPerSample;
    record.mSampleRate = format.mSampleRate;
    DSBUFFERDESC desc;
    FillSoundBufferDesc(record, size, muteWhenUnfocused, desc);
    IDirectSoundBuffer* first = nullptr;
    mLastResult = mDevice->CreateSoundBuffer(&desc, &first, nullptr);
    if (mLastResult == DSERR_OUTOFMEMORY)
        LogBufferNotMade(size);
    if (FAILED(mLastResult) || !first)
        return nullptr;
    void* queried = nullptr;
    mLastResult = first->QueryInterface(IID_IDirectSoundBuffer8, &queried);
    // A successful query holds a reference of its own, and after a failed one this frees the
    // buffer, so the release fits both cases.
    first->Release();
    if (FAILED(mLastResult) || !queried)
        return nullptr;
    IDirectSoundBuffer8* buffer = static_cast<IDirectSoundBuffer8*>(queried);

    // A new buffer plays silence until the mixer first writes into it.
    void* a = nullptr;
    void* b = nullptr;
    DWORD aBytes = 0;
    DWORD bBytes = 0;
    mLastResult = buffer->Lock(0, 0, &a, &aBytes, &b, &bBytes, DSBLOCK_ENTIREBUFFER);
    if (SUCCEEDED(mLastResult))
    {
        if (a && aBytes)
            memset(a, 0, aBytes);
        if (b && bBytes)
            memset(b, 0, bBytes);
        buffer->Unlock(a, aBytes, b, bBytes);
    }
    format.mActualChannels = format.mChannels;
    format.mActualBitsPerSample = format.mBitsPerSample;
    format.mActualSampleRate = format.mSampleRate;
    return new NDirectSoundBuffer(buffer);
}
