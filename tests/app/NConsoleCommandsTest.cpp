/*
 * Checks the console's command table, the map built from it, and the ways text reaches a command:
 * typed lines, the program's command line and name completion. The tests run on the ConsoleTest
 * fixture, where mCommands does the lookup and dispatch, and the printed output comes back through
 * Run or Lines. Tests that read Lines call ClearOutput first, so that only the output of their own
 * call counts. The two command line tests share the globals below and set the counter to zero
 * before use.
 */
#include "app/NConsoleCommands.h"

#include "app/ConsoleCommands.h"
#include "tests/app/ConsoleTestSupport.h"
#include "tests/support/ServiceFakes.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace
{
using ConsoleCommandRegistry = ConsoleTest;

int gTestFlagCalls = 0;
bool gTestFlag = false;
FakeLocalization gLocalization;

// Stands in for the localization service's test flag setter. Counting the calls as well as keeping
// the value lets a test tell "never called" from "called with false".
void RecordTestFlag(bool on)
{
    ++gTestFlagCalls;
    gTestFlag = on;
}

TEST_F(ConsoleCommandRegistry, TheTableHoldsSeventyDistinctNamesEachWithHandlerAndHelp)
{
    uint32_t count = 0;
    const NConsoleCommandRow* rows = GetConsoleCommandTable(count);
    // Must be an ASSERT: the checks below index rows[0] and rows[count - 1], and with a count of 0
    // the unsigned subtraction would wrap.
    ASSERT_EQ(count, 70u);
    std::set<std::string> names;
    for (uint32_t i = 0; i < count; ++i)
    {
        EXPECT_NE(rows[i].handler, nullptr) << rows[i].name;
        EXPECT_NE(rows[i].help, nullptr) << rows[i].name;
        std::string lower;
        // Names are compared in lower case because lookup ignores case, so two rows differing only
        // in case would claim the same command. The cast to unsigned char is needed since tolower
        // is undefined for negative char values.
        for (const char* c = rows[i].name; *c; ++c)
            lower += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
        EXPECT_TRUE(names.insert(lower).second) << rows[i].name << " appears twice";
    }
    EXPECT_STREQ(rows[0].name, "quit");
    EXPECT_STREQ(rows[count - 1].name, "showfixedtimeseed");

    std::set<std::string> devOnly;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (rows[i].devOnly)
            devOnly.insert(rows[i].name);
    }
    // Compares the whole set, so a command that gains or loses the flag by accident fails here as
    // well as a missing one.
    EXPECT_EQ(devOnly, (std::set<std::string>{"exportcsv", "importcsv", "quil", "quillet", "debugname",
                                              "unlockachievement", "resetachievements", "displayachievements",
                                              "steaminfo", "cleardevicetranslations", "exportdevicetranslations"}));
}

TEST_F(ConsoleCommandRegistry, RegistrationFillsTheMapWithHelpTextsAndFlags)
{
    EXPECT_EQ(mCommands.GetCommandMap().GetCount(), 70u);
    // Looked up in capitals on purpose: the hashed key has to find the entry whichever case the
    // text has.
    const NConsoleCommandEntry& set = mCommands.GetCommandMap().Find(NHashedString::FromText("SET"));
    EXPECT_EQ(set.mHandler, &ConsoleCmdSetConfig);
    EXPECT_STREQ(set.mHelp.GetText(), "[section] variable value");
    const NConsoleCommandEntry& quit = mCommands.GetCommandMap().Find(NHashedString::FromText("quit"));
    // A command without help text still has a non-null help string in the table, which becomes the
    // empty name id. A null help pointer, as passed below, gives gNullNameId instead.
    EXPECT_EQ(quit.mHelp, gEmptyNameId);
    EXPECT_TRUE(mCommands.GetCommandMap().Find(NHashedString::FromText("exportcsv")).mDevOnly);

    // Adding a name that is already present overwrites its handler and help in place, so the count
    // stays at 70.
    mCommands.AddConsoleCommand(NHashedString::FromText("quit"), &ConsoleCmdEmpty, nullptr, true);
    const NConsoleCommandEntry& replaced = mCommands.GetCommandMap().Find(NHashedString::FromText("quit"));
    EXPECT_EQ(replaced.mHandler, &ConsoleCmdEmpty);
    EXPECT_EQ(replaced.mHelp, gNullNameId);
    EXPECT_EQ(mCommands.GetCommandMap().GetCount(), 70u);
}

TEST_F(ConsoleCommandRegistry, NamesDispatchWithoutRegardToCase)
{
    for (const char* line : {"version", "VERSION", "VeRsIoN"})
    {
        const std::vector<std::string> printed = Run(line);
        ASSERT_EQ(printed.size(), 1u) << line;
        // rfind with start position 0 can match only at the beginning, so this is a prefix test;
        // the rest of the line is left unchecked. Run's result holds just the command's own
        // output, without the echoed line.
        EXPECT_EQ(printed[0].rfind("VELK Base Game (1.00.0000) TOSK Game Engine (", 0), 0u) << line;
    }
}

TEST_F(ConsoleCommandRegistry, ExecutingEchoesTheLineAndReportsUnknownNames)
{
    mConsole.ClearOutput();
    mCommands.ExecuteConsoleLine("frobnicate now");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"> frobnicate now", "command \"frobnicate\" unrecognized"}));
}

TEST_F(ConsoleCommandRegistry, ALineWithoutWordsIsEchoedAndNotRun)
{
    mConsole.ClearOutput();
    mCommands.ExecuteConsoleLine(" \t ");
    // One blank belongs to the "> " prompt and three come from the input, its tab included, which
    // makes four after the sign.
    EXPECT_EQ(Lines(), (std::vector<std::string>{">    "})); // the tab shown as a blank
}

TEST_F(ConsoleCommandRegistry, CommandLineTurnsOnTestModeOnTheFirstPassOnly)
{
    mApp->GetServices().localization = gLocalization.Use();
    gLocalization.setTestFlag = &RecordTestFlag;
    gTestFlagCalls = 0;
    gTestFlag = false;
    // With true as the second argument the words are there but the flag setter must not be called.
    // Only the calls passing false may turn test mode on.
    mCommands.RunCommandLine("-windowed FontGen testloc", true);
    EXPECT_EQ(gTestFlagCalls, 0);
    mCommands.RunCommandLine("FontGen other", false);
    EXPECT_EQ(gTestFlagCalls, 0);
    // Null and empty command lines must be accepted; the count of 1 further down also shows that
    // neither reached the setter.
    mCommands.RunCommandLine(nullptr, false);
    mCommands.RunCommandLine("", false);
    mConsole.ClearOutput();
    // Matches "TestLoc" after other words. The trailing "quit" is a real command name, so an empty
    // output shows that these words are not echoed or executed like typed lines.
    mCommands.RunCommandLine("-windowed FontGen TestLoc quit", false);
    EXPECT_EQ(gTestFlagCalls, 1);
    EXPECT_TRUE(gTestFlag);
    // Never run as console commands.
    EXPECT_TRUE(Lines().empty());
    EXPECT_TRUE(mApp->IsRunning() || !NBaseGame::IsExiting());
}

TEST_F(ConsoleCommandRegistry, AVeryLongCommandLineIsSplitWithoutOverflow)
{
    mApp->GetServices().localization = gLocalization.Use();
    gLocalization.setTestFlag = &RecordTestFlag;
    gTestFlagCalls = 0;
    // One word of 5000 characters and a quoted one of 200 come before the switch. Finding TestLoc
    // after them shows that splitting carries on correctly past oversized words.
    const std::string line = std::string(5000, 'w') + " \"" + std::string(200, 'q') + "\" TestLoc";
    mCommands.RunCommandLine(line.c_str(), false);
    EXPECT_EQ(gTestFlagCalls, 1);
}

TEST_F(ConsoleCommandRegistry, CompletionFindsTheWordAnywhereInTheName)
{
    NArray<NConsoleCompletion> candidates;
    // The result is the length of the word searched for, not the number of matches: "THREAD" gives
    // 6 while four names are found.
    EXPECT_EQ(mCommands.FindConsoleCompletions("THREAD", candidates), 6);
    std::set<std::string> names;
    for (const NConsoleCompletion& candidate : candidates)
        names.insert(candidate.mName.GetText());
    EXPECT_EQ(names, (std::set<std::string>{"thread", "currentthread", "threads", "allthreads"}));
    for (const NConsoleCompletion& candidate : candidates)
    {
        if (std::string(candidate.mName.GetText()) == "currentthread")
        {
            // "current" takes up the first 7 characters, so the match starts at offset 7.
            EXPECT_EQ(candidate.mMatchOffset, 7);
        }
    }
    // A blank word returns 0 and also empties the array, which still held the four earlier
    // candidates.
    EXPECT_EQ(mCommands.FindConsoleCompletions("   ", candidates), 0);
    EXPECT_EQ(candidates.GetCount(), 0u);
    // The quotes are not counted in the length, hence 7. They also narrow the search: "threads"
    // occurs inside "allthreads" too, yet just one candidate remains.
    EXPECT_EQ(mCommands.FindConsoleCompletions("\"threads\"", candidates), 7);
    ASSERT_EQ(candidates.GetCount(), 1u);
}
} // namespace
