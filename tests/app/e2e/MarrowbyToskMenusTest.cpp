// Drives the menus of the real program with a real X keyboard (xdotool): the
// logo splash is skipped with Escape, the title menu opens, Down and Return
// open the options, Escape comes back, and Exit then Yes ends the program
// with exit code 0; and a game started from the title is paused with Escape
// and left for the title again. A test build of the program logs the top
// menu and what a new game spawned.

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

// The test program in its own user folder with a small window, in real time
// (no fixed engine rate): the logo lasts its 4.5 s and a held key repeats
// after its delay, as for a player. Killed when left running.
class MenuRun
{
public:
    MenuRun()
    {
        std::filesystem::create_directories(mProduct / "Config");
        {
            std::ofstream config(mProduct / "Config" / "Config.ini", std::ios::binary);
            config << "DoLogging: true\r\n[Video]\r\nFullscreen: false\r\nWidthWindowed: 640\r\nHeightWindowed: 360\r\n";
        }
        mPid = Spawn(MARROWBY_TOSK_MENU_TEST_PATH, mHome.Path());
    }
    ~MenuRun() { Stop(); }

    void Stop()
    {
        if (mPid <= 0)
            return;
        Kill(mPid);
        mPid = -1;
    }

    // Frames run, the window has the focus, the logo splash began and Escape
    // skipped it for the title menu; else the reason, with the log.
    std::string ReachTitle() const
    {
        if (mPid <= 0)
            return "not started";
        if (!WaitForText(mPid, mLog, "#### Startup throttling threshold reached.", std::chrono::seconds(90)))
            return "no frames:\n" + ReadWhole(mLog);
        const Window window = WaitForWindowOf(mPid, "Quendle", std::chrono::seconds(30));
        if (window == 0)
            return "no window titled Quendle";
        if (!RunXdotool({"windowfocus", std::to_string(window)}))
            return "no focus";
        if (!WaitForText(mPid, mLog, "Menu test: logo began", std::chrono::seconds(30)))
            return "no logo splash:\n" + ReadWhole(mLog);
        if (!Tap("Escape") || !WaitForTop(mPid, mLog, "TitleMenu", 1))
            return "no title menu:\n" + ReadWhole(mLog);
        return "";
    }

    // Return on the selected Exit opens the question (its count-th), whose Yes
    // ends the program; the exit status, or the reason it did not end.
    std::string ExitWithYes(size_t count, int& status)
    {
        if (!Tap("Return") || !WaitForTop(mPid, mLog, "ConfirmationMenu", count))
            return "Exit asked nothing:\n" + ReadWhole(mLog);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // The question opens on No.
        if (!Tap("Left") || !Tap("Return"))
            return "no keys";
        if (WaitForExit(mPid, std::chrono::seconds(60), status) != 0)
            return "Yes did not end the program:\n" + ReadWhole(mLog);
        mPid = -1;
        return "";
    }

    pid_t GetPid() const { return mPid; }
    const std::filesystem::path& GetLog() const { return mLog; }

private:
    TempFolder mHome;
    std::filesystem::path mProduct = std::filesystem::path(mHome.Path()) / "My Games" / "Quendle";
    std::filesystem::path mLog = mProduct / "Logs" / "Log.txt";
    pid_t mPid = -1;
};

TEST(MarrowbyToskMenus, SplashSkippedTitleOptionsAndBackThenExitYesQuits)
{
    const PrivateDisplay display;
    if (!display.IsOpen())
        GTEST_SKIP() << "needs Xvfb";
    MenuRun run;
    const pid_t pid = run.GetPid();
    const std::filesystem::path& log = run.GetLog();
    {
        const std::string failure = run.ReachTitle();
        ASSERT_TRUE(failure.empty()) << failure;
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
    ASSERT_TRUE(WaitForTop(pid, log, "OptionsMenu", 1)) << "Down and Return did not open the options:\n"
                                                       << ReadWhole(log);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(Tap("Escape"));
    ASSERT_TRUE(WaitForTop(pid, log, "TitleMenu", 2)) << "Escape did not return to the title:\n" << ReadWhole(log);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    // Options is still selected; Exit is the next one.
    ASSERT_TRUE(Tap("Down"));
    int status = 0;
    {
        const std::string failure = run.ExitWithYes(1, status);
        ASSERT_TRUE(failure.empty()) << failure;
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(ReadWhole(log).find(": Exiting\r\n"), std::string::npos);
}

// The way a player leaves a game: New Game from the title spawns the game's
// entities, Escape pauses, Title and Yes go back to the title, and Exit then
// Yes ends the program with exit code 0.
TEST(MarrowbyToskMenus, NewGameThenPauseAndTitleThenExitQuits)
{
    const PrivateDisplay display;
    if (!display.IsOpen())
        GTEST_SKIP() << "needs Xvfb";
    MenuRun run;
    const pid_t pid = run.GetPid();
    const std::filesystem::path& log = run.GetLog();
    {
        const std::string failure = run.ReachTitle();
        ASSERT_TRUE(failure.empty()) << failure;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    // New Game is selected first.
    ASSERT_TRUE(Tap("Return"));
    ASSERT_TRUE(WaitForText(pid, log, "Menu test: game started with", std::chrono::seconds(30)) &&
                WaitForTop(pid, log, "none", 1))
        << "New Game started no game:\n" << ReadWhole(log);
    EXPECT_NE(ReadWhole(log).find("Menu test: game started with player world tree"), std::string::npos)
        << ReadWhole(log);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));

    ASSERT_TRUE(Tap("Escape"));
    ASSERT_TRUE(WaitForTop(pid, log, "PauseMenu", 1)) << "Escape did not pause the game:\n" << ReadWhole(log);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Resume, Options, Title; the question opens on No.
    ASSERT_TRUE(Tap("Down"));
    ASSERT_TRUE(Tap("Down"));
    ASSERT_TRUE(Tap("Return"));
    ASSERT_TRUE(WaitForTop(pid, log, "ConfirmationMenu", 1)) << "Title asked nothing:\n" << ReadWhole(log);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(Tap("Left"));
    ASSERT_TRUE(Tap("Return"));
    ASSERT_TRUE(WaitForTop(pid, log, "TitleMenu", 2)) << "Yes did not return to the title:\n" << ReadWhole(log);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    // New Game, Options, Exit.
    ASSERT_TRUE(Tap("Down"));
    ASSERT_TRUE(Tap("Down"));
    int status = 0;
    {
        const std::string failure = run.ExitWithYes(2, status);
        ASSERT_TRUE(failure.empty()) << failure;
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
} // namespace
