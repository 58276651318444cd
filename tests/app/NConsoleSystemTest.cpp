/*
 * Checks how the console system ties the console to a running game: it installs itself in the
 * game's services when constructed and takes itself out when destroyed. The tests make a game,
 * register its settings, then build the system on it and drive it mostly through the services'
 * console entry, as the frame loop would. Key input comes from a fake whose answers are set
 * through globals or a lambda, and history files live in the fixture's temporary folder.
 */
#include "app/NConsoleSystem.h"

#include "app/EngineSettings.h"
#include "app/KeyCodes.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/ServiceFakes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
using NConsoleSystemTest = AppTest;

// Keys that are down and keys newly pressed are kept apart, so a test can show a key that stays
// down after its first press.
std::set<int> gHeld;
std::set<int> gPressed;

bool Held(int key)
{
    return gHeld.count(key) > 0;
}

bool Pressed(int key)
{
    return gPressed.count(key) > 0;
}

TEST_F(NConsoleSystemTest, InstallsTheConsoleIntoTheFrameLoopAndRemovesItAgain)
{
    TestGame* game = MakeGame();
    game->RegisterSettings();
    {
        // The inner scope makes the destructor run before the checks at the end, which need the
        // game alive but the console gone.
        NConsoleSystem system(*game);
        EXPECT_EQ(NConsoleSystem::GetInstalled(), &system);
        const NAppServices& services = game->GetServices();
        ASSERT_EQ(services.console, &system);
        services.console->RegisterCommands();
        EXPECT_EQ(system.GetCommands().GetCommandMap().GetCount(), 70u);

        EXPECT_FALSE(game->IsMenuBlocking());
        // Opening the console both blocks the menu and adds one pause. It is left open here, so
        // the check after the scope shows that destruction lifts the block too.
        services.console->Toggle();
        EXPECT_TRUE(game->IsMenuBlocking());
        EXPECT_EQ(game->GetPauseCount(), 1);

        ConsolePrint("through the installed console");
        // New output enters at the bottom, which is the highest line index.
        EXPECT_STREQ(system.GetConsole().GetLine(NConsole::kLineCount - 1), "through the installed console");

        services.console->Init();
        EXPECT_STREQ(system.GetConsole().GetLine(20), "VELK Base Game 1.00.0000");
    }
    EXPECT_EQ(NConsoleSystem::GetInstalled(), nullptr);
    EXPECT_EQ(game->GetServices().console, nullptr);
    EXPECT_FALSE(game->IsMenuBlocking());
    ConsolePrint("nowhere"); // no console: nothing happens
}

TEST_F(NConsoleSystemTest, KeysComeFromTheInputEntriesAndRepeatCountsDown)
{
    TestGame* game = MakeGame();
    game->RegisterSettings();
    // Static because the game keeps a pointer to the fake in its services and is not deleted in
    // this body; a local fake would be gone first.
    static FakeKeys keys;
    game->GetServices().keys = keys.Use();
    keys.held = &Held;
    keys.pressed = &Pressed;
    NConsoleSystem system(*game);
    system.GetCommands().RegisterConsoleCommands();
    game->GetServices().console->Toggle();

    gHeld = {kKeyUp};
    gPressed = {kKeyUp};
    // A fresh press counts at once and starts the repeat timer. While the key is merely held,
    // KeyRepeat answers false until CountDown has brought the timer to zero; 0.3 is enough for
    // that, and the next call is true again.
    EXPECT_TRUE(system.GetConsole().KeyRepeat(kKeyUp));
    gPressed.clear();
    EXPECT_FALSE(system.GetConsole().KeyRepeat(kKeyUp));
    system.GetKeys().CountDown(0.3f);
    EXPECT_FLOAT_EQ(system.GetKeys().GetRepeatState().mTimer, 0.0f);
    EXPECT_TRUE(system.GetConsole().KeyRepeat(kKeyUp));
    // The sets are globals and outlive the test, so the held key has to be cleared for whatever
    // runs next.
    gHeld.clear();
}

// Closing the console, and only that, drops what the devices hold of the
// keys pressed for it.
TEST_F(NConsoleSystemTest, ClosingTheConsoleDropsTheKeysItHad)
{
    TestGame* game = MakeGame();
    game->RegisterSettings();
    static FakeKeys keys;
    int drops = 0;
    game->GetServices().keys = keys.Use();
    // The lambda refers to the local counter, which is declared before the system and therefore
    // outlives it, covering calls made during its destruction.
    keys.dropKeys = [&drops] { ++drops; };
    NConsoleSystem system(*game);
    NConsoleServices& console = *game->GetServices().console;
    console.Toggle();
    EXPECT_EQ(drops, 0);
    console.Toggle();
    EXPECT_EQ(drops, 1);
    // The third toggle opens the console again, so the count has to stay at 1.
    console.Toggle();
    EXPECT_EQ(drops, 1);
    keys.Use();
}

TEST_F(NConsoleSystemTest, StartUpLoadsAndShutdownWritesTheHistory)
{
    TestGame* game = MakeGame();
    game->RegisterSettings();
    NConsoleSystem system(*game);
    // Loading strips the "MemoryLine00: " prefix and the line ending, leaving "version" as entry
    // 0. Saving puts both back and writes no lines for unused entries, so the output equals the
    // input byte for byte.
    mHome.WriteFile("In.txt", "MemoryLine00: version\r\n");
    game->GetServices().console->LoadMemory((mHome / "In.txt").c_str());
    EXPECT_STREQ(system.GetConsole().GetHistory(0), "version");
    game->GetServices().console->SaveMemory((mHome / "Out.txt").c_str());
    EXPECT_EQ(TempFolder::ReadFile(mHome / "Out.txt"), "MemoryLine00: version\r\n");
}
} // namespace
