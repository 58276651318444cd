// Volumes and pans from outside (settings, scripts, components) reach the mix
// within their range, and a value that is no number takes the default: the
// output is what the same sound gives at a sound volume, and a bus filter's
// state never holds anything but numbers.

#include "audio/NAudioBus.h"
#include "audio/NAudioFilter.h"
#include "tests/audio/AudioTestSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class AudioVolumeTest : public AudioFixture
{
protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        Audio()->SetMasterGain(1.0f);
        Audio()->CreateBus(Id("Bus"));
        LoadFrames("Tone", Constant(2000, 20000, -12000));
    }

    // The first sounding frame of what a voice of "Tone" played, after the
    // setting calls, and the frame after the sound.
    std::vector<int16_t> PlayTone(float volume, float pan)
    {
        const uint32_t voice = Audio()->CreateVoiceByName(Id("Tone"), Id("Bus"));
        Audio()->SetVoiceVolume(voice, volume, 0.0f);
        Audio()->SetVoicePan(voice, pan, 0.0f);
        Audio()->PlayVoice(voice, false, 0.0f);
        const std::vector<int16_t> out = Play(8192);
        size_t start = 0;
        while (start < 8192 && out[2 * start] == 0 && out[2 * start + 1] == 0)
            ++start;
        if (start + 2000 >= 8192)
            return {};
        return {out[2 * start], out[2 * start + 1], out[2 * (start + 2000)], out[2 * (start + 2000) + 1]};
    }
};

// The mix multiplies by the gain and saturates each sample: a gain beyond 1
// clips, a negative one turns the wave over; only one that is no finite
// number is the default.
TEST_F(AudioVolumeTest, TheMasterGainIsTheMixsWhateverItsSize)
{
    const struct
    {
        float gain;
        float kept;
        int16_t left; // the left sample farthest from 0, of the tone's 20000
    } cases[] = {{kNaN, 1.0f, 20000},    {40.0f, 40.0f, 32767}, {kInf, 1.0f, 20000},
                 {-3.0f, -3.0f, -32768}, {0.5f, 0.5f, 10000},   {-kNaN, 1.0f, 20000}};
    for (const auto& c : cases)
    {
        Audio()->SetMasterGain(c.gain);
        EXPECT_EQ(Audio()->GetMasterGain(), c.kept) << c.gain;
        const uint32_t voice = Audio()->PlaySound(Id("Tone"), Id("Bus"), 0.0f);
        const std::vector<int16_t> out = Play(8192);
        int16_t farthest = 0;
        for (size_t f = 0; f < 8192; ++f)
        {
            if (std::abs(int(out[2 * f])) > std::abs(int(farthest)))
                farthest = out[2 * f];
        }
        EXPECT_EQ(farthest, c.left) << c.gain;
        EXPECT_EQ(Audio()->GetObject(voice), nullptr) << c.gain;
    }
}

TEST_F(AudioVolumeTest, VoiceVolumeAndPanAreTheMixsAndNoFiniteNumberIsTheDefault)
{
    const struct
    {
        float volume;
        float pan;
        int16_t left;
        int16_t right;
    } cases[] = {
        {kNaN, 0.0f, 20000, -12000}, {3.0f, 0.0f, 32767, -32768},  {kInf, kNaN, 20000, -12000},
        {0.5f, kNaN, 10000, -6000},  {-1.0f, 0.0f, -20000, 12000}, {1.0f, 7.0f, 0, -12000},
        {1.0f, -kInf, 20000, 0},
    };
    for (const auto& c : cases)
    {
        const std::vector<int16_t> out = PlayTone(c.volume, c.pan);
        if (c.left == 0 && c.right == 0)
        {
            EXPECT_TRUE(out.empty()) << c.volume << " " << c.pan << ": silent";
            continue;
        }
        ASSERT_EQ(out.size(), 4u) << c.volume << " " << c.pan;
        EXPECT_EQ(out[0], c.left) << c.volume << " " << c.pan;
        EXPECT_EQ(out[1], c.right) << c.volume << " " << c.pan;
        EXPECT_EQ(out[2], 0) << "after the sound";
        EXPECT_EQ(out[3], 0) << "after the sound";
    }
}

TEST_F(AudioVolumeTest, AVoiceVolumeOfNoNumberLeavesACombFilteredBusAsAtFullVolume)
{
    // Echoes 10 ms apart, fallen to a thousandth after 50 ms.
    const auto played = [this](float volume) {
        NAudioMgr::DestroyInstance();
        Audio()->SetClock(&ReadClock, kFrequency);
        Audio()->SetMasterGain(1.0f);
        Audio()->CreateBus(Id("Bus"));
        Audio()->GetBus(Id("Bus"))->SetFilter(new NCombFilter(10.0f, 0.05f, 44100.0f));
        LoadFrames("Tone", Constant(2000, 20000, -12000));
        const uint32_t voice = Audio()->CreateVoiceByName(Id("Tone"), Id("Bus"));
        Audio()->SetVoiceVolume(voice, volume, 0.0f);
        Audio()->PlayVoice(voice, false, 0.0f);
        return Play(44100);
    };
    const std::vector<int16_t> full = played(1.0f);
    const std::vector<int16_t> noNumber = played(kNaN);
    EXPECT_EQ(noNumber, full);
    // Long after the sound the bus is silent again.
    for (size_t i = 2 * 22050; i < full.size(); ++i)
        ASSERT_EQ(noNumber[i], 0) << i;
}
} // namespace
