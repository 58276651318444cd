// The whole game played the way a player plays it, in both programs, with a
// real X keyboard (xdotool) on a display of the test's own: Return on the
// title menu starts a new game, the forward key rolls the ball, a toy is
// pocketed, a bomb strikes and the player plays on, the third strike opens the
// game-end menu, Return goes back to the title, and Exit then Yes ends the
// program with exit code 0, leaving "Config.ini", "ControlBindings.bnd" and
// "ConsoleMemory.txt" as the run wrote them. Keys alone cannot pocket a toy or
// meet a bomb on time, so the program's test build places the toys and the
// bombs once the keys have rolled the ball; the keys drive the menus and the
// ball.

#include "tests/app/e2e/MenuRun.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
using namespace e2e;

struct WholeGameProgram
{
    const char* mName;
    const char* mPath;
    const char* mBuildTag;     // what the bindings file names the program's input by
    const char* mBindingsFile; // each program's own, in the Config folder
};

void PrintTo(const WholeGameProgram& program, std::ostream* out)
{
    *out << program.mName;
}

class BrackwinWholeGame : public ::testing::TestWithParam<WholeGameProgram>
{
};

TEST_P(BrackwinWholeGame, TitleNewGameRollPocketStrikesGameEndTitleExitYes)
{
    const PrivateDisplay display("1024x768x24");
    if (!display.IsOpen())
        GTEST_SKIP() << "needs Xvfb";
    TempFolder home;
    const std::filesystem::path product = std::filesystem::path(home.Path()) / "My Games" / "Quendle";
    const std::filesystem::path config = product / "Config";
    // Real time, as a player has it.
    WriteConfig(product, std::string("Language: Deutsch\r\n") + kSmallWindow + "VSync: false\r\n");
    // Read into slot 4; the save at shutdown numbers it from 00.
    std::ofstream(config / "ConsoleMemory.txt", std::ios::binary) << "MemoryLine04: listconfig\r\n";
    MenuRun run(GetParam().mPath, home.Path());
    const pid_t pid = run.GetPid();
    ASSERT_GT(pid, 0);
    const std::filesystem::path& log = run.GetLog();
    Window window = 0;
    {
        const std::string failure = run.TakeKeyboard(window);
        ASSERT_TRUE(failure.empty()) << failure;
    }

    // The logo splash runs its course; then the title menu opens on New Game.
    ASSERT_TRUE(WaitForInput(pid, log, "TitleMenu", 1)) << "no title menu:\n" << ReadWhole(log);
    ASSERT_TRUE(run.Acts("Return", "Whole game: game started")) << "Return on the title menu started no game:\n"
                                                                  << ReadWhole(log);

    // Launched up at the start, the ball settles; the forward key, held,
    // rolls it.
    ASSERT_TRUE(WaitForText(pid, log, "Whole game: settled", kStepLimit)) << ReadWhole(log);
    EXPECT_EQ(ReadWhole(log).find("Whole game: rolled"), std::string::npos) << "rolled before the key";
    ASSERT_TRUE(Focus(window));
    ASSERT_TRUE(RunXdotool({"keydown", "w"}));
    const bool rolled = WaitForText(pid, log, "Whole game: rolled", kStepLimit);
    ASSERT_TRUE(RunXdotool({"keyup", "w"}));
    ASSERT_TRUE(rolled) << "the forward key did not roll the ball:\n" << ReadWhole(log);

    // A toy is pocketed, bombs strike until the third strike ends the game.
    ASSERT_TRUE(WaitForText(pid, log, "Whole game: game over with 3 strikes", kRunLimit) &&
                WaitForInput(pid, log, "GameEndMenu", 1))
        << "the game did not end in the game-end menu:\n" << ReadWhole(log);
    {
        const std::string text = ReadWhole(log);
        const size_t pocketed = text.find("Whole game: pocketed 1");
        const size_t strike = text.find("Whole game: strikes 1");
        const size_t second = text.find("Whole game: strikes 2");
        const size_t over = text.find("Whole game: game over with 3 strikes");
        EXPECT_NE(pocketed, std::string::npos) << text;
        EXPECT_NE(text.find("Whole game: explosion shown"), std::string::npos) << text;
        // The first bomb struck and the game went on.
        EXPECT_LT(pocketed, strike) << text;
        EXPECT_LT(strike, second) << text;
        EXPECT_LT(second, over) << text;
        EXPECT_EQ(CountTops(log, "GameEndMenu"), 1u) << "one game-end menu";
        EXPECT_EQ(text.find("CapsuleToy: no toy set up"), std::string::npos) << text;
    }

    // It opens on its one item, selected, which leads back to the title,
    // which opens on New Game: Options, Exit. The question opens on No.
    ASSERT_TRUE(Focus(window));
    ASSERT_TRUE(run.Opens("Return", "TitleMenu")) << "Return on the game-end menu did not go back to the title:\n"
                                                  << ReadWhole(log);
    ASSERT_TRUE(run.Selects("Down", "TitleMenu")) << ReadWhole(log);
    ASSERT_TRUE(run.Selects("Down", "TitleMenu")) << ReadWhole(log);
    ASSERT_TRUE(run.Opens("Return", "ConfirmationMenu")) << "Exit asked nothing:\n" << ReadWhole(log);
    ASSERT_TRUE(run.Selects("Left", "ConfirmationMenu")) << ReadWhole(log);
    const int status = run.EndsWith("Return");
    ASSERT_NE(status, -1) << "Yes did not end the program:\n" << ReadWhole(log);
    ASSERT_TRUE(WIFEXITED(status)) << ReadWhole(log);
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadWhole(log);
    EXPECT_NE(ReadWhole(log).find(": Exiting\r\n"), std::string::npos);

    // The user's files as the run left them: the settings kept, the bindings
    // saved for this program's input, the console's memory renumbered.
    const std::string settings = ReadWhole(config / "Config.ini");
    for (const char* line : {"Language: Deutsch", "[Video]", "Fullscreen: false", "WidthWindowed: 640",
                             "HeightWindowed: 360", "VSync: false"})
        EXPECT_NE(settings.find(line), std::string::npos) << line << "\n" << settings;
    const std::string bindings = ReadWhole(config / GetParam().mBindingsFile);
    ASSERT_GE(bindings.size(), 12u);
    EXPECT_EQ(bindings.substr(0, 4), "xbnd");
    uint32_t version = 0;
    std::memcpy(&version, bindings.data() + 4, 4);
    EXPECT_EQ(version, 5u);
    EXPECT_EQ(bindings.substr(8, 4), GetParam().mBuildTag);
    const std::string memory = ReadWhole(config / "ConsoleMemory.txt");
    EXPECT_NE(memory.find("MemoryLine00: listconfig\r\n"), std::string::npos) << memory;
    EXPECT_EQ(memory.find("MemoryLine04"), std::string::npos) << memory;
}

INSTANTIATE_TEST_SUITE_P(Programs, BrackwinWholeGame,
                         ::testing::Values(WholeGameProgram{"Marrowby_TOSK", MARROWBY_TOSK_WHOLE_GAME_TEST_PATH, "tosk",
                                                            "ControlBindings.bnd"},
                                           WholeGameProgram{"Marrowby", MARROWBY_WHOLE_GAME_TEST_PATH, "velk",
                                                            "ControlBindings_VELK.bnd"}),
                         [](const ::testing::TestParamInfo<WholeGameProgram>& info) { return info.param.mName; });
} // namespace
