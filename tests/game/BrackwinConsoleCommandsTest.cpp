/*
 * Runs console lines through the game's command set and compares what the console shows
 * afterwards. ExpectPrinted clears the output, executes one line and collects the non-empty lines
 * in order, the echoed input first. The tests pin down one special case: an unknown command whose
 * first word is "whatever", in any case, gives no error message.
 */
#include "game/BrackwinConsoleCommands.h"

#include "app/NConsoleSystem.h"
#include "tests/app/ConsoleTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using BrackwinConsoleCommandsTest = ConsoleTest;

// The printed lines after each console line, one case at a time.
struct Case
{
    const char* line;
    std::vector<std::string> printed;
};

void ExpectPrinted(NConsoleSystem& system, std::initializer_list<Case> cases)
{
    NConsoleCommands& game = system.GetCommands();
    NConsole& console = system.GetConsole();
    for (const Case& c : cases)
    {
        // Without this, the lines of the previous case would be counted in this one.
        console.ClearOutput();
        game.ExecuteConsoleLine(c.line);
        std::vector<std::string> lines;
        for (int i = 0; i < NConsole::kLineCount; ++i)
        {
            if (console.GetLine(i)[0])
                lines.emplace_back(console.GetLine(i));
        }
        EXPECT_EQ(lines, c.printed) << c.line;
    }
}

TEST_F(BrackwinConsoleCommandsTest, AnUnknownWhateverIsDroppedSilentlyAndEveryOtherLineRuns)
{
    // The factory passed here makes the system build the game's commands instead of the engine's.
    NConsoleSystem system(*mApp, &BrackwinConsoleCommands::Make);
    system.GetCommands().RegisterConsoleCommands();
    ExpectPrinted(system, {
                              {"whatever", {"> whatever"}},
                              {"WhatEver and more", {"> WhatEver and more"}},
                              {"whateverelse", {"> whateverelse", "command \"whateverelse\" unrecognized"}},
                              {"whatever2", {"> whatever2", "command \"whatever2\" unrecognized"}},
                              {"nothing whatever", {"> nothing whatever", "command \"nothing\" unrecognized"}},
                          });
}

// Only what the engine would call unrecognized is dropped.
TEST_F(BrackwinConsoleCommandsTest, AWhateverCommandThatExistsRuns)
{
    NConsoleSystem system(*mApp, &BrackwinConsoleCommands::Make);
    system.GetCommands().AddConsoleCommand(
        NHashedString::FromText("whatever"),
        [](NConsoleCommands& commands, const NConsoleWords&) { commands.Print("ran"); }, "", false);
    // The command was added in lower case, so this also shows that lookup ignores case.
    ExpectPrinted(system, {{"Whatever", {"> Whatever", "ran"}}});
}
} // namespace
