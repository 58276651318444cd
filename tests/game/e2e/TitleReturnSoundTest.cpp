// The music as a player hears it through a game's course, in both programs,
// recorded by SDL's "disk" audio driver (the test build of each program says
// how many frames the device had played at each change): the title's music,
// Return on the title menu for a new game and its music, the game lost, Return
// on the game-end menu back to the title and its music again. The player has
// turned the sound effects down to nothing, so the music is heard alone.
//
// "Glad_Full", the game's music, stops when the world is unloaded, and
// "Glad_Bass", the title's, starts when the title screen is entered: between
// the two the recording is quiet (both channels below 256) for longer than any
// rest of either music (a fifth of an eighth, 0.045 s, less the notes'
// release), twice over. Each change is heard within what the mixer had
// written ahead of the device when it was made: at most the bus's buffer (the
// default StreamLength, 0.32 s) and one read of the device. The two musics
// are told apart by their drums: the game's plays a hi-hat on every eighth,
// whose noise lifts the second difference of the samples in some block of
// 1024 frames to about the stretch's own level, where the title's bass line
// alone keeps it near a hundredth of it; a block that touches digital silence
// is left out, since the edges of a late read's silence are as sharp as a
// hi-hat. Elsewhere no stretch is quiet for
// that long by more than what the device played as silence where the mixer
// fell behind it (1024 frames a late read, counted within half a second of
// the quiet: the test build watches the count on a thread of its own, so a
// new game that keeps a busy machine's main thread for seconds does not move
// the count away from the silence).

#include "tests/app/e2e/MenuRun.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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
// What the mixer may have written ahead of the device: the bus's buffer and a read.
constexpr size_t kAhead = kRate * 32 / 100 + kDeviceReadFrames;
// Between the bass line alone (about 0.01) and the hi-hats (about 1).
constexpr double kHiHat = 0.04;
// Frames of digital silence that make a stretch of it: a late read's silence
// is as short as the part of a read the writer had not reached, a frame or
// two at times, while music loud enough to hear passes zero within a frame.
constexpr size_t kSilentRun = 2;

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

// The recording: 16-bit stereo frames.
class Recording
{
public:
    explicit Recording(std::string bytes) : mBytes(std::move(bytes)) {}

    size_t Frames() const { return mBytes.size() / 4; }

    int Sample(size_t frame, size_t channel) const
    {
        const size_t at = 4 * frame + 2 * channel;
        return int16_t(uint16_t(uint8_t(mBytes[at]) | uint8_t(mBytes[at + 1]) << 8));
    }

    bool Quiet(size_t frame) const
    {
        for (size_t channel = 0; channel < 2; ++channel)
        {
            const int sample = Sample(frame, channel);
            if (sample >= kQuiet || sample <= -kQuiet)
                return false;
        }
        return true;
    }

    // The first frame at or after from that is not quiet; the end when none is.
    size_t FirstSound(size_t from) const
    {
        while (from < Frames() && Quiet(from))
            ++from;
        return from;
    }

    // The largest root mean square of the second difference of a block of
    // 1024 frames in [from, to), over the root mean square of the whole
    // stretch (both channels averaged): the share of its sound that is noise
    // as high as a hi-hat's. Blocks whose differences reach into a stretch of
    // digital silence are left out.
    double HiHatShare(size_t from, size_t to) const
    {
        to = std::min(to, Frames());
        const auto mono = [this](size_t frame) { return 0.5 * (Sample(frame, 0) + Sample(frame, 1)); };
        const std::vector<bool> silent = SilentStretches(from, to);
        double level = 0.0;
        double loudest = 0.0;
        for (size_t block = from; block + kDeviceReadFrames <= to; block += kDeviceReadFrames)
        {
            double difference = 0.0;
            bool touchesSilence = false;
            for (size_t f = block; f < block + kDeviceReadFrames; ++f)
            {
                level += mono(f) * mono(f);
                if (f >= from + 2)
                {
                    const double d = mono(f) - 2.0 * mono(f - 1) + mono(f - 2);
                    difference += d * d;
                    touchesSilence = touchesSilence || silent[f - from] || silent[f - 1 - from] || silent[f - 2 - from];
                }
            }
            if (!touchesSilence)
                loudest = std::max(loudest, difference);
        }
        if (level <= 0.0 || to <= from)
            return 0.0;
        return std::sqrt(loudest / double(kDeviceReadFrames)) / std::sqrt(level / double(to - from));
    }

private:
    // For each frame of [from, to): whether it lies in a run of at least
    // kSilentRun frames whose samples are all 0.
    std::vector<bool> SilentStretches(size_t from, size_t to) const
    {
        std::vector<bool> silent(to > from ? to - from : 0, false);
        for (size_t f = from; f < to;)
        {
            const size_t start = f;
            while (f < to && Sample(f, 0) == 0 && Sample(f, 1) == 0)
                ++f;
            if (f - start >= kSilentRun)
                std::fill(silent.begin() + long(start - from), silent.begin() + long(f - from), true);
            f = std::max(f, start + 1);
        }
        return silent;
    }

    std::string mBytes;
};

// A quiet stretch: its first frame and its length.
struct Gap
{
    size_t first = 0;
    size_t frames = 0;
    size_t End() const { return first + frames; }
};

// The stretches of more than kLongestRest quiet frames in [from, to).
std::vector<Gap> FindGaps(const Recording& recording, size_t from, size_t to)
{
    std::vector<Gap> gaps;
    to = std::min(to, recording.Frames());
    for (size_t f = from; f < to;)
    {
        if (!recording.Quiet(f))
        {
            ++f;
            continue;
        }
        const size_t start = f;
        while (f < to && recording.Quiet(f))
            ++f;
        if (f - start > kLongestRest)
            gaps.push_back(Gap{start, f - start});
    }
    return gaps;
}

// The device reads that played silence because the mixer came late, as the
// test build logged them: each count with the frames played when its watch
// saw the count grow.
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

// The gaps in [from, to) that the late reads near them do not explain.
std::vector<Gap> UnexplainedGaps(const Recording& recording, size_t from, size_t to,
                                 const std::vector<std::pair<size_t, size_t>>& late)
{
    std::vector<Gap> gaps = FindGaps(recording, from, to);
    std::erase_if(gaps, [&late](const Gap& gap) {
        size_t explained = 0;
        for (const auto& [at, count] : late)
        {
            if (at + kRate / 2 >= gap.first && at <= gap.End() + kRate / 2)
                explained += count * kDeviceReadFrames;
        }
        return gap.frames <= kLongestRest + explained;
    });
    return gaps;
}

std::string Describe(const std::vector<Gap>& gaps)
{
    std::string where;
    for (const Gap& gap : gaps)
        where += "\n  " + std::to_string(double(gap.frames) / kRate) + " s from frame " + std::to_string(gap.first);
    return where;
}

// Waits until the recording holds frames frames, or the step's time is up.
Recording RecordedUpTo(const std::string& path, size_t frames)
{
    const auto limit = std::chrono::steady_clock::now() + kStepLimit;
    while (ReadWhole(path).size() / 4 < frames && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return Recording(ReadWhole(path));
}

TEST_P(TitleReturnSound, GladFullStopsWhenTheWorldIsUnloadedAndGladBassStartsAtTheTitle)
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
    // Half a second of the title's music before the game's.
    const size_t title = FramesAt(log, "title music", 1);
    ASSERT_NE(title, SIZE_MAX) << ReadWhole(log);
    {
        const auto limit = std::chrono::steady_clock::now() + kStepLimit;
        size_t heard = SIZE_MAX;
        for (;;)
        {
            const Recording sofar(ReadWhole(recording));
            heard = sofar.FirstSound(title);
            if ((heard < sofar.Frames() && sofar.Frames() >= heard + kRate / 2) ||
                std::chrono::steady_clock::now() >= limit)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_LT(heard, title + kAhead + kRate) << "the title's music is not heard";
    }
    ASSERT_TRUE(run.Acts("Return", "Title return: game started at ")) << "no new game:\n" << ReadWhole(log);
    ASSERT_TRUE(WaitForText(pid, log, "Title return: game lost at ", kStepLimit)) << ReadWhole(log);
    ASSERT_TRUE(WaitForInput(pid, log, "GameEndMenu", 1)) << "no game-end menu:\n" << ReadWhole(log);
    ASSERT_TRUE(run.Opens("Return", "TitleMenu")) << "not back to the title:\n" << ReadWhole(log);

    // A second and a half of the title's music again.
    const size_t titleAgain = FramesAt(log, "title music", 2);
    ASSERT_NE(titleAgain, SIZE_MAX) << ReadWhole(log);
    const size_t end = titleAgain + kAhead + kRate * 3 / 2;
    const Recording played = RecordedUpTo(recording, end);
    ASSERT_NO_FATAL_FAILURE(run.Close());
    ASSERT_GE(played.Frames(), end) << "the device did not play on";

    const std::string logged = ReadWhole(log);
    const std::vector<std::pair<size_t, size_t>> late = LateReads(logged);
    const size_t started = FramesAt(log, "game started", 1);
    const size_t left = FramesAt(log, "game left", 1);
    ASSERT_NE(left, SIZE_MAX) << logged;
    const std::string when = "(title at frame " + std::to_string(title) + ", new game at " + std::to_string(started) +
                             ", game left at " + std::to_string(left) + ", title again at " +
                             std::to_string(titleAgain) + ")";
    const size_t heard = played.FirstSound(title);
    ASSERT_LT(heard + kRate / 4, started) << when;

    // The title's bass line alone, then the game's music with its drums.
    EXPECT_LT(played.HiHatShare(heard, started), kHiHat) << when;
    EXPECT_GT(played.HiHatShare(started + kAhead, left), kHiHat) << when;
    EXPECT_EQ(Describe(UnexplainedGaps(played, heard, left, late)), "") << when;

    // Quiet from the unload on, until the title's music starts.
    std::vector<Gap> quiet = FindGaps(played, left, titleAgain + kAhead);
    ASSERT_FALSE(quiet.empty()) << "the game's music plays on after the world is unloaded " << when;
    const Gap gap = *std::max_element(quiet.begin(), quiet.end(),
                                      [](const Gap& a, const Gap& b) { return a.frames < b.frames; });
    EXPECT_LE(gap.first, left + kAhead) << "the game's music stops after the unload " << when;
    EXPECT_GE(gap.End(), titleAgain) << "music before the title " << when;
    EXPECT_LE(gap.End(), titleAgain + kAhead) << "the title's music starts late " << when;

    // Then the title's bass line alone, without a break.
    EXPECT_LT(played.HiHatShare(gap.End(), end), kHiHat) << when;
    EXPECT_EQ(Describe(UnexplainedGaps(played, gap.End(), end, late)), "") << when << "\n" << logged;
}

INSTANTIATE_TEST_SUITE_P(Programs, TitleReturnSound,
                         ::testing::Values(NamedProgram{"Marrowby_TOSK", MARROWBY_TOSK_TITLE_RETURN_TEST_PATH},
                                           NamedProgram{"Marrowby", MARROWBY_TITLE_RETURN_TEST_PATH}),
                         [](const ::testing::TestParamInfo<NamedProgram>& info) { return info.param.mName; });
} // namespace
