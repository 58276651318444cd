#include "game/BrackwinConsoleCommands.h"

#include "app/NConsoleSystem.h"
#include "tests/app/ConsoleTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using BrackwinConsoleCommandsTest = ConsoleTest;

TEST_F(BrackwinConsoleCommandsTest, WhateverIsDroppedSilentlyAndEveryOtherLineRuns)
{
    NConsoleSystem system(*mApp, &BrackwinConsoleCommands::Make);
    NConsoleCommands& game = system.GetCommands();
    NConsole& console = system.GetConsole();
    game.RegisterConsoleCommands();
    struct Case
    {
        const char* line;
        std::vector<std::string> printed;
    };
    const Case cases[] = {
        {"whatever", {"> whatever"}},
        {"WhatEver and more", {"> WhatEver and more"}},
        {"whateverelse", {"> whateverelse", "command \"whateverelse\" unrecognized"}},
        {"nothing whatever", {"> nothing whatever", "command \"nothing\" unrecognized"}},
    };
    for (const Case& c : cases)
    {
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
} // namespace
