// The game's sound: the reverb of the sound-effect bus and the limiter of the
// music bus, their installation (and what becomes of them without a bus),
// the sound cues as the build packs them, and sounds played at a point.

#include "game/GameAudio.h"

#include "app/NBaseGame.h"
#include "audio/AudioServices.h"
#include "audio/NAudioBus.h"
#include "audio/NAudioFilter.h"
#include "audio/NSound.h"
#include "game/BrackwinApp.h"
#include "game/GameCamera.h"
#include "tests/audio/AudioTestSupport.h"
#include "ui/NMenuMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
class GameAudioTest : public AudioFixture
{
protected:
    void TearDown() override
    {
        GetGameCameraAccess() = NGameCameraAccess();
        AudioFixture::TearDown();
    }

    // The left channel of each frame of an impulse of height through filter.
    static std::vector<float> ImpulseResponse(NAudioFilter& filter, float height, size_t frames)
    {
        NAudioFormat format;
        format.mChannels = 2;
        format.mBitsPerSample = 16;
        format.mSampleRate = 44100;
        std::vector<float> out;
        for (size_t i = 0; i < frames; ++i)
        {
            float pair[2] = {i == 0 ? height : 0.0f, i == 0 ? height : 0.0f};
            filter.Process(pair, format);
            out.push_back(pair[0]);
        }
        return out;
    }
};

TEST_F(GameAudioTest, ReverbTimesAreQuarterOctavesBelow45Milliseconds)
{
    const NReverbTimes times = GetReverbTimes();
    const float combs[4] = {26.757f, 31.820f, 37.840f, 45.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(times.mCombDelays[i], combs[i], 0.0005f) << i;
    EXPECT_NEAR(times.mAllPassADelay, 3.784f, 0.0001f);
    EXPECT_NEAR(times.mAllPassADecay, 0.03784f, 0.00001f);
    EXPECT_NEAR(times.mAllPassBDelay, 1.2866f, 0.0001f);
    EXPECT_NEAR(times.mAllPassBDecay, 0.012866f, 0.000001f);
}

// The same bus chain with the reverb weighed 0: the dry half, diffused and limited.
NAudioFilter* DryReference()
{
    auto* mix = new NFilterBank();
    mix->AddFilter(nullptr, 1.0f);
    mix->AddFilter(nullptr, 0.0f);
    auto* chain = new NFilterChain();
    chain->AddFilter(mix);
    chain->AddFilter(new NAllPassFilter(5.0f, 5.0f, 44100.0f));
    chain->AddFilter(new NAllPassFilter(1.7f, 1.7f, 44100.0f));
    chain->AddFilter(new NLimiterFilter(0.95f, 0.95f, 0.1f));
    return chain;
}

TEST_F(GameAudioTest, TheReverbJoinsTheDryHalfAtTheShortestCombDelay)
{
    std::unique_ptr<NAudioFilter> sfx(BuildSfxBusFilter());
    std::unique_ptr<NAudioFilter> dry(DryReference());
    const size_t frames = 2100;
    const std::vector<float> wet = ImpulseResponse(*sfx, 0.5f, frames);
    const std::vector<float> reference = ImpulseResponse(*dry, 0.5f, frames);
    // An impulse comes out at about half its level (then a little limited).
    EXPECT_NEAR(wet[0], 0.5f * 0.5f / 0.95f, 0.01f);
    // 26.757 ms is frame 1179 at 44100 Hz: nothing of the reverb before it.
    const size_t firstEcho = size_t(26.757 * 44.1);
    ASSERT_EQ(firstEcho, 1179u);
    for (size_t i = 0; i < firstEcho; ++i)
        ASSERT_FLOAT_EQ(wet[i], reference[i]) << i;
    EXPECT_GT(std::fabs(wet[firstEcho] - reference[firstEcho]), 1e-4f);
}

TEST_F(GameAudioTest, TheBusesGetTheirFiltersAndAMissingBusNone)
{
    struct Case
    {
        const char* name;
        bool withBuses;
    };
    for (const Case& c : {Case{"buses", true}, Case{"no buses", false}})
    {
        SCOPED_TRACE(c.name);
        NAudioMgr::DestroyInstance();
        BrackwinApp app;
        if (c.withBuses)
            InstallAudioServices(app.GetServices());
        // Audio objects take handles in order: those made by the call lie in between.
        const uint32_t before = NLimiterFilter(1.0f, 1.0f, 1.0f).GetHandle();
        app.CreateAudioBuses();
        const uint32_t after = NLimiterFilter(1.0f, 1.0f, 1.0f).GetHandle();
        uint32_t alive = 0;
        for (uint32_t handle = before + 1; handle < after; ++handle)
            alive += Audio()->GetObject(handle) != nullptr;
        if (c.withBuses)
        {
            EXPECT_NE(Audio()->GetBus(app.GetSFXBusId())->GetFilter(), nullptr);
            EXPECT_NE(Audio()->GetBus(app.GetBGMBusId())->GetFilter(), nullptr);
            EXPECT_EQ(Audio()->GetBus(app.GetUIBusId())->GetFilter(), nullptr);
            // Three buses; 4 combs, 2 banks, 2 chains, 4 all-passes, a limiter; a chain and a limiter.
            EXPECT_EQ(alive, 3u + 13u + 2u);
        }
        else
        {
            EXPECT_EQ(Audio()->FindBus(app.GetSFXBusId()), 0u);
            EXPECT_EQ(alive, 0u) << "filters without a bus are deleted";
        }
        NAudioMgr::DestroyInstance();
    }
}

TEST_F(GameAudioTest, EveryCueIsInTheAudioPackage)
{
    NStreamMgr::GetInstance()->AddPackageSource((std::string(VELK_PACKAGE_DIR) + "/BrackwinAudio.npk").c_str());
    RegisterSoundCueTable();
    for (const NSoundCue& cue : kSoundCues)
    {
        const uint32_t handle = Audio()->FindSound(Id(cue.mName));
        ASSERT_NE(handle, 0u) << cue.mName << " (" << cue.mFile << ")";
        ASSERT_NE(Object<NSound>(handle), nullptr) << cue.mName;
        EXPECT_EQ(Object<NFileSource>(handle) != nullptr, cue.mStreamed) << cue.mName;
    }
    EXPECT_EQ(NMenuMgr::GetInstance()->mMenuSound, Id("Boop")) << "menus accept with the last cue";
}

TEST_F(GameAudioTest, PositionalVolumeRisesWithDistanceAndPanFollowsTheSide)
{
    // Camera at (10, 0, 0) looking along +y: its left is -x.
    NGameCameraView camera;
    camera.mPosition = Vec3(10.0f, 0.0f, 0.0f);
    camera.mForward = Vec3(0.0f, 1.0f, 0.0f);
    camera.mLeft = Vec3(-1.0f, 0.0f, 0.0f);
    const struct
    {
        Vec3 position;
        float volume; // of a base volume of 0.8
        float pan;
    } cases[] = {
        {Vec3(10.0f, 0.0f, 0.0f), 0.4f, 0.0f},   // at the camera: half, centred
        {Vec3(10.0f, 50.0f, 0.0f), 0.6f, 0.0f},  // 50 ahead: three quarters
        {Vec3(10.0f, 200.0f, 0.0f), 0.8f, 0.0f}, // 200 ahead: all of it
        {Vec3(60.0f, 0.0f, 0.0f), 0.6f, 1.0f},   // on the right: right
        {Vec3(-40.0f, 0.0f, 0.0f), 0.6f, -1.0f}, // on the left: left
    };
    for (const auto& c : cases)
    {
        float volume = -1.0f;
        float pan = -2.0f;
        GetPositionalMix(camera, c.position, 0.8f, volume, pan);
        EXPECT_NEAR(volume, c.volume, 1e-6f) << c.position.x << " " << c.position.y;
        EXPECT_NEAR(pan, c.pan, 1e-6f) << c.position.x << " " << c.position.y;
    }
}

NGameCameraView gCamera;

bool ReadCamera(NGameCameraView& out)
{
    out = gCamera;
    return true;
}

TEST_F(GameAudioTest, PlaySoundAtPlaysOnTheEffectsBusFromTheCameraOrCentred)
{
    gCamera.mPosition = Vec3(0.0f, 0.0f, 0.0f);
    gCamera.mForward = Vec3(1.0f, 0.0f, 0.0f);
    gCamera.mLeft = Vec3(0.0f, 1.0f, 0.0f);
    // Heard without a camera, then from one with the sound to its right; each
    // on fresh buses, as the reverb rings for seconds.
    for (bool camera : {false, true})
    {
        SCOPED_TRACE(camera ? "camera" : "no camera");
        NAudioMgr::DestroyInstance();
        Audio()->SetClock(&ReadClock, kFrequency);
        BrackwinApp app;
        InstallAudioServices(app.GetServices());
        app.CreateAudioBuses();
        // No settings are registered here: full volume, as the settings would give.
        Audio()->SetMasterGain(1.0f);
        Audio()->SetBusVolume(app.GetSFXBusId(), 1.0f);
        ASSERT_NE(LoadFrames("Knock", Constant(4000, 10000, 10000)), 0u);
        GetGameCameraAccess().read = camera ? &ReadCamera : nullptr;
        EXPECT_NE(PlaySoundAt(Id("Knock"), 1.0f, Vec3(0.0f, -150.0f, 0.0f)), 0u);
        const std::vector<int16_t> played = Play(2000);
        // The reverb and limiter sit between; only the balance is compared.
        double left = 0.0;
        double right = 0.0;
        for (size_t i = 0; i < played.size(); i += 2)
        {
            left += std::abs(played[i]);
            right += std::abs(played[i + 1]);
        }
        EXPECT_GT(right, 0.0);
        if (camera)
        {
            EXPECT_LT(left, right * 0.01);
        }
        else
        {
            EXPECT_NEAR(left, right, right * 0.01);
        }
    }
}
} // namespace
