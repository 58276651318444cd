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

#include "tests/app/e2e/E2ESupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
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

// The menu that last became the top one, as the test build logs it.
std::string LastTop(const std::filesystem::path& log)
{
    const std::string text = ReadWhole(log);
    const std::string tag = "Menu test: top is ";
    const size_t at = text.rfind(tag);
    return at == std::string::npos ? std::string() : text.substr(at + tag.size(), text.find('\r', at) - at - tag.size());
}

// The test's own wait: longer than WaitForTop's, for a loaded machine.
bool WaitForTopLong(pid_t pid, const std::filesystem::path& log, const char* menu, size_t count)
{
    for (int i = 0; i < 4; ++i)
    {
        if (WaitForTop(pid, log, menu, count))
            return true;
    }
    return false;
}

// Taps keys on the menu that is the top one until another menu replaces it
// (a key pressed while a menu fades in may go unseen); false when it stayed.
bool TapUntilLeft(const std::filesystem::path& log, std::initializer_list<const char*> keys, const char* menu)
{
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        for (const char* key : keys)
        {
            if (!Tap(key))
                return false;
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(8);
        while (std::chrono::steady_clock::now() < end)
        {
            if (LastTop(log) != menu)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    return false;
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
    std::filesystem::create_directories(config);
    {
        // Real time, as a player has it: held keys last their seconds.
        std::ofstream(config / "Config.ini", std::ios::binary)
            << "DoLogging: true\r\nLanguage: Deutsch\r\n[Video]\r\nFullscreen: false\r\nWidthWindowed: 640\r\n"
               "HeightWindowed: 360\r\nVSync: false\r\n";
        // Read into slot 4; the save at shutdown numbers it from 00.
        std::ofstream(config / "ConsoleMemory.txt", std::ios::binary) << "MemoryLine04: listconfig\r\n";
    }
    const pid_t pid = Spawn(GetParam().mPath, home.Path());
    ASSERT_GT(pid, 0);
    const std::filesystem::path log = product / "Logs" / "Log.txt";
    auto stop = [pid] { Kill(pid); };
    std::string failure;
    const Window window = WaitUntilRunning(pid, log, "Quendle", failure);
    ASSERT_NE(window, 0u) << failure;
    ASSERT_TRUE(RunXdotool({"windowfocus", std::to_string(window)}));

    // The logo splash runs its course; then the title menu opens on New Game.
    if (!WaitForTopLong(pid, log, "TitleMenu", 1))
    {
        stop();
        FAIL() << "no title menu:\n" << ReadWhole(log);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (!TapUntilLeft(log, {"Return"}, "TitleMenu") ||
        !WaitForText(pid, log, "Whole game: game started", std::chrono::seconds(60)))
    {
        stop();
        FAIL() << "Return on the title menu started no game:\n" << ReadWhole(log);
    }

    // Launched up at the start, the ball settles; the forward key rolls it.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_EQ(ReadWhole(log).find("Whole game: rolled"), std::string::npos) << "rolled before the key";
    bool rolled = false;
    for (int attempt = 0; attempt < 4 && !rolled; ++attempt)
    {
        ASSERT_TRUE(RunXdotool({"windowfocus", std::to_string(window)}));
        ASSERT_TRUE(RunXdotool({"keydown", "w", "sleep", "2", "keyup", "w"}));
        rolled = WaitForText(pid, log, "Whole game: rolled", std::chrono::seconds(5));
    }
    if (!rolled)
    {
        stop();
        FAIL() << "the forward key did not roll the ball:\n" << ReadWhole(log);
    }

    // A toy is pocketed, bombs strike until the third strike ends the game.
    if (!WaitForText(pid, log, "Whole game: game over with 3 strikes", std::chrono::seconds(240)) ||
        !WaitForTopLong(pid, log, "GameEndMenu", 1))
    {
        stop();
        FAIL() << "the game did not end in the game-end menu:\n" << ReadWhole(log);
    }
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
        EXPECT_EQ(text.find("Menu test: top is GameEndMenu"), text.rfind("Menu test: top is GameEndMenu"))
            << "one game-end menu";
        EXPECT_EQ(text.find("CapsuleToy: no toy set up"), std::string::npos) << text;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    // It opens on its one item, which leads back to the title, which opens
    // on New Game: Options, Exit.
    ASSERT_TRUE(RunXdotool({"windowfocus", std::to_string(window)}));
    if (!TapUntilLeft(log, {"Return"}, "GameEndMenu") || !WaitForTopLong(pid, log, "TitleMenu", 2))
    {
        stop();
        FAIL() << "Return on the game-end menu did not go back to the title:\n" << ReadWhole(log);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(Tap("Down"));
    ASSERT_TRUE(Tap("Down"));
    if (!TapUntilLeft(log, {"Return"}, "TitleMenu") || LastTop(log) != "ConfirmationMenu")
    {
        stop();
        FAIL() << "Exit asked nothing:\n" << ReadWhole(log);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The question opens on No.
    ASSERT_TRUE(Tap("Left"));
    ASSERT_TRUE(Tap("Return"));
    int status = 0;
    if (WaitForExit(pid, std::chrono::seconds(90), status) != 0)
    {
        stop();
        FAIL() << "Yes did not end the program:\n" << ReadWhole(log);
    }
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
