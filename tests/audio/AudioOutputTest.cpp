// The output buffers and the device callback, and the mixing step of the
// streaming thread, with the goldens of the buses' 44100 Hz stereo buffers.

#include "audio/NAudioBus.h"
#include "audio/NSoundRingBuffer.h"
#include "audio/NVoice.h"
#include "tests/audio/AudioTestSupport.h"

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
