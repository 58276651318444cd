// Runs each program with SDL's "disk" audio driver, which writes what the
// device plays to a file, while its test application plays the engine's
// "countoff.ogg" (four 0.15 s beeps of 880 Hz, one every half second, at
// amplitude 0.5): the beeps must be in the file, whole, at the master and UI
// bus volumes (the game's defaults, 0.85 and 0.95) and unclipped.

#include "tests/app/e2e/E2ESupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <spawn.h>

namespace
{
using namespace e2e;

class MarrowbyToskSound : public ::testing::TestWithParam<NamedProgram>
{
};

// A beep is a run of loud frames after at least a tenth of a second of quiet.
constexpr size_t kQuietFrames = 4410;

// What the device played: 16-bit stereo frames at 44100 Hz.
struct Heard
{
    size_t frames = 0;
    int peak = 0;
    int beeps = 0;
    size_t first = 0; // the first loud frame
    size_t last = 0;  // the last loud frame
    bool stereoAlike = true;
};

Heard Listen(const std::string& bytes)
{
    Heard heard;
    heard.frames = bytes.size() / 4;
    heard.first = heard.frames;
    const auto sample = [&bytes](size_t index) {
        return int16_t(uint16_t(uint8_t(bytes[2 * index]) | uint8_t(bytes[2 * index + 1]) << 8));
    };
    size_t quietRun = kQuietFrames + 1;
    for (size_t f = 0; f < heard.frames; ++f)
    {
        const int level = std::abs(int(sample(2 * f)));
        heard.stereoAlike = heard.stereoAlike && sample(2 * f) == sample(2 * f + 1);
        heard.peak = level > heard.peak ? level : heard.peak;
        if (level > 500)
        {
            heard.first = f < heard.first ? f : heard.first;
            heard.last = f;
            if (quietRun > kQuietFrames)
                ++heard.beeps;
            quietRun = 0;
        }
        else
            ++quietRun;
    }
    return heard;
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
    if (WaitForText(pid, log, "NBaseGame::postinit", kStepLimit))
    {
        const Window window = WaitForWindowOf(pid, "Quendle", kStepLimit);
        if (window != 0)
            Focus(window);
    }

    // The sound starts some frames into the run: the device's output is read
    // until it holds four beeps and the quiet after the last.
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
        if (heard.beeps >= 4 && heard.frames > heard.last + kQuietFrames)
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
    EXPECT_TRUE(heard.stereoAlike) << "left and right differ";
    // 0.5 amplitude at the game's volume 0.85 × sound volume 0.95, with the
    // encoder's small error.
    EXPECT_NEAR(heard.peak, 13230, 800);
    EXPECT_EQ(heard.beeps, 4);
    ASSERT_LT(heard.first, heard.last);
    // From the first beep's start to the last one's end: 1.65 s.
    EXPECT_NEAR(double(heard.last - heard.first) / 44100.0, 1.65, 0.03);
    EXPECT_NE(ReadWhole(log).find(": Exiting\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Programs, MarrowbyToskSound,
                         ::testing::Values(NamedProgram{"Marrowby_TOSK", MARROWBY_TOSK_SOUND_TEST_PATH},
                                           NamedProgram{"Marrowby", MARROWBY_SOUND_TEST_PATH}),
                         [](const ::testing::TestParamInfo<NamedProgram>& info) { return info.param.mName; });
} // namespace
