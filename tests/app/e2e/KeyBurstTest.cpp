// A burst of keys far larger than a frame gathers, in each program: while
// the program is stopped (SIGSTOP), H goes down and stays down, X is tapped
// 2,000 times, then Shift once. Once the program goes on, the taps of X are
// forgotten, not played back one press every two frames ahead of the Shift:
// no X shows, and the first frame to read them shows H and Shift down. H
// let go reads up, and the taps of X that come after show again.

#include "tests/app/e2e/MenuRun.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{
using namespace e2e;

class KeyBurst : public ::testing::TestWithParam<NamedProgram>
{
protected:
    const PrivateDisplay mDisplay{"1024x768x24"};
    TempFolder mHome;
};

// Holds pid until SIGCONT; false when it is not stopped.
bool StopProgram(pid_t pid)
{
    kill(pid, SIGSTOP);
    int status = 0;
    return waitpid(pid, &status, WUNTRACED) == pid && WIFSTOPPED(status);
}

// How many times text stands in whole between from and to.
size_t CountBetween(const std::string& whole, const std::string& text, size_t from, size_t to)
{
    size_t count = 0;
    for (size_t at = whole.find(text, from); at != std::string::npos && at < to; at = whole.find(text, at + 1))
        ++count;
    return count;
}

TEST_P(KeyBurst, TapsBeyondWhatAFrameKeepsAreForgottenAndAKeyTappedAfterThemShowsAtOnce)
{
    if (!mDisplay.IsOpen())
        GTEST_SKIP() << "needs Xvfb";
    const std::filesystem::path product = std::filesystem::path(mHome.Path()) / "My Games" / "Quendle";
    WriteMenuConfig(product);
    MenuRun run(GetParam().mPath, mHome.Path(), {"VELK_MENU_TEST_FRAME_MS=10", "VELK_MENU_TEST_FRAME_LINES=1"});
    const std::string failure = run.ReachTitle();
    ASSERT_TRUE(failure.empty()) << failure;
    const pid_t pid = run.GetPid();
    const std::filesystem::path& log = run.GetLog();
    const std::string frame = "Menu test: frame\r\n";
    const std::string held = "Menu test: pressed H\r\n";
    const std::string shift = "Menu test: pressed Left Shift\r\n";
    const std::string tapped = "Menu test: pressed X\r\n";
    const std::string up = "Menu test: keys up\r\n";

    ASSERT_TRUE(StopProgram(pid));
    const size_t stopped = ReadWhole(log).size();
    const size_t shifts = CountOf(log, shift);
    std::vector<std::string> burst = {"keydown", "h", "key", "--delay", "0"};
    burst.insert(burst.end(), 2000, "x");
    burst.insert(burst.end(), {"key", "--delay", "6", "shift"});
    const bool sent = RunXdotool(burst);
    kill(pid, SIGCONT);
    ASSERT_TRUE(sent);
    ASSERT_TRUE(WaitForCount(pid, log, shift, shifts + 1, kStepLimit)) << ReadWhole(log);
    const std::string text = ReadWhole(log);
    const size_t shiftAt = text.find(shift, stopped);
    EXPECT_EQ(CountBetween(text, tapped, stopped, text.size()), 0u) << "X presses played back";
    // The frame under way at the stop may end before the first that reads the burst.
    EXPECT_LE(CountBetween(text, frame, stopped, shiftAt), 2u) << "frames until Shift showed";
    const size_t heldAt = text.find(held, stopped);
    ASSERT_NE(heldAt, std::string::npos) << text.substr(stopped);
    EXPECT_EQ(CountBetween(text, frame, heldAt, shiftAt), 0u) << "frames from H to Shift";

    // H let go reads up; the next taps of X show, each of them.
    const size_t ups = CountOf(log, up);
    ASSERT_TRUE(RunXdotool({"keyup", "h"}));
    ASSERT_TRUE(WaitForCount(pid, log, up, ups + 1, kStepLimit)) << ReadWhole(log);
    ASSERT_TRUE(StopProgram(pid));
    const size_t taps = CountOf(log, tapped);
    const bool tappedTwice = RunXdotool({"key", "--delay", "6", "x", "x"});
    kill(pid, SIGCONT);
    ASSERT_TRUE(tappedTwice);
    ASSERT_TRUE(WaitForCount(pid, log, tapped, taps + 2, kStepLimit)) << ReadWhole(log);
    ASSERT_NO_FATAL_FAILURE(run.Close());
}

INSTANTIATE_TEST_SUITE_P(Programs, KeyBurst,
                         ::testing::Values(NamedProgram{"Marrowby_TOSK", MARROWBY_TOSK_MENU_TEST_PATH},
                                           NamedProgram{"Marrowby", MARROWBY_MENU_TEST_PATH}),
                         [](const ::testing::TestParamInfo<NamedProgram>& info) { return info.param.mName; });
} // namespace
