// Drives the menus of the real program with a real X keyboard (xdotool): the
// logo splash is skipped with Escape, the title menu opens, Down and Return
// open the options, Escape comes back, and Exit then Yes ends the program
// with exit code 0; and a game started from the title is paused with Escape
// and left for the title again. A test build of the program logs the top
// menu, its selection and what a new game spawned.

#include "tests/app/e2e/MenuRun.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace e2e;

// The test program in its own user folder, its logo splash held until Escape
// cuts it short.
class MarrowbyToskMenus : public ::testing::Test
{
protected:
    MarrowbyToskMenus() { WriteMenuConfig(mProduct); }

    TempFolder mHome;
    std::filesystem::path mProduct = std::filesystem::path(mHome.Path()) / "My Games" / "Quendle";
};

TEST_F(MarrowbyToskMenus, SplashSkippedTitleOptionsAndBackThenExitYesQuits)
{
    const PrivateDisplay display;
    if (!display.IsOpen())
        GTEST_SKIP() << "needs Xvfb";
    MenuRun run(MARROWBY_TOSK_MENU_TEST_PATH, mHome.Path());
    const std::filesystem::path& log = run.GetLog();
    {
        const std::string failure = run.ReachTitle();
        ASSERT_TRUE(failure.empty()) << failure;
    }
    {
        const std::string text = ReadWhole(log);
        EXPECT_LT(text.find("Menu test: logo ended after "), text.find(TopLine("TitleMenu")))
            << "the title follows the splash";
    }
    EXPECT_EQ(CountTops(log, "PauseMenu"), 0u) << "the skipping Escape paused nothing";

    ASSERT_TRUE(run.Acts("Down", SelectLine("TitleMenu", 1))) << ReadWhole(log);
    ASSERT_TRUE(run.Opens("Return", "OptionsMenu")) << "Down and Return did not open the options:\n" << ReadWhole(log);
    ASSERT_TRUE(run.Opens("Escape", "TitleMenu")) << "Escape did not return to the title:\n" << ReadWhole(log);

    // Options is still selected; Exit is the next one. The question opens on No.
    ASSERT_TRUE(run.Acts("Down", SelectLine("TitleMenu", 2))) << ReadWhole(log);
    ASSERT_TRUE(run.Opens("Return", "ConfirmationMenu")) << "Exit asked nothing:\n" << ReadWhole(log);
    ASSERT_TRUE(run.Selects("Left", "ConfirmationMenu")) << ReadWhole(log);
    const int status = run.EndsWith("Return");
    ASSERT_NE(status, -1) << "Yes did not end the program:\n" << ReadWhole(log);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(ReadWhole(log).find(": Exiting\r\n"), std::string::npos);
}

// The way a player leaves a game: New Game from the title spawns the game's
// entities, Escape pauses, Title and Yes go back to the title, and Exit then
// Yes ends the program with exit code 0.
TEST_F(MarrowbyToskMenus, NewGameThenPauseAndTitleThenExitQuits)
{
    const PrivateDisplay display;
    if (!display.IsOpen())
        GTEST_SKIP() << "needs Xvfb";
    MenuRun run(MARROWBY_TOSK_MENU_TEST_PATH, mHome.Path());
    const pid_t pid = run.GetPid();
    const std::filesystem::path& log = run.GetLog();
    {
        const std::string failure = run.ReachTitle();
        ASSERT_TRUE(failure.empty()) << failure;
    }

    // New Game is selected first.
    ASSERT_TRUE(run.Acts("Return", TopLine("none"))) << "New Game closed no menu:\n" << ReadWhole(log);
    ASSERT_TRUE(WaitForText(pid, log, "Menu test: game started with", kStepLimit))
        << "New Game started no game:\n" << ReadWhole(log);
    EXPECT_NE(ReadWhole(log).find("Menu test: game started with player world tree"), std::string::npos)
        << ReadWhole(log);

    ASSERT_TRUE(run.Opens("Escape", "PauseMenu")) << "Escape did not pause the game:\n" << ReadWhole(log);
    // Resume, Options, Title; the question opens on No.
    ASSERT_TRUE(run.Acts("Down", SelectLine("PauseMenu", 1))) << ReadWhole(log);
    ASSERT_TRUE(run.Acts("Down", SelectLine("PauseMenu", 2))) << ReadWhole(log);
    ASSERT_TRUE(run.Opens("Return", "ConfirmationMenu")) << "Title asked nothing:\n" << ReadWhole(log);
    ASSERT_TRUE(run.Selects("Left", "ConfirmationMenu")) << ReadWhole(log);
    ASSERT_TRUE(run.Opens("Return", "TitleMenu")) << "Yes did not return to the title:\n" << ReadWhole(log);

    // New Game, Options, Exit.
    ASSERT_TRUE(run.Acts("Down", SelectLine("TitleMenu", 1))) << ReadWhole(log);
    ASSERT_TRUE(run.Acts("Down", SelectLine("TitleMenu", 2))) << ReadWhole(log);
    ASSERT_TRUE(run.Opens("Return", "ConfirmationMenu")) << "Exit asked nothing:\n" << ReadWhole(log);
    ASSERT_TRUE(run.Selects("Left", "ConfirmationMenu")) << ReadWhole(log);
    const int status = run.EndsWith("Return");
    ASSERT_NE(status, -1) << "Yes did not end the program:\n" << ReadWhole(log);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
} // namespace
