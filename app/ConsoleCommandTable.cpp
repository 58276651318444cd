// The engine's console commands, in registration order. Names on one handler
// share its help text.

#include "app/ConsoleCommands.h"

namespace
{
// Holds the built-in console commands as constant rows of word, handler, argument help and
// developer flag, and feeds them to the command registry. RegisterConsoleCommands fetches the
// array and its length through GetConsoleCommandTable and adds the rows from top to bottom.
// Several words can lead to one handler, which may then look at the typed word itself: "set" and
// "resetall" both reach ConsoleCmdSetConfig, which compares word 0 to choose the action. A new
// alias for such a handler therefore needs a matching comparison there as well as a row here.
constexpr NConsoleCommandRow kCommandTable[] = {
    {"quit", &ConsoleCmdQuit, "", false},
    {"exit", &ConsoleCmdQuit, "", false},
    {"end", &ConsoleCmdQuit, "", false},
    {"close", &ConsoleCmdQuit, "", false},
    {"crash", &ConsoleCmdCrash, "", false},
    {"softcrash", &ConsoleCmdCrash, "", false},
    {"hardcrash", &ConsoleCmdCrash, "", false},
    {"hitch", &ConsoleCmdHitch, "duration", false},
    {"sleep", &ConsoleCmdSleep, "duration", false},
    {"resetrenderer", &ConsoleCmdResetRenderer, "", false},
    {"applyvideooptions", &ConsoleCmdApplyVideoOptions, "", false},
    {"clear", &ConsoleCmdClear, "", false},
    {"cls", &ConsoleCmdClear, "", false},
    {"set", &ConsoleCmdSetConfig, "[section] variable value", false},
    {"unset", &ConsoleCmdSetConfig, "[section] variable", false},
    {"reset", &ConsoleCmdSetConfig, "[section] variable", false},
    {"unsetall", &ConsoleCmdSetConfig, "section", false},
    {"resetall", &ConsoleCmdSetConfig, "section", false},
    {"resetmost", &ConsoleCmdSetConfig, "", false},
    {"unsetmost", &ConsoleCmdSetConfig, "", false},
    {"show", &ConsoleCmdShowConfig, "[section] variable", false},
    {"list", &ConsoleCmdShowConfig, "[section] variable", false},
    {"setres", &ConsoleCmdSetRes, "width x height", false},
    {"dumpstrings", &ConsoleCmdDumpStrings, "", false},
    {"dumpstringtable", &ConsoleCmdDumpStrings, "", false},
    {"exportcsv", &ConsoleCmdExportCsv, "", true},
    {"importcsv", &ConsoleCmdImportCsv, "", true},
    {"dumprenderinfo", &ConsoleCmdEmpty, "", false},
    {"slomo", &ConsoleCmdSlomo, "rate", false},
    {"quil", &ConsoleCmdServiceCreate, "create", true},
    {"quillet", &ConsoleCmdServiceCreate, "create", true},
    {"vesper", &ConsoleCmdServiceCreate, "create", false},
    {"debugname", &ConsoleCmdDebugName, "[name]", true},
    {"showname", &ConsoleCmdShowName, "", false},
    {"clipboard", &ConsoleCmdClipboard, "copy|paste", false},
    {"uitest", &ConsoleCmdUiTest, "", false},
    {"testui", &ConsoleCmdUiTest, "", false},
    {"thread", &ConsoleCmdThread, "", false},
    {"currentthread", &ConsoleCmdThread, "", false},
    {"threads", &ConsoleCmdThreads, "", false},
    {"allthreads", &ConsoleCmdThreads, "", false},
    {"listconfig", &ConsoleCmdListConfig, "[section]", false},
    {"listconfigsections", &ConsoleCmdListConfigSections, "", false},
    {"listconfigdeltas", &ConsoleCmdListConfigDeltas, "", false},
    {"language", &ConsoleCmdLanguage, "[path]", false},
    {"setlanguage", &ConsoleCmdLanguage, "[path]", false},
    {"stringcount", &ConsoleCmdStringCount, "", false},
    {"videostats", &ConsoleCmdVideoStats, "", false},
    {"videotests", &ConsoleCmdVideoTests, "", false},
    {"open", &ConsoleCmdOpenFolder, "[subfolder]", false},
    {"goto", &ConsoleCmdOpenFolder, "[subfolder]", false},
    {"folder", &ConsoleCmdOpenFolder, "[subfolder]", false},
    {"files", &ConsoleCmdOpenFolder, "[subfolder]", false},
    {"appdata", &ConsoleCmdOpenFolder, "[subfolder]", false},
    {"config", &ConsoleCmdConfig, "", false},
    {"unlockachievement", &ConsoleCmdUnlockAchievement, "name", true},
    {"resetachievements", &ConsoleCmdResetAchievements, "", true},
    {"displayachievements", &ConsoleCmdDisplayAchievements, "", true},
    {"steaminfo", &ConsoleCmdSteamInfo, "", true},
    {"platformtests", &ConsoleCmdPlatformTests, "", false},
    {"path", &ConsoleCmdPaths, "", false},
    {"paths", &ConsoleCmdPaths, "", false},
    {"outputrendertargets", &ConsoleCmdOutputRenderTargets, "", false},
    {"version", &ConsoleCmdVersion, "", false},
    {"console", &ConsoleCmdConsole, "", false},
    {"libconfig", &ConsoleCmdLibConfig, "", false},
    {"locstats", &ConsoleCmdLocStats, "", false},
    {"cleardevicetranslations", &ConsoleCmdClearDeviceTranslations, "", true},
    {"exportdevicetranslations", &ConsoleCmdExportDeviceTranslations, "", true},
    {"showfixedtimeseed", &ConsoleCmdShowFixedTimeSeed, "", false},
};
} // namespace

// Gives out the table without copying it. The array has static storage, so the pointer stays valid
// for the whole run and the caller must not free it. The count is the only sign of where the rows
// end, since there is no closing null row.
const NConsoleCommandRow* GetConsoleCommandTable(uint32_t& outCount)
{
    // Dividing the size of the whole array by the size of one row gives the row count at compile
    // time, so adding or removing a row needs no second edit. This works only on the array itself;
    // a pointer would yield its own size.
    outCount = static_cast<uint32_t>(sizeof(kCommandTable) / sizeof(kCommandTable[0]));
    return kCommandTable;
}

void NConsoleCommands::RegisterConsoleCommands()
{
    uint32_t count = 0;
    const NConsoleCommandRow* rows = GetConsoleCommandTable(count);
    // Names are hashed here rather than in the table, which can so stay a compile-time constant of
    // plain texts. The index runs from 0 to count - 1 and keeps the table's order.
    for (uint32_t i = 0; i < count; ++i)
        AddConsoleCommand(NHashedString::FromText(rows[i].name), rows[i].handler, rows[i].help, rows[i].devOnly);
}
