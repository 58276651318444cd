// Our DirectSound 8 over SDL2's audio device by itself: opening the device,
// the cooperative level a buffer needs, the formats it takes, and looping
// rings whose locks wrap, and a callback that allocates nothing, with SDL's
// dummy audio driver (or none at all).

#include "d3d9/layer/dsound/DSound.h"
#include "d3d9/layer/win32/WinFocus.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace
{
constexpr DWORD kBufferBytes = 4096 * 4;

HWND Window(uintptr_t value)
{
    return reinterpret_cast<HWND>(value);
}

WAVEFORMATEX Pcm(WORD channels, DWORD rate, WORD bits)
{
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = bits;
    format.nBlockAlign = WORD(channels * bits / 8);
    format.nAvgBytesPerSec = rate * format.nBlockAlign;
    return format;
}

DSBUFFERDESC Describe(WAVEFORMATEX& format, DWORD bytes, DWORD flags)
{
    DSBUFFERDESC desc{};
    desc.dwSize = kDSBufferDescSize;
    desc.dwFlags = flags;
    desc.dwBufferBytes = bytes;
    desc.lpwfxFormat = &format;
    return desc;
}

class DSoundLayerTest : public testing::Test
{
protected:
    ~DSoundLayerTest() override
    {
        if (mDevice)
            mDevice->Release();
        SetFocusWindow(nullptr);
    }

    // The device on SDL's dummy driver, which plays on its own clock.
    void Open()
    {
        ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
        ASSERT_EQ(DirectSoundCreate8(nullptr, &mDevice, nullptr), DS_OK);
        ASSERT_NE(mDevice, nullptr);
    }

    // A 16-bit stereo buffer of kBufferBytes with flags, on the priority
    // level for window, as its IDirectSoundBuffer8; null, failed, when not.
    IDirectSoundBuffer8* MakeBuffer(uintptr_t window, DWORD flags)
    {
        EXPECT_EQ(mDevice->SetCooperativeLevel(Window(window), DSSCL_PRIORITY), DS_OK);
        WAVEFORMATEX format = Pcm(2, 44100, 16);
        DSBUFFERDESC desc = Describe(format, kBufferBytes, flags);
        IDirectSoundBuffer* made = nullptr;
        EXPECT_EQ(mDevice->CreateSoundBuffer(&desc, &made, nullptr), DS_OK);
        if (!made)
            return nullptr;
        void* queried = nullptr;
        EXPECT_EQ(made->QueryInterface(IID_IDirectSoundBuffer8, &queried), DS_OK);
        made->Release();
        return static_cast<IDirectSoundBuffer8*>(queried);
    }

    IDirectSound8* mDevice = nullptr;
};

TEST_F(DSoundLayerTest, NoDriverToOpenIsNoDriverByNameAndDescription)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    EXPECT_EQ(DirectSoundCreate8(nullptr, &mDevice, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(mDevice, nullptr);
    EXPECT_STREQ(DSoundResultName(DSERR_NODRIVER), "DSERR_NODRIVER");
    EXPECT_STREQ(DSoundResultDescription(DSERR_NODRIVER), "No sound driver is available for use.");
    EXPECT_STREQ(DSoundResultName(HRESULT(0x88780001u)), "Unknown");
}

TEST_F(DSoundLayerTest, BuffersNeedACooperativeLevelOnAWindowAndSixteenBitPcmAt44100)
{
    Open();
    WAVEFORMATEX format = Pcm(2, 44100, 16);
    DSBUFFERDESC desc = Describe(format, kBufferBytes, DSBCAPS_GLOBALFOCUS);
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(mDevice->CreateSoundBuffer(&desc, &buffer, nullptr), DSERR_PRIOLEVELNEEDED);
    EXPECT_EQ(mDevice->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DSERR_INVALIDPARAM);
    ASSERT_EQ(mDevice->SetCooperativeLevel(Window(0x600), DSSCL_PRIORITY), DS_OK);

    struct Case
    {
        WAVEFORMATEX format;
        DWORD bytes;
        HRESULT result;
    };
    const Case cases[] = {
        {Pcm(2, 44100, 16), kBufferBytes, DS_OK},
        {Pcm(1, 44100, 16), kBufferBytes, DS_OK},
        {Pcm(2, 22050, 16), kBufferBytes, DSERR_BADFORMAT},
        {Pcm(2, 44100, 8), kBufferBytes, DSERR_BADFORMAT},
        {Pcm(6, 44100, 16), kBufferBytes, DSERR_BADFORMAT},
        {Pcm(2, 44100, 16), kBufferBytes + 2, DSERR_INVALIDPARAM}, // not whole frames
    };
    for (const Case& c : cases)
    {
        WAVEFORMATEX asked = c.format;
        desc = Describe(asked, c.bytes, DSBCAPS_GLOBALFOCUS);
        buffer = nullptr;
        EXPECT_EQ(mDevice->CreateSoundBuffer(&desc, &buffer, nullptr), c.result)
            << asked.nChannels << " channels, " << asked.nSamplesPerSec << " Hz, " << asked.wBitsPerSample << " bits";
        EXPECT_EQ(buffer != nullptr, c.result == DS_OK);
        if (buffer)
            buffer->Release();
    }

    DSCAPS caps{};
    caps.dwSize = kDSCapsSize;
    ASSERT_EQ(mDevice->GetCaps(&caps), DS_OK);
    EXPECT_EQ(caps.dwMinSecondarySampleRate, 44100u);
    EXPECT_EQ(caps.dwMaxSecondarySampleRate, 44100u);
    DWORD speakers = 0;
    ASSERT_EQ(mDevice->GetSpeakerConfig(&speakers), DS_OK);
    EXPECT_EQ(speakers, DSSPEAKER_STEREO);
}

TEST_F(DSoundLayerTest, ALoopingBufferIsASilentRingWhoseLocksWrap)
{
    Open();
    IDirectSoundBuffer8* buffer = MakeBuffer(0x700, DSBCAPS_GETCURRENTPOSITION2);
    ASSERT_NE(buffer, nullptr);

    void* first = nullptr;
    DWORD firstBytes = 0;
    void* second = nullptr;
    DWORD secondBytes = 0;
    ASSERT_EQ(buffer->Lock(0, 0, &first, &firstBytes, &second, &secondBytes, DSBLOCK_ENTIREBUFFER), DS_OK);
    EXPECT_EQ(firstBytes, kBufferBytes);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(secondBytes, 0u);
    bool silent = true;
    for (DWORD i = 0; i < firstBytes; ++i)
        silent = silent && static_cast<const uint8_t*>(first)[i] == 0;
    EXPECT_TRUE(silent);
    EXPECT_EQ(buffer->Unlock(first, firstBytes, second, secondBytes), DS_OK);

    // A span over the end comes as two regions, the second from the start;
    // without room for the second it is refused.
    ASSERT_EQ(buffer->Lock(16000, 8000, &first, &firstBytes, &second, &secondBytes, 0), DS_OK);
    EXPECT_EQ(firstBytes, kBufferBytes - 16000);
    EXPECT_EQ(secondBytes, 8000u - (kBufferBytes - 16000));
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(buffer->Unlock(first, firstBytes, second, secondBytes), DS_OK);
    EXPECT_EQ(buffer->Lock(16000, 8000, &first, &firstBytes, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Lock(kBufferBytes, 4, &first, &firstBytes, &second, &secondBytes, 0), DSERR_INVALIDPARAM);

    // The write cursor is one device read (1024 frames) ahead of the play
    // cursor, and playing moves both round the ring.
    DWORD play = 1;
    DWORD write = 0;
    ASSERT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 0u);
    EXPECT_EQ(write, 4096u);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    bool moved = false;
    for (int wait = 0; wait < 6000 && !moved; ++wait)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        buffer->GetCurrentPosition(&play, &write);
        moved = play != 0;
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ((write + kBufferBytes - play) % kBufferBytes, 4096u);
    EXPECT_EQ(buffer->Stop(), DS_OK);
    buffer->Release();
}

// SDL's audio thread allocates nothing, its first read included: an
// allocation that failed there would end the program.
TEST_F(DSoundLayerTest, TheDeviceReadsWithoutAllocating)
{
    OtherThreadsAllocationCount allocations;
    Open();
    IDirectSoundBuffer8* buffer = MakeBuffer(0x900, DSBCAPS_GLOBALFOCUS);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // Nothing is written for the buffer, so every read of it is late.
    DWORD reads = 0;
    for (int wait = 0; wait < 6000 && reads < 8; ++wait)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        DWORD late = 0;
        uint64_t behind = 0;
        uint64_t readAt = 0;
        ASSERT_EQ(buffer->TakeLateReads(&late, &behind, &readAt), DS_OK);
        reads += late;
    }
    EXPECT_GE(reads, 8u);
    buffer->Release();
    // The last release closes the device: its thread has ended.
    mDevice->Release();
    mDevice = nullptr;
    EXPECT_EQ(allocations.Stop(), 0u);
}

TEST_F(DSoundLayerTest, ALoopingBufferWhoseWriterFallsBehindPlaysSilenceNotItsLastLap)
{
    // SDL's disk driver writes what the device plays to a file.
    TempFolder folder;
    const std::string played = folder.Path() + "/played.raw";
    {
        ScopedEnv driver("SDL_AUDIODRIVER", "disk");
        ScopedEnv file("SDL_DISKAUDIOFILE", played.c_str());
        ASSERT_EQ(DirectSoundCreate8(nullptr, &mDevice, nullptr), DS_OK);
    }
    IDirectSoundBuffer8* buffer = MakeBuffer(0x800, DSBCAPS_GLOBALFOCUS);
    ASSERT_NE(buffer, nullptr);

    // One lap of a constant, written once: the writer never comes again.
    void* first = nullptr;
    DWORD firstBytes = 0;
    ASSERT_EQ(buffer->Lock(0, 0, &first, &firstBytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    for (DWORD i = 0; i < firstBytes; i += 2)
    {
        static_cast<uint8_t*>(first)[i] = uint8_t(1000 & 0xFF);
        static_cast<uint8_t*>(first)[i + 1] = uint8_t(1000 >> 8);
    }
    ASSERT_EQ(buffer->Unlock(first, firstBytes, nullptr, 0), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    DWORD late = 0;
    uint64_t behind = 0;
    for (int wait = 0; wait < 6000 && late < 8; ++wait)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        DWORD reads = 0;
        uint64_t readAt = 0;
        ASSERT_EQ(buffer->TakeLateReads(&reads, &behind, &readAt), DS_OK);
        late += reads;
    }
    EXPECT_GE(late, 8u);
    // All but the first late read lie wholly past the lap.
    EXPECT_GE(behind, uint64_t(late - 1) * 4096u);
    buffer->Release();
    mDevice->Release();
    mDevice = nullptr;

    // The lap was heard once, whole; the device played silence after it.
    const std::string bytes = TempFolder::ReadFile(played);
    size_t loud = 0;
    size_t firstLoud = bytes.size();
    size_t lastLoud = 0;
    for (size_t i = 0; i + 1 < bytes.size(); i += 4)
    {
        const int16_t left = int16_t(uint16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
        if (left == 0)
            continue;
        EXPECT_EQ(left, 1000) << "byte " << i;
        ++loud;
        firstLoud = i < firstLoud ? i : firstLoud;
        lastLoud = i;
    }
    EXPECT_EQ(loud, kBufferBytes / 4);
    EXPECT_EQ(lastLoud - firstLoud, kBufferBytes - 4);
    EXPECT_GE(bytes.size(), lastLoud + 8 * 4096);
}
} // namespace
