#pragma once
// The game's sound: the effects of its buses (a small reverb of comb and
// all-pass filters with diffusion and a limiter on the sound-effect bus, a
// limiter on the music bus), the table of named sound cues it plays, and
// sounds played once at a point of the world, louder with distance from the
// camera and panned to the side they come from.
//
// Filters are made on the main thread and handed to their bus under the
// audio manager's lock; afterwards only the "Streaming Thread" runs them.

#include "core/NHashedString.h"
#include "core/NVector.h"

#include <cstdint>

class NAudioFilter;
struct NGameCameraView;

// Delays in milliseconds and decay times in seconds of the reverb: four
// combs a quarter octave apart up to 45 ms, then two diffusing all-passes.
struct NReverbTimes
{
    float mCombDelays[4];
    float mAllPassADelay;
    float mAllPassADecay;
    float mAllPassBDelay;
    float mAllPassBDecay;
};
NReverbTimes GetReverbTimes();

// (dry + 0.35 × reverb) / 2, two more all-passes, then a limiter.
NAudioFilter* BuildSfxBusFilter();
NAudioFilter* BuildBgmBusFilter();
// Under the audio manager's lock, replaces the bus's filter by filter. When
// the bus does not exist the filter is deleted and false answered.
bool InstallBusFilter(NHashedString busName, NAudioFilter* filter);

// One named sound: streamed while playing, or decoded into memory at once.
struct NSoundCue
{
    const char* mName;
    const char* mFile;
    bool mStreamed;
};
inline constexpr int kSoundCueCount = 12;
extern const NSoundCue kSoundCues[kSoundCueCount];
// Registers every cue under its hashed name, in table order.
void RegisterSoundCueTable();

// The volume and pan of a sound at position heard from the camera: half the
// base volume at the camera, rising to the full base volume 100 units away;
// -1 on the camera's left, +1 on its right.
void GetPositionalMix(const NGameCameraView& camera, const Vec3& position, float baseVolume, float& volume,
                      float& pan);
// Plays the cue once on the sound-effect bus as heard from the game camera
// (centred at the base volume without one); the voice handle.
uint32_t PlaySoundAt(NHashedString cue, float baseVolume, const Vec3& position);
