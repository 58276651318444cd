// Sound files of the formats found in the wild, written here: each plays in
// the mixer's format (44100 Hz, 16-bit stereo) at its own speed, within one
// step of the 16-bit scale of a reference decode, whether loaded whole or
// streamed in pieces of any size; a format that cannot be played is refused
// with a log line naming the file and what it holds.

#include "audio/NVoice.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/support/LoggingApp.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace
{
// Builds WAV and Ogg files in memory, writes them into the fixture's folder and compares what the
// audio manager makes of them with values worked out independently. For WAV, the writer that
// stores each sample also returns its expected decoded value; for Ogg, vorbisfile's own decode
// gives the length and, at 44100 Hz, the samples. The playing tests first check the sound loaded
// whole, then require the streamed voice to give exactly the same samples, so the whole load is
// the yardstick for streaming. The mixer test plays both kinds through a bus, and the last test
// reads the log for refusals.
constexpr double kPiD = 3.14159265358979323846;

// Appends the low bytes of value, lowest first, whatever the byte order of the machine: 0xFFFE in
// 2 bytes becomes FE FF. Higher bytes are dropped, which lets a negative sample cast to 64 bits
// keep its two's complement form at any width.
void PutLe(std::vector<uint8_t>& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// How a test file stores its samples.
struct WavShape
{
    uint16_t code = 1; // 1 PCM, 3 float, others as given
    uint16_t channels = 2;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    bool extensible = false; // 0xFFFE with code as the sample GUID's code
    int blockAlign = -1;     // -1: channels × bits ÷ 8
    // When false, only the end of the GUID is spoiled; the format code at its start stays valid,
    // so a reader that looks at the code alone would still accept the file.
    bool knownGuid = true;
};

// A sample in -1..1 as the file stores it (integers rounded and saturated),
// and what that stored value decodes to on the 16-bit scale.
struct Stored
{
    uint64_t bits;
    double decoded;
};

// The decoded value is derived from the rounded and saturated integer, not from value itself, so
// the quantisation of narrow formats is part of the reference. At 8 bits 0.25 becomes 32, is
// stored as 160 and decodes to 32 × 256 = 8192.
Stored Store(const WavShape& shape, double value)
{
    const auto integer = [value](double scale, double low, double high) {
        return std::clamp(std::nearbyint(value * scale), low, high);
    };
    if (shape.code == 3)
    {
        // The file keeps a float beyond full scale as it is, and only the reference is clamped:
        // 1.5 is stored as 1.5 and expected as 32767.
        const float f = float(value);
        uint32_t word = 0;
        memcpy(&word, &f, 4);
        return {word, std::clamp(double(f) * 32768.0, -32768.0, 32767.0)};
    }
    switch (shape.bits)
    {
    case 8:
    {
        // 8-bit WAV samples are unsigned with silence at 128, unlike the wider widths, hence the
        // offset in the stored byte but not in the decoded value.
        const double v = integer(128.0, -128.0, 127.0);
        return {uint64_t(int64_t(v) + 128), v * 256.0};
    }
    case 24:
    {
        // The reference keeps its fraction: 1.0 saturates to 8388607, which is 32767.996 on the
        // 16-bit scale. This is one reason the comparisons allow a step of difference.
        const double v = integer(8388608.0, -8388608.0, 8388607.0);
        return {uint64_t(int64_t(v)), v / 256.0};
    }
    case 32:
    {
        const double v = integer(2147483648.0, -2147483648.0, 2147483647.0);
        return {uint64_t(int64_t(v)), v / 65536.0};
    }
    default:
    {
        const double v = integer(32768.0, -32768.0, 32767.0);
        return {uint64_t(int64_t(v)), v};
    }
    }
}

// A WAV file of frames (one value per channel each, -1..1); reference gets
// the decoded 16-bit values, interleaved.
std::vector<uint8_t> BuildWav(const WavShape& shape, const std::vector<std::vector<double>>& frames,
                              std::vector<double>* reference = nullptr)
{
    // An explicit block align changes the header fields only; the samples below are still packed
    // by their own width, so the header can contradict the data on purpose.
    const uint32_t align = shape.blockAlign >= 0 ? uint32_t(shape.blockAlign) : shape.channels * shape.bits / 8u;
    std::vector<uint8_t> data;
    for (const std::vector<double>& frame : frames)
    {
        for (double value : frame)
        {
            const Stored stored = Store(shape, value);
            PutLe(data, stored.bits, shape.bits / 8);
            if (reference)
                reference->push_back(stored.decoded);
        }
    }
    std::vector<uint8_t> out;
    const uint32_t fmtSize = shape.extensible ? 40 : 16;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts everything after itself: the WAVE tag, then the fmt and data chunks
    // with their 8-byte headers. With 400 data bytes and a plain fmt chunk it is 4 + 24 + 8 + 400
    // = 436, in a file of 444 bytes.
    PutLe(out, 4 + 8 + fmtSize + 8 + data.size(), 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(out, fmtSize, 4);
    PutLe(out, shape.extensible ? 0xFFFE : shape.code, 2);
    PutLe(out, shape.channels, 2);
    PutLe(out, shape.rate, 4);
    PutLe(out, shape.rate * align, 4);
    PutLe(out, align, 2);
    PutLe(out, shape.bits, 2);
    if (shape.extensible)
    {
        // The extension's size: 2 bytes of valid bits, 4 of channel mask and 16 of GUID. With its
        // own 2 bytes it brings the fmt chunk from 16 to 40.
        PutLe(out, 22, 2);
        PutLe(out, shape.bits, 2);
        // The channel mask: front centre for mono, front left and front right otherwise.
        PutLe(out, shape.channels == 1 ? 4 : 3, 4);
        PutLe(out, shape.code, 2);
        const uint8_t tail[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        out.insert(out.end(), tail, tail + 14);
        if (!shape.knownGuid)
            out.back() ^= 0xFF;
    }
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLe(out, data.size(), 4);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// n frames of a function of time (seconds) for each channel.
std::vector<std::vector<double>> Frames(uint32_t rate, uint32_t n, uint32_t channels,
                                        const std::function<double(double, uint32_t)>& signal)
{
    std::vector<std::vector<double>> frames(n);
    for (uint32_t i = 0; i < n; ++i)
        for (uint32_t c = 0; c < channels; ++c)
            frames[i].push_back(signal(double(i) / rate, c));
    return frames;
}

// Joins the bytes by hand, so the result does not depend on the machine's byte order or on the
// alignment of data. The samples are copied out, and an odd last byte is dropped.
std::vector<int16_t> Samples(const uint8_t* data, uint32_t bytes)
{
    std::vector<int16_t> out(bytes / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = int16_t(uint16_t(data[2 * i] | data[2 * i + 1] << 8));
    return out;
}

class SoundFormatsTest : public AudioFixture
{
protected:
    // The static sound's samples; empty when it was not loaded.
    std::vector<int16_t> LoadWhole(const std::string& file)
    {
        // The prefix gives the whole sound another name than the streamed source of the same file,
        // so a test can have both at once. A refused file ends in a null object and an empty
        // result.
        NStaticSound* sound = Object<NStaticSound>(Audio()->LoadSound(file.c_str(), Id(("whole " + file).c_str())));
        if (!sound)
            return {};
        return Samples(sound->GetBuffer().mData, sound->GetDataSize());
    }

    // The streamed voice's samples up to its end, asked for in pieces of
    // varying size (whole frames, as the mixer asks).
    std::vector<int16_t> Stream(const std::string& file, size_t frames)
    {
        const NHashedString name = Id(("stream " + file).c_str());
        if (Audio()->CreateSource(file.c_str(), name) == 0)
            return {};
        const uint32_t handle = Audio()->CreateVoiceByName(name, gNullNameId);
        // Voice creation is a queued command; without this pass the handle would have no object to
        // look up yet.
        Audio()->RunPass();
        NVoice* voice = Object<NVoice>(handle);
        if (!voice)
            return {};
        // Four bytes for each 16-bit stereo frame, zeroed beforehand.
        std::vector<uint8_t> bytes(frames * 4);
        // Pieces of 1, 9, 256, 1024, 3 and 100 frames. Small and large requests alternate so that
        // their borders fall at many different places in the decoder's and resampler's progress;
        // state lost between two calls would show as a difference from the whole load.
        const uint32_t pieces[] = {4, 36, 1024, 4096, 12, 400};
        size_t at = 0;
        for (size_t i = 0; at < bytes.size(); ++i)
        {
            // The last piece is cut to what is left, which is still whole frames because both
            // sizes are multiples of 4.
            const uint32_t piece = uint32_t(std::min<size_t>(pieces[i % 6], bytes.size() - at));
            voice->Fill(NAudioRegion{bytes.data() + at, piece});
            at += piece;
        }
        return Samples(bytes.data(), uint32_t(bytes.size()));
    }
};

TEST_F(SoundFormatsTest, EveryPcmAndFloatLayoutDecodesToItsValuesOnTheSixteenBitScale)
{
    const struct
    {
        const char* name;
        WavShape shape;
    } cases[] = {
        {"u8-mono.wav", {1, 1, 44100, 8}},          {"u8-stereo.wav", {1, 2, 44100, 8}},
        {"s16-mono.wav", {1, 1, 44100, 16}},        {"s16-stereo.wav", {1, 2, 44100, 16}},
        {"s24-mono.wav", {1, 1, 44100, 24}},        {"s24-stereo.wav", {1, 2, 44100, 24}},
        {"s32-stereo.wav", {1, 2, 44100, 32}},      {"f32-mono.wav", {3, 1, 44100, 32}},
        {"f32-stereo.wav", {3, 2, 44100, 32}},      {"s24-extensible.wav", {1, 2, 44100, 24, true}},
        {"f32-extensible.wav", {3, 1, 44100, 32, true}},
    };
    // A 440 Hz sine on the left, a 650 Hz one on the right, then full scale
    // and beyond it (a float file may hold more than 1).
    auto frames = Frames(44100, 1500, 2, [](double t, uint32_t c) {
        return c == 0 ? 0.6 * std::sin(2 * kPiD * 440 * t) : -0.45 * std::sin(2 * kPiD * 650 * t);
    });
    frames.push_back({1.0, -1.0});
    frames.push_back({1.5, -1.75});
    for (const auto& c : cases)
    {
        std::vector<std::vector<double>> shaped;
        // A mono file takes the left signal only, and the check below then expects it on both
        // sides.
        for (const std::vector<double>& frame : frames)
            shaped.push_back(c.shape.channels == 1 ? std::vector<double>{frame[0]} : frame);
        std::vector<double> reference;
        WriteFile(c.name, BuildWav(c.shape, shaped, &reference));
        const std::vector<int16_t> whole = LoadWhole(c.name);
        ASSERT_EQ(whole.size(), frames.size() * 2) << c.name;
        for (size_t f = 0; f < frames.size(); ++f)
        {
            for (size_t side = 0; side < 2; ++side)
            {
                // The reference holds one value per channel of the file while the output is always
                // stereo, so the index steps by the file's channels.
                const double expected = reference[f * c.shape.channels + (c.shape.channels == 1 ? 0 : side)];
                ASSERT_LE(std::abs(whole[2 * f + side] - expected), 1.0)
                    << c.name << " frame " << f << " side " << side;
            }
        }
        // Exact equality, without the tolerance above: both paths must round alike.
        EXPECT_EQ(Stream(c.name, frames.size()), whole) << c.name << " streamed";
    }
}

TEST_F(SoundFormatsTest, EveryRateKeepsItsTimeAndLength)
{
    const struct
    {
        const char* name;
        WavShape shape;
    } cases[] = {
        {"8000.wav", {1, 1, 8000, 16}},     {"11025.wav", {1, 1, 11025, 16}}, {"22050.wav", {1, 2, 22050, 16}},
        {"32000.wav", {1, 1, 32000, 24}},   {"48000.wav", {3, 2, 48000, 32}}, {"96000.wav", {1, 2, 96000, 24}},
        {"192000.wav", {3, 1, 192000, 32}},
    };
    for (const auto& c : cases)
    {
        // Ramps across a second: what the file holds at any moment is known,
        // so the output at its own moments is too.
        const uint32_t n = c.shape.rate;
        // From -0.6 to 0.6 on the left and mirrored on the right, so swapped sides would show.
        // Interpolating between neighbours on a straight line gives the line itself, so no
        // resampling error needs to be allowed for.
        const auto ramp = [](double t, uint32_t side) { return (side == 0 ? 1.0 : -1.0) * (-0.6 + 1.2 * t); };
        WriteFile(c.name, BuildWav(c.shape, Frames(c.shape.rate, n, c.shape.channels, ramp)));
        const std::vector<int16_t> whole = LoadWhole(c.name);
        // The length is rounded up to cover a partly filled last frame; a full second gives 44100
        // at each rate. The product needs 64 bits: 192000 × 44100 is about 8.5 billion.
        const size_t expectedFrames = (uint64_t(n) * 44100 + c.shape.rate - 1) / c.shape.rate;
        ASSERT_EQ(whole.size(), expectedFrames * 2) << c.name;
        // The last stretch runs towards the silence after the sound.
        const size_t lastWhole = size_t(uint64_t(n - 1) * 44100 / c.shape.rate);
        // Stops at the last output frame not later than the file's last frame. At 8000 Hz that is
        // 7999 × 44100 ÷ 8000, so 44094, and frames 44095 to 44099 are left out.
        for (size_t f = 0; f <= lastWhole; ++f)
        {
            for (uint32_t side = 0; side < 2; ++side)
            {
                const double expected = ramp(double(f) / 44100.0, c.shape.channels == 1 ? 0 : side) * 32768.0;
                ASSERT_LE(std::abs(whole[2 * f + side] - expected), 1.0) << c.name << " frame " << f;
            }
        }
        EXPECT_EQ(Stream(c.name, expectedFrames), whole) << c.name << " streamed";
    }
}

// vorbisfile's own decode of an Ogg file: interleaved 16-bit samples.
std::vector<int16_t> DecodeOgg(const std::string& path, int& channels, long& rate)
{
    OggVorbis_File file;
    std::vector<int16_t> out;
    if (ov_fopen(path.c_str(), &file) != 0)
        return out;
    channels = ov_info(&file, -1)->channels;
    rate = ov_info(&file, -1)->rate;
    char buffer[4096];
    int link = 0;
    long got = 0;
    // Asks for little-endian signed 16-bit words. The loop ends at 0, the end of the stream, and
    // also at a negative error code, so a damaged file gives a shorter result.
    while ((got = ov_read(&file, buffer, sizeof(buffer), 0, 2, 1, &link)) > 0)
        for (long i = 0; i + 1 < got; i += 2)
            out.push_back(int16_t(uint16_t(uint8_t(buffer[i]) | uint8_t(buffer[i + 1]) << 8)));
    ov_clear(&file);
    return out;
}

// Upward zero crossings per second of one side.
double Frequency(const std::vector<int16_t>& stereo, size_t from, size_t to)
{
    // Each crossing is placed between two frames by a straight line: from -300 to 100 it lies 0.75
    // of a frame on. The range must hold at least two crossings, since n crossings span n - 1
    // periods.
    std::vector<double> crossings;
    for (size_t f = from + 1; f < to; ++f)
    {
        const double a = stereo[2 * (f - 1)];
        const double b = stereo[2 * f];
        if (a < 0 && b >= 0)
            crossings.push_back(double(f - 1) + a / (a - b));
    }
    return 44100.0 * double(crossings.size() - 1) / (crossings.back() - crossings.front());
}

TEST_F(SoundFormatsTest, OggPlaysAtItsOwnRateAndAMonoStreamOnBothSides)
{
    const struct
    {
        const char* name;
        int channels;
        int rate;
    } cases[] = {{"mono-44100.ogg", 1, 44100}, {"mono-22050.ogg", 1, 22050}, {"stereo-48000.ogg", 2, 48000},
                 {"mono-8000.ogg", 1, 8000}};
    for (const auto& c : cases)
    {
        NSynthSamples samples;
        // A second of the same sine on each channel, so checking the left side is enough for pitch
        // and level below.
        for (int i = 0; i < c.rate; ++i)
            for (int side = 0; side < c.channels; ++side)
                samples.push_back(int16_t(std::lrint(12000.0 * std::sin(2 * kPiD * 440.0 * i / c.rate))));
        std::vector<uint8_t> ogg;
        std::string error;
        ASSERT_TRUE(EncodeOgg(samples, ogg, error, c.channels, c.rate)) << error;
        WriteFile(c.name, ogg);
        int channels = 0;
        long rate = 0;
        const std::vector<int16_t> reference = DecodeOgg(mFolder / c.name, channels, rate);
        ASSERT_EQ(channels, c.channels);
        const size_t frames = reference.size() / size_t(channels);
        const std::vector<int16_t> whole = LoadWhole(c.name);
        const size_t expectedFrames = (frames * 44100 + size_t(rate) - 1) / size_t(rate);
        ASSERT_EQ(whole.size(), expectedFrames * 2) << c.name;
        if (rate == 44100)
        {
            // Nothing to resample: the decoder's samples, on both sides.
            for (size_t f = 0; f < frames; ++f)
            {
                // The one case at this rate is mono, so a frame index is also a sample index; a
                // stereo case would need its channels interleaved here.
                ASSERT_EQ(whole[2 * f], reference[f]) << c.name << " frame " << f;
                ASSERT_EQ(whole[2 * f + 1], reference[f]) << c.name << " frame " << f;
            }
        }
        // A wrong rate misses by far more than the tolerance: 48000 Hz frames played at 44100
        // would sound at 404 Hz, and 22050 Hz ones at 880. Leaving out 2000 frames at each end
        // keeps the edges of the sound out of the measurement.
        EXPECT_NEAR(Frequency(whole, 2000, expectedFrames - 2000), 440.0, 0.2) << c.name;
        double power = 0.0;
        for (size_t f = 2000; f < expectedFrames - 2000; ++f)
            power += double(whole[2 * f]) * whole[2 * f];
        // A sine's RMS is its peak over the root of 2, here about 8485. The margin leaves room for
        // the loss of Vorbis coding.
        EXPECT_NEAR(std::sqrt(power / double(expectedFrames - 4000)), 12000.0 / std::sqrt(2.0), 300.0) << c.name;
        EXPECT_EQ(Stream(c.name, expectedFrames), whole) << c.name << " streamed";
    }
}

TEST_F(SoundFormatsTest, AMonoHalfRateSoundPlaysTwiceItsFramesThroughTheMixer)
{
    Audio()->SetMasterGain(1.0f);
    Audio()->CreateBus(Id("Bus"));
    WavShape shape{1, 1, 22050, 16};
    // A constant 0.25 is 8192 on the 16-bit scale and stays so under interpolation and a master
    // gain of 1, so each held frame can be compared exactly.
    WriteFile("half.wav", BuildWav(shape, Frames(22050, 2205, 1, [](double, uint32_t) { return 0.25; })));
    ASSERT_NE(Audio()->LoadSound("half.wav", Id("Whole")), 0u);
    ASSERT_NE(Audio()->CreateSource("half.wav", Id("Streamed")), 0u);
    for (const char* name : {"Whole", "Streamed"})
    {
        Audio()->PlaySound(Id(name), Id("Bus"), 0.0f);
        const std::vector<int16_t> out = Play(22050);
        size_t start = 0;
        // The voice need not begin at the first played frame, so the count starts where the sound
        // does.
        while (start < 22050 && out[2 * start] == 0)
            ++start;
        size_t held = 0;
        while (start + held < 22050 && out[2 * (start + held)] == 8192 && out[2 * (start + held) + 1] == 8192)
            ++held;
        // 2205 frames at half the rate: 4410 frames, the last halfway to the silence after.
        EXPECT_EQ(held, 4409u) << name;
        EXPECT_EQ(out[2 * (start + held)], 4096) << name;
        for (size_t f = start + held + 1; f < 22050; ++f)
            ASSERT_EQ(out[2 * f], 0) << name << " frame " << f;
    }
}

TEST_F(SoundFormatsTest, FormatsThatDoNotPlayAreRefusedWithTheirName)
{
    // Has to exist before the first load, as the refusals are read back from its log.
    ScopedLoggingApp app;
    const auto tone = Frames(44100, 100, 2, [](double t, uint32_t) { return 0.5 * std::sin(2 * kPiD * 440 * t); });
    const auto six = Frames(44100, 100, 6, [](double t, uint32_t) { return 0.5 * std::sin(2 * kPiD * 440 * t); });
    const auto mono = Frames(44100, 100, 1, [](double t, uint32_t) { return 0.5 * std::sin(2 * kPiD * 440 * t); });
    std::vector<uint8_t> sixOgg;
    std::string error;
    // 4410 frames of six channels, a tenth of a second.
    NSynthSamples sixSamples(6 * 4410, 1000);
    ASSERT_TRUE(EncodeOgg(sixSamples, sixOgg, error, 6, 44100)) << error;
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* refusal;
    } cases[] = {
        {"ima.wav", BuildWav({0x11, 1, 44100, 8}, mono), "IMA ADPCM (format 0x0011)"},
        {"msadpcm.wav", BuildWav({0x02, 1, 44100, 8}, mono), "Microsoft ADPCM (format 0x0002)"},
        {"mulaw.wav", BuildWav({0x07, 1, 44100, 8}, mono), "mu-law (format 0x0007)"},
        {"alaw.wav", BuildWav({0x06, 2, 44100, 8}, tone), "A-law (format 0x0006)"},
        {"six.wav", BuildWav({1, 6, 44100, 16}, six), "it has 6 channels; only mono and stereo play"},
        {"twelve.wav", BuildWav({1, 2, 44100, 12}, tone), "12-bit PCM"},
        {"double.wav", BuildWav({3, 1, 44100, 64}, mono), "64-bit float"},
        {"guid.wav", BuildWav({1, 2, 44100, 16, true, -1, false}, tone), "extensible format of no known kind"},
        {"fast.wav", BuildWav({1, 2, 384000, 16}, tone), "rate of 384000 Hz"},
        {"align.wav", BuildWav({1, 2, 44100, 16, false, 3}, tone), "block align of 3 bytes"},
        {"six.ogg", sixOgg, "it has 6 channels"},
    };
    for (const auto& c : cases)
    {
        WriteFile(c.name, c.bytes);
        // Streaming and whole loading are separate entry points, and each must answer 0 for the
        // same file.
        EXPECT_EQ(Audio()->CreateSource(c.name, Id(c.name)), 0u) << c.name;
        EXPECT_EQ(Audio()->LoadSound(c.name, Id(c.name)), 0u) << c.name;
        const std::string line = std::string("Sound ") + c.name + " cannot be played: ";
        const std::string log = ScopedLoggingApp::LogText(mFolder);
        // The log grows from case to case, so the search includes the file name to find this
        // case's line.
        const size_t at = log.find(line);
        ASSERT_NE(at, std::string::npos) << c.name << "\n" << log;
        // Cuts the text at the end of that line, so a reason logged for another file cannot
        // satisfy the check.
        EXPECT_NE(log.substr(at, log.find('\n', at) - at).find(c.refusal), std::string::npos) << log;
    }
}
} // namespace
