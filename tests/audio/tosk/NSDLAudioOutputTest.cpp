// The Marrowby_TOSK program's sound output on SDL: the real streaming thread
// on SDL's dummy device plays a short sound to its end and ends after the
// release and the stop; the device's callback allocates nothing; a device
// that cannot open is logged and leaves a manager that mixes on unheard.

#include "audio/tosk/NSDLAudioOutput.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/LoggingApp.h"
#include "tests/support/ScopedEnv.h"

#include <SDL.h>

namespace
{
class SDLOutputTest : public AudioFixture
{
protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        // A fresh manager on the real clock, playing through SDL.
        NAudioMgr::DestroyInstance();
        NAudioMgr::SetOutput(&mOutput);
    }

    void TearDown() override
    {
        NAudioMgr::DestroyInstance();
        NAudioMgr::SetOutput(nullptr);
        AudioFixture::TearDown();
    }

    NSDLAudioOutput mOutput;
};

TEST_F(SDLOutputTest, StreamingThreadPlaysAndEndsOnTheDummyDevice)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    EXPECT_TRUE(PlayOnTheStreamingThread());
    NAudioMgr::DestroyInstance();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// SDL's audio thread allocates nothing, its first read included: an
// allocation that failed there would end the program.
TEST_F(SDLOutputTest, TheDeviceReadsWithoutAllocating)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    OtherThreadsAllocationCount allocations;
    ASSERT_TRUE(mOutput.Open());
    NAudioFormat format{2, 16, 44100};
    NAudioOutputBuffer* buffer = mOutput.CreateBuffer(format, 4 * kDeviceReadFrames * 4, false);
    ASSERT_NE(buffer, nullptr);
    buffer->Play(true);
    // The buffer's first lap is the silence it was made with; every read
    // past it is late.
    uint32_t late = 0;
    for (int wait = 0; wait < 6000 && late < 4; ++wait)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        late += buffer->TakeLateReads().mReads;
    }
    EXPECT_GE(late, 4u);
    // Closing the device ends its thread.
    mOutput.Close();
    buffer->Release();
    EXPECT_EQ(allocations.Stop(), 0u);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Without SDL's audio started no device opens: the program says so and the
// game goes on without sound, its voices still played out by the thread.
TEST_F(SDLOutputTest, ADeviceThatCannotOpenIsLoggedAndTheThreadStillPlays)
{
    ScopedLoggingApp app;
    ASSERT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_FALSE(PlayOnTheStreamingThread());
    EXPECT_NE(ScopedLoggingApp::LogText(mFolder).find("No audio device could be opened ("), std::string::npos)
        << ScopedLoggingApp::LogText(mFolder);
}
} // namespace
