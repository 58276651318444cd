/*
 * Plays DirectSound buffers through one SDL audio device by mixing them in software.
 * DirectSoundCreate8 opens the device, the device object creates buffers, and SDL's audio thread
 * then calls Fill, which takes each buffer through one read and writes the clamped sum to the
 * stream. The calling thread and the audio thread share the buffer list, the cursors and the
 * record of written bytes, all guarded by SDL's device lock. Each buffer keeps its device alive,
 * so the two may be released in either order. A small table at the end turns result codes into
 * text.
 */
#include "d3d9/layer/dsound/DSound.h"

#include "d3d9/layer/win32/ComObject.h"
#include "d3d9/layer/win32/WinFocus.h"
#include "platform/PlatformRingFill.h"

#include <SDL.h>

#include <memory>
#include <new>
#include <vector>

const GUID IID_IDirectSoundBuffer8 = {0x6825A449, 0x7524, 0x4D82, {0x92, 0x0F, 0x50, 0xE3, 0x6A, 0xB3, 0xAB, 0x1E}};

namespace
{
constexpr int kRate = 44100;
// At 44100 Hz this is about 23 ms of sound for each read. It also sets how far the write cursor of
// a new buffer lies ahead of its play cursor.
constexpr Uint16 kDeviceFrames = 1024;

class SoundDevice;

// A block of 16-bit samples with a play and a write cursor. The caller fills the memory through
// the pointers Lock gives, without holding the device lock in between; mFill records which ranges
// were locked and written. The members touched by the audio thread are changed only under the
// device's lock once the buffer is in its list.
class SoundBuffer final : public IDirectSoundBuffer8
{
public:
    SoundBuffer(SoundDevice& device, DWORD size, WORD channels, DWORD flags);

    HRESULT QueryInterface(const GUID& id, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (!(id == IID_IDirectSoundBuffer8))
            return DSERR_NOINTERFACE;
        AddRef();
        *object = static_cast<IDirectSoundBuffer8*>(this);
        return DS_OK;
    }
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override;
    HRESULT Lock(DWORD offset, DWORD bytes, void** first, DWORD* firstBytes, void** second, DWORD* secondBytes,
                 DWORD flags) override;
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
    HRESULT Stop() override;
    HRESULT Unlock(void* first, DWORD firstBytes, void* second, DWORD secondBytes) override;
    HRESULT TakeLateReads(DWORD* reads, uint64_t* behind, uint64_t* lastReadAt) override;

    // The callback's share of one device read of frames frames, in three
    // steps: BeginRead, then MixInto for each piece in order (frames first
    // to first + count, added to mix as left, right pairs, silently when
    // muted), then EndRead, which moves the cursors on. A looping buffer
    // plays only what was written for the read and is cleared behind it.
    void BeginRead(uint32_t frames, bool muted);
    void MixInto(int32_t* mix, uint32_t first, uint32_t count);
    void EndRead(uint32_t frames);
    bool HasGlobalFocus() const { return (mFlags & DSBCAPS_GLOBALFOCUS) != 0; }
    // False when the memory for the samples was not given.
    bool HasData() const { return mData != nullptr; }

private:
    ~SoundBuffer() = default;

    // Counted by the constructor and given back in Release, so the reference stays valid for the
    // buffer's whole life.
    SoundDevice& mDevice;
    ULONG mReferences = 1;
    DWORD mSize;
    std::unique_ptr<uint8_t[]> mData;
    WORD mChannels;
    DWORD mFlags;
    // Both cursors are byte offsets into mData, not frames.
    DWORD mPlay = 0;
    DWORD mWrite = 0;
    bool mPlaying = false;
    bool mLooping = false;
    NRingFill mFill; // what was written for the coming reads
    // The device read under way, from BeginRead to EndRead.
    bool mReading = false; // playing when the read began
    bool mReadMuted = false;
    DWORD mReadAt = 0; // where the next frame of the read comes from
    uint32_t mReadBytes = 0;
    // Counted in bytes from the start of the read, not from the start of the buffer.
    NRingSpan mReadSpan; // the bytes of the read written for it
};

// Owns the SDL audio device, the list of buffers to mix and the memory they are summed in. Its
// destructor closes the device and gives back one start of SDL's audio, so every object must be
// matched by one successful SDL_InitSubSystem.
class SoundDevice final : public ComObject<IDirectSound8>
{
public:
    // Holds SDL's audio functions (started by the caller) until the last
    // release.
    SoundDevice() = default;

    // Takes over the opened, paused device, whose callback reads frames
    // frames at a time, and starts it; false, the device kept for the last
    // release, when there is no memory to mix a read in.
    bool Start(SDL_AudioDeviceID device, uint32_t frames)
    {
        mDevice = device;
        // Made before the first read: SDL's audio thread allocates nothing.
        mMixFrames = frames;
        mMix.reset(new (std::nothrow) int32_t[size_t(mMixFrames) * 2]);
        if (!mMix)
            return false;
        // Comes last because the callback may run as soon as the device is unpaused, and it uses
        // mMix and mMixFrames.
        SDL_PauseAudioDevice(mDevice, 0);
        return true;
    }

    HRESULT QueryInterface(const GUID&, void** object) override
    {
        if (object)
            *object = nullptr;
        return DSERR_NOINTERFACE;
    }
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* description, IDirectSoundBuffer** buffer, IUnknown* outer) override
    {
        if (!buffer || outer || !description || description->dwSize != kDSBufferDescSize)
            return DSERR_INVALIDPARAM;
        *buffer = nullptr;
        // A buffer can thus exist only after SetCooperativeLevel has set mWindow, which Fill
        // compares with the focus window.
        if (!mLevelSet)
            return DSERR_PRIOLEVELNEEDED;
        const WAVEFORMATEX* format = description->lpwfxFormat;
        if (!format)
            return DSERR_INVALIDPARAM;
        // The mixer adds samples as they are, with no conversion of rate or width, so only 16-bit
        // mono or stereo at kRate gets through.
        if (format->wFormatTag != WAVE_FORMAT_PCM || format->wBitsPerSample != 16 ||
            (format->nChannels != 1 && format->nChannels != 2) || format->nSamplesPerSec != kRate ||
            format->nBlockAlign != format->nChannels * 2)
            return DSERR_BADFORMAT;
        const DWORD size = description->dwBufferBytes;
        // A whole number of frames is needed: MixInto checks for the end only between frames and
        // would otherwise read past mData.
        if (size < DSBSIZE_MIN || size > DSBSIZE_MAX || size % format->nBlockAlign != 0)
            return DSERR_INVALIDPARAM;
        SoundBuffer* made = new SoundBuffer(*this, size, format->nChannels, description->dwFlags);
        if (!made->HasData())
        {
            // The buffer is not in the list yet. Release still works, as Forget passes over a
            // buffer it does not find, and it returns the device reference the constructor took.
            made->Release();
            return DSERR_OUTOFMEMORY;
        }
        // Adding may move the vector's storage, which the audio thread must not be walking at that
        // moment.
        SDL_LockAudioDevice(mDevice);
        mBuffers.push_back(made);
        SDL_UnlockAudioDevice(mDevice);
        *buffer = made;
        return DS_OK;
    }

    HRESULT GetCaps(DSCAPS* caps) override
    {
        if (!caps || caps->dwSize != kDSCapsSize)
            return DSERR_INVALIDPARAM;
        *caps = DSCAPS{};
        caps->dwSize = kDSCapsSize;
        caps->dwFlags = DSCAPS_PRIMARYSTEREO | DSCAPS_PRIMARY16BIT | DSCAPS_SECONDARYSTEREO | DSCAPS_SECONDARY16BIT;
        caps->dwMinSecondarySampleRate = kRate;
        caps->dwMaxSecondarySampleRate = kRate;
        caps->dwPrimaryBuffers = 1;
        return DS_OK;
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD level) override
    {
        if (!window || (level != DSSCL_NORMAL && level != DSSCL_PRIORITY))
            return DSERR_INVALIDPARAM;
        // The audio thread reads mWindow in Fill, so the window is changed between reads.
        SDL_LockAudioDevice(mDevice);
        mWindow = window;
        mLevelSet = true;
        SDL_UnlockAudioDevice(mDevice);
        return DS_OK;
    }

    HRESULT GetSpeakerConfig(DWORD* config) override
    {
        if (!config)
            return DSERR_INVALIDPARAM;
        *config = DSSPEAKER_STEREO;
        return DS_OK;
    }

    // Called by a buffer just before it deletes itself. Once this returns, no later read can reach
    // the buffer, and none is still using it.
    void Forget(SoundBuffer* buffer)
    {
        SDL_LockAudioDevice(mDevice);
        for (size_t i = 0; i < mBuffers.size(); ++i)
        {
            if (mBuffers[i] == buffer)
            {
                mBuffers.erase(mBuffers.begin() + long(i));
                break;
            }
        }
        SDL_UnlockAudioDevice(mDevice);
    }

    void Lock() { SDL_LockAudioDevice(mDevice); }
    void Unlock() { SDL_UnlockAudioDevice(mDevice); }

    static void SDLCALL Callback(void* context, Uint8* stream, int length)
    {
        static_cast<SoundDevice*>(context)->Fill(stream, length);
    }

private:
    ~SoundDevice()
    {
        if (mDevice != 0)
            SDL_CloseAudioDevice(mDevice);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // On SDL's audio thread, with the device lock held. It allocates
    // nothing: a read longer than the mix holds is mixed in pieces.
    void Fill(Uint8* stream, int length)
    {
        // A frame is 4 bytes, left and right at 16 bits each, so 4096 bytes are 1024 frames.
        const uint32_t frames = length > 0 ? uint32_t(length) / 4 : 0;
        const HWND focus = GetFocusWindow();
        // The focus is looked up once, so all buffers are muted or heard by the same answer for
        // the whole read. A muted buffer still goes through every step and keeps its place in
        // time.
        for (SoundBuffer* buffer : mBuffers)
            buffer->BeginRead(frames, !buffer->HasGlobalFocus() && focus != mWindow);
        // With room for 1024 frames, a read of 1500 is mixed as 1024 and then 476. The pieces must
        // run in order, because each buffer carries its position from one to the next.
        for (uint32_t first = 0; first < frames; first += mMixFrames)
        {
            const uint32_t count = frames - first < mMixFrames ? frames - first : mMixFrames;
            int32_t* mix = mMix.get();
            memset(mix, 0, sizeof(int32_t) * 2 * count);
            for (SoundBuffer* buffer : mBuffers)
                buffer->MixInto(mix, first, count);
            uint8_t* out = stream + 4 * size_t(first);
            for (uint32_t i = 0; i < count * 2; ++i)
            {
                // Sums are clamped only after every buffer is added: 30000 + 10000 becomes 32767,
                // while 30000 + 10000 - 20000 keeps its exact 20000.
                const int32_t value = mix[i] < -32768 ? -32768 : (mix[i] > 32767 ? 32767 : mix[i]);
                const uint16_t sample = uint16_t(int16_t(value));
                // The low byte goes first on any machine, matching the AUDIO_S16LSB format asked
                // of SDL.
                out[2 * i] = uint8_t(sample);
                out[2 * i + 1] = uint8_t(sample >> 8);
            }
        }
        // Silences the up to three bytes left over when length is not a multiple of 4.
        memset(stream + 4 * size_t(frames), 0, size_t(length > 0 ? length : 0) - 4 * size_t(frames));
        for (SoundBuffer* buffer : mBuffers)
            buffer->EndRead(frames);
    }

    SDL_AudioDeviceID mDevice = 0;
    HWND mWindow = nullptr;
    bool mLevelSet = false;
    // Holds no references. A buffer leaves the list through Forget before it is deleted, so no
    // entry dangles.
    std::vector<SoundBuffer*> mBuffers;
    std::unique_ptr<int32_t[]> mMix; // left, right sums of mMixFrames frames
    uint32_t mMixFrames = 0;
};

SoundBuffer::SoundBuffer(SoundDevice& device, DWORD size, WORD channels, DWORD flags)
    : mDevice(device), mSize(size), mData(new (std::nothrow) uint8_t[size]()), mChannels(channels), mFlags(flags), mFill(size)
{
    mDevice.AddRef();
    // A stereo buffer starts with its write cursor at 1024 * 4 = 4096 bytes; the remainder keeps
    // it inside a smaller buffer.
    mWrite = DWORD(kDeviceFrames) * channels * 2 % mSize;
}

ULONG SoundBuffer::AddRef()
{
    mDevice.Lock();
    const ULONG count = ++mReferences;
    mDevice.Unlock();
    return count;
}

// The count is a plain number, so it changes under the device lock, and the result is copied out
// for use after unlocking. At zero the order matters: leave the list, delete the buffer, then
// release the device. The device may be destroyed by that last step, and it is held in a local
// because mDevice is gone with the buffer.
ULONG SoundBuffer::Release()
{
    mDevice.Lock();
    const ULONG left = --mReferences;
    mDevice.Unlock();
    if (left == 0)
    {
        SoundDevice& device = mDevice;
        device.Forget(this);
        delete this;
        device.Release();
    }
    return left;
}

// Both cursors are read under one lock and so belong to the same read. They advance in EndRead, in
// steps of a device read rather than smoothly.
HRESULT SoundBuffer::GetCurrentPosition(DWORD* play, DWORD* write)
{
    mDevice.Lock();
    if (play)
        *play = mPlay;
    if (write)
        *write = mWrite;
    mDevice.Unlock();
    return DS_OK;
}

HRESULT SoundBuffer::Lock(DWORD offset, DWORD bytes, void** first, DWORD* firstBytes, void** second,
                          DWORD* secondBytes, DWORD flags)
{
    if (!first || !firstBytes)
        return DSERR_INVALIDPARAM;
    const bool entire = (flags & DSBLOCK_ENTIREBUFFER) != 0;
    // The entire-buffer flag wins over the write-cursor flag and over the offset and size passed
    // in.
    if (entire)
    {
        offset = 0;
        bytes = mSize;
    }
    else if (flags & DSBLOCK_FROMWRITECURSOR)
    {
        mDevice.Lock();
        offset = mWrite;
        mDevice.Unlock();
    }
    if (offset >= mSize || bytes == 0 || bytes > mSize)
        return DSERR_INVALIDPARAM;
    // The range may run past the end and go on at the start. In a buffer of 8192 bytes, offset
    // 6000 with 4000 bytes gives a first part of 2192 and a second of 1808.
    const DWORD head = bytes < mSize - offset ? bytes : mSize - offset;
    // A caller that passes nowhere to put the second part gets an error for a wrapping range,
    // instead of a range cut short without notice.
    if (head < bytes && (!second || !secondBytes))
        return DSERR_INVALIDPARAM;
    mDevice.Lock();
    mFill.Lock(offset, bytes, entire);
    mDevice.Unlock();
    *first = mData.get() + offset;
    *firstBytes = head;
    if (second)
        *second = head < bytes ? mData.get() : nullptr;
    if (secondBytes)
        *secondBytes = bytes - head;
    return DS_OK;
}

HRESULT SoundBuffer::Unlock(void* first, DWORD firstBytes, void* second, DWORD secondBytes)
{
    const uint8_t* begin = mData.get();
    const auto inside = [begin, this](void* at, DWORD bytes) {
        const uint8_t* p = static_cast<const uint8_t*>(at);
        return !at || (p >= begin && DWORD(p - begin) + uint64_t(bytes) <= mSize);
    };
    if (!inside(first, firstBytes) || !inside(second, secondBytes))
        return DSERR_INVALIDPARAM;
    mDevice.Lock();
    // The two parts count as one run of written bytes; a null pointer adds nothing, whatever its
    // size says.
    mFill.Unlock(mData.get(), (first ? firstBytes : 0) + (second ? secondBytes : 0));
    mDevice.Unlock();
    return DS_OK;
}

HRESULT SoundBuffer::TakeLateReads(DWORD* reads, uint64_t* behind, uint64_t* lastReadAt)
{
    if (!reads || !behind || !lastReadAt)
        return DSERR_INVALIDPARAM;
    // One lock around the call keeps the three values from the same moment.
    mDevice.Lock();
    const NRingLateReads late = mFill.TakeLateReads();
    mDevice.Unlock();
    *reads = late.mReads;
    *behind = late.mBehind;
    *lastReadAt = late.mLastReadAt;
    return DS_OK;
}

// Starts from wherever mPlay stands, since neither this call nor Stop rewinds it. On a buffer
// already playing it changes only the looping.
HRESULT SoundBuffer::Play(DWORD, DWORD, DWORD flags)
{
    mDevice.Lock();
    mPlaying = true;
    mLooping = (flags & DSBPLAY_LOOPING) != 0;
    mDevice.Unlock();
    return DS_OK;
}

HRESULT SoundBuffer::Stop()
{
    mDevice.Lock();
    mPlaying = false;
    mDevice.Unlock();
    return DS_OK;
}

void SoundBuffer::BeginRead(uint32_t frames, bool muted)
{
    // Kept apart from mPlaying, which MixInto may clear halfway through, so that EndRead still
    // finishes the read.
    mReading = mPlaying;
    if (!mReading)
        return;
    const uint64_t wanted = uint64_t(frames) * mChannels * 2;
    // The product is formed in 64 bits and capped at the buffer's size, so no byte of the buffer
    // is counted twice in one read.
    mReadBytes = uint32_t(wanted < mSize ? wanted : mSize);
    mReadMuted = muted;
    mReadAt = mPlay;
    mReadSpan = NRingSpan();
    mReadSpan.mEnd = mReadBytes;
    // A looping buffer takes its audible span from mFill.
    if (mLooping)
        mReadSpan = mFill.BeginRead(mPlay, mReadBytes);
}

void SoundBuffer::MixInto(int32_t* mix, uint32_t first, uint32_t count)
{
    const DWORD frameBytes = DWORD(mChannels) * 2;
    // A buffer that does not loop stops at its end, for the rest of the read.
    for (uint32_t i = 0; i < count && mReading && mPlaying; ++i)
    {
        if (mReadAt >= mSize)
        {
            if (!mLooping)
            {
                mPlaying = false;
                break;
            }
            mReadAt = 0;
        }
        // Measured from the start of the whole read, not of this piece, to match the span.
        const uint64_t offset = uint64_t(first + i) * frameBytes;
        if (!mReadMuted && offset >= mReadSpan.mBegin && offset < mReadSpan.mEnd)
        {
            const uint8_t* frame = mData.get() + mReadAt;
            // Joins the low byte first, then goes through int16_t to restore the sign: bytes 0xFF
            // 0xFF give -1. A mono sample is added to both sides.
            const int32_t left = int16_t(uint16_t(frame[0] | frame[1] << 8));
            const int32_t right = mChannels == 2 ? int16_t(uint16_t(frame[2] | frame[3] << 8)) : left;
            mix[2 * i] += left;
            mix[2 * i + 1] += right;
        }
        // Moves on for silent frames too, so muted or unwritten stretches take their normal time.
        mReadAt += frameBytes;
    }
}

void SoundBuffer::EndRead(uint32_t frames)
{
    if (!mReading)
        return;
    mReading = false;
    if (mLooping)
        mFill.EndRead(mData.get(), mReadBytes);
    mPlay = mReadAt >= mSize ? 0 : mReadAt;
    // Keeps the write cursor one read ahead of the play cursor: in 8192 bytes of stereo, a play
    // cursor of 4096 after 1024 frames gives (4096 + 4096) % 8192 = 0.
    mWrite = DWORD((uint64_t(mPlay) + uint64_t(frames) * mChannels * 2) % mSize);
}

struct ResultText
{
    HRESULT result;
    const char* name;
    const char* description;
};

constexpr ResultText kResultTexts[] = {
    {DS_OK, "DS_OK", "The call succeeded."},
    {DSERR_GENERIC, "DSERR_GENERIC", "An undetermined error occurred inside the sound system."},
    {DSERR_INVALIDPARAM, "DSERR_INVALIDPARAM", "An invalid parameter was passed to the returning function."},
    {DSERR_NOINTERFACE, "DSERR_NOINTERFACE", "The requested interface is not available."},
    {DSERR_OUTOFMEMORY, "DSERR_OUTOFMEMORY", "Not enough memory was available to complete the call."},
    {DSERR_ALLOCATED, "DSERR_ALLOCATED", "The resources asked for are already in use."},
    {DSERR_INVALIDCALL, "DSERR_INVALIDCALL", "The call is not valid for the object's current state."},
    {DSERR_PRIOLEVELNEEDED, "DSERR_PRIOLEVELNEEDED", "The caller does not have the needed cooperative level."},
    {DSERR_BADFORMAT, "DSERR_BADFORMAT", "The wave format is not supported."},
    {DSERR_NODRIVER, "DSERR_NODRIVER", "No sound driver is available for use."},
    {DSERR_UNINITIALIZED, "DSERR_UNINITIALIZED", "The object has not been initialised."},
};

const ResultText* FindResult(HRESULT result)
{
    for (const ResultText& text : kResultTexts)
    {
        if (text.result == result)
            return &text;
    }
    return nullptr;
}
} // namespace

// Opens the default playback device only; a device GUID is refused. Once the object is made, each
// failure goes through Release, whose destructor undoes the SDL start and closes the device if it
// was opened.
HRESULT DirectSoundCreate8(const GUID* device, IDirectSound8** out, IUnknown* outer)
{
    if (!out)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (outer)
        return DSERR_NOINTERFACE;
    if (device)
        return DSERR_NODRIVER;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return DSERR_NODRIVER;
    SDL_AudioSpec wanted = {};
    wanted.freq = kRate;
    wanted.format = AUDIO_S16LSB;
    wanted.channels = 2;
    wanted.samples = kDeviceFrames;
    wanted.callback = &SoundDevice::Callback;
    // The object exists before the device: SDL opens it paused.
    SoundDevice* made = new SoundDevice();
    wanted.userdata = made;
    SDL_AudioSpec obtained = {};
    // The last 0 allows no changes to the format, so SDL converts for the hardware if needed and
    // the callback can rely on 16-bit stereo at kRate.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (id == 0)
    {
        // Start has not run, so mDevice is still 0 and the destructor closes nothing.
        made->Release();
        return DSERR_NODRIVER;
    }
    // A read of whole frames; none said (which SDL never does) is the one asked.
    const uint32_t readFrames = obtained.size >= 4 ? uint32_t(obtained.size) / 4 : kDeviceFrames;
    if (!made->Start(id, readFrames))
    {
        made->Release();
        return DSERR_OUTOFMEMORY;
    }
    *out = made;
    return DS_OK;
}

// Never null: a code missing from the table gets a fixed text. The strings are static, so the
// caller frees nothing.
const char* DSoundResultName(HRESULT result)
{
    const ResultText* text = FindResult(result);
    return text ? text->name : "Unknown";
}

const char* DSoundResultDescription(HRESULT result)
{
    const ResultText* text = FindResult(result);
    return text ? text->description : "An unknown sound system error occurred.";
}
