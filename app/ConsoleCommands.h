#pragma once
// The engine's console command handlers. ConsoleCommandTable.cpp registers
// them by name, in order; each lives in ConsoleCommands_<Area>.cpp. Every
// handler checks its word count before it reads a word, and reports through
// the console. Main thread only.

#include "app/NConsoleCommands.h"

#include <cstdint>

// One row of the command table.
struct NConsoleCommandRow
{
    const char* name;
    NConsoleCommandFn handler;
    const char* help; // the argument help text; "" for none
    bool devOnly;
};

// Calls a subsystem's entry, or prints that the command is not available
// when the registry has no such subsystem.
template <class Services>
void CallSubsystem(NConsoleCommands& commands, const NConsoleWords& words, Services* services,
                   void (Services::*entry)())
{
    if (services)
        (services->*entry)();
    else
        commands.PrintUnavailable(words);
}

// The engine's commands in registration order.
const NConsoleCommandRow* GetConsoleCommandTable(uint32_t& outCount);

// ---- Program and timing (ConsoleCommands_Program.cpp) ----
void ConsoleCmdQuit(NConsoleCommands& commands, const NConsoleWords& words);
void ConsoleCmdCrash(NConsoleCommands& commands, const NConsoleWords& words);
void ConsoleCmdHitch(NConsoleCommands& commands, const NConsoleWords& words);
void ConsoleCmdSleep(NConsoleCommands& commands, const NConsoleWords& words);
void ConsoleCmdSlomo(NConsoleCommands& commands, const NConsoleWords& words);
void ConsoleCmdClear(NConsoleCommands& commands, const NConsoleWords& words);
void ConsoleCmdEmpty(NConsoleCommands& commands, const NConsoleWords& words);
void ConsoleCmdConsole(NConsoleCommands& commands, const NConsoleWords& words);
void ConsoleCmdVersion(NConsoleCommands& commands, const NConsoleWords& words);
void ConsoleCmdLibConfig(NConsoleCommands& commands, const NConsoleWords& words);
void ConsoleCmdThread(NConsoleCommands& commands, const NConsoleWords& words);
void ConsoleCmdThreads(NConsoleCommands& commands, const NConsoleWords& words);
void ConsoleCmdStringCount(NConsoleCommands& commands, const NConsoleWords& words);
void ConsoleCmdPlatformTests(NConsoleCommands& commands, const NConsoleWords& words);
void ConsoleCmdPaths(NConsoleCommands& commands, const NConsoleWords& words);
void ConsoleCmdDebugName(NConsoleCommands& commands, const NConsoleWords& words);
void ConsoleCmdShowName(NConsoleCommands& commands, const NConsoleWords& words);
void ConsoleCmdShowFixedTimeSeed(NConsoleCommands& commands, const NConsoleWords& words);
void ConsoleCmdClipboard(NConsoleCommands& commands, const NConsoleWords& words);

// The milliseconds "sleep" waits for a duration text: 0 for text that is not
// a positive number, at most kMaxConsoleSleepSeconds.
inline constexpr float kMaxConsoleSleepSeconds = 60.0f;
uint32_t ConsoleSleepMilliseconds(const char* duration);
// The slow-motion rate "slomo" sets: 0 unless above 0, at most 10.
float ConsoleSlowMotionRate(const char* rate);

// ---- Configuration (ConsoleCommands_Config.cpp) ----
void ConsoleCmdSetConfig(NConsoleCommands& commands, const NConsoleWords& words);
void ConsoleCmdShowConfig(NConsoleCommands& commands, const NConsoleWords& words);
void ConsoleCmdListConfig(NConsoleCommands& commands, const NConsoleWords& words);
void ConsoleCmdListConfigSections(NConsoleCommands& commands, const NConsoleWords& words);
void ConsoleCmdListConfigDeltas(NConsoleCommands& commands, const NConsoleWords& words);

// ---- Video (ConsoleCommands_Video.cpp) ----
void ConsoleCmdResetRenderer(NConsoleCommands& commands, const NConsoleWords& words);
void ConsoleCmdApplyVideoOptions(NConsoleCommands& commands, const NConsoleWords& words);
void ConsoleCmdSetRes(NConsoleCommands& commands, const NConsoleWords& words);
void ConsoleCmdVideoStats(NConsoleCommands& commands, const NConsoleWords& words);
void ConsoleCmdVideoTests(NConsoleCommands& commands, const NConsoleWords& words);
void ConsoleCmdOutputRenderTargets(NConsoleCommands& commands, const NConsoleWords& words);

// Reads "1280x720", "1280 720" or "1280x 720" (the separator is "x", "X", the
// byte 0xD7, or white space after the width); text after the first digit of
// the height is ignored. False for anything else.
bool ParseResolution(const char* text, int32_t& outWidth, int32_t& outHeight);

// ---- Folders (ConsoleCommands_Folders.cpp) ----
void ConsoleCmdOpenFolder(NConsoleCommands& commands, const NConsoleWords& words);
void ConsoleCmdConfig(NConsoleCommands& commands, const NConsoleWords& words);

// ---- Subsystems beside the framework (ConsoleCommands_Services.cpp) ----
void ConsoleCmdDumpStrings(NConsoleCommands& commands, const NConsoleWords& words);
void ConsoleCmdExportCsv(NConsoleCommands& commands, const NConsoleWords& words);
void ConsoleCmdImportCsv(NConsoleCommands& commands, const NConsoleWords& words);
void ConsoleCmdLanguage(NConsoleCommands& commands, const NConsoleWords& words);
void ConsoleCmdLocStats(NConsoleCommands& commands, const NConsoleWords& words);
void ConsoleCmdUiTest(NConsoleCommands& commands, const NConsoleWords& words);
void ConsoleCmdClearDeviceTranslations(NConsoleCommands& commands, const NConsoleWords& words);
void ConsoleCmdExportDeviceTranslations(NConsoleCommands& commands, const NConsoleWords& words);
void ConsoleCmdUnlockAchievement(NConsoleCommands& commands, const NConsoleWords& words);
void ConsoleCmdResetAchievements(NConsoleCommands& commands, const NConsoleWords& words);
void ConsoleCmdDisplayAchievements(NConsoleCommands& commands, const NConsoleWords& words);
void ConsoleCmdSteamInfo(NConsoleCommands& commands, const NConsoleWords& words);
void ConsoleCmdServiceCreate(NConsoleCommands& commands, const NConsoleWords& words);

// Copies each registered string file that a data source holds into the
// user's "Localization\English\" folder; returns how many were written.
int DumpStringTable(NConsoleCommands& commands);
