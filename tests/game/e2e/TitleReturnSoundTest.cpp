// The music as a player hears it through a game's course, in both programs,
// recorded by SDL's "disk" audio driver (the test build of each program says
// how many frames the device had played at each change): the title's music,
// Return on the title menu for a new game and its music, the game lost, Return
// on the game-end menu back to the title and its music again. The player has
// turned the sound effects down to nothing, so the music is heard alone: the
// echo of a toy's knock would otherwise cover a gap in it. Each music takes
// over from the other at once and nothing falls quiet between: from the
// title music's first sound on, no stretch is quiet (both channels below 256,
// a fifth of the title's bass line at its softest) for longer than the rests
// between the bass line's notes (a fifth of an eighth, 0.045 s, less the
// notes' release), twice over, by more than what the device played as silence
// where the mixer fell behind it (1024 frames a late read, within half a
// second of the quiet).

#include "tests/app/e2e/MenuRun.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using namespace e2e;

constexpr size_t kRate = 44100;
constexpr int kQuiet = 256;
// Longer than any rest of the music, twice over.
constexpr size_t kLongestRest = kRate / 10;
constexpr size_t kDeviceReadFrames = 1024;

class TitleReturnSound : public ::testing::TestWithParam<NamedProgram>
{
};

// The frames of the n-th (from 1) log line "Title return: <what> at <frames>",
// or SIZE_MAX when there is none.
size_t FramesAt(const std::filesystem::path& log, const std::string& what, size_t n)
{
    const std::string text = ReadWhole(log);
    const std::string marker = "Title return: " + what + " at ";
    size_t at = std::string::npos;
    for (size_t i = 0; i < n; ++i)
    {
        at = text.find(marker, at == std::string::npos ? 0 : at + 1);
        if (at == std::string::npos)
            return SIZE_MAX;
    }
    return std::stoul(text.substr(at + marker.size()));
}

// A quiet stretch: its first frame and its length.
struct Gap
{
    size_t first = 0;
    size_t frames = 0;
};

// The stretches of more than longest quiet frames after the first sound,
// and that first sound's frame (SIZE_MAX without any).
std::vector<Gap> FindGaps(const std::string& bytes, size_t longest, size_t& firstSound)
{
    const size_t frames = bytes.size() / 4;
    const auto quiet = [&bytes](size_t frame) {
        for (size_t channel = 0; channel < 2; ++channel)
        {
            const size_t at = 4 * frame + 2 * channel;
            const int16_t sample = int16_t(uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8));
            if (sample >= kQuiet || sample <= -kQuiet)
                return false;
        }
        return true;
    };
    firstSound = 0;
    while (firstSound < frames && quiet(firstSound))
        ++firstSound;
    std::vector<Gap> gaps;
    for (size_t f = firstSound; f < frames;)
    {
        if (!quiet(f))
        {
            ++f;
            continue;
        }
        const size_t start = f;
        while (f < frames && quiet(f))
            ++f;
        if (f - start > longest)
            gaps.push_back(Gap{start, f - start});
    }
    if (firstSound == frames)
        firstSound = SIZE_MAX;
    return gaps;
}

// The device reads that played silence because the mixer came late, as the
// test build logged them: each count with the frames played when it noticed.
std::vector<std::pair<size_t, size_t>> LateReads(const std::string& log)
{
    std::vector<std::pair<size_t, size_t>> reads;
    const std::string marker = " late blocks at ";
    for (size_t at = log.find(marker); at != std::string::npos; at = log.find(marker, at + 1))
    {
        const size_t count = log.rfind("Title return: ", at) + std::string("Title return: ").size();
        reads.emplace_back(std::stoul(log.substr(at + marker.size())), std::stoul(log.substr(count)));
    }
    return reads;
}

// The frames of silence late reads near the stretch from first, frames long, explain.
size_t LateFramesNear(const std::vector<std::pair<size_t, size_t>>& reads, size_t first, size_t frames)
{
    size_t late = 0;
    for (const auto& [at, count] : reads)
    {
        if (at + kRate / 2 >= first && at <= first + frames + kRate / 2)
            late += count * kDeviceReadFrames;
    }
    return late;
}

TEST_P(TitleReturnSound, TheMusicChangesWithoutAGapAtNewGameAndAtTheTitlesReturn)
{
    // A display of its own: the window keeps the focus, so sound that mutes
    // without it plays.
    const PrivateDisplay display("1024x768x24");
    if (!display.IsOpen())
        GTEST_SKIP() << "needs Xvfb";
    TempFolder home;
    const std::filesystem::path product = std::filesystem::path(home.Path()) / "My Games" / "Quendle";
    WriteConfig(product, std::string(kSmallWindow) + "[Audio]\r\nSoundVolume: 0\r\n");
    const std::string recording = home.Path() + "/device.raw";
    MenuRun run(GetParam().mPath, home.Path(), {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + recording});
    const pid_t pid = run.GetPid();
    ASSERT_GT(pid, 0);
    const std::filesystem::path& log = run.GetLog();
    {
        Window window = 0;
        const std::string failure = run.TakeKeyboard(window);
        ASSERT_TRUE(failure.empty()) << failure;
    }

    ASSERT_TRUE(WaitForInput(pid, log, "TitleMenu", 1)) << "no title menu:\n" << ReadWhole(log);
    ASSERT_TRUE(run.Acts("Return", "Title return: game started at ")) << "no new game:\n" << ReadWhole(log);
    ASSERT_TRUE(WaitForText(pid, log, "Title return: game lost at ", kStepLimit)) << ReadWhole(log);
    ASSERT_TRUE(WaitForInput(pid, log, "GameEndMenu", 1)) << "no game-end menu:\n" << ReadWhole(log);
    ASSERT_TRUE(run.Opens("Return", "TitleMenu")) << "not back to the title:\n" << ReadWhole(log);

    // A second and a half of the title's music again.
    const size_t titleAgain = FramesAt(log, "title music", 2);
    ASSERT_NE(titleAgain, SIZE_MAX) << ReadWhole(log);
    const size_t end = titleAgain + kRate * 3 / 2;
    const auto limit = std::chrono::steady_clock::now() + kStepLimit;
    while (ReadWhole(recording).size() / 4 < end && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_NO_FATAL_FAILURE(run.Close());

    const std::string bytes = ReadWhole(recording);
    ASSERT_GE(bytes.size() / 4, end) << "the device did not play on";
    size_t firstSound = SIZE_MAX;
    const std::string logged = ReadWhole(log);
    const std::vector<std::pair<size_t, size_t>> late = LateReads(logged);
    std::vector<Gap> gaps = FindGaps(bytes.substr(0, 4 * end), kLongestRest, firstSound);
    std::erase_if(gaps, [&late](const Gap& gap) {
        return gap.frames <= kLongestRest + LateFramesNear(late, gap.first, gap.frames);
    });
    const size_t title = FramesAt(log, "title music", 1);
    const size_t started = FramesAt(log, "game started", 1);
    const size_t left = FramesAt(log, "game left", 1);
    ASSERT_NE(firstSound, SIZE_MAX) << "nothing was heard";
    // The title's music is what starts the sound.
    EXPECT_LT(firstSound, started);
    std::string where;
    for (const Gap& gap : gaps)
        where += "\n  " + std::to_string(double(gap.frames) / kRate) + " s from frame " + std::to_string(gap.first);
    EXPECT_TRUE(gaps.empty()) << "silence in the music (title at frame " << title << ", new game at " << started
                              << ", game left at " << left << ", title again at " << titleAgain
                              << "):" << where << "\n"
                              << logged;
}

INSTANTIATE_TEST_SUITE_P(Programs, TitleReturnSound,
                         ::testing::Values(NamedProgram{"Marrowby_TOSK", MARROWBY_TOSK_TITLE_RETURN_TEST_PATH},
                                           NamedProgram{"Marrowby", MARROWBY_TITLE_RETURN_TEST_PATH}),
                         [](const ::testing::TestParamInfo<NamedProgram>& info) { return info.param.mName; });
} // namespace
