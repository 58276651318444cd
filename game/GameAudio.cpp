/*
 * Builds the filter graphs for the buses, registers the sound cues and works out how a sound in
 * the world is heard. GetReverbTimes supplies the delays from which BuildSfxBusFilter makes its
 * combs and first all-passes, and InstallBusFilter hands a finished graph to a bus. PlaySoundAt
 * takes volume and pan from GetPositionalMix when a camera can be read.
 */
#include "game/GameAudio.h"

#include "app/NAppNames.h"
#include "audio/NAudioBus.h"
#include "audio/NAudioFilter.h"
#include "audio/NAudioMgr.h"
#include "audio/NAudioOutput.h"
#include "core/MathUtil.h"
#include "game/GameCamera.h"
#include "ui/NMenuMgr.h"

#include <cmath>

namespace
{
constexpr float kSampleRate = float(kDeviceRate); // the buses' rate
constexpr float kLongestComb = 45.0f; // ms
constexpr float kWetWeight = 0.35f;
} // namespace

// kSoundCueCount has to change together with this table: an entry too many does not compile, and
// one too few leaves a cue with null names that RegisterSoundCueTable would still visit.
const NSoundCue kSoundCues[kSoundCueCount] = {
    {"Glad_Bass", "gladiators_bass_only.ogg", true},
    {"Glad_Full", "gladiators.ogg", true},
    {"Rolling", "roll.ogg", true},
    {"Impact", "impact.wav", false},
    {"Pocket", "pocket.wav", false},
    {"Bump", "bump.wav", false},
    {"Explosion", "explosion.wav", false},
    {"Quiler", "quiler.wav", false},
    {"Whoosh", "whoosh.wav", false},
    {"Ding", "ding.wav", false},
    {"Boing", "boing.wav", false},
    {"Boop", "menu.wav", false},
};

NReverbTimes GetReverbTimes()
{
    const float q = std::pow(2.0f, 0.25f);
    const float q3 = q * q * q;
    NReverbTimes times{};
    float step = 1.0f;
    for (float& delay : times.mCombDelays)
    {
        delay = kLongestComb * step / q3;
        step *= q;
    }
    const float b = times.mCombDelays[2];
    times.mAllPassADelay = 0.1f * b;
    times.mAllPassADecay = 0.001f * b;
    times.mAllPassBDelay = 0.1f * b * 0.34f;
    times.mAllPassBDecay = 0.001f * b * 0.34f;
    return times;
}

NAudioFilter* BuildSfxBusFilter()
{
    const NReverbTimes times = GetReverbTimes();
    auto* combs = new NFilterBank();
    for (float delay : times.mCombDelays)
        combs->AddFilter(new NCombFilter(delay, 1.5f, kSampleRate), 1.0f);
    auto* wet = new NFilterChain();
    wet->AddFilter(combs);
    wet->AddFilter(new NAllPassFilter(times.mAllPassADelay, times.mAllPassADecay, kSampleRate));
    wet->AddFilter(new NAllPassFilter(times.mAllPassBDelay, times.mAllPassBDecay, kSampleRate));
    auto* mix = new NFilterBank();
    // The null entry is the dry signal, passed through beside the reverb.
    mix->AddFilter(nullptr, 1.0f);
    mix->AddFilter(wet, kWetWeight);

    auto* chain = new NFilterChain();
    chain->AddFilter(mix);
    chain->AddFilter(new NAllPassFilter(5.0f, 5.0f, kSampleRate));
    chain->AddFilter(new NAllPassFilter(1.7f, 1.7f, kSampleRate));
    // The limiter comes last so that it acts on the finished mix, after the combs and all-passes
    // have added their echoes.
    chain->AddFilter(new NLimiterFilter(0.95f, 0.95f, 0.1f));
    return chain;
}

NAudioFilter* BuildBgmBusFilter()
{
    auto* chain = new NFilterChain();
    chain->AddFilter(new NLimiterFilter(0.95f, 0.95f, 0.1f));
    return chain;
}

// Takes over the filter whatever the outcome, so the caller must not use or delete it after a
// false answer.
bool InstallBusFilter(NHashedString busName, NAudioFilter* filter)
{
    NAudioMgr* audio = NAudioMgr::GetInstance();
    audio->Lock();
    NAudioBus* bus = audio->GetBus(busName);
    if (bus)
        bus->SetFilter(filter);
    audio->Unlock();
    // Made before the lookup: nothing else would ever free it.
    if (!bus)
        delete filter;
    // Outside the lock the bus pointer is only compared with null, not followed.
    return bus != nullptr;
}

void RegisterSoundCueTable()
{
    NAudioMgr* audio = NAudioMgr::GetInstance();
    for (const NSoundCue& cue : kSoundCues)
    {
        const NHashedString name = NHashedString::FromText(cue.mName);
        if (cue.mStreamed)
            audio->CreateSource(cue.mFile, name);
        else
            audio->LoadSound(cue.mFile, name);
    }
    // This name must match a cue in the table, here the one for menu.wav.
    NMenuMgr::GetInstance()->mMenuSound = FixedName<"Boop">();
}

// A sound 30 units to the right and 40 ahead is 50 away: pan is 0.6 and volume 0.75 of the base.
// Beyond 100 units the clamp keeps the volume at the base.
void GetPositionalMix(const NGameCameraView& camera, const Vec3& position, float baseVolume, float& volume,
                      float& pan)
{
    const Vec3 offset = position - camera.mPosition;
    const float distance = Vec3Length(offset);
    Vec3 direction;
    Vec3Normalize(offset, direction);
    // Measured against the left axis, so a sound on the right pans right (+1).
    pan = -Vec3Dot(direction, camera.mLeft);
    volume = baseVolume * (0.5f + 0.5f * Clamp01(distance / 100.0f));
}

uint32_t PlaySoundAt(NHashedString cue, float baseVolume, const Vec3& position)
{
    // These values stand when no camera can be read.
    float volume = baseVolume;
    float pan = 0.0f;
    NGameCameraView camera;
    if (ReadGameCamera(camera))
        GetPositionalMix(camera, position, baseVolume, volume, pan);
    return NAudioMgr::GetInstance()->PlaySoundEx(cue, NAppNames::Get()->GetSFXBusId(), false, 0.0f, volume,
                                                 pan, 0.0f);
}
