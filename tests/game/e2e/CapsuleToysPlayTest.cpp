// Plays a scripted game in the real program: fruit toys dropped into pockets
// are pocketed by the radars, bombs explode with their fireball and strike
// the player, and the third strike ends the game with the game-end menu.

#include "tests/app/e2e/E2ESupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace
{
using namespace e2e;

TEST(CapsuleToysPlay, ToysArePocketedBombsStrikeAndTheThirdStrikeOpensTheGameEndMenu)
{
    if (!getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    TempFolder home;
    const std::filesystem::path product = std::filesystem::path(home.Path()) / "My Games" / "Quendle";
    WriteTestConfig(product);
    const pid_t pid = Spawn(MARROWBY_TOSK_TOYS_TEST_PATH, home.Path());
    ASSERT_GT(pid, 0);
    const std::filesystem::path log = product / "Logs" / "Log.txt";
    const bool over = WaitForText(pid, log, "Toys test: GameEndMenu open", kRunLimit);
    ASSERT_NO_FATAL_FAILURE(EndAndExpectCleanExit(pid));
    const std::string text = ReadWhole(log);
    ASSERT_TRUE(over) << text;

    const size_t pocketed = text.find("Toys test: pocketed 3");
    const size_t firstStrike = text.find("Toys test: strikes 1");
    ASSERT_NE(pocketed, std::string::npos) << text;
    ASSERT_NE(firstStrike, std::string::npos) << text;
    EXPECT_LT(pocketed, firstStrike);
    EXPECT_NE(text.find("Toys test: explosion shown"), std::string::npos) << text;
    EXPECT_NE(text.find("Toys test: strikes 2"), std::string::npos) << text;
    const size_t gameOver = text.find("Toys test: game over with 3 strikes");
    ASSERT_NE(gameOver, std::string::npos) << text;
    const size_t endMenu = text.find("Toys test: GameEndMenu open, victory 0");
    ASSERT_NE(endMenu, std::string::npos) << text;
    EXPECT_GT(endMenu, gameOver);
    EXPECT_EQ(text.find("CapsuleToy: no toy set up"), std::string::npos) << text;
}
} // namespace
