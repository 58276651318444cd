// The audio manager's registry, command queue and streaming-thread passes,
// the filters, and the start and stop of the real streaming thread.

#include "audio/NAudioBus.h"
#include "audio/NAudioFilter.h"
#include "audio/NVoice.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/support/LoggingApp.h"


namespace
{
class CommandTest : public AudioFixture
{
protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        Audio()->SetMasterGain(1.0f);
        Audio()->CreateBus(Id("Bus"));
    }
};

TEST_F(CommandTest, UnknownSoundGivesAHandleThatPlaysNothing)
{
    const uint32_t voice = Audio()->PlaySound(Id("Nothing"), Id("Bus"), 0.0f);
    EXPECT_NE(voice, 0u);
    Audio()->SetVoiceVolume(voice, 0.5f, 0.0f);
    for (int16_t sample : Play(2048))
        ASSERT_EQ(sample, 0);
    EXPECT_EQ(Audio()->GetObject(voice), nullptr);
}

TEST_F(CommandTest, CreateSourceTwiceKeepsTheFirstSource)
{
    WriteFile("a.wav", EncodeWav(Constant(10, 1, 1)));
    WriteFile("b.wav", EncodeWav(Constant(20, 2, 2)));
    const uint32_t first = Audio()->CreateSource("a.wav", Id("Cue"));
    ASSERT_NE(first, 0u);
    EXPECT_EQ(Audio()->CreateSource("b.wav", Id("Cue")), first);
    EXPECT_EQ(Object<NWavSource>(first)->GetDataSize(), 40u);
}

TEST_F(CommandTest, TemporarySoundsAreNotFound)
{
    WriteFile("a.wav", EncodeWav(Constant(10, 1, 1)));
    ASSERT_NE(Audio()->CreateSource("a.wav", NAudioMgr::GetTempSoundId()), 0u);
    EXPECT_EQ(Audio()->FindSound(NAudioMgr::GetTempSoundId()), 0u);
}

TEST_F(CommandTest, CommandsRunInPostingOrderBeforeTheMix)
{
    LoadFrames("Tone", Constant(8000, 8000, 8000));
    const uint32_t before = Audio()->GetQueuedCount();
    const uint32_t voice = Audio()->CreateVoiceByName(Id("Tone"), Id("Bus"));
    Audio()->SetVoiceVolume(voice, 0.5f, 0.0f);
    Audio()->PlayVoice(voice, false, 0.0f);
    EXPECT_EQ(Audio()->GetQueuedCount(), before + 3);
    const std::vector<int16_t> out = Play(16);
    EXPECT_EQ(out[0], 4000);
}

TEST_F(CommandTest, BusVolumeBeforeTheBusDoesNothing)
{
    Audio()->SetBusVolume(Id("Later"), 0.25f);
    Audio()->RunPass();
    Audio()->CreateBus(Id("Later"));
    EXPECT_EQ(Audio()->GetBus(Id("Later"))->GetVolume(), 1.0f);
    Audio()->SetBusVolume(Id("Later"), 7.0f);
    Audio()->RunPass();
    EXPECT_EQ(Audio()->GetBus(Id("Later"))->GetVolume(), 1.0f);
    Audio()->SetBusVolume(Id("Later"), -1.0f);
    Audio()->RunPass();
    EXPECT_EQ(Audio()->GetBus(Id("Later"))->GetVolume(), 0.0f);
}

TEST_F(CommandTest, StopInTheSameFrameAsThePlayStopsTheVoice)
{
    LoadFrames("Loop", Constant(100, 500, 500));
    const uint32_t voice = Audio()->CreateVoiceByName(Id("Loop"), Id("Bus"));
    Audio()->PlayVoice(voice, true, 0.0f);
    Audio()->StopSound(Id("Loop"), 0.0f);
    for (int16_t sample : Play(1024))
        ASSERT_EQ(sample, 0);
    EXPECT_EQ(Audio()->GetObject(voice), nullptr);
}

TEST_F(CommandTest, WrongKindOfHandleIsIgnored)
{
    const uint32_t bus = Audio()->FindBus(Id("Bus"));
    Audio()->PlayVoice(bus, true, 0.0f);
    Audio()->SeekVoice(bus, 0.5f);
    Audio()->RunPass();
    EXPECT_NE(Audio()->GetBus(Id("Bus")), nullptr);
}

TEST_F(CommandTest, StopEndsThePassesOnceEverythingIsReleased)
{
    LoadFrames("Tone", Constant(100, 1, 1));
    Audio()->RequestStop();
    EXPECT_FALSE(Audio()->RunPass()); // releases the sound still registered
    EXPECT_TRUE(Audio()->RunPass());
    EXPECT_EQ(Audio()->GetSoundCount(), 0u);
    // A sound registered after the stop is released as well.
    LoadFrames("Late", Constant(100, 1, 1));
    EXPECT_FALSE(Audio()->RunPass());
    EXPECT_TRUE(Audio()->RunPass());
}

TEST_F(CommandTest, ReleasedSoundsTakeTheirVoicesAlong)
{
    LoadFrames("Loop", Constant(100, 500, 500));
    const uint32_t voice = Audio()->PlaySoundEx(Id("Loop"), Id("Bus"), true, 0.0f, 1.0f, 0.0f, 0.0f);
    Audio()->RunPass();
    ASSERT_NE(Object<NVoice>(voice), nullptr);
    Audio()->ReleaseAllSounds();
    Audio()->RunPass();
    EXPECT_EQ(Audio()->GetObject(voice), nullptr);
    EXPECT_TRUE(Audio()->GetBus(Id("Bus"))->GetVoices().GetCount() == 0);
}

class AudioFilterTest : public AudioFixture
{
};

TEST_F(AudioFilterTest, CombHoldsTheDelayAndEchoesWithTheDecayGain)
{
    NCombFilter comb(45.0f, 1.5f, 44100.0f);
    EXPECT_EQ(comb.GetLength(), 1984u);
    NAudioFormat format{2, 16, 44100};
    std::vector<float> out;
    for (int i = 0; i < 4000; ++i)
    {
        float pair[2] = {i == 0 ? 1.0f : 0.0f, 0.0f};
        comb.Process(pair, format);
        out.push_back(pair[0]);
    }
    EXPECT_FLOAT_EQ(out[1984], 1.0f);
    EXPECT_NEAR(out[3968], 0.81283f, 1e-5f);
    EXPECT_EQ(out[1000], 0.0f);
}

TEST_F(AudioFilterTest, LimiterHoldsLoudFramesAtTheThresholdAndRecovers)
{
    NLimiterFilter limiter(0.95f, 0.95f, 10.0f);
    NAudioFormat format{2, 16, 44100};
    float loud[2] = {1.9f, 0.5f};
    limiter.Process(loud, format);
    EXPECT_FLOAT_EQ(loud[0], 0.95f);
    for (int i = 0; i < 44100; ++i)
    {
        float quiet[2] = {0.0f, 0.0f};
        limiter.Process(quiet, format);
    }
    EXPECT_NEAR(limiter.GetEnvelope(), 0.95f, 0.001f);
}

// Records the order it runs in and adds its mark.
class MarkFilter : public NAudioFilter
{
public:
    MarkFilter(std::string& log, char mark) : mLog(log), mMark(mark) {}
    void Process(float (&pair)[2], const NAudioFormat&) override
    {
        mLog += mMark;
        pair[0] = pair[0] * 10.0f + float(mMark - '0');
    }

private:
    std::string& mLog;
    char mMark;
};

TEST_F(AudioFilterTest, ChainRunsItsBankThenItsAllPassesInOrder)
{
    std::string log;
    NFilterBank* bank = new NFilterBank();
    for (char mark : {'1', '2', '3', '4'})
        bank->AddFilter(new MarkFilter(log, mark), 1.0f);
    NFilterChain chain;
    chain.AddFilter(bank);
    chain.AddFilter(new MarkFilter(log, '5'));
    chain.AddFilter(nullptr);
    chain.AddFilter(new MarkFilter(log, '6'));
    NAudioFormat format{2, 16, 44100};
    float pair[2] = {0.0f, 0.0f};
    chain.Process(pair, format);
    EXPECT_EQ(log, "123456");
    // The bank's mean of 1..4 is 2.5; then 25 + 5 and 300 + 6.
    EXPECT_FLOAT_EQ(pair[0], 306.0f);
}

TEST_F(AudioFilterTest, BankEntryWithoutFilterPassesItsWeightedInput)
{
    NFilterBank bank;
    bank.AddFilter(nullptr, 2.0f);
    bank.AddFilter(nullptr, 1.0f);
    NAudioFormat format{2, 16, 44100};
    float pair[2] = {0.5f, -1.0f};
    bank.Process(pair, format);
    EXPECT_FLOAT_EQ(pair[0], 0.75f);
    EXPECT_FLOAT_EQ(pair[1], -1.5f);
    NFilterBank empty;
    float same[2] = {0.25f, 0.5f};
    empty.Process(same, format);
    EXPECT_FLOAT_EQ(same[0], 0.25f);
}

// With no output installed the manager opens no device and says so, and the
// real thread still plays a short sound to its end and ends after the release
// and the stop.
TEST_F(CommandTest, WithoutAnInstalledOutputTheThreadPlaysUnheardAndEnds)
{
    NAudioMgr::DestroyInstance();
    ScopedLoggingApp app;
    EXPECT_FALSE(PlayOnTheStreamingThread());
    EXPECT_NE(ScopedLoggingApp::LogText(mFolder).find("No sound device is installed; the game plays without sound"),
              std::string::npos);
}

// A main thread that a busy machine holds off the CPU while the thread makes
// the voice and plays it to its end (unheard, a voice lives a few passes)
// still finds it played, and the thread ended after the stop.
TEST_F(CommandTest, AVoicePlayedOutWhileTheMainThreadWasHeldIsFoundPlayed)
{
    NAudioMgr::DestroyInstance();
    EXPECT_FALSE(PlayOnTheStreamingThread(30));
}

// A voice that never ends is told from a slow machine within the device
// reads the voice is given, not after a wait of minutes; the thread still
// ends after the release and the stop.
TEST_F(CommandTest, AVoiceThatNeverEndsIsToldWithinTheReadLimit)
{
    NAudioMgr::DestroyInstance();
    const uint32_t threadsBefore = StartTheStreamingThread();
    ASSERT_NE(LoadFrames("Blip", Constant(8820, 100, 100)), 0u);
    const uint32_t voice = Audio()->PlaySoundEx(Id("Blip"), Id("Bus"), true, 0.0f, 1.0f, 0.0f, 0.0f);
    const testing::AssertionResult played = WaitWhileTheDeviceReads(Id("Bus"), [voice] { return MadeAndEnded(voice); });
    EXPECT_FALSE(played);
    EXPECT_EQ(std::string(played.message()), "not done after 200 device reads");
    StopTheStreamingThread(threadsBefore);
}
} // namespace
