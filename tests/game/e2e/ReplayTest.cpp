// The recorded game (tests/game/e2e/data/RecordedGame.txt) replayed through
// the input recorder by a test build of each program. Each program plays it
// twice, once on the frames' measured time and once on a fixed engine delta
// at another speed, so the frames cut the fixed steps differently; the game's
// course and outcome, by fixed step, are the same every time and in both
// programs. No frame of play asks the heap for more than kMostAllocations
// blocks, capsule-toy drops, branches and the bomb's explosion included, and a
// steady frame asks for none; nor does a frame of a held key. An effect lives
// from its first load until its last release: the menus' underlay effect is
// there while a menu is up, gone once the last menu has closed, and loaded
// again with the menu opened again.

#include "core/BlockPool.h"
#include "tests/app/e2e/E2ESupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
using namespace e2e;

// What the recording makes of the game, step by step.
const char* const kCourse = R"(Replay: step 1319 pocketed 1
Replay: step 2332 pocketed 2
Replay: step 2380 explosion 1
Replay: step 2380 strikes 1
Replay: outcome at step 2700: playing, strikes 1, pocketed 2, explosions 1, tree pairs 5, ball 34.74 9.48 1.14
)";

// Heap allocations in one frame of play, at most, where the engine's small
// blocks are pooled: the sanitizer build takes every block from the heap so
// that it sees each one, and a spawn there asks for many. A steady frame asks
// for no block at all, in either build.
constexpr uint64_t kMostAllocations = 20;

// The figures of the "Replay allocations:" line.
struct AllocationFigures
{
    uint64_t largest = 0;
    uint64_t steadyFrames = 0;
    uint64_t steadyAllocating = 0;
};

// The figures of the "Replay after play:" line.
struct AfterPlayFigures
{
    unsigned long long heldFrames = 0, texts = 0, heldAllocations = 0, menuFrames = 0, menuAllocations = 0;
    std::string underlay; // "<open>, <closed>, <open again>"
};

bool ReadAfterPlay(const std::string& lines, AfterPlayFigures& out)
{
    const size_t at = lines.find("Replay after play: ");
    if (at == std::string::npos)
        return false;
    char open[4] = {}, closed[4] = {}, again[4] = {};
    if (std::sscanf(lines.c_str() + at,
                    "Replay after play: held key %llu frames, %llu texts, %llu allocations; menu opened again "
                    "%llu frames, %llu allocations; underlay effect open %3[a-z], closed %3[a-z], open again %3[a-z]",
                    &out.heldFrames, &out.texts, &out.heldAllocations, &out.menuFrames, &out.menuAllocations, open,
                    closed, again) != 8)
        return false;
    out.underlay = std::string(open) + ", " + closed + ", " + again;
    return true;
}

bool ReadAllocations(const std::string& lines, AllocationFigures& out)
{
    const size_t at = lines.find("Replay allocations: ");
    if (at == std::string::npos)
        return false;
    unsigned long long frames = 0, all = 0, largest = 0, steady = 0, allocating = 0;
    int step = 0;
    const int read = std::sscanf(lines.c_str() + at,
                                 "Replay allocations: %llu frames, %llu in all, largest %llu at step %d, %llu steady "
                                 "frames, %llu of them allocating",
                                 &frames, &all, &largest, &step, &steady, &allocating);
    out = {largest, steady, allocating};
    return read == 6;
}

struct ReplayRun
{
    const char* configLines; // ahead of the test's own
    const char* speed;       // VELK_REPLAY_SPEED
};

// The "Replay:" lines of one run of program, then its "Replay allocations:"
// line; its exit code in exitCode.
std::string ReplayLines(const char* program, const ReplayRun& run, int& exitCode,
                        const std::string& recording = VELK_RECORDED_GAME)
{
    TempFolder home;
    const std::filesystem::path product = std::filesystem::path(home.Path()) / "My Games" / "Quendle";
    WriteTestConfig(product, run.configLines);
    const pid_t pid = Spawn(program, ChildEnvironment(home.Path(), {"VELK_RECORDED_GAME=" + recording,
                                                                    std::string("VELK_REPLAY_SPEED=") + run.speed}));
    EXPECT_GT(pid, 0);
    int status = 0;
    if (WaitForExit(pid, kRunLimit, status) != 0)
    {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream log(ReadWhole(product / "Logs" / "Log.txt"));
    std::string lines;
    for (std::string line; std::getline(log, line);)
    {
        size_t at = line.find("Replay: ");
        if (at == std::string::npos)
            at = line.find("Replay allocations: ");
        if (at == std::string::npos)
            at = line.find("Replay after play: ");
        if (at != std::string::npos)
            lines += line.substr(at, line.find_last_not_of("\r") + 1 - at) + "\n";
    }
    return lines;
}

class Replay : public testing::TestWithParam<const char*>
{
};

TEST_P(Replay, TheRecordedGameEndsTheSameWayAtTheSameStepsWhateverTheFrames)
{
    if (!getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    const ReplayRun runs[] = {{"FixedEngineFPS: 0\r\n", "4"}, {"FixedEngineFPS: 24\r\n", "3"}};
    for (const ReplayRun& run : runs)
    {
        int exitCode = -1;
        const std::string lines = ReplayLines(GetParam(), run, exitCode);
        EXPECT_EQ(exitCode, 0) << run.configLines;
        EXPECT_EQ(lines.substr(0, lines.find("Replay allocations: ")), kCourse) << run.configLines;
        AllocationFigures figures;
        ASSERT_TRUE(ReadAllocations(lines, figures)) << lines;
        EXPECT_GT(figures.steadyFrames, 0u) << lines;
        EXPECT_EQ(figures.steadyAllocating, 0u) << run.configLines << lines;
        if (BlocksArePooled())
        {
            EXPECT_LE(figures.largest, kMostAllocations) << run.configLines << lines;
        }
        AfterPlayFigures after;
        ASSERT_TRUE(ReadAfterPlay(lines, after)) << lines;
        EXPECT_GT(after.heldFrames, 0u) << lines;
        // The Direct3D program's window gives no typed text.
        if (std::string(GetParam()) == MARROWBY_TOSK_REPLAY_TEST_PATH)
        {
            EXPECT_GT(after.texts, 0u) << lines;
        }
        EXPECT_EQ(after.heldAllocations, 0u) << run.configLines << lines;
        EXPECT_GT(after.menuFrames, 0u) << lines;
        EXPECT_EQ(after.underlay, "yes, no, yes") << run.configLines << lines;
    }
}

TEST(ReplayRecording, ARecordingThatCannotBePlayedIsLoggedAndEndsTheRun)
{
    if (!getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    const struct
    {
        const char* text;
        const char* logged;
    } cases[] = {
        {"seed 1\n60 Gameplay MoveForward\n", "Replay: line 2 is not a seed or a step, group, control and value\n"},
        {"seed 1\n60 Gameplay Fly 1\n", "Replay: the recorder plays no control Gameplay Fly\n"},
        {"60 Gameplay Jump 1\n", "Replay: the recording has no seed\n"},
    };
    for (const auto& c : cases)
    {
        TempFolder folder;
        const std::string recording = (std::filesystem::path(folder.Path()) / "Recording.txt").string();
        std::ofstream(recording, std::ios::binary) << c.text;
        int exitCode = -1;
        EXPECT_EQ(ReplayLines(MARROWBY_TOSK_REPLAY_TEST_PATH, {"", "4"}, exitCode, recording), c.logged) << c.text;
        EXPECT_EQ(exitCode, 3) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, Replay, testing::Values(MARROWBY_TOSK_REPLAY_TEST_PATH, MARROWBY_REPLAY_TEST_PATH),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return info.index == 0 ? std::string("Marrowby_TOSK") : std::string("Marrowby");
                         });
} // namespace
