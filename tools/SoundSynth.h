#pragma once
// Sound synthesis and encoding for the data build and the tests: the engine's
// and the game's sounds are made here (tones, chords, beeps, noise bursts,
// sweeps, bells, a rolling loop and music) as 44100 Hz 16-bit stereo samples,
// written as PCM WAV files or encoded to Ogg Vorbis.

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kSynthRate = 44100;

// Interleaved stereo frames.
using NSynthSamples = std::vector<int16_t>;

// One recipe line: "<name> <kind> <seconds> <amplitude> <numbers>..." with the
// kinds
//   tone   f1 [f2 ...]                  a chord of sines, 5 ms attack, linear release
//   beeps  count period length freq     count beeps of length seconds every period
//   noise  decay cutoff                 a burst of noise falling by decay per second,
//                                       through a one-pole low-pass (0..1)
//   whoosh cutoff                       noise rising and falling over the length
//   sweep  f0 f1 decay buzz noise [rate depth]
//                                       a pitch gliding from f0 to f1, falling by decay
//                                       per second; buzz (0..1) mixes in odd harmonics,
//                                       noise a noise click; rate and depth a vibrato
//   bell   frequency decay              a struck bell: four inharmonic partials
//   rumble cutoff rate                  a seamless loop of low rumble swelling about
//                                       rate times a second, its peak at amplitude
//   music  parts                        a seamless loop of the game's 16-bar piece in
//                                       the length given, by parts: 1 bass, 2 drums,
//                                       4 chords, 8 tune; each part sounds the same
//                                       alone as in any mix
// A name holding "%02d" with a word "x<n>" after it stands for n variants,
// numbered from 1; each variant's noise and pitch differ a little.
struct NSoundRecipe
{
    std::string mName;
    std::string mKind;
    float mSeconds = 0.0f;
    float mAmplitude = 0.0f;
    std::vector<float> mNumbers;
    int mVariant = 0; // 0 without variants
};

// A small generator of its own, so every build makes the same bytes: -1..1.
struct NSynthNoise
{
    uint32_t mState;
    float Next()
    {
        mState = mState * 1664525u + 1013904223u;
        return float(mState >> 8) / float(1u << 23) - 1.0f;
    }
};
// The noise seed of a recipe: its name and variant.
uint32_t SynthSeed(const NSoundRecipe& recipe);

// The recipes of a text (one a line, '#' starts a comment), variants expanded;
// false with a message naming the line at fault.
bool ParseSoundRecipes(const std::string& text, std::vector<NSoundRecipe>& out, std::string& error);
bool SynthesizeSound(const NSoundRecipe& recipe, NSynthSamples& out, std::string& error);

// A RIFF WAV file of 16-bit stereo PCM at 44100 Hz.
std::vector<uint8_t> EncodeWav(const NSynthSamples& samples);
// An Ogg Vorbis file (quality 0.5); the same bytes for the same samples.
// Samples interleave channels channels at rate (the tests make other shapes).
bool EncodeOgg(const NSynthSamples& samples, std::vector<uint8_t>& out, std::string& error, int channels = 2,
               int rate = kSynthRate);
