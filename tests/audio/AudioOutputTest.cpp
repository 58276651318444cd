// The output buffers and the device callback, and the mixing step of the
// streaming thread, with the goldens of the buses' 44100 Hz stereo buffers.

#include "audio/NAudioBus.h"
#include "audio/NSoundRingBuffer.h"
#include "audio/NVoice.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/support/LoggingApp.h"
#include "tests/support/ScarceMemory.h"

#include <cmath>
#include <limits>
#include <random>

namespace
{
class RingBufferTest : public AudioFixture
{
protected:
    // A playing, looping bus buffer holding value in every sample.
    NSoundRingBuffer* MakeConstant(int16_t value)
    {
        NAudioFormat format{2, 16, 44100};
        NSoundRingBuffer* buffer = NSoundRingBuffer::Create(56448, format);
        NAudioRegion first;
        NAudioRegion second;
        buffer->Lock(0, 0, NSoundRingBuffer::kLockEntireBuffer, first, second);
        for (uint32_t i = 0; i < first.mSize; i += 2)
        {
            first.mData[i] = uint8_t(uint16_t(value));
            first.mData[i + 1] = uint8_t(uint16_t(value) >> 8);
        }
        buffer->Unlock();
        buffer->SetPlaying(true);
        buffer->SetLooping(true);
        return buffer;
    }

    static std::vector<int16_t> Callback()
    {
        uint8_t block[4096];
        NAudioMgr::AudioCallback(nullptr, block, sizeof(block));
        std::vector<int16_t> out;
        for (size_t i = 0; i < sizeof(block); i += 2)
            out.push_back(int16_t(uint16_t(block[i] | block[i + 1] << 8)));
        return out;
    }
};

TEST_F(RingBufferTest, BusBufferHoldsStreamLengthOfWholeFrames)
{
    EXPECT_EQ(NAudioBus::BufferSizeFor(0.32f), 56448u);
    EXPECT_EQ(NAudioBus::BufferSizeFor(0.1f) % 4, 0u);
    // No length is no buffer; one past what 32 bits count is the most they do.
    for (const float none : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 1e-7f})
        EXPECT_EQ(NAudioBus::BufferSizeFor(none), 0u) << none;
    EXPECT_EQ(NAudioBus::BufferSizeFor(1e30f), 4294967292u);
    // The least a setting holds the length at: a buffer longer than two
    // device reads.
    EXPECT_EQ(NAudioBus::BufferSizeFor(0.046446f), 8196u);
    EXPECT_EQ(NAudioBus::BufferSizeFor(0.046445f), 8192u);
}

// The most a setting holds the length at, each program's own: the last
// stream length whose buffer the device's longest holds, DirectSound's
// 0x0FFFFFFF bytes in Marrowby, the ring buffers' 2^31 in Marrowby_TOSK,
// whose output makes none longer.
TEST_F(RingBufferTest, TheLongestStreamIsTheLastWhoseBufferTheDevicesLongestHolds)
{
    const struct
    {
        uint32_t bytes;
        float seconds;
    } cases[] = {{0x0FFFFFFFu, 1521.742798f}, {NRingBufferOutput::kLongestBuffer, 12173.943359f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(NAudioBus::LongestStreamFor(c.bytes), c.seconds);
        EXPECT_LE(NAudioBus::BufferSizeFor(c.seconds), c.bytes);
        EXPECT_GT(NAudioBus::BufferSizeFor(std::nextafter(c.seconds, 1e9f)), c.bytes);
    }
    NRingBufferOutput output;
    EXPECT_EQ(output.GetLongestBuffer(), 0x80000000u);
    NAudioFormat format{2, 16, 44100};
    EXPECT_EQ(output.CreateBuffer(format, NAudioBus::BufferSizeFor(std::nextafter(12173.943359f, 1e9f)), false),
              nullptr);
}

// A stream length the settings keep can ask for more memory than the machine
// gives: the buffer is not made, which is said, and the program goes on.
TEST_F(RingBufferTest, ABufferTheMachineHasNoMemoryForIsNotMadeAndSaidSo)
{
#ifdef VELK_ALLOCATIONS_END_THE_PROGRAM
    GTEST_SKIP() << "the sanitizer's allocator ends the program on an allocation it cannot make";
#endif
    const auto madeWithoutTheMemory = [] {
        if (!LimitAddressSpaceToMore(size_t(256) << 20))
            return 2;
        NRingBufferOutput output;
        NAudioFormat format{2, 16, 44100};
        return output.CreateBuffer(format, NRingBufferOutput::kLongestBuffer, false) == nullptr ? 0 : 1;
    };
    EXPECT_EXIT(exit(madeWithoutTheMemory()), testing::ExitedWithCode(0),
                "No memory for a sound buffer of 2147483648 bytes");
}

TEST_F(RingBufferTest, ConstantBufferReachesTheStreamUnchanged)
{
    NSoundRingBuffer* buffer = MakeConstant(-1234);
    for (int16_t sample : Callback())
        ASSERT_EQ(sample, -1234);
    NSoundRingBuffer::Destroy(buffer);
}

TEST_F(RingBufferTest, TwoBusesOf20000Saturate)
{
    NSoundRingBuffer* a = MakeConstant(20000);
    NSoundRingBuffer* b = MakeConstant(20000);
    for (int16_t sample : Callback())
        ASSERT_EQ(sample, 32767);
    NSoundRingBuffer::Destroy(a);
    NSoundRingBuffer::Destroy(b);
}

TEST_F(RingBufferTest, CursorsStepByTheCallbackLengthAndWrap)
{
    NSoundRingBuffer* buffer = MakeConstant(1);
    for (int i = 0; i < 13; ++i)
        Callback();
    uint32_t play = 0;
    uint32_t write = 0;
    buffer->GetCursors(play, write);
    EXPECT_EQ(write, 53248u);
    Callback();
    buffer->GetCursors(play, write);
    EXPECT_EQ(play, 53248u);
    EXPECT_EQ(write, 896u);
    NSoundRingBuffer::Destroy(buffer);
}

TEST_F(RingBufferTest, LockedBufferStillPlaysAndRefusesASecondLock)
{
    NSoundRingBuffer* buffer = MakeConstant(77);
    NAudioRegion first;
    NAudioRegion second;
    buffer->Lock(8192, 53248, 0, first, second);
    EXPECT_EQ(first.mSize, 56448u - 53248u);
    EXPECT_EQ(second.mSize, 8192u - (56448u - 53248u));
    NAudioRegion again;
    NAudioRegion againSecond;
    buffer->Lock(16, 0, 0, again, againSecond);
    EXPECT_EQ(again.mData, nullptr);
    EXPECT_EQ(Callback()[0], 77);
    buffer->Unlock();
    NSoundRingBuffer::Destroy(buffer);
}

TEST_F(RingBufferTest, AReaderThatOvertakesALateWriterReadsSilence)
{
    NSoundRingBuffer* buffer = MakeConstant(1234);
    // The 56448 bytes hold 13 reads of 1024 frames and 800 frames of a 14th.
    for (int i = 0; i < 13; ++i)
        Callback();
    const std::vector<int16_t> wrapping = Callback();
    for (size_t f = 0; f < 1024; ++f)
        ASSERT_EQ(wrapping[2 * f], f < 800 ? 1234 : 0) << f;
    for (int16_t sample : Callback())
        ASSERT_EQ(sample, 0);
    const NRingLateReads late = buffer->TakeLateReads();
    EXPECT_EQ(late.mReads, 2u);
    // 15 reads of 4096 bytes, past the lap written at the start.
    EXPECT_EQ(late.mBehind, 15u * 4096u - 56448u);
    NSoundRingBuffer::Destroy(buffer);
}

class MixerTest : public AudioFixture
{
protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        Audio()->SetMasterGain(1.0f);
        Audio()->CreateBus(Id("Bus"));
    }
};

TEST_F(MixerTest, IdentityMixKeepsTheSamples)
{
    LoadFrames("Tone", Constant(20000, 1000, -1000));
    Audio()->PlaySound(Id("Tone"), Id("Bus"), 0.0f);
    const std::vector<int16_t> out = Play(4096);
    for (size_t f = 0; f < 4096; ++f)
    {
        ASSERT_EQ(out[2 * f], 1000) << f;
        ASSERT_EQ(out[2 * f + 1], -1000) << f;
    }
}

TEST_F(MixerTest, PanTable)
{
    struct Case
    {
        float pan;
        int16_t left;
        int16_t right;
    };
    for (const Case& c : {Case{-1.0f, 16384, 0}, Case{0.0f, 16384, 16384}, Case{0.5f, 8192, 16384}})
    {
        SetUp();
        LoadFrames("Tone", Constant(8000, 16384, 16384));
        Audio()->PlaySoundEx(Id("Tone"), Id("Bus"), false, 0.0f, 1.0f, c.pan, 0.0f);
        const std::vector<int16_t> out = Play(2048);
        EXPECT_EQ(out[2000], c.left) << c.pan;
        EXPECT_EQ(out[2001], c.right) << c.pan;
        TearDown();
    }
}

TEST_F(MixerTest, MixedValuesSaturate)
{
    LoadFrames("Up", Constant(8000, 24576, -24576));
    Audio()->PlaySound(Id("Up"), Id("Bus"), 0.0f);
    Audio()->PlaySound(Id("Up"), Id("Bus"), 0.0f);
    const std::vector<int16_t> out = Play(1024);
    EXPECT_EQ(out[100], 32767);
    EXPECT_EQ(out[101], -32768);
}

TEST_F(MixerTest, StartStampOf10MsDelaysBy441Frames)
{
    LoadFrames("Tone", Constant(8000, 5000, 5000));
    const uint32_t voice = Audio()->CreateVoiceByName(Id("Tone"), Id("Bus"));
    Now() += 10000;
    Audio()->PlayVoice(voice, false, 0.0f);
    const std::vector<int16_t> out = Play(1024);
    EXPECT_EQ(out[2 * 440], 0);
    EXPECT_EQ(out[2 * 441], 5000);
}

TEST_F(MixerTest, LoopingVoiceShorterThanTheRegionRepeats)
{
    NSynthSamples frames;
    for (int i = 0; i < 100; ++i)
    {
        frames.push_back(int16_t(i * 10));
        frames.push_back(int16_t(-i * 10));
    }
    LoadFrames("Short", frames);
    const uint32_t voice = Audio()->CreateVoiceByName(Id("Short"), Id("Bus"));
    Audio()->PlayVoice(voice, true, 0.0f);
    const std::vector<int16_t> out = Play(3000);
    for (size_t f = 0; f < 3000; ++f)
        ASSERT_EQ(out[2 * f], int16_t((f % 100) * 10)) << f;
}

TEST_F(MixerTest, VoiceEndingWithItsRegionIsStoppedAndDeleted)
{
    LoadFrames("Chunk", Constant(1024, 100, 100));
    const uint32_t voice = Audio()->PlaySound(Id("Chunk"), Id("Bus"), 0.0f);
    Audio()->RunPass();
    ASSERT_NE(Object<NVoice>(voice), nullptr);
    EXPECT_FALSE(Object<NVoice>(voice)->IsPlaying());
    Audio()->RunPass();
    EXPECT_EQ(Object<NVoice>(voice), nullptr);
}

TEST_F(MixerTest, FadeOutFallsLinearlyThenDeletesTheVoice)
{
    LoadFrames("Hum", Constant(4410, 16384, 16384));
    const uint32_t voice = Audio()->CreateVoiceByName(Id("Hum"), Id("Bus"));
    Audio()->PlayVoice(voice, true, 0.0f);
    std::vector<int16_t> out = Play(8192);
    Audio()->StopSound(Id("Hum"), 0.5f);
    const std::vector<int16_t> rest = Play(44100);
    out.insert(out.end(), rest.begin(), rest.end());
    size_t start = 0;
    while (start < 52292 && out[2 * start] == 16384)
        ++start;
    ASSERT_LT(start, 30000u);
    size_t end = start;
    while (end < 52292 && out[2 * end] > 0)
    {
        ASSERT_LE(out[2 * end + 2], out[2 * end]) << end;
        ++end;
    }
    // 0.5 s of mixed audio, in steps of one 1024-frame chunk.
    EXPECT_NEAR(double(end - start), 22050.0, 1100.0);
    EXPECT_NEAR(out[2 * (start + 11025)], 8192, 700);
    EXPECT_EQ(Object<NVoice>(voice), nullptr);
}

TEST_F(MixerTest, NeverWritesBetweenThePlayAndWriteCursors)
{
    LoadFrames("Tone", Constant(100, 3000, 3000));
    const uint32_t voice = Audio()->CreateVoiceByName(Id("Tone"), Id("Bus"));
    Audio()->PlayVoice(voice, true, 0.0f);
    Audio()->RunPass();
    NAudioBus* bus = Audio()->GetBus(Id("Bus"));
    std::mt19937 random(7);
    for (int step = 0; step < 2000; ++step)
    {
        // Irregular device reads between passes, none to several.
        const int reads = int(random() % 6);
        for (int i = 0; i < reads; ++i)
        {
            uint8_t block[4096];
            NAudioMgr::AudioCallback(nullptr, block, sizeof(block));
        }
        uint32_t play = 0;
        uint32_t write = 0;
        bus->GetOutput()->GetCursors(play, write);
        // Mark the stretch the device is reading, then mix.
        std::vector<uint8_t> before(56448);
        NAudioRegion first;
        NAudioRegion second;
        bus->GetOutput()->Lock(0, 0, NSoundRingBuffer::kLockEntireBuffer, first, second);
        for (uint32_t i = play; i != write; i = (i + 1) % 56448)
            first.mData[i] = 0xA5;
        memcpy(before.data(), first.mData, before.size());
        bus->GetOutput()->Unlock();
        Audio()->RunPass();
        bus->GetOutput()->Lock(0, 0, NSoundRingBuffer::kLockEntireBuffer, first, second);
        for (uint32_t i = play; i != write; i = (i + 1) % 56448)
            ASSERT_EQ(first.mData[i], 0xA5) << "step " << step << " byte " << i;
        bus->GetOutput()->Unlock();
    }
}
} // namespace

namespace
{
// Frames whose samples count up from 1, each value heard once.
NSynthSamples CountingFrames(int count)
{
    NSynthSamples frames;
    for (int i = 1; i <= count; ++i)
    {
        frames.push_back(int16_t(i));
        frames.push_back(int16_t(i));
    }
    return frames;
}

// The left samples of one device read, and whether any was silent.
std::vector<int16_t> DeviceRead(bool& silent)
{
    uint8_t block[4096];
    NAudioMgr::AudioCallback(nullptr, block, sizeof(block));
    std::vector<int16_t> left;
    silent = false;
    for (size_t i = 0; i < sizeof(block); i += 4)
    {
        left.push_back(int16_t(uint16_t(block[i] | block[i + 1] << 8)));
        silent = silent || left.back() == 0;
    }
    return left;
}

// The counts of the late-mixing lines logged so far, in order.
std::vector<unsigned> LateLines(const TempFolder& home)
{
    const std::string log = ScopedLoggingApp::LogText(home);
    const std::string marker = "Sound mixing fell behind the device: ";
    std::vector<unsigned> counts;
    for (size_t at = log.find(marker); at != std::string::npos; at = log.find(marker, at + 1))
        counts.push_back(unsigned(std::stoul(log.substr(at + marker.size()))));
    return counts;
}

// Passes and device reads in turn until the buffer's first lap, silent from
// its making, has been read.
void KeepUp(int reads)
{
    for (int read = 0; read < reads; ++read)
    {
        NAudioMgr::GetInstance()->RunPass();
        bool silent = false;
        DeviceRead(silent);
    }
}

TEST_F(MixerTest, ALateMixerIsHeardAsSilenceThenGoesOnWhereTheDeviceIs)
{
    ScopedLoggingApp logging;
    LoadFrames("Count", CountingFrames(32000));
    const uint32_t voice = Audio()->CreateVoiceByName(Id("Count"), Id("Bus"));
    Audio()->PlayVoice(voice, false, 0.0f);
    std::vector<int16_t> heard;
    unsigned silentReads = 0;
    unsigned silentAfter = 0;
    // Keeping up, then a lap and a half of reads with no pass between them,
    // then keeping up again.
    for (int read = 0; read < 56; ++read)
    {
        const bool late = read >= 16 && read < 36;
        if (!late)
            Audio()->RunPass();
        bool silent = false;
        const std::vector<int16_t> block = DeviceRead(silent);
        heard.insert(heard.end(), block.begin(), block.end());
        silentReads += late && silent ? 1 : 0;
        silentAfter += read >= 36 && read < 39 && silent ? 1 : 0;
    }
    // The next passes write where the device reads next, not behind it.
    EXPECT_EQ(silentAfter, 0u);

    // Every frame of the voice is heard once, in order, with silence where
    // the mixer was late: nothing of the lap before comes back.
    int16_t last = 0;
    size_t gap = 0;
    size_t silence = 0;
    for (size_t f = 0; f < heard.size(); ++f)
    {
        if (heard[f] == 0)
        {
            gap += last > 0 ? 1 : 0;
            continue;
        }
        ASSERT_EQ(heard[f], last + 1) << "frame " << f;
        last = heard[f];
        silence += gap;
        gap = 0;
    }
    EXPECT_GE(silence, 5u * 1024u);
    EXPECT_EQ(last, 32000);
    EXPECT_GT(silentReads, 5u);
    EXPECT_EQ(LateLines(mFolder), std::vector<unsigned>{silentReads});
}

TEST_F(MixerTest, PassesWhileTheDeviceStallsOverwriteNothingItHasNotRead)
{
    LoadFrames("Count", CountingFrames(32000));
    const uint32_t voice = Audio()->CreateVoiceByName(Id("Count"), Id("Bus"));
    Audio()->PlayVoice(voice, false, 0.0f);
    std::vector<int16_t> heard;
    // Keeping up, then the device stalls for several passes (a starved
    // device thread), then keeping up again.
    for (int read = 0; read < 56; ++read)
    {
        Audio()->RunPass();
        if (read == 16)
        {
            for (int pass = 0; pass < 6; ++pass)
                Audio()->RunPass();
        }
        bool silent = false;
        const std::vector<int16_t> block = DeviceRead(silent);
        heard.insert(heard.end(), block.begin(), block.end());
    }
    // Every frame of the voice is heard once, in order: the buffer filled
    // up while the device stood still, and the mixer waited for it.
    int16_t last = 0;
    for (size_t f = 0; f < heard.size(); ++f)
    {
        if (heard[f] == 0)
            continue;
        ASSERT_EQ(heard[f], last + 1) << "frame " << f;
        last = heard[f];
    }
    EXPECT_EQ(last, 32000);
}

TEST_F(MixerTest, LateReadsAreLoggedAtMostOnceASecondAndWhenTheThreadEnds)
{
    ScopedLoggingApp logging;
    LoadFrames("Hum", Constant(4410, 100, 100));
    const uint32_t voice = Audio()->CreateVoiceByName(Id("Hum"), Id("Bus"));
    Audio()->PlayVoice(voice, true, 0.0f);
    KeepUp(16);
    // Every 0.3 s the device reads more than a lap with no pass between.
    std::vector<unsigned> silentReads;
    for (int cycle = 0; cycle < 7; ++cycle)
    {
        unsigned silent = 0;
        for (int read = 0; read < 20; ++read)
        {
            bool any = false;
            DeviceRead(any);
            silent += any ? 1 : 0;
        }
        silentReads.push_back(silent);
        Audio()->RunPass();
        Now() += 300000;
    }
    EXPECT_GT(silentReads[0], 5u);
    // Logged at 0 s and 1.2 s; what gathers after comes when the thread ends.
    std::vector<unsigned> expected = {silentReads[0],
                                      silentReads[1] + silentReads[2] + silentReads[3] + silentReads[4]};
    EXPECT_EQ(LateLines(mFolder), expected);
    Audio()->RequestStop();
    bool ended = false;
    for (int pass = 0; pass < 8 && !ended; ++pass)
        ended = Audio()->RunPass();
    ASSERT_TRUE(ended);
    expected.push_back(silentReads[5] + silentReads[6]);
    EXPECT_EQ(LateLines(mFolder), expected);
}
} // namespace
