/*
 * Renders the looping sounds into interleaved stereo floats. RenderSoundLoop seeds the noise,
 * sizes the buffer and picks the music or the rumble. The music walks the score bar by bar and
 * mixes each note and drum hit into the buffer through Loop, which wraps sounds that run past the
 * end. The rumble renders a stretch longer than the loop and crossfades the surplus into the
 * start. Noise values are drawn from one running source, so changing the order of the drum calls
 * changes the samples.
 */
#include "tools/SoundLoops.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace
{
constexpr double kTwoPi = 6.283185307179586;

// ---- The score ----
// Sixteen bars of eight eighths in A minor, one chord a bar; the last bar
// leads back into the first.
constexpr int kBars = 16;
constexpr int kEighthsPerBar = 8;
// 128 steps; the length of the music buffer is a whole multiple of this.
constexpr int kEighths = kBars * kEighthsPerBar;

// Bits that add up to the recipe's first number: 3 plays bass and drums, 15 plays everything.
enum Parts : int
{
    kBass = 1,
    kDrums = 2,
    kPad = 4,
    kLead = 8,
};

// The root as semitones above C and the kind of its third: {9, true} is A minor, {4, false} is E
// major.
struct Chord
{
    int mPitchClass; // C = 0
    bool mMinor;
};
constexpr Chord kChords[kBars] = {
    {9, true}, {5, false}, {0, false}, {7, false}, {9, true}, {5, false}, {7, false}, {4, false},
    {2, true}, {9, true},  {5, false}, {4, false}, {9, true}, {5, false}, {7, false}, {4, false},
};

// The tune, bar by bar: a note with its octave, or R for a rest, and its
// length in eighths.
constexpr const char* kMelody[kBars] = {
    "E5:2 A5:2 G5:1 E5:1 C5:2", "D5:2 C5:1 A4:1 C5:4",      "E5:2 G5:2 E5:1 D5:1 C5:2", "D5:3 B4:1 G4:4",
    "E5:2 A5:2 B5:1 C6:1 B5:2", "A5:2 F5:2 A5:1 G5:1 F5:2", "G5:2 D5:2 B4:2 D5:2",      "B4:2 E5:2 G#5:4",
    "F5:2 A5:2 D6:2 A5:2",      "C6:2 B5:1 A5:1 E5:4",      "F5:2 G5:2 A5:2 C6:2",      "B5:4 G#5:4",
    "A5:2 E5:2 C5:2 E5:2",      "F5:2 C5:2 A4:2 C5:2",      "D5:2 G5:2 B5:2 D6:2",      "E6:2 D6:1 C6:1 B5:2 G#5:2",
};

// The bass line over each chord's root: semitones above it, an eighth each.
constexpr int kBassSteps[kEighthsPerBar] = {0, 0, 12, 0, 7, 0, 12, 7};

// Equal temperament around note 69 at 440 Hz; twelve notes up double the pitch, so 81 gives 880
// Hz.
double Frequency(int midiNote)
{
    return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0);
}

// "G#5" -> 80; -1 for a rest.
int ParseNote(const std::string& name)
{
    // Semitones above C, indexed by the letter's distance from 'A'. The name must be an upper case
    // letter from A to G, an optional '#' and an octave; the score is the only source of names.
    static const int letters[7] = {9, 11, 0, 2, 4, 5, 7}; // A..G
    if (name == "R")
        return -1;
    int pitch = letters[name[0] - 'A'];
    size_t at = 1;
    if (name[at] == '#')
    {
        ++pitch;
        ++at;
    }
    // Octave 4 starts at note 60, hence the added one: "A4" gives 12 * (4 + 1) + 9 = 69, the 440
    // Hz note.
    return 12 * (std::atoi(name.c_str() + at) + 1) + pitch;
}

// ---- Rendering into the loop ----
class Loop
{
public:
    // Keeps a reference and a fixed frame count, so the buffer must have its final size before
    // this and must outlive the Loop.
    explicit Loop(std::vector<float>& frames) : mFrames(frames), mCount(frames.size() / 2) {}

    // Past the end, a sound goes on at the start.
    void Add(size_t frame, float left, float right)
    {
        // The remainder needs a buffer of at least one frame. Samples are added, not stored, so
        // overlapping sounds mix and the buffer has to start out silent.
        const size_t at = frame % mCount;
        mFrames[2 * at] += left;
        mFrames[2 * at + 1] += right;
    }

private:
    std::vector<float>& mFrames;
    size_t mCount;
};

double Attack(double t, double seconds)
{
    // A straight rise from zero, so that a sound does not start with a jump.
    return std::min(1.0, t / seconds);
}

// Harmonics 1..count with 1/k amplitudes (every other one for odd only).
double Harmonics(double phase, int count, bool oddOnly)
{
    double sum = 0.0;
    for (int k = 1; k <= count; k += oddOnly ? 2 : 1)
        sum += std::sin(k * phase) / k;
    return sum * 0.6;
}

struct Voice
{
    // The highest harmonic, not how many sound: 7 with odd only gives the four harmonics 1, 3, 5
    // and 7.
    int mHarmonics;
    bool mOddOnly;
    double mAttack;    // seconds
    double mSustain;   // level the decay settles at
    double mDecay;     // seconds of the fall to the sustain level
    double mRelease;   // seconds after the note's end
    double mVibrato;   // depth as a fraction of the pitch, from 0.15 s on
    // Gains for the two sides, setting both loudness and place: the lead's 0.16 and 0.20 put it a
    // little to the right.
    float mLeft;
    float mRight;
};

void PlayNote(Loop& loop, const Voice& voice, size_t start, double seconds, double frequency)
{
    // The release comes on top of the note's length, so a note may overlap the next one or run
    // past the loop's end.
    const size_t frames = size_t((seconds + voice.mRelease) * kSynthRate);
    double phase = 0.0;
    for (size_t i = 0; i < frames; ++i)
    {
        const double t = double(i) / kSynthRate;
        const double vibrato = t > 0.15 ? voice.mVibrato * std::sin(kTwoPi * 5.5 * t) : 0.0;
        // The phase is summed up frame by frame, so a change of pitch bends the wave without
        // breaking it. Computing it from t would make the vibrato jump.
        phase += kTwoPi * frequency * (1.0 + vibrato) / kSynthRate;
        // The decay time is that of an exponential: the bass, settling at 0.55, is at 0.55 + 0.45
        // * 0.37, about 0.72, after its 0.08 s.
        double level = Attack(t, voice.mAttack) * (voice.mSustain + (1.0 - voice.mSustain) * std::exp(-t / voice.mDecay));
        // The release scales whatever level the decay has reached, so it starts without a step and
        // ends at zero.
        if (t > seconds)
            level *= std::max(0.0, 1.0 - (t - seconds) / voice.mRelease);
        const float value = float(Harmonics(phase, voice.mHarmonics, voice.mOddOnly) * level);
        loop.Add(start + i, value * voice.mLeft, value * voice.mRight);
    }
}

void Kick(Loop& loop, size_t start)
{
    double phase = 0.0;
    for (size_t i = 0; i < size_t(0.35 * kSynthRate); ++i)
    {
        const double t = double(i) / kSynthRate;
        // The pitch drops from 150 Hz towards 45 Hz, most of it within the first tenth of a
        // second.
        phase += kTwoPi * (45.0 + 105.0 * std::exp(-t / 0.03)) / kSynthRate;
        const float value = float(std::sin(phase) * std::exp(-t / 0.12) * Attack(t, 0.002) * 0.5);
        loop.Add(start + i, value, value);
    }
}

void Snare(Loop& loop, size_t start, NSynthNoise& noise)
{
    for (size_t i = 0; i < size_t(0.25 * kSynthRate); ++i)
    {
        const double t = double(i) / kSynthRate;
        // The tone dies away faster than the noise, which leaves the rattle as the tail.
        const double body = std::sin(kTwoPi * 185.0 * t) * std::exp(-t / 0.05) * 0.4;
        const double rattle = noise.Next() * std::exp(-t / 0.07) * 0.6;
        const float value = float((body + rattle) * Attack(t, 0.001) * 0.28);
        loop.Add(start + i, value * 0.9f, value);
    }
}

void HiHat(Loop& loop, size_t start, float velocity, NSynthNoise& noise)
{
    float low = 0.0f;
    for (size_t i = 0; i < size_t(0.08 * kSynthRate); ++i)
    {
        const double t = double(i) / kSynthRate;
        const float white = noise.Next();
        // Follows the noise slowly; subtracting it from the noise below leaves the high part,
        // which makes the hiss.
        low += 0.3f * (white - low);
        const float value = float((white - low) * std::exp(-t / 0.018) * 0.12 * velocity);
        loop.Add(start + i, value * 0.8f, value);
    }
}

void RenderMusic(int parts, size_t eighth, Loop& loop, NSynthNoise& noise)
{
    // Taken from the rounded frame count and not from the recipe, so note lengths fit the grid
    // they start on.
    const double eighthSeconds = double(eighth) / kSynthRate;
    const Voice bass{6, false, 0.004, 0.55, 0.08, 0.025, 0.0, 0.30f, 0.30f};
    const Voice pad{3, false, 0.2, 1.0, 1.0, 0.3, 0.0, 0.07f, 0.07f};
    const Voice lead{7, true, 0.008, 0.8, 0.2, 0.07, 0.004, 0.16f, 0.20f};
    for (int bar = 0; bar < kBars; ++bar)
    {
        const size_t barStart = size_t(bar) * kEighthsPerBar * eighth;
        const Chord& chord = kChords[bar];
        if (parts & kBass)
        {
            // The root between E2 and D#3.
            const int root = 36 + chord.mPitchClass + (chord.mPitchClass < 4 ? 12 : 0);
            // Over A minor the root is 36 + 9 = 45, and the bar plays 45, 45, 57, 45, 52, 45, 57,
            // 52. Sounding for 0.8 of the step sets repeated notes apart.
            for (int step = 0; step < kEighthsPerBar; ++step)
                PlayNote(loop, bass, barStart + size_t(step) * eighth, eighthSeconds * 0.8,
                         Frequency(root + kBassSteps[step]));
        }
        if (parts & kPad)
        {
            // Folds the roots into 55 to 66, which keeps neighbouring chords close: G becomes 55,
            // F stays at 65.
            const int root = 60 + chord.mPitchClass - (chord.mPitchClass > 6 ? 12 : 0);
            for (int interval : {0, chord.mMinor ? 3 : 4, 7})
                PlayNote(loop, pad, barStart, eighthSeconds * kEighthsPerBar, Frequency(root + interval));
        }
        if (parts & kDrums)
        {
            for (int step = 0; step < kEighthsPerBar; ++step)
            {
                const size_t at = barStart + size_t(step) * eighth;
                // Kicks fall on the first and fifth eighth, with an extra one on the sixth in
                // every second bar; snares sit between them on the third and seventh.
                if (step == 0 || step == 4 || (step == 5 && bar % 2 == 1))
                    Kick(loop, at);
                if (step == 2 || step == 6)
                    Snare(loop, at, noise);
                HiHat(loop, at, step % 2 == 0 ? 1.0f : 0.6f, noise);
            }
        }
        if (parts & kLead)
        {
            // "G#5:4" plays note 80 for four eighths. The position starts afresh with each bar, so
            // the lengths in a bar have to add up to eight, as they do in all sixteen.
            std::istringstream notes(kMelody[bar]);
            std::string word;
            size_t at = barStart;
            while (notes >> word)
            {
                const size_t colon = word.find(':');
                const int length = std::atoi(word.c_str() + colon + 1);
                const int note = ParseNote(word.substr(0, colon));
                if (note >= 0)
                    PlayNote(loop, lead, at, eighthSeconds * length * 0.92, Frequency(note));
                // Advances by the full length, also for a rest, while the note itself sounds for
                // 0.92 of it.
                at += size_t(length) * eighth;
            }
        }
    }
}

// Low rumble with a lighter crackle over it, swelling cycles times per loop.
void RenderRumble(const NSoundRecipe& recipe, size_t count, std::vector<float>& frames, NSynthNoise& noise)
{
    const float cutoff = recipe.mNumbers[0];
    // A whole number of swells, at least one, so the swell ends where it began: 0.3 a second over
    // 8 s is 2.4 and becomes 2.
    const double cycles = std::max(1.0, std::round(double(recipe.mNumbers[1]) * recipe.mSeconds));
    // A quarter second, or a quarter of a short loop. Below four frames it is zero, and the
    // crossfade with its division is never entered.
    const size_t fade = std::min<size_t>(size_t(0.25 * kSynthRate), count / 4);
    std::vector<float> raw(count + fade);
    float low = 0.0f;
    float lower = 0.0f;
    float middle = 0.0f;
    for (size_t i = 0; i < raw.size(); ++i)
    {
        const float white = noise.Next();
        // Two low-pass filters in a row make the rumble, and a third, fixed one gives the crackle
        // as its difference from the first.
        low += cutoff * (white - low);
        lower += cutoff * (low - lower);
        middle += 0.2f * (white - middle);
        // Periodic over the loop, so the fade joins equal swells.
        const double swell = std::sin(kTwoPi * cycles * double(i % count) / double(count));
        raw[i] = float(lower * (0.75 + 0.25 * swell) + (middle - low) * 0.04 * (0.6 + 0.4 * swell * swell));
    }
    // The stretch past the end fades out over the start as the start fades in.
    float peak = 0.0f;
    for (size_t i = 0; i < count; ++i)
    {
        float value = raw[i];
        if (i < fade)
        {
            // Sine and cosine keep the summed power even across the fade. At i = 0 the value is
            // raw[count], the very frame that followed the loop's last one, so the wrap is
            // continuous.
            const double x = 0.5 * 3.141592653589793 * double(i) / double(fade);
            value = float(raw[i] * std::sin(x) + raw[count + i] * std::cos(x));
        }
        frames[2 * i] = value;
        frames[2 * i + 1] = value;
        peak = std::max(peak, std::fabs(value));
    }
    // Scales the loudest sample to 1, so the recipe's amplitude sets the peak. Silence is left
    // alone, as it would divide by zero.
    if (peak > 0.0f)
    {
        for (float& value : frames)
            value /= peak;
    }
}
} // namespace

bool RenderSoundLoop(const NSoundRecipe& recipe, std::vector<float>& frames, std::string& error)
{
    NSynthNoise noise{SynthSeed(recipe)};
    if (recipe.mKind == "music")
    {
        // Whole eighths, so every beat starts on a frame.
        const size_t eighth = size_t(std::lround(recipe.mSeconds * kSynthRate / kEighths));
        // Rounding the eighth moves it by at most half a frame, so over 128 of them the music may
        // differ from the recipe's length by up to 64 frames.
        frames.assign(2 * eighth * kEighths, 0.0f);
        Loop loop(frames);
        const int parts = int(recipe.mNumbers[0]);
        // Bits beyond the four parts do not count; a mask of 16 alone would render silence and is
        // turned down.
        if ((parts & (kBass | kDrums | kPad | kLead)) == 0)
        {
            error = recipe.mName + ": the music plays none of its parts";
            return false;
        }
        RenderMusic(parts, eighth, loop, noise);
        return true;
    }
    const size_t count = size_t(double(recipe.mSeconds) * kSynthRate);
    frames.assign(2 * count, 0.0f);
    RenderRumble(recipe, count, frames, noise);
    return true;
}
