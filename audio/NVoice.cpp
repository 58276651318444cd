/*
 * Plays one sound for the mixer: FillRegions applies the start and stop delays and asks the
 * subclass's Fill for the samples in between. A static voice copies them from the sound's memory,
 * while a stream voice reads its own file window through a feed, so Open has to come before the
 * first Fill. A voice that ends does not delete itself; Stop posts a command with its handle.
 * Constructor and destructor enter it in its sound's list and take it out again.
 */
#include "audio/NVoice.h"

#include "audio/NAudioMgr.h"
#include "audio/NSound.h"
#include "core/MathUtil.h"

#include <cmath>
#include <cstring>

namespace
{
// A ramp toward a value that is no finite number gives NaN gains, and NaN
// samples. An infinite pan is taken as the side it names: the mix holds every
// pan beyond one side to that side.
float VoiceVolume(float volume)
{
    // A volume that is not finite becomes full volume.
    return std::isfinite(volume) ? volume : 1.0f;
}

float VoicePan(float pan)
{
    if (std::isnan(pan))
        return 0.0f;
    return std::isinf(pan) ? std::copysign(1.0f, pan) : pan;
}
} // namespace

NVoice::NVoice(NSound* sound) : mSound(sound)
{
    mSound->GetVoices().Add(this);
}

NVoice::~NVoice()
{
    // Detached from the manager first, while the voice is still in its sound's list.
    NAudioMgr::GetInstance()->DetachVoice(GetHandle());
    NArray<NVoice*>& voices = mSound->GetVoices();
    voices.RemoveAt(voices.IndexOf(this));
}

namespace
{
uint32_t FramesIn(const NSound& sound, float seconds)
{
    const float frames = float(sound.GetFormat().mSampleRate) * seconds;
    // Half a second at 44100 Hz gives 22050 frames. Negative and NaN times fail the first test and
    // give 0; the upper limit keeps the conversion within 32 bits.
    return frames > 0.0f ? (frames < 4.0e9f ? uint32_t(frames) : 4000000000u) : 0;
}
} // namespace

void NVoice::SetStartDelay(float seconds)
{
    mStartDelay = FramesIn(*mSound, seconds);
}

void NVoice::StopAfter(float seconds)
{
    const uint32_t frames = FramesIn(*mSound, seconds);
    // The earlier stop wins: with 1000 frames pending, a request for 5000 changes nothing and one
    // for 200 shortens it.
    mStopDelay = mStopPending && mStopDelay < frames ? mStopDelay : frames;
    mStopPending = true;
}

void NVoice::SetVolumeRamp(float target, float time)
{
    mVolume.SetTarget(VoiceVolume(target), time);
}

void NVoice::SetPanRamp(float target, float time)
{
    mPan.SetTarget(VoicePan(target), time);
}

void NVoice::FadeIn(float time)
{
    // The target is kept and put back below, so the fade leads to the volume that was set before.
    const float target = mVolume.mTarget;
    mVolume.mStart = mVolume.GetValue();
    mVolume.mTarget = 0.0f;
    mVolume.mStart = mVolume.GetValue();
    mVolume.mTarget = target;
    if (time > 0.0f)
    {
        mVolume.mElapsed = 0.0f;
        mVolume.mDuration = time;
    }
}

void NVoice::Stop(float fade)
{
    // A fade only sets the ramp, from the present value so that the volume does not jump. mPlaying
    // stays set and no delete command is posted on this path.
    if (fade > 0.0f)
    {
        mVolume.mStart = mVolume.GetValue();
        mVolume.mTarget = 0.0f;
        mVolume.mElapsed = 0.0f;
        mVolume.mDuration = fade;
        return;
    }
    mPlaying = false;
    NAudioCommand command;
    command.mOpcode = NAudioMgr::kDeleteVoice;
    command.mHandle = GetHandle();
    NAudioMgr::GetInstance()->PostCommand(command);
}

// Each region is trimmed to begin after the start delay, and the caller sees the change. With
// 4-byte frames, a region of 4000 bytes, a start delay of 300 frames and a stop delay of 800, the
// first 1200 bytes are cut off unwritten, 2000 are filled and the last 800 are zeroed. What is
// left of the delays carries over to the second region.
void NVoice::FillRegions(NAudioRegion& first, NAudioRegion& second)
{
    const uint32_t blockAlign = uint32_t(mSound->GetFormat().GetBlockAlign());
    for (NAudioRegion* region : {&first, &second})
    {
        // Both delays count from the start of the stretch being mixed.
        uint32_t heard = region->mSize;
        if (mStopPending && blockAlign > 0)
        {
            const uint64_t stopBytes = uint64_t(mStopDelay) * blockAlign;
            heard = stopBytes < heard ? uint32_t(stopBytes) : heard;
            mStopDelay -= heard / blockAlign;
        }
        uint32_t skipped = 0;
        if (mStartDelay > 0 && blockAlign > 0)
        {
            const uint64_t delayBytes = uint64_t(mStartDelay) * blockAlign;
            skipped = delayBytes < region->mSize ? uint32_t(delayBytes) : region->mSize;
            mStartDelay -= skipped / blockAlign;
        }
        region->mData += skipped;
        region->mSize -= skipped;
        const uint32_t filled = heard > skipped ? heard - skipped : 0;
        if (filled > 0)
            Fill(NAudioRegion{region->mData, filled});
        if (filled < region->mSize)
            memset(region->mData + filled, 0, region->mSize - filled);
    }
    if (mStopPending && mStopDelay == 0)
    {
        mStopPending = false;
        // Fill may have stopped the voice already; a second Stop would post a second delete
        // command.
        if (mPlaying)
            Stop(0.0f);
    }
}

void NVoice::SkipLateBytes(uint64_t bytes)
{
    const uint32_t blockAlign = uint32_t(mSound->GetFormat().GetBlockAlign());
    if (blockAlign == 0)
        return;
    // Time that passed unheard uses up both delays but does not move the position in the sound:
    // 600 late bytes are 150 frames, so a start delay of 100 becomes 0 and the other 50 are
    // ignored.
    const uint64_t frames = bytes / blockAlign;
    mStartDelay -= uint32_t(frames < mStartDelay ? frames : mStartDelay);
    if (!mStopPending)
        return;
    mStopDelay -= uint32_t(frames < mStopDelay ? frames : mStopDelay);
    if (mStopDelay > 0)
        return;
    mStopPending = false;
    if (mPlaying)
        Stop(0.0f);
}

NStaticVoice::NStaticVoice(NStaticSound* sound) : NVoice(sound), mSize(sound->GetDataSize())
{
}

void NStaticVoice::Open()
{
    // The block stays the sound's own; the voice only points into it.
    mData = static_cast<NStaticSound*>(mSound)->GetBuffer().mData;
}

void NStaticVoice::Seek(float fraction)
{
    const uint32_t blockAlign = uint32_t(mSound->GetFormat().GetBlockAlign());
    if (blockAlign == 0)
        return;
    const uint32_t position = uint32_t(double(Clamp01(fraction)) * double(mSize));
    // Rounded down to a whole frame, or the channels would be swapped or split. A fraction of 1
    // can land on mSize, where Fill copies nothing and then ends or loops.
    mPosition = position / blockAlign * blockAlign;
}

void NStaticVoice::Fill(NAudioRegion region)
{
    uint8_t* out = region.mData;
    uint32_t wanted = region.mSize;
    // No data (or none opened) ends at once: a loop over nothing never would.
    bool ended = mData == nullptr || mSize == 0;
    while (wanted > 0 && !ended)
    {
        const uint32_t left = mSize - mPosition;
        const uint32_t count = wanted < left ? wanted : left;
        memcpy(out, mData + mPosition, count);
        out += count;
        wanted -= count;
        mPosition += count;
        // Tested even when the region is just full, so a sound that ends exactly there stops in
        // this call and not in the next.
        if (mPosition >= mSize)
        {
            mPosition = 0;
            ended = !mLoop;
        }
    }
    if (!ended)
        return;
    if (wanted > 0)
        memset(out, 0, wanted);
    Stop(0.0f);
}

NStreamVoice::NStreamVoice(NFileSource* sound)
    : NVoice(sound), mPath(sound->GetLocation().mPath), mOffset(sound->GetLocation().mOffset),
      mSize(sound->GetLocation().mSize), mSourceFormat(sound->GetSourceFormat())
{
}

void NStreamVoice::Open()
{
    mWindow.Open(mPath, mOffset, mSize);
}

void NStreamVoice::Fill(NAudioRegion region)
{
    // The feed also reports an end when there is no data, so a voice with nothing to read stops at
    // its first fill.
    if (mFeed.Fill(mLoop, region))
        Stop(0.0f);
}

NWavVoice::NWavVoice(NWavSource* sound)
    : NStreamVoice(sound),
      mSamples(mWindow, sound->GetHeader().mHeaderLength, sound->GetHeader().mDataSize, mSourceFormat.GetBlockAlign())
{
}

void NWavVoice::Open()
{
    NStreamVoice::Open();
    mSamples.Rewind();
    StartFeed(&mSamples);
}

NOggVoice::NOggVoice(NOggSource* sound) : NStreamVoice(sound)
{
}

NOggVoice::~NOggVoice()
{
    // Inside a destructor this runs this class's own Close, so the decoder is closed while the
    // window still exists.
    Close();
}

void NOggVoice::Open()
{
    NStreamVoice::Open();
    // The feed is started even if the file did not open; the decoder is then left unopened.
    if (mWindow.IsOpen())
        mDecoder.Open(&mWindow);
    StartFeed(&mDecoder);
}

void NOggVoice::Close()
{
    // The decoder was given a pointer to the window, so it is closed first.
    mDecoder.Close();
    mWindow.Close();
}
