#pragma once
// Voices: one playing instance of a sound, with its own read position, loop
// flag, volume and pan ramps and start delay. The mixer asks a voice to fill
// byte regions with the sound's data in the mixer's format: a static voice
// copies what its sound converted at load, a streamed voice converts as it
// reads (NMixerFeed). Volumes are kept within 0..1 and pans within -1..1; a
// value that is no number takes the default (volume 1, pan 0), so nothing but
// numbers in range ever reaches the mix and the filters after it.
//
// Ownership: a voice belongs to its sound (which deletes it) and is deleted
// earlier by command 7 once it stops. Threads: voices are made, filled, stopped
// and deleted on the "Streaming Thread" under the manager lock.

#include "audio/NAudioObject.h"
#include "audio/NMixerFeed.h"
#include "audio/SoundReaders.h"
#include "core/NString.h"
#include "data/NStreamMgr.h"

#include <cstdint>

class NFileSource;
class NSound;
class NStaticSound;
class NWavSource;
class NOggSource;

class NVoice : public NAudioObject
{
public:
    // Adds itself to the sound's voice list.
    explicit NVoice(NSound* sound);
    // Leaves every bus and its sound's list.
    ~NVoice() override;

    // Moves the read position to fraction of the sound's length.
    virtual void Seek(float fraction) = 0;
    // Writes exactly the region's size.
    virtual void Fill(NAudioRegion region) = 0;
    virtual void Open() = 0;
    virtual void Close() = 0;

    // Start delay = trunc(the sound's rate × seconds) frames.
    void SetStartDelay(float seconds);
    void SetVolumeRamp(float target, float time);
    void SetPanRamp(float target, float time);
    // The volume rises from silence (or where a running ramp stands) to its
    // target over time.
    void FadeIn(float time);
    // With a fade, the volume falls to 0 and the mixer stops the voice then;
    // without, it stops now and queues its deletion (command 7).
    void Stop(float fade);
    // A stop without fade posted seconds after the last pass's commands: the
    // voice plays on that far into what is mixed next, where a start posted
    // at the same moment begins (SetStartDelay), then stops as Stop(0) does.
    void StopAfter(float seconds);
    // Skips the start delay, then fills each region that is left, up to a
    // pending stop; what lies after the stop is zero-filled.
    void FillRegions(NAudioRegion& first, NAudioRegion& second);
    // The device played bytes of the bus as silence, the mixer too late for
    // them: a pending start or stop counts them as mixed, so the voice
    // starts or stops where it would have, or at once when that has passed.
    void SkipLateBytes(uint64_t bytes);

    NSound* GetSound() const { return mSound; }
    bool IsPlaying() const { return mPlaying; }
    void SetPlaying(bool playing) { mPlaying = playing; }
    bool IsLooping() const { return mLoop; }
    void SetLooping(bool loop) { mLoop = loop; }
    NAudioRamp& GetVolumeRamp() { return mVolume; }
    NAudioRamp& GetPanRamp() { return mPan; }
    uint32_t GetStartDelay() const { return mStartDelay; }

protected:
    NSound* mSound;
    bool mPlaying = false;
    bool mLoop = false;
    NAudioRamp mVolume{0.0f, 1.0f, 0.0f, 0.0f};
    NAudioRamp mPan;
    uint32_t mStartDelay = 0; // frames of the sound's rate
    bool mStopPending = false;
    uint32_t mStopDelay = 0;  // frames of the sound's rate to play before a pending stop
};

class NStaticVoice : public NVoice
{
public:
    explicit NStaticVoice(NStaticSound* sound);
    void Seek(float fraction) override;
    void Fill(NAudioRegion region) override;
    void Open() override;
    void Close() override {}
    uint32_t GetPosition() const { return mPosition; }

private:
    const uint8_t* mData = nullptr;
    uint32_t mSize;
    uint32_t mPosition = 0; // bytes
};

// A voice reading the sound's file through a handle of its own and
// converting its samples as they stream.
class NStreamVoice : public NVoice
{
public:
    explicit NStreamVoice(NFileSource* sound);
    void Open() override;
    void Close() override { mWindow.Close(); }
    void Seek(float fraction) override { mFeed.Seek(fraction); }
    void Fill(NAudioRegion region) override;

protected:
    // Starts the feed on the voice's sample reader, once the file is open.
    void StartFeed(NSampleSource* samples) { mFeed.Start(samples, mSourceFormat); }

    NFileWindow mWindow;
    NString mPath;
    int64_t mOffset;
    int64_t mSize;
    NSourceFormat mSourceFormat;

private:
    NMixerFeed mFeed;
};

class NWavVoice : public NStreamVoice
{
public:
    explicit NWavVoice(NWavSource* sound);
    void Open() override;

private:
    NWavSamples mSamples;
};

class NOggVoice : public NStreamVoice
{
public:
    explicit NOggVoice(NOggSource* sound);
    ~NOggVoice() override;
    void Open() override;
    void Close() override;

private:
    NOggDecoder mDecoder;
};
