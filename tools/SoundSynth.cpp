/*
 * Turns lines of recipe text into 16-bit stereo samples and packs samples as WAV or Ogg Vorbis in
 * memory. ParseSoundRecipes checks the count and the critical values of each recipe's numbers, and
 * the rendering relies on that when it indexes and divides. SynthesizeSound computes the one-shot
 * kinds frame by frame itself and passes music and rumble to RenderSoundLoop. Noise is seeded from
 * the recipe's name and variant, so a recipe gives the same samples each time.
 */
#include "tools/SoundSynth.h"

#include "tools/SoundLoops.h"

#include "tools/ToolFile.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace
{
constexpr double kTwoPi = 6.283185307179586;

int16_t ToSample(float value)
{
    const float scaled = value * 32767.0f;
    // Clamped before the cast, because converting a float outside the range of int16_t is
    // undefined. The limits are symmetric, so -32768 does not occur.
    return int16_t(scaled > 32767.0f ? 32767.0f : (scaled < -32767.0f ? -32767.0f : scaled));
}

// The fewest numbers each kind needs, which is what makes the fixed indexes in the rendering
// valid. Zero marks an unknown kind.
size_t Need(const NSoundRecipe& recipe)
{
    if (recipe.mKind == "tone" || recipe.mKind == "whoosh" || recipe.mKind == "music")
        return 1;
    if (recipe.mKind == "beeps")
        return 4;
    if (recipe.mKind == "noise" || recipe.mKind == "bell" || recipe.mKind == "rumble")
        return 2;
    if (recipe.mKind == "sweep")
        return 5;
    return 0;
}

// Pitches and the rumble's filter: a zero there makes no sound, only NaNs.
bool PositiveWhereNeeded(const NSoundRecipe& recipe)
{
    // Indexes without a size test, so it may only be called once the count of numbers has been
    // checked.
    const std::vector<float>& n = recipe.mNumbers;
    if (recipe.mKind == "sweep")
        return n[0] > 0.0f && n[1] > 0.0f;
    if (recipe.mKind == "bell" || recipe.mKind == "rumble")
        return n[0] > 0.0f;
    return true;
}

// Partials of a struck bell: frequency ratio, level, how much faster it fades.
constexpr float kBellPartials[4][3] = {{1.0f, 1.0f, 1.0f}, {2.756f, 0.5f, 1.6f}, {5.404f, 0.3f, 2.5f}, {8.933f, 0.15f, 3.5f}};

// One frame of a sweep at t seconds; phase runs on from frame to frame.
float Sweep(const NSoundRecipe& recipe, double t, double& phase, NSynthNoise& noise)
{
    const std::vector<float>& n = recipe.mNumbers;
    // Glides by equal ratios, not equal steps: from 200 to 800 Hz the middle of the sweep is at
    // 400 Hz. This is why both ends must be above zero.
    double frequency = n[0] * std::pow(double(n[1]) / n[0], t / recipe.mSeconds);
    // The vibrato takes two optional numbers, rate and depth; with only the rate given it stays
    // off.
    if (n.size() >= 7)
        frequency *= 1.0 + n[6] * std::sin(kTwoPi * n[5] * t);
    phase += kTwoPi * frequency / kSynthRate;
    double buzz = 0.0;
    for (int k = 1; k <= 7; k += 2)
        buzz += std::sin(k * phase) / k;
    // The fourth number blends from a plain sine at 0 to the buzz of odd harmonics at 1.
    const double tone = (1.0 - n[3]) * std::sin(phase) + n[3] * buzz;
    const double click = n[4] * noise.Next() * std::exp(-t / 0.015);
    const double release = std::fmin(1.0, (recipe.mSeconds - t) / 0.02);
    // Rises over 3 ms and falls to zero over the last 20 ms, whatever the decay has left, so
    // neither end clicks.
    return float((tone + click) * std::exp(-n[2] * t) * std::fmin(1.0, t / 0.003) * release);
}

float Bell(const NSoundRecipe& recipe, double t)
{
    double value = 0.0;
    // Each partial fades at its own multiple of the recipe's decay, so the high ones go first and
    // the lowest rings on.
    for (const auto& partial : kBellPartials)
        value += partial[1] * std::sin(kTwoPi * recipe.mNumbers[0] * partial[0] * t) *
                 std::exp(-recipe.mNumbers[1] * partial[2] * t);
    const double release = std::fmin(1.0, (recipe.mSeconds - t) / 0.05);
    // 1.95 is the sum of the partial levels, 1 + 0.5 + 0.3 + 0.15, and keeps the total within full
    // scale.
    return float(value / 1.95 * std::fmin(1.0, t / 0.002) * release);
}

// Lowest byte first whatever the machine's own order: 0x1234 in two bytes is written as 34 12.
void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}
} // namespace

bool ParseSoundRecipes(const std::string& text, std::vector<NSoundRecipe>& out, std::string& error)
{
    // A line reads name, optional variant count, kind, length, amplitude and the kind's numbers.
    // "hit%02d x3 noise 0.5 0.8 6 0.4" gives hit01, hit02 and hit03.
    return ForEachRecipeLine(text, [&](std::istringstream& words, const std::string& where) {
        NSoundRecipe recipe;
        words >> recipe.mName;
        int variants = 0;
        std::string word;
        if (!(words >> word))
        {
            error = where + "no kind";
            return false;
        }
        // No kind starts with 'x', so such a word can be taken as the variant count.
        if (word.size() > 1 && word[0] == 'x')
        {
            variants = std::atoi(word.c_str() + 1);
            if (!(words >> word))
                word.clear();
        }
        recipe.mKind = word;
        float value = 0.0f;
        if (!(words >> recipe.mSeconds >> recipe.mAmplitude))
        {
            error = where + "no length and amplitude";
            return false;
        }
        // Stops at the line's end or at a word that is no number; the test for the end of the line
        // below tells the two apart.
        while (words >> value)
            recipe.mNumbers.push_back(value);
        const bool pattern = recipe.mName.find("%02d") != std::string::npos;
        // The order matters: the count is checked before PositiveWhereNeeded reads the numbers. A
        // name pattern and a variant count are accepted only together, and 99 is the most that two
        // digits hold.
        if (Need(recipe) == 0 || recipe.mNumbers.size() < Need(recipe) || !PositiveWhereNeeded(recipe) ||
            recipe.mSeconds <= 0.0f ||
            recipe.mSeconds > 60.0f || pattern != (variants > 0) || variants > 99 || !words.eof())
        {
            error = where + "not a sound recipe";
            return false;
        }
        if (!pattern)
        {
            out.push_back(recipe);
            return true;
        }
        // Counts from 1, as a variant of 0 marks a recipe without variants, which gets no
        // detuning.
        for (int variant = 1; variant <= variants; ++variant)
        {
            NSoundRecipe copy = recipe;
            char name[256];
            snprintf(name, sizeof(name), recipe.mName.c_str(), variant);
            copy.mName = name;
            copy.mVariant = variant;
            out.push_back(copy);
        }
        return true;
    });
}

uint32_t SynthSeed(const NSoundRecipe& recipe)
{
    // An FNV-1a hash of the name; the unsigned arithmetic wraps by definition, so the seed is the
    // same on every platform.
    uint32_t hash = 2166136261u;
    for (char c : recipe.mName)
        hash = (hash ^ uint8_t(c)) * 16777619u;
    return hash + uint32_t(recipe.mVariant) * 7919u;
}

bool SynthesizeSound(const NSoundRecipe& recipe, NSynthSamples& out, std::string& error)
{
    // The loops set their own frame count, so the output is sized from what came back and not from
    // the recipe's length.
    if (recipe.mKind == "music" || recipe.mKind == "rumble")
    {
        std::vector<float> frames;
        if (!RenderSoundLoop(recipe, frames, error))
            return false;
        out.resize(frames.size());
        for (size_t i = 0; i < frames.size(); ++i)
            out[i] = ToSample(frames[i] * recipe.mAmplitude);
        return true;
    }
    const size_t frames = size_t(double(recipe.mSeconds) * kSynthRate);
    out.assign(frames * 2, 0);
    NSynthNoise noise{SynthSeed(recipe)};
    // Variants differ by up to 6 % in pitch.
    const double detune = recipe.mVariant ? 1.0 + 0.06 * (noise.Next() * 0.5 + 0.5) : 1.0;
    // The filter level and the phase carry over from frame to frame, so they have to live outside
    // the loop.
    float low = 0.0f;
    double phase = 0.0;
    for (size_t i = 0; i < frames; ++i)
    {
        const double t = double(i) / kSynthRate;
        const double remaining = recipe.mSeconds - t;
        float value = 0.0f;
        if (recipe.mKind == "tone")
        {
            for (float frequency : recipe.mNumbers)
                value += float(std::sin(kTwoPi * frequency * detune * t));
            // The mean of the sines, so a chord of several pitches stays within full scale.
            value /= float(recipe.mNumbers.size());
            value *= float(std::fmin(1.0, t / 0.005) * std::fmin(1.0, remaining / 0.05));
        }
        else if (recipe.mKind == "beeps")
        {
            const double period = recipe.mNumbers[1];
            const double length = recipe.mNumbers[2];
            const double inBeep = std::fmod(t, period);
            // With the numbers 3, 0.2, 0.1 and 880, beeps sound from 0 to 0.1, 0.2 to 0.3 and 0.4
            // to 0.5 s; the rest of the sound is silent.
            if (t / period < recipe.mNumbers[0] && inBeep < length)
            {
                // The distance to the nearer end of the beep, so one ramp of 5 ms serves both its
                // start and its end.
                const double edge = std::fmin(inBeep, length - inBeep);
                value = float(std::sin(kTwoPi * recipe.mNumbers[3] * detune * t) * std::fmin(1.0, edge / 0.005));
            }
        }
        else if (recipe.mKind == "sweep")
        {
            value = Sweep(recipe, t, phase, noise);
        }
        else if (recipe.mKind == "bell")
        {
            value = Bell(recipe, t);
        }
        else
        {
            // Left here are "noise" and "whoosh". The filter's number comes second for the first
            // kind and first for the other; at 1 the noise passes unfiltered, and smaller values
            // make it duller.
            const float cutoff = recipe.mKind == "noise" ? recipe.mNumbers[1] : recipe.mNumbers[0];
            low += cutoff * (noise.Next() - low);
            float envelope = 0.0f;
            if (recipe.mKind == "noise")
                envelope = float(std::exp(-recipe.mNumbers[0] * t) * std::fmin(1.0, t / 0.002));
            else
                envelope = float(std::sin(3.141592653589793 * t / recipe.mSeconds));
            value = low * envelope * 2.0f;
        }
        out[2 * i] = ToSample(value * recipe.mAmplitude);
        out[2 * i + 1] = ToSample(value * recipe.mAmplitude);
    }
    // Happens when the length is shorter than a single frame.
    if (out.empty())
    {
        error = recipe.mName + ": no samples";
        return false;
    }
    return true;
}

std::vector<uint8_t> EncodeWav(const NSynthSamples& samples)
{
    // 1000 stereo frames are 2000 samples and 4000 data bytes. The size in the RIFF header is then
    // 4036, as it leaves out its own first eight bytes, and the whole result has 4044.
    const uint32_t dataSize = uint32_t(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataSize);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    PutLe(out, 36 + dataSize, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);              // PCM
    PutLe(out, 2, 2);              // channels
    PutLe(out, kSynthRate, 4);
    // Two channels of two bytes each make four bytes a frame. The header is fixed to this layout,
    // so the samples must be stereo at kSynthRate.
    PutLe(out, kSynthRate * 4, 4); // bytes per second
    PutLe(out, 4, 2);              // block align
    PutLe(out, 16, 2);             // bits
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLe(out, dataSize, 4);
    // The cast keeps the bit pattern of negative samples: -2 is written as FE FF.
    for (int16_t sample : samples)
        PutLe(out, uint16_t(sample), 2);
    return out;
}

bool EncodeOgg(const NSynthSamples& samples, std::vector<uint8_t>& out, std::string& error, int channels, int rate)
{
    out.clear();
    vorbis_info info;
    vorbis_info_init(&info);
    // Quality 0.5 with a variable bitrate. The info was already initialised, so the failing path
    // has to clear it too.
    if (channels < 1 || vorbis_encode_init_vbr(&info, channels, rate, 0.5f) != 0)
    {
        vorbis_info_clear(&info);
        error = "the Vorbis encoder refused " + std::to_string(rate) + " Hz with " + std::to_string(channels) +
                " channels";
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x56454C4B); // a fixed serial keeps builds identical
    ogg_page page;
    ogg_packet packet;
    // Copies the page at once, because it points into the stream's own storage, which later calls
    // reuse.
    const auto writePage = [&out](const ogg_page& p) {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };

    ogg_packet header;
    ogg_packet commentHeader;
    ogg_packet codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    // Flushing forces the three header packets out now, so that the audio starts on a fresh page
    // as the Vorbis mapping to Ogg demands.
    while (ogg_stream_flush(&stream, &page) != 0)
        writePage(page);

    const auto drain = [&]() {
        // Takes every block the encoder can complete so far; it holds back samples until more
        // arrive or the end is announced.
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet))
            {
                ogg_stream_packetin(&stream, &packet);
                // Gives out only pages that are full enough; the remainder waits in the stream for
                // the flush at the end.
                while (ogg_stream_pageout(&stream, &page) != 0)
                    writePage(page);
            }
        }
    };
    const size_t width = size_t(channels);
    // Samples that do not fill a last frame are dropped.
    const size_t frames = samples.size() / width;
    constexpr size_t kStep = 1024;
    for (size_t start = 0; start < frames; start += kStep)
    {
        // The last step takes what is left: 2500 frames go in as 1024, 1024 and 452.
        const size_t count = frames - start < kStep ? frames - start : kStep;
        float** buffer = vorbis_analysis_buffer(&dsp, int(count));
        for (size_t i = 0; i < count; ++i)
        {
            // The encoder wants one array of floats for each channel, so the interleaved samples
            // are taken apart and scaled to -1 up to just below 1.
            for (size_t c = 0; c < width; ++c)
                buffer[c][i] = float(samples[width * (start + i) + c]) / 32768.0f;
        }
        vorbis_analysis_wrote(&dsp, int(count));
        drain();
    }
    vorbis_analysis_wrote(&dsp, 0); // the end of the stream
    drain();
    // Writes the last, partly filled page; without it the end of the sound would be missing.
    while (ogg_stream_flush(&stream, &page) != 0)
        writePage(page);

    // Taken down in reverse order of setup; the info goes last because the encoder state refers to
    // it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}
