// Starts the Direct3D build under the test's display with a seeded user
// folder, waits until its log shows frames on its Direct3D device, closes its
// window as a window manager would and checks that it ended cleanly with its
// device released.

#include "tests/app/e2e/E2ESupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace
{
using namespace e2e;

TEST(MarrowbyRun, StartsOnItsDirect3DDeviceRunsFramesAndQuitsCleanly)
{
    if (!getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    TempFolder home;
    const std::filesystem::path product = std::filesystem::path(home.Path()) / "My Games" / "Quendle";
    WriteTestConfig(product);
    const pid_t pid = Spawn(MARROWBY_PATH, home.Path());
    ASSERT_GT(pid, 0);
    const std::filesystem::path log = product / "Logs" / "Log.txt";
    if (!WaitForText(pid, log, "#### Startup throttling threshold reached.", std::chrono::seconds(90)))
    {
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        FAIL() << "no frames within the limit:\n" << ReadWhole(log);
    }
    int status = 0;
    bool ended = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ended && std::chrono::steady_clock::now() < end)
    {
        CloseWindowOf(pid, "Quendle");
        ended = WaitForExit(pid, std::chrono::seconds(2), status) == 0;
    }
    if (!ended)
    {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the program did not end when its window was closed:\n" << ReadWhole(log);
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string text = ReadWhole(log);
    size_t at = 0;
    for (const char* line : {" -- Init renderer", "setParams", "CheckDeviceType for backbuffer", "CreateDevice",
                             "CreateDevice returned D3D_OK", "Presenting a blank scene",
                             "#### Startup throttling threshold reached.", ": Exiting\r\n",
                             "mDevice's mCount: 0", "mInterface's mCount: 0"})
    {
        const size_t found = text.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << " (in order)\n" << text;
        if (found != std::string::npos)
            at = found;
    }
}

} // namespace
