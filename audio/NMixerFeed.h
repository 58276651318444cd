#pragma once
// A sound's samples in the mixer's format (44100 Hz, signed 16-bit stereo),
// converted as they are read from its sample source: 8-bit unsigned, 16, 24
// and 32-bit signed and 32-bit float samples are scaled to 16 bits (rounded,
// saturated), a mono channel plays on both sides, and other rates are
// resampled by linear interpolation between neighbouring frames. The input is
// stepped through at exactly rate ÷ 44100 frames per output frame (integer
// phase), so a sound keeps its length and pitch however the mixer cuts it
// into pieces: n frames at rate r give ceil(n × 44100 ÷ r) mixer frames.
// After the last frame the interpolation runs towards silence; a looping sound
// runs on into its first frame.
//
// One feed per voice (or per static sound while it is decoded); it keeps its
// source, which it does not own. Not shared between threads.

#include "audio/NAudioObject.h"
#include "audio/SoundReaders.h"

#include <cstdint>

class NMixerFeed
{
public:
    // Reads source, whose frames have format; a source is expected to hold
    // one of the formats CheckWavFormat accepts. A null source has no data.
    void Start(NSampleSource* source, const NSourceFormat& format);

    // Fills region with mixer frames. True when the sound ended: it does not
    // loop and its data is over, or it has no data at all; the rest of the
    // region is then zero-filled and the feed is back at the start. A read
    // error ends this fill early and leaves the rest of the region as it was.
    bool Fill(bool loop, NAudioRegion region);
    // Moves to fraction (clamped to 0..1) of the sound; pending frames go.
    void Seek(float fraction);

private:
    static constexpr uint32_t kInputBytes = 4096;

    enum class Take
    {
        kFrame,
        kEnd,
        kError,
    };

    // Mixer frames straight from the source (nothing to convert).
    bool FillDirect(bool loop, uint8_t* out, uint32_t bytes, uint32_t& written);
    bool FillConverted(bool loop, uint8_t* out, uint32_t frames, uint32_t& written);
    // The next source frame as a left and right value (-1..1); at the data's
    // end a looping sound starts again, unless nothing was read since the last
    // start (a loop over nothing would never end).
    Take TakeFrame(bool loop, float (&frame)[2]);
    void Restart();

    NSampleSource* mSource = nullptr;
    NSourceFormat mFormat;
    uint32_t mBlockAlign = 0;
    bool mDirect = false;
    bool mReadSinceStart = false; // a frame came since the last rewind
    uint8_t mInput[kInputBytes];  // source frames read ahead
    uint32_t mInputCount = 0;     // bytes in mInput
    uint32_t mInputPosition = 0;  // bytes of mInput taken
    // Interpolation between mPrevious (source frame i) and mNext (i + 1); the
    // output frame lies mPhase ÷ 44100 of the way.
    float mPrevious[2] = {};
    float mNext[2] = {};
    bool mHavePrevious = false;
    bool mHaveNext = false;
    bool mNextIsSilence = false; // mNext lies past the end of the data
    uint32_t mPhase = 0;         // 0 .. 44099
    uint32_t mAdvance = 0;       // source frames to step before the next output frame
};
