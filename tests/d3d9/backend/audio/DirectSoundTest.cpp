// Our DirectSound over SDL2 and the Marrowby program's sound output on it,
// with SDL's dummy audio driver (or none at all).

#include "audio/NAudioBus.h"
#include "audio/NAudioMgr.h"
#include "d3d9/backend/audio/NDirectSoundOutput.h"
#include "d3d9/layer/win32/WinFocus.h"
#include "platform/Platform.h"
#include "tests/support/LoggingApp.h"
#include "tests/support/ScarceMemory.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

namespace
{
HWND Window(uintptr_t value)
{
    return reinterpret_cast<HWND>(value);
}

std::string gBoxTitle;
std::string gBoxText;

void RecordBox(PlatformBoxIcon, const char* title, const char* text)
{
    gBoxTitle = title;
    gBoxText = text;
}

class DirectSoundTest : public testing::Test
{
protected:
    DirectSoundTest()
    {
        gBoxTitle.clear();
        gBoxText.clear();
        PlatformSetMessageBoxHook(&RecordBox);
        NAudioMgr::DestroyInstance();
        NAudioMgr::SetOutput(&mOutput);
    }
    ~DirectSoundTest() override
    {
        NAudioMgr::DestroyInstance();
        NAudioMgr::SetOutput(nullptr);
        PlatformSetMessageBoxHook(nullptr);
        SetFocusWindow(nullptr);
    }

    // Boxes are shown (through the hook) only in an attended run.
    ScopedEnv mAttendedCi{"CI", nullptr};
    ScopedEnv mAttended{"VELK_UNATTENDED", nullptr};
    NDirectSoundOutput mOutput;
};

TEST_F(DirectSoundTest, BufferDescriptionsAskForGlobalFocusUnlessMutedWhenUnfocused)
{
    for (bool mute : {false, true})
    {
        NSoundBufferFormat format;
        format.mChannels = 2;
        format.mBitsPerSample = 16;
        format.mSampleRate = 44100;
        DSBUFFERDESC desc;
        FillSoundBufferDesc(format, 56448, mute, desc);
        EXPECT_EQ(desc.dwSize, 36u);
        EXPECT_EQ(desc.dwFlags, mute ? 0x10000u : 0x18000u);
        EXPECT_EQ(desc.dwBufferBytes, 56448u);
        EXPECT_EQ(desc.dwReserved, 0u);
        ASSERT_EQ(desc.lpwfxFormat, &format.mWave);
        EXPECT_EQ(format.mWave.wFormatTag, 1);
        EXPECT_EQ(format.mWave.nAvgBytesPerSec, 176400u);
        EXPECT_EQ(format.mWave.nBlockAlign, 4);
        EXPECT_EQ(format.mWave.cbSize, 18);
    }
}

TEST_F(DirectSoundTest, ADeviceThatCannotOpenLeavesASilentManagerWithItsLock)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    NAudioMgr* audio = NAudioMgr::GetInstance();
    audio->initDevice();
    EXPECT_EQ(gBoxTitle, "DirectSound Initialization Error");
    EXPECT_NE(gBoxText.find("DSERR_NODRIVER"), std::string::npos) << gBoxText;
    EXPECT_NE(gBoxText.find("Unable to proceed."), std::string::npos);
    EXPECT_NE(gBoxText.find("File: .\\src\\NAudioMgr\r\nLine: 91"), std::string::npos);
    EXPECT_FALSE(audio->HasDevice());
    // initDevice returns holding the lock, as with a device.
    audio->Unlock();
    EXPECT_FALSE(audio->IsThreadRunning());
    EXPECT_TRUE(audio->IsFinished());

    // Requests are taken and dropped; a bus has no buffer.
    audio->CreateBus(NHashedString::FromText("SFX"));
    EXPECT_NE(audio->PlaySound(NHashedString::FromText("Ding"), NHashedString::FromText("SFX"), 0.0f), 0u);
    EXPECT_EQ(audio->GetQueuedCount(), 0u);
    EXPECT_EQ(audio->GetBus(NHashedString::FromText("SFX"))->GetOutput(), nullptr);
    audio->RequestStop();
}

TEST_F(DirectSoundTest, APriorityLevelNeedsAWindow)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    EXPECT_FALSE(mOutput.Open());
    EXPECT_NE(gBoxText.find("DSERR_INVALIDPARAM"), std::string::npos) << gBoxText;
    EXPECT_NE(gBoxText.find("Line: 94"), std::string::npos);
    EXPECT_EQ(mOutput.GetDevice(), nullptr);
}

TEST_F(DirectSoundTest, BusBuffersAreSilentLoopingRingsThatWrap)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    mOutput.SetGameWindow(Window(0x400));
    ASSERT_TRUE(mOutput.Open()) << gBoxText;
    EXPECT_TRUE(gBoxText.empty());
    EXPECT_EQ(mOutput.GetCaps().dwSize, 96u);
    EXPECT_EQ(mOutput.GetSpeakerConfig(), DSSPEAKER_STEREO);

    NAudioFormat format;
    format.mChannels = 2;
    format.mBitsPerSample = 16;
    format.mSampleRate = 44100;
    NAudioOutputBuffer* buffer = mOutput.CreateBuffer(format, 4096 * 4, false);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(format.mActualSampleRate, 44100);

    NAudioRegion first;
    NAudioRegion second;
    buffer->Lock(0, 0, NAudioOutputBuffer::kLockEntireBuffer, first, second);
    ASSERT_NE(first.mData, nullptr);
    EXPECT_EQ(first.mSize, 4096u * 4);
    EXPECT_EQ(second.mData, nullptr);
    bool silent = true;
    for (uint32_t i = 0; i < first.mSize; ++i)
        silent = silent && first.mData[i] == 0;
    EXPECT_TRUE(silent);
    buffer->Unlock();

    // A span over the end wraps to the start.
    buffer->Lock(8000, 16000, 0, first, second);
    EXPECT_EQ(first.mSize, 4096u * 4 - 16000);
    ASSERT_NE(second.mData, nullptr);
    EXPECT_EQ(second.mSize, 8000u - (4096u * 4 - 16000));
    buffer->Unlock();

    uint32_t play = 1;
    uint32_t write = 0;
    buffer->GetCursors(play, write);
    EXPECT_EQ(play, 0u);
    EXPECT_EQ(write, 4096u); // one device read ahead

    // Playing, SDL's device moves the play cursor round the ring.
    buffer->Play(true);
    bool moved = false;
    for (int wait = 0; wait < 6000 && !moved; ++wait)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        buffer->GetCursors(play, write);
        moved = play != 0;
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ((write + 4096u * 4 - play) % (4096u * 4), 4096u);
    buffer->Stop();
    buffer->Release();
    mOutput.Close();
}

// The longest stream the Marrowby program's setting keeps, 1521.742798 s,
// the longest its output says a buffer holds, gives the largest bus buffer
// DirectSound makes (0x0FFFFFFF bytes at most); a float longer, none: the
// Direct3D build would play nothing.
TEST_F(DirectSoundTest, TheLongestStreamKeptIsTheLongestBufferDirectSoundMakes)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    mOutput.SetGameWindow(Window(0x700));
    ASSERT_TRUE(mOutput.Open()) << gBoxText;
    const float longest = NAudioBus::LongestStreamFor(mOutput.GetLongestBuffer());
    EXPECT_EQ(longest, 1521.742798f);
    const struct
    {
        float seconds;
        bool made;
    } cases[] = {{longest, true}, {std::nextafter(longest, 2000.0f), false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        NAudioFormat format;
        format.mChannels = 2;
        format.mBitsPerSample = 16;
        format.mSampleRate = 44100;
        NAudioOutputBuffer* buffer = mOutput.CreateBuffer(format, NAudioBus::BufferSizeFor(c.seconds), false);
        EXPECT_EQ(buffer != nullptr, c.made) << NAudioBus::BufferSizeFor(c.seconds);
        if (buffer)
            buffer->Release();
    }
    mOutput.Close();
}

// DirectSound's longest buffer can be more memory than the machine gives:
// the buffer is not made, which is said, and the program goes on.
TEST_F(DirectSoundTest, ABufferTheMachineHasNoMemoryForIsNotMadeAndSaidSo)
{
#ifdef VELK_ALLOCATIONS_END_THE_PROGRAM
    GTEST_SKIP() << "the sanitizer's allocator ends the program on an allocation it cannot make";
#endif
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    mOutput.SetGameWindow(Window(0x700));
    ASSERT_TRUE(mOutput.Open()) << gBoxText;
    const auto madeWithoutTheMemory = [this] {
        if (!LimitAddressSpaceToMore(size_t(64) << 20))
            return 2;
        NAudioFormat format{2, 16, 44100};
        const bool made = mOutput.CreateBuffer(format, mOutput.GetLongestBuffer() & ~3u, false) != nullptr;
        // SDL's audio thread ends before the process does.
        mOutput.Close();
        return made ? 1 : 0;
    };
    EXPECT_EXIT(exit(madeWithoutTheMemory()), testing::ExitedWithCode(0),
                "No memory for a sound buffer of 268435452 bytes");
    mOutput.Close();
}

TEST_F(DirectSoundTest, TheManagerMixesItsBusesIntoDirectSoundBuffers)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    mOutput.SetGameWindow(Window(0x500));
    NAudioMgr* audio = NAudioMgr::GetInstance();
    audio->initDevice();
    audio->SetMuteWhenUnfocused(true);
    audio->Unlock();
    EXPECT_TRUE(audio->HasDevice());
    EXPECT_TRUE(audio->IsThreadRunning());
    audio->CreateBus(NHashedString::FromText("Music"));
    EXPECT_NE(audio->GetBus(NHashedString::FromText("Music"))->GetOutput(), nullptr);
    audio->RequestStop();
    for (int wait = 0; wait < 6000 && !audio->IsFinished(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(audio->IsFinished());
}
// Fills bytes of buffer from offset with value in every sample.
void WriteConstant(NAudioOutputBuffer& buffer, uint32_t offset, uint32_t bytes, int16_t value)
{
    NAudioRegion first;
    NAudioRegion second;
    buffer.Lock(bytes, offset, 0, first, second);
    for (NAudioRegion region : {first, second})
    {
        for (uint32_t i = 0; region.mData && i < region.mSize; i += 2)
        {
            region.mData[i] = uint8_t(uint16_t(value));
            region.mData[i + 1] = uint8_t(uint16_t(value) >> 8);
        }
    }
    buffer.Unlock();
}

// Waits until done answers true, polling; false when a minute passed first,
// which only a device that stopped reading takes.
template <class Done>
bool WaitFor(Done done)
{
    for (int wait = 0; wait < 6000; ++wait)
    {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST_F(DirectSoundTest, BytesAMixerWentOnPastPlaySilenceThatIsCountedAndLogged)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    TempFolder home;
    home.BecomeDataHome();
    ScopedLoggingApp logging;
    mOutput.SetGameWindow(Window(0x900));
    ASSERT_TRUE(mOutput.Open()) << gBoxText;
    NAudioMgr* audio = NAudioMgr::GetInstance();
    audio->CreateBus(NHashedString::FromText("Music"));
    NAudioBus* bus = audio->GetBus(NHashedString::FromText("Music"));
    ASSERT_NE(bus->GetOutput(), nullptr);
    NAudioOutputBuffer& buffer = *bus->GetOutput();
    const uint32_t size = bus->GetBufferSize();

    // The bus's first lap is silence written for the device; past it,
    // nothing is, until the writer below.
    ASSERT_TRUE(WaitFor([&buffer] { return buffer.TakeLateReads().mBehind > 0; }));
    buffer.Stop();
    buffer.TakeLateReads();
    uint32_t play = 0;
    uint32_t write = 0;
    buffer.GetCursors(play, write);
    // A mixer too late for the end of the device's next read goes on at the
    // write cursor, past the bytes it was late for.
    WriteConstant(buffer, play, 2048, 1000);
    WriteConstant(buffer, write, size - 3 * 4096, 1000);
    buffer.Play(true);
    ASSERT_TRUE(WaitFor([&buffer, play, size] {
        uint32_t now = 0;
        uint32_t ahead = 0;
        buffer.GetCursors(now, ahead);
        return (now + size - play) % size >= 2 * 4096;
    }));

    // The next pass takes the late read from the buffer and logs it.
    audio->RunPass();
    EXPECT_GE(audio->GetLateBlockTotal(), 1u);
    const std::string log = ScopedLoggingApp::LogText(home);
    EXPECT_NE(log.find("Sound mixing fell behind the device: "), std::string::npos) << log;
}
} // namespace
