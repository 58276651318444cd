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

struct SoundProgram
{
    const char* mName;
    const char* mPath;
};

void PrintTo(const SoundProgram& program, std::ostream* out)
{
    *out << program.mName;
}

class MarrowbyToskSound : public ::testing::TestWithParam<SoundProgram>
{
};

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
    if (WaitForText(pid, log, "NBaseGame::postinit", std::chrono::seconds(90)))
    {
        const Window window = WaitForWindowOf(pid, "Quendle", std::chrono::seconds(30));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (window != 0)
            RunXdotool({"windowfocus", std::to_string(window)});
    }

    // The sound starts some frames into the run; 3 s of device output after
    // that hold it whole.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    auto started = end;
    int status = 0;
    bool exited = false;
    while (std::chrono::steady_clock::now() < end)
    {
        if (waitpid(pid, &status, WNOHANG) == pid)
        {
            exited = true;
            break;
        }
        if (started == end && ReadWhole(log).find("Sound test: countoff.ogg started") != std::string::npos)
            started = std::chrono::steady_clock::now();
        if (started != end && std::chrono::steady_clock::now() - started > std::chrono::seconds(3))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(exited) << "the program ended by itself:\n" << ReadWhole(log);
    if (started == end)
        kill(pid, SIGKILL);
    ASSERT_NE(started, end) << "the sound was not started:\n" << ReadWhole(log);
    ASSERT_NO_FATAL_FAILURE(EndAndExpectCleanExit(pid));

    const std::string bytes = ReadWhole(output);
    const size_t frames = bytes.size() / 4;
    ASSERT_GT(frames, 44100u * 2) << "the device played less than 2 s";
    const auto sample = [&bytes](size_t index) {
        return int16_t(uint16_t(uint8_t(bytes[2 * index]) | uint8_t(bytes[2 * index + 1]) << 8));
    };
    int peak = 0;
    size_t first = frames;
    size_t last = 0;
    int beeps = 0;
    size_t quietRun = 44100;
    for (size_t f = 0; f < frames; ++f)
    {
        const int level = std::abs(int(sample(2 * f)));
        ASSERT_EQ(sample(2 * f), sample(2 * f + 1)) << "frame " << f;
        if (level > peak)
            peak = level;
        if (level > 500)
        {
            first = f < first ? f : first;
            last = f;
            if (quietRun > 4410)
                ++beeps;
            quietRun = 0;
        }
        else
            ++quietRun;
    }
    // 0.5 amplitude at the game's volume 0.85 × sound volume 0.95, with the
    // encoder's small error.
    EXPECT_NEAR(peak, 13230, 800);
    EXPECT_EQ(beeps, 4);
    ASSERT_LT(first, last);
    // From the first beep's start to the last one's end: 1.65 s.
    EXPECT_NEAR(double(last - first) / 44100.0, 1.65, 0.03);
    EXPECT_NE(ReadWhole(log).find(": Exiting\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Programs, MarrowbyToskSound,
                         ::testing::Values(SoundProgram{"Marrowby_TOSK", MARROWBY_TOSK_SOUND_TEST_PATH},
                                           SoundProgram{"Marrowby", MARROWBY_SOUND_TEST_PATH}),
                         [](const ::testing::TestParamInfo<SoundProgram>& info) { return info.param.mName; });
} // namespace
