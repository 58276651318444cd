// Runs each program with SDL's "disk" audio driver, which writes what the
// device plays to a file, while its test application plays the engine's
// "countoff.ogg" (four 0.15 s beeps of 880 Hz, one every half second, at
// amplitude 0.5): the beeps must be in the file, whole, at the master and UI
// bus volumes (the game's defaults, 0.85 and 0.95) and unclipped. A mixer
// that falls behind the device may leave silence, which the program logs;
// nothing else may differ: no tone of another pitch, no noise, and nothing
// played twice, whatever the load.

#include "tests/app/e2e/E2ESupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <spawn.h>

namespace
{
using namespace e2e;

class MarrowbyToskSound : public ::testing::TestWithParam<NamedProgram>
{
};

constexpr double kRate = 44100.0;
// A beep is a run of tone after at least a tenth of a second of quiet.
constexpr size_t kQuietFrames = 4410;
constexpr size_t kBeepFrames = 6615; // 0.15 s
constexpr int kLoud = 500;
// Frames of a bus buffer (0.32 s): a device that reads a buffer again before
// the mixer has written it plays what it played this long before.
constexpr size_t kLapFrames = 14112;
constexpr size_t kDeviceReadFrames = 1024;

// A beep, or what is left of one: its first and last loud frames, how many
// frames lie within half a period of a loud one, and the periods between its
// rising zero crossings.
struct Beep
{
    size_t first = 0;
    size_t last = 0;
    size_t tone = 0;
    size_t periods = 0;
    size_t periodFrames = 0;

    double Hertz() const { return periodFrames ? kRate * double(periods) / double(periodFrames) : 0.0; }
};

// What the device played: 16-bit stereo frames at 44100 Hz.
struct Heard
{
    size_t frames = 0;
    int peak = 0;
    std::vector<Beep> beeps;
    size_t tone = 0;   // frames within half a period of a loud one
    size_t pieces = 0; // unbroken stretches of such frames
    size_t first = 0;  // the first loud frame
    size_t last = 0;   // the last loud frame
    bool stereoAlike = true;
    // The first frame of 256 frames of tone that the device had played one,
    // two or three bus-buffer laps before, or none.
    size_t repeatAt = SIZE_MAX;
};

Heard Listen(const std::string& bytes)
{
    Heard heard;
    heard.frames = bytes.size() / 4;
    heard.first = heard.frames;
    const auto sample = [&bytes](size_t index) {
        return int16_t(uint16_t(uint8_t(bytes[2 * index]) | uint8_t(bytes[2 * index + 1]) << 8));
    };
    std::vector<int16_t> left(heard.frames);
    for (size_t f = 0; f < heard.frames; ++f)
    {
        left[f] = sample(2 * f);
        heard.stereoAlike = heard.stereoAlike && left[f] == sample(2 * f + 1);
        const int level = std::abs(int(left[f]));
        heard.peak = level > heard.peak ? level : heard.peak;
    }
    // Half a period of 880 Hz: every frame of a beep lies this near a loud one.
    constexpr size_t kNear = 26;
    std::vector<bool> tone(heard.frames, false);
    size_t marked = 0; // tone is set up to here
    size_t lastLoud = SIZE_MAX;
    for (size_t f = 0; f < heard.frames; ++f)
    {
        if (std::abs(int(left[f])) <= kLoud)
            continue;
        const size_t from = f > kNear ? f - kNear : 0;
        heard.pieces += from > marked || lastLoud == SIZE_MAX ? 1 : 0;
        const size_t to = f + kNear + 1 < heard.frames ? f + kNear + 1 : heard.frames;
        for (size_t g = from > marked ? from : marked; g < to; ++g)
            tone[g] = true;
        marked = to;
        if (lastLoud == SIZE_MAX || f - lastLoud > kQuietFrames)
            heard.beeps.push_back(Beep{f, f});
        heard.beeps.back().last = f;
        heard.first = f < heard.first ? f : heard.first;
        heard.last = f;
        lastLoud = f;
    }
    for (Beep& beep : heard.beeps)
    {
        size_t rising = SIZE_MAX;
        for (size_t f = beep.first; f <= beep.last; ++f)
        {
            beep.tone += tone[f] ? 1 : 0;
            if (f == beep.first || !tone[f] || !(left[f - 1] < 0 && left[f] >= 0))
                continue;
            // Periods across silence are no periods of the tone.
            if (rising != SIZE_MAX && f - rising < 2 * kNear + 10)
            {
                ++beep.periods;
                beep.periodFrames += f - rising;
            }
            rising = f;
        }
        heard.tone += beep.tone;
    }
    for (size_t f = kLapFrames; f + 256 <= heard.frames && heard.repeatAt == SIZE_MAX; f += 64)
    {
        if (!tone[f] || !tone[f + 255])
            continue;
        for (size_t laps = 1; laps <= 3 && laps * kLapFrames <= f; ++laps)
        {
            if (memcmp(&left[f], &left[f - laps * kLapFrames], 256 * sizeof(int16_t)) == 0)
                heard.repeatAt = f;
        }
    }
    return heard;
}

// The device reads that played silence because the mixer came late, as the
// program logged them.
size_t LateReads(const std::string& log)
{
    const std::string marker = "Sound mixing fell behind the device: ";
    size_t reads = 0;
    for (size_t at = log.find(marker); at != std::string::npos; at = log.find(marker, at + 1))
        reads += std::stoul(log.substr(at + marker.size()));
    return reads;
}

TEST_P(MarrowbyToskSound, PlaysAKnownSoundThroughTheDevice)
{
    // A display of its own: the window gets the focus, so sound that mutes
    // without it plays.
    const PrivateDisplay display("1024x768x24");
    if (!display.IsOpen())
        GTEST_SKIP() << "needs Xvfb";
    TempFolder home;
    const std::filesystem::path product = std::filesystem::path(home.Path()) / "My Games" / "Quendle";
    WriteTestConfig(product);
    const std::string output = home.Path() + "/device.raw";
    const pid_t pid = Spawn(GetParam().mPath,
                            ChildEnvironment(home.Path(), {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + output}));
    ASSERT_GT(pid, 0);
    // The window shows once start-up is done.
    const std::filesystem::path log = product / "Logs" / "Log.txt";
    if (WaitForText(pid, log, "NBaseGame::postinit", kStartLimit))
    {
        const Window window = WaitForWindowOf(pid, "Quendle", kStepLimit);
        if (window != 0)
            Focus(window);
    }

    // The sound starts some frames into the run: the device's output is read
    // until it holds the four beeps and the quiet after the last, or, when
    // the mixer came late and some of it is silence, six seconds past the
    // first.
    Heard heard;
    const auto end = std::chrono::steady_clock::now() + kStepLimit;
    int status = 0;
    bool exited = false;
    while (std::chrono::steady_clock::now() < end)
    {
        if (waitpid(pid, &status, WNOHANG) == pid)
        {
            exited = true;
            break;
        }
        heard = Listen(ReadWhole(output));
        if (heard.tone >= 4 * (kBeepFrames - 50) && heard.frames > heard.last + kQuietFrames)
            break;
        if (heard.first < heard.frames && heard.frames - heard.first > size_t(6 * kRate))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(exited) << "the program ended by itself:\n" << ReadWhole(log);
    const bool started = ReadWhole(log).find("Sound test: countoff.ogg started") != std::string::npos;
    if (!started)
        kill(pid, SIGKILL);
    ASSERT_TRUE(started) << "the sound was not started:\n" << ReadWhole(log);
    ASSERT_NO_FATAL_FAILURE(EndAndExpectCleanExit(pid));

    heard = Listen(ReadWhole(output));
    const std::string logged = ReadWhole(log);
    const size_t late = LateReads(logged);
    // Shown with a failure of the counts below.
    std::string beeps = "beeps heard (first and last loud frame, frames of tone):";
    for (const Beep& beep : heard.beeps)
        beeps += " " + std::to_string(beep.first) + ".." + std::to_string(beep.last) + " " + std::to_string(beep.tone);
    // At most this many frames the device played as silence for the mixer.
    const size_t lost = late * kDeviceReadFrames;
    RecordProperty("LateReads", int(late));
    EXPECT_TRUE(heard.stereoAlike) << "left and right differ";
    // 0.5 amplitude at the game's volume 0.85 × sound volume 0.95, with the
    // encoder's small error.
    EXPECT_NEAR(heard.peak, 13230, 800);
    ASSERT_FALSE(heard.beeps.empty()) << "nothing was heard";
    EXPECT_EQ(heard.repeatAt, SIZE_MAX) << "what was heard one lap of a bus buffer earlier came again at frame "
                                        << heard.repeatAt;
    for (const Beep& beep : heard.beeps)
    {
        // A scrap too short to measure is checked by the counts below.
        if (beep.periods >= 5)
        {
            EXPECT_NEAR(beep.Hertz(), 880.0, 20.0) << "tone from frame " << beep.first;
        }
    }
    // Every frame of tone is the sound's, heard once: some may be missing
    // where the mixer came late, none is added.
    EXPECT_LE(heard.tone, 4 * kBeepFrames + 60 * heard.pieces);
    EXPECT_GE(heard.tone + lost, 4 * (kBeepFrames - 50)) << beeps;
    // From the first beep's start to the last one's end: 1.65 s, and longer
    // by the silence of a late mixer.
    EXPECT_GE(double(heard.last - heard.first) / kRate, 1.62 - double(lost) / kRate) << beeps;
    EXPECT_LE(double(heard.last - heard.first) / kRate, 1.68 + double(lost) / kRate) << beeps;
    if (late == 0)
    {
        EXPECT_EQ(heard.beeps.size(), 4u);
    }
    EXPECT_NE(logged.find(": Exiting\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Programs, MarrowbyToskSound,
                         ::testing::Values(NamedProgram{"Marrowby_TOSK", MARROWBY_TOSK_SOUND_TEST_PATH},
                                           NamedProgram{"Marrowby", MARROWBY_SOUND_TEST_PATH}),
                         [](const ::testing::TestParamInfo<NamedProgram>& info) { return info.param.mName; });
} // namespace
