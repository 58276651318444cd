#pragma once
// What the runs share that ask a program to end at some moment of its run (a
// signal, a window closed or destroyed, a box up): the player's files they
// seed, both programs with the bindings file each writes, and the checks that
// the program ended by itself in order, having written the player's files as
// at any orderly exit.

#include "tests/app/e2e/E2ESupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace e2e
{
// A program and the bindings file it writes.
struct ProgramFiles
{
    const char* mName;
    const char* mPath;
    const char* mBindingsFile;
};

inline void PrintTo(const ProgramFiles& program, std::ostream* out)
{
    *out << program.mName;
}

inline const ProgramFiles kProgramFiles[] = {{"Marrowby_TOSK", MARROWBY_TOSK_PATH, "ControlBindings.bnd"},
                                             {"Marrowby", MARROWBY_PATH, "ControlBindings_VELK.bnd"}};

// A user folder with the player's files: the test's settings with a
// language of the player's, and a console history.
struct SeededHome
{
    SeededHome()
    {
        WriteTestConfig(mProduct, "Language: Deutsch\r\n");
        std::ofstream(mProduct / "Config" / "ConsoleMemory.txt", std::ios::binary) << "MemoryLine05: listconfig\r\n";
    }

    TempFolder mHome;
    std::filesystem::path mProduct = std::filesystem::path(mHome.Path()) / "My Games" / "Quendle";
    std::filesystem::path mLog = mProduct / "Logs" / "Log.txt";
    std::string mErrors = mHome / "stderr.txt";
};

// Waits for the program to end by itself with exit code 0; kills it when it
// runs on. Run under ASSERT_NO_FATAL_FAILURE.
inline void ExpectEndsByItself(pid_t pid, const SeededHome& home, const std::string& when)
{
    int status = 0;
    if (WaitForExit(pid, kEndLimit, status) != 0)
    {
        Kill(pid);
        FAIL() << "the program did not end " << when << ":\n" << ReadWhole(home.mLog) << ReadWhole(home.mErrors);
    }
    ASSERT_TRUE(WIFEXITED(status)) << ReadWhole(home.mErrors);
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadWhole(home.mErrors);
}

// The program said once what asked it to end, said it was exiting and wrote
// the player's files: the settings and the console history it read, and its
// bindings.
inline void ExpectPlayersFilesWritten(const SeededHome& home, const char* bindingsFile)
{
    EXPECT_EQ(CountOf(home.mLog, ": The game ends: "), 1u) << ReadWhole(home.mLog);
    EXPECT_NE(ReadWhole(home.mLog).find(": Exiting\r\n"), std::string::npos) << ReadWhole(home.mLog);
    const std::string config = ReadWhole(home.mProduct / "Config" / "Config.ini");
    for (const char* line : {"DoLogging: true\r\n", "Language: Deutsch\r\n", "WidthWindowed: 640\r\n"})
        EXPECT_NE(config.find(line), std::string::npos) << line << "\n" << config;
    EXPECT_EQ(ReadWhole(home.mProduct / "Config" / "ConsoleMemory.txt"), "MemoryLine00: listconfig\r\n");
    EXPECT_EQ(ReadWhole(home.mProduct / "Config" / bindingsFile).substr(0, 4), "xbnd");
}

// Starts program with home's files (and the settings extra) and waits for its
// first steady frames in its window, which it returns; 0 (the program killed,
// failure said) when they do not come.
inline Window StartUntilRunning(const ProgramFiles& program, const SeededHome& home, pid_t& pid,
                                std::string& failure, const std::vector<std::string>& extra = {})
{
    pid = Spawn(program.mPath, ChildEnvironment(home.mHome.Path(), extra), home.mErrors);
    if (pid <= 0)
    {
        failure = "the program did not start";
        return 0;
    }
    const Window window = WaitUntilRunning(pid, home.mLog, "Quendle", failure);
    if (window == 0)
        failure += ReadWhole(home.mErrors);
    return window;
}

// Closes the program's window and checks that it ended by itself in order.
// Run under ASSERT_NO_FATAL_FAILURE.
inline void ExpectAClosedWindowEndsInOrder(pid_t pid, const SeededHome& home, const char* bindingsFile)
{
    ASSERT_TRUE(CloseWindowOf(pid, "Quendle"));
    ASSERT_NO_FATAL_FAILURE(ExpectEndsByItself(pid, home, "when its window was closed"));
    ExpectPlayersFilesWritten(home, bindingsFile);
}
} // namespace e2e
