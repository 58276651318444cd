// A request to end the program that comes while a message box waits for a
// person. A player's run (the unattended switches unset, for this program
// only) without "BrackwinHeavy.npk" shows a "No stream source" box for each
// file it holds, one after another. The player closes the first; the request
// comes while the next is up. The box goes, no further box is shown, and the
// program ends by itself with exit code 0, having written the player's files.

#include "tests/app/e2e/OrderlyEnd.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace
{
using namespace e2e;

struct BoxCase
{
    std::string mName;
    const char* mProgram;
    const char* mBindingsFile;
    int mSignal;
};

void PrintTo(const BoxCase& run, std::ostream* out)
{
    *out << run.mName;
}

const std::string kBoxShown = "Message box \"Error\" shown: it waits for the player.\r\n";
const std::string kNoSource = "Error: No stream source was found containing file ";

// Waits for the count-th box: its log line, then its window on the display.
// The program shows a box only once the one before has ended.
Window WaitForBox(pid_t pid, Display* server, const std::filesystem::path& log, size_t count)
{
    if (!WaitForCount(pid, log, kBoxShown, count, kStartLimit))
        return 0;
    XWindowAttributes place = {};
    return WaitForTopLevel(server, "Error", place, kStepLimit);
}

// Waits until the display shows no box; false when one stays.
bool WaitUntilNoBox(Display* server)
{
    const auto end = std::chrono::steady_clock::now() + kStepLimit;
    XWindowAttributes place = {};
    while (WaitForTopLevel(server, "Error", place, std::chrono::seconds(0)) != 0)
    {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

class QuitWhileABoxWaits : public ::testing::TestWithParam<BoxCase>
{
};

TEST_P(QuitWhileABoxWaits, EndsTheBoxAndTheProgram)
{
    const BoxCase& run = GetParam();
    const PrivateDisplay display;
    if (!display.IsOpen())
        GTEST_SKIP() << "needs Xvfb";
    const SeededHome home;
    const std::filesystem::path& log = home.mLog;
    const std::string& errors = home.mErrors;
    const std::filesystem::path program =
        MakeRunFolder(home.mHome.Path(), run.mProgram, [](const std::filesystem::path& file) {
            return IsProgramData(file) && file.filename() != "BrackwinHeavy.npk";
        });
    const pid_t pid =
        Spawn(program.string(), ChildEnvironment(home.mHome.Path(), {"VELK_UNATTENDED=", "CI="}), errors);
    ASSERT_GT(pid, 0);
    Display* server = OpenTestDisplay();
    ASSERT_NE(server, nullptr);

    const Window first = WaitForBox(pid, server, log, 1);
    if (first == 0)
    {
        XCloseDisplay(server);
        Kill(pid);
        FAIL() << "no first box:\n" << ReadWhole(log) << ReadWhole(errors);
    }
    // The player closes it, as a window manager's close button does: the next comes.
    RequestClose(server, first);
    if (WaitForBox(pid, server, log, 2) == 0)
    {
        XCloseDisplay(server);
        Kill(pid);
        FAIL() << "no second box:\n" << ReadWhole(log) << ReadWhole(errors);
    }
    kill(pid, run.mSignal);
    ExpectEndsByItself(pid, home, "while a box waited");
    EXPECT_TRUE(WaitUntilNoBox(server)) << "its box outlived it";
    XCloseDisplay(server);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(CountOf(log, kBoxShown), 2u) << ReadWhole(log);
    // The boxes asked for after the request are said, not shown.
    EXPECT_GT(CountOf(errors, kNoSource), 2u) << ReadWhole(errors);
    ExpectPlayersFilesWritten(home, run.mBindingsFile);
}

std::vector<BoxCase> Cases()
{
    const struct
    {
        const char* name;
        int signal;
    } signals[] = {{"Sigterm", SIGTERM}, {"Sigint", SIGINT}, {"Sighup", SIGHUP}};
    std::vector<BoxCase> cases;
    for (const ProgramFiles& program : kProgramFiles)
    {
        for (const auto& signal : signals)
            cases.push_back({std::string(program.mName) + "_" + signal.name, program.mPath, program.mBindingsFile,
                             signal.signal});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, QuitWhileABoxWaits, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<BoxCase>& info) { return info.param.mName; });
} // namespace
