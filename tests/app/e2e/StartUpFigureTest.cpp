// Each program's start-up figure, the log's "The title's first frame is on
// the screen, N seconds into start-up", is the time a player waits from the
// launch: the program is launched from a process that the test holds for
// three seconds before it loads the program (as a slow disk or a busy machine
// holds a launch). The figure is at least the process's age as the system
// records it (its start time in /proc) when the test let it go, and at most
// its age when the test saw the line.

#include "tests/app/e2e/E2ESupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace
{
using namespace e2e;

constexpr auto kHeld = std::chrono::seconds(3);

class StartUpFigure : public ::testing::TestWithParam<NamedProgram>
{
};

// The seconds since boot at which process pid started, as the system records
// it (the 22nd field of its stat file, after the name in brackets); -1 when
// unreadable.
double StartedAt(pid_t pid)
{
    const std::string stat = ReadWhole("/proc/" + std::to_string(pid) + "/stat");
    const size_t name = stat.rfind(')');
    if (name == std::string::npos)
        return -1.0;
    std::istringstream fields(stat.substr(name + 1));
    std::string field;
    for (int at = 3; at <= 22 && fields >> field; ++at)
    {
        if (at == 22)
            return std::stod(field) / double(sysconf(_SC_CLK_TCK));
    }
    return -1.0;
}

// The seconds since boot now, on the clock the system counts start times by.
double SinceBoot()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

TEST_P(StartUpFigure, CountsFromTheProcesssStartAsTheSystemRecordsIt)
{
    const PrivateDisplay display("1024x768x24");
    if (!display.IsOpen())
        GTEST_SKIP() << "needs Xvfb";
    TempFolder home;
    const std::filesystem::path product = std::filesystem::path(home.Path()) / "My Games" / "Quendle";
    WriteTestConfig(product);
    const std::filesystem::path log = product / "Logs" / "Log.txt";
    std::vector<std::string> environment = ChildEnvironment(home.Path());
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string path = GetParam().mPath;
    char* argv[] = {path.data(), nullptr};

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        // Held here, started but not yet loaded, until the test lets it go.
        raise(SIGSTOP);
        execve(path.c_str(), argv, envp.data());
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
    ASSERT_TRUE(WIFSTOPPED(status));
    const double started = StartedAt(pid);
    std::this_thread::sleep_for(kHeld);
    const double released = SinceBoot();
    kill(pid, SIGCONT);

    const std::string line = "#### The title's first frame is on the screen, ";
    const bool shown = WaitForText(pid, log, line, kStartLimit);
    const double seen = SinceBoot();
    ASSERT_NO_FATAL_FAILURE(EndAndExpectCleanExit(pid));
    const std::string text = ReadWhole(log);
    ASSERT_TRUE(shown) << text;
    ASSERT_GE(started, 0.0);
    const size_t at = text.find(line) + line.size();
    const double figure = std::stod(text.substr(at));
    EXPECT_EQ(text.substr(text.find(' ', at), 24), " seconds into start-up\r\n") << text;
    // Printed to the thousandth.
    EXPECT_GE(figure + 0.0005, released - started) << text;
    EXPECT_LE(figure - 0.0005, seen - started) << text;
}

INSTANTIATE_TEST_SUITE_P(Programs, StartUpFigure,
                         ::testing::Values(NamedProgram{"Marrowby_TOSK", MARROWBY_TOSK_PATH},
                                           NamedProgram{"Marrowby", MARROWBY_PATH}),
                         [](const ::testing::TestParamInfo<NamedProgram>& info) { return info.param.mName; });
} // namespace
