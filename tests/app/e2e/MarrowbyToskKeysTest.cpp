// Drives the real program with a real X keyboard (xdotool): the grave key
// opens the console, a typed line and Return run it, Alt+Enter switches the
// window mode and Alt+F4 (or the window's close button) ends the program; the
// settings, the console history and the bindings file are checked afterwards.

#include "tests/app/e2e/E2ESupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>

namespace
{
using namespace e2e;

enum class EndBy
{
    AltF4,
    CloseWindow,
};

void PrintTo(EndBy how, std::ostream* out)
{
    *out << (how == EndBy::AltF4 ? "Alt+F4" : "window closed");
}

class MarrowbyToskKeys : public ::testing::TestWithParam<EndBy>
{
protected:
    // Holds the keys long enough for a slow frame's poll to see them down.
    static bool Press(const char* keys)
    {
        return RunXdotool({"keydown", keys, "sleep", "0.4", "keyup", keys});
    }
};

TEST_P(MarrowbyToskKeys, KeysOpenTheConsoleRunALineAndEndTheProgram)
{
    // A small screen keeps fullscreen frames of the render path quick in
    // software OpenGL, so that a press spans frames.
    const PrivateDisplay display("1024x768x24");
    if (!display.IsOpen())
        GTEST_SKIP() << "needs Xvfb";
    TempFolder home;
    const std::filesystem::path product = std::filesystem::path(home.Path()) / "My Games" / "Quendle";
    const std::filesystem::path config = product / "Config";
    std::filesystem::create_directories(config);
    {
        std::ofstream file(config / "Config.ini", std::ios::binary);
        file << "DoLogging: true\r\nFixedEngineFPS: 30\r\n[Video]\r\nFullscreen: false\r\nWidthWindowed: 640\r\n"
                "HeightWindowed: 360\r\n";
    }
    const pid_t pid = Spawn(MARROWBY_TOSK_PATH, home.Path());
    ASSERT_GT(pid, 0);
    const std::filesystem::path log = product / "Logs" / "Log.txt";
    auto stop = [pid] {
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
    };
    if (!WaitForText(pid, log, "#### Startup throttling threshold reached.", std::chrono::seconds(90)))
    {
        stop();
        FAIL() << "no frames:\n" << ReadWhole(log);
    }
    const Window window = WaitForWindowOf(pid, "Quendle", std::chrono::seconds(30));
    if (window == 0)
    {
        stop();
        FAIL() << "no window titled Quendle";
    }
    const std::string id = std::to_string(window);
    ASSERT_TRUE(RunXdotool({"windowfocus", id}));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // The first run wrote the default bindings.
    const std::string bindings = ReadWhole(config / "ControlBindings.bnd");
    ASSERT_GE(bindings.size(), 12u);
    EXPECT_EQ(bindings.substr(0, 12), std::string("xbnd\x05\0\0\0tosk", 12));

    ASSERT_TRUE(Press("grave"));
    ASSERT_TRUE(RunXdotool({"type", "--delay", "60", "set Video VSync false"}));
    ASSERT_TRUE(Press("Return"));
    if (!WaitForText(pid, config / "ConsoleMemory.txt", "set Video VSync false", std::chrono::seconds(30)))
    {
        stop();
        FAIL() << "the typed line did not run:\n" << ReadWhole(log);
    }
    EXPECT_NE(ReadWhole(config / "Config.ini").find("VSync: false"), std::string::npos);

    ASSERT_TRUE(Press("alt+Return"));
    if (!WaitForText(pid, log, "************************** Alt + Enter **************************",
                     std::chrono::seconds(30)))
    {
        stop();
        FAIL() << "Alt+Enter was not seen:\n" << ReadWhole(log);
    }

    int status = 0;
    if (GetParam() == EndBy::AltF4)
    {
        ASSERT_TRUE(RunXdotool({"windowfocus", id}));
        ASSERT_TRUE(Press("alt+F4"));
    }
    else
    {
        EXPECT_TRUE(CloseWindowOf(pid, "Quendle"));
    }
    if (WaitForExit(pid, std::chrono::seconds(60), status) != 0)
    {
        stop();
        FAIL() << "the program did not end:\n" << ReadWhole(log);
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const std::string settings = ReadWhole(config / "Config.ini");
    EXPECT_NE(settings.find("VSync: false"), std::string::npos) << settings;
    // Alt+Enter went to fullscreen, the default, which is not written.
    EXPECT_EQ(settings.find("Fullscreen"), std::string::npos) << settings;
    EXPECT_NE(ReadWhole(config / "ConsoleMemory.txt").find("MemoryLine00: set Video VSync false\r\n"),
              std::string::npos);
    EXPECT_EQ(ReadWhole(config / "ControlBindings.bnd"), bindings);
    EXPECT_NE(ReadWhole(log).find(": Exiting\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(EndRequests, MarrowbyToskKeys, ::testing::Values(EndBy::AltF4, EndBy::CloseWindow),
                         [](const ::testing::TestParamInfo<EndBy>& info) {
                             return info.param == EndBy::AltF4 ? "AltF4" : "WindowClosed";
                         });
} // namespace
