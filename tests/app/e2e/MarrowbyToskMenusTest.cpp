// Drives the menus of the real program with a real X keyboard (xdotool): the
// logo splash is skipped with Escape, the title menu opens, Down and Return
// open the options, Escape comes back, and Exit then Yes ends the program
// with exit code 0. A test build of the program logs the top menu.

#include "tests/app/e2e/E2ESupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>

namespace
{
using namespace e2e;

// Counts the lines saying that menu became the top one.
size_t CountTops(const std::filesystem::path& log, const char* menu)
{
    const std::string text = ReadWhole(log);
    const std::string line = std::string("Menu test: top is ") + menu + "\r\n";
    size_t count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++count;
    return count;
}

// Waits until menu has become the top menu count times.
bool WaitForTop(pid_t pid, const std::filesystem::path& log, const char* menu, size_t count)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    while (std::chrono::steady_clock::now() < end)
    {
        if (CountTops(log, menu) >= count)
            return true;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// A tap short enough not to repeat, long enough for a frame's poll to see.
bool Tap(const char* key)
{
    const bool done = RunXdotool({"keydown", key, "sleep", "0.15", "keyup", key});
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    return done;
}

TEST(MarrowbyToskMenus, SplashSkippedTitleOptionsAndBackThenExitYesQuits)
{
    const PrivateDisplay display;
    if (!display.IsOpen())
        GTEST_SKIP() << "needs Xvfb";
    TempFolder home;
    const std::filesystem::path product = std::filesystem::path(home.Path()) / "My Games" / "Quendle";
    {
        // Real time (no fixed engine rate): the logo lasts its 4.5 s and a
        // held key repeats after its delay, as for a player.
        std::filesystem::create_directories(product / "Config");
        std::ofstream config(product / "Config" / "Config.ini", std::ios::binary);
        config << "DoLogging: true\r\n[Video]\r\nFullscreen: false\r\nWidthWindowed: 640\r\nHeightWindowed: 360\r\n";
    }
    const pid_t pid = Spawn(MARROWBY_TOSK_MENU_TEST_PATH, home.Path());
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
    ASSERT_TRUE(RunXdotool({"windowfocus", std::to_string(window)}));
    if (!WaitForText(pid, log, "Menu test: logo began", std::chrono::seconds(30)))
    {
        stop();
        FAIL() << "no logo splash:\n" << ReadWhole(log);
    }
    ASSERT_TRUE(Tap("Escape"));
    if (!WaitForTop(pid, log, "TitleMenu", 1))
    {
        stop();
        FAIL() << "no title menu:\n" << ReadWhole(log);
    }
    {
        const std::string text = ReadWhole(log);
        const size_t ended = text.find("Menu test: logo ended after ");
        ASSERT_NE(ended, std::string::npos) << text;
        const float seconds = std::stof(text.substr(ended + 28));
        EXPECT_LT(seconds, 4.4f) << "Escape cut the 4.5 s logo short";
        EXPECT_LT(ended, text.find("Menu test: top is TitleMenu")) << "the title follows the splash";
    }
    EXPECT_EQ(CountTops(log, "PauseMenu"), 0u) << "the skipping Escape paused nothing";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    ASSERT_TRUE(Tap("Down"));
    ASSERT_TRUE(Tap("Return"));
    if (!WaitForTop(pid, log, "OptionsMenu", 1))
    {
        stop();
        FAIL() << "Down and Return did not open the options:\n" << ReadWhole(log);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(Tap("Escape"));
    if (!WaitForTop(pid, log, "TitleMenu", 2))
    {
        stop();
        FAIL() << "Escape did not return to the title:\n" << ReadWhole(log);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    // Options is still selected; Exit is the next one. The question opens on No.
    ASSERT_TRUE(Tap("Down"));
    ASSERT_TRUE(Tap("Return"));
    if (!WaitForTop(pid, log, "ConfirmationMenu", 1))
    {
        stop();
        FAIL() << "Exit asked nothing:\n" << ReadWhole(log);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(Tap("Left"));
    ASSERT_TRUE(Tap("Return"));

    int status = 0;
    if (WaitForExit(pid, std::chrono::seconds(60), status) != 0)
    {
        stop();
        FAIL() << "Yes did not end the program:\n" << ReadWhole(log);
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(ReadWhole(log).find(": Exiting\r\n"), std::string::npos);
}
} // namespace
