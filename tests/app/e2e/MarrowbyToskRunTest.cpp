// Starts the real program under the test's display with a temporary user
// folder and a seeded "Config.ini", waits until its log shows frames running,
// asks it to end (its window closed as a window manager would, or SIGTERM) and
// checks how it ended and what it saved.

#include "tests/app/e2e/E2ESupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace
{
using namespace e2e;

enum class EndBy
{
    CloseWindow,
    Sigterm,
};

void PrintTo(EndBy how, std::ostream* out)
{
    *out << (how == EndBy::CloseWindow ? "window closed" : "SIGTERM");
}

class MarrowbyToskRun : public ::testing::TestWithParam<EndBy>
{
};

TEST_P(MarrowbyToskRun, StartsRunsFramesAndQuitsCleanly)
{
    if (!getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    TempFolder home;
    const std::filesystem::path product = std::filesystem::path(home.Path()) / "My Games" / "Quendle";
    WriteTestConfig(product, "Language: Deutsch\r\n");
    {
        // Read into slots 5 and 7; the save at shutdown numbers them from 00.
        std::ofstream memory(product / "Config" / "ConsoleMemory.txt", std::ios::binary);
        memory << "MemoryLine05: listconfig\r\nMemoryLine07: set Video VSync \"false\"\r\n";
    }

    const pid_t pid = Spawn(MARROWBY_TOSK_PATH, home.Path());
    ASSERT_GT(pid, 0);

    const std::filesystem::path log = product / "Logs" / "Log.txt";
    bool running = false;
    int status = 0;
    bool exitedEarly = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!running && std::chrono::steady_clock::now() < end)
    {
        if (waitpid(pid, &status, WNOHANG) == pid)
        {
            exitedEarly = true;
            break;
        }
        running = ReadWhole(log).find("#### Startup throttling threshold reached.") != std::string::npos;
        if (!running)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(exitedEarly) << "the program ended by itself:\n" << ReadWhole(log);
    if (!running)
        kill(pid, SIGKILL);
    ASSERT_TRUE(running) << "no frames within the limit:\n" << ReadWhole(log);

    bool ended = false;
    if (GetParam() == EndBy::CloseWindow)
    {
        // The window's title and owner reach the display server a little after
        // the log shows frames, so the request is sent again until it is taken.
        bool windowFound = false;
        const auto closeEnd = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!ended && std::chrono::steady_clock::now() < closeEnd)
        {
            windowFound = CloseWindowOf(pid, "Quendle") || windowFound;
            ended = WaitForExit(pid, std::chrono::seconds(2), status) == 0;
        }
        if (!ended && !windowFound)
        {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            FAIL() << "the program has no window titled Quendle";
        }
    }
    else
    {
        ASSERT_EQ(kill(pid, SIGTERM), 0);
    }
    if (!ended && WaitForExit(pid, std::chrono::seconds(60), status) != 0)
    {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the program did not end when asked";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const std::string text = ReadWhole(log);
    for (const char* line : {"NBaseGame::preinit", "#### Show splash screen!!! (This needs to happen as soon as possible!)",
                             "#### Load version info.", "Quendle (0.00.0001) TOSK Game Engine (1.13.0001)",
                             "NLocMgr::SetDefaultPath", "    Default INI Load", "NLocMgr::SetLocalizedPath",
                             "NBaseGame::init", "NBaseGame::initSubSystems", "NBaseGame::postinit",
                             "#### Initialization took", "#### Startup throttling threshold reached.", ": Exiting\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;

    const std::string config = ReadWhole(product / "Config" / "Config.ini");
    for (const char* line : {"FixedEngineFPS: 30", "Language: Deutsch", "[Video]", "Fullscreen: false", "WidthWindowed: 640",
                             "HeightWindowed: 360", "VSync: false"})
        EXPECT_NE(config.find(line), std::string::npos) << line << "\n" << config;
    const std::string memory = ReadWhole(product / "Config" / "ConsoleMemory.txt");
    EXPECT_NE(memory.find("MemoryLine00: listconfig\r\n"), std::string::npos) << memory;
    EXPECT_NE(memory.find("MemoryLine01: set Video VSync \"false\"\r\n"), std::string::npos) << memory;
    EXPECT_EQ(memory.find("MemoryLine05"), std::string::npos) << memory;
    // Only values that differ from their defaults are written.
    for (const char* key : {"MinGameFPS", "DoLogging", "Volume", "WidthFullscreen"})
        EXPECT_EQ(config.find(key), std::string::npos) << key << "\n" << config;
}

INSTANTIATE_TEST_SUITE_P(EndRequests, MarrowbyToskRun, ::testing::Values(EndBy::CloseWindow, EndBy::Sigterm),
                         [](const ::testing::TestParamInfo<EndBy>& info) {
                             return info.param == EndBy::CloseWindow ? "WindowClosed" : "Sigterm";
                         });
} // namespace
