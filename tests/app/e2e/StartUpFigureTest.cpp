// Each program's start-up figure, the log's "The title's first frame is on
// the screen, N seconds into start-up", is the time a player waits from the
// launch: the program is launched from a process that the test holds for
// three seconds before it loads the program (as a slow disk or a busy machine
// holds a launch), and the figure counts those seconds, while it is never
// more than the test's own stopwatch from just before the launch to the line.

#include "tests/app/e2e/E2ESupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using namespace e2e;

constexpr auto kHeld = std::chrono::seconds(3);

class StartUpFigure : public ::testing::TestWithParam<NamedProgram>
{
};

double Seconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

TEST_P(StartUpFigure, CountsFromTheLaunchAsTheStopwatchDoes)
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

    const auto launched = std::chrono::steady_clock::now();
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
    const auto stopped = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(kHeld);
    const auto released = std::chrono::steady_clock::now();
    kill(pid, SIGCONT);

    const std::string line = "#### The title's first frame is on the screen, ";
    const bool shown = WaitForText(pid, log, line, kStartLimit);
    const auto seen = std::chrono::steady_clock::now();
    ASSERT_NO_FATAL_FAILURE(EndAndExpectCleanExit(pid));
    const std::string text = ReadWhole(log);
    ASSERT_TRUE(shown) << text;
    const size_t at = text.find(line) + line.size();
    const double figure = std::stod(text.substr(at));
    EXPECT_EQ(text.substr(text.find(' ', at), 24), " seconds into start-up\r\n") << text;
    // Printed to the thousandth; the system counts a start in hundredths.
    EXPECT_GE(figure + 0.0005, Seconds(released - stopped)) << text;
    EXPECT_LE(figure, Seconds(seen - launched) + 0.0105) << text;
}

INSTANTIATE_TEST_SUITE_P(Programs, StartUpFigure,
                         ::testing::Values(NamedProgram{"Marrowby_TOSK", MARROWBY_TOSK_PATH},
                                           NamedProgram{"Marrowby", MARROWBY_PATH}),
                         [](const ::testing::TestParamInfo<NamedProgram>& info) { return info.param.mName; });
} // namespace
