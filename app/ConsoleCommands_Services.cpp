// Console commands that hand over to subsystems beside the application
// framework: localization, menus, device translations, achievements, the
// store platform and the online event service.

#include "app/ConsoleCommands.h"
#include "app/EngineSettings.h"
#include "app/NBaseGame.h"
#include "core/FileUtil.h"
#include "core/UserFile.h"
#include "data/NIniFile.h"
#include "data/NStreamMgr.h"
#include "platform/Platform.h"

#include <cstdio>
#include <cstring>
#include <memory>

// Carries console commands over to the localization, menu, input and online subsystems and to the
// application's achievements. Handlers take a subsystem pointer from the command registry, where
// null means it is absent, and then print that the command is unavailable; CallSubsystem does this
// for entries without arguments or result. DumpStringTable does its own file work: it reads
// registered string files through the stream manager and writes them to the user's folder.
// Commands that need the application check its pointer as well, since the registry may have none.
int DumpStringTable(NConsoleCommands& commands)
{
    NBaseGame* app = commands.GetApp();
    NLocalizationConsoleServices* localization = commands.GetSubsystems().localization;
    if (!app || !localization)
        return 0;
    NArray<NString> names;
    localization->ListStringFiles(names);
    int dumped = 0;
    for (const NString& name : names)
    {
        NStreamMgr* streams = NStreamMgr::GetInstance();
        // A negative index means that no data source holds the file. Here and at the checks below,
        // a failure skips this one file and the loop goes on with the next.
        if (streams->FindSource(name.GetText(), false) < 0)
            continue;
        // Starts at -1 so that a read which reports success without setting a size is refused
        // below. An empty file has size 0, passes the check and is written out as an empty file.
        int32_t size = -1;
        std::unique_ptr<char[]> bytes;
        if (!streams->ReadFile(name.GetText(), false, size, bytes) || size < 0)
            continue;
        char folder[kMaxPathBytes];
        if (!GetUserDataPath(folder, true, app->GetProductName(), app->GetLocalizationFolder()))
            continue;
        char english[kMaxPathBytes];
        char path[kMaxPathBytes];
        // No separator is put before "English", so the folder text has to end with one. The file
        // name below does get its own backslash.
        const int folderBytes = snprintf(english, sizeof(english), "%sEnglish", folder);
        const int pathBytes = snprintf(path, sizeof(path), "%s\\%s", english, name.GetText());
        // snprintf returns the length the full text would need, so a value equal to the buffer
        // size already means that the last character was cut. A cut path must not be used, as it
        // would name another file.
        if (folderBytes >= static_cast<int>(sizeof(english)) || pathBytes >= static_cast<int>(sizeof(path)))
            continue;
        // The folder has to exist before the file is written into it. The result is not looked at
        // here, because a missing folder shows up as a failed write on the next line.
        PlatformMakeDirectory(english);
        if (!WriteUserFile(path, bytes.get(), static_cast<size_t>(size)))
            continue;
        commands.Printf("String table \"%s\" dumped to %s", name.Left(-4).GetText(), ShownPath(path).c_str());
        // Reached only after a successful write, so the returned number leaves out skipped files.
        ++dumped;
    }
    return dumped;
}

void ConsoleCmdDumpStrings(NConsoleCommands& commands, const NConsoleWords& words)
{
    // DumpStringTable returns 0 without a message when localization is missing, so the check is
    // made here to tell the user.
    if (!commands.GetSubsystems().localization)
    {
        commands.PrintUnavailable(words);
        return;
    }
    DumpStringTable(commands);
}

void ConsoleCmdExportCsv(NConsoleCommands& commands, const NConsoleWords& words)
{
    CallSubsystem(commands, words, commands.GetSubsystems().localization,
                  &NLocalizationConsoleServices::ExportCsv);
}

void ConsoleCmdImportCsv(NConsoleCommands& commands, const NConsoleWords& words)
{
    // CallSubsystem accepts only entries that return nothing, and ImportCsv returns a text to
    // print, so the null check is written out.
    if (NLocalizationConsoleServices* localization = commands.GetSubsystems().localization)
        commands.Print(localization->ImportCsv().GetText());
    else
        commands.PrintUnavailable(words);
}

void ConsoleCmdLanguage(NConsoleCommands& commands, const NConsoleWords& words)
{
    const char* name = words.Get(1);
    // The name is checked before it reaches the setting or the localized path, so a refused word
    // changes neither.
    if (!NBaseGame::IsLanguageName(name))
    {
        commands.Printf("language \"%s\" is not a language name", name);
        return;
    }
    // The setting is stored even when no application or localization service is there to switch at
    // once.
    EngineSettings::kLanguage.Set(NHashedString::FromText(name));
    NBaseGame* app = commands.GetApp();
    if (!app)
        return;
    const NAppServices& services = app->GetServices();
    const bool testMode = ConsoleWordEquals(name, "xxx");
    if (services.localization)
    {
        services.localization->SetLocalizedPath(testMode ? "" : name, false);
        // The flag is written on every change, not just for "xxx", so choosing an ordinary
        // language afterwards turns the test mode off again.
        services.localization->SetTestFlag(testMode);
    }
}

void ConsoleCmdLocStats(NConsoleCommands& commands, const NConsoleWords& words)
{
    NBaseGame* app = commands.GetApp();
    NLocalizationConsoleServices* localization = commands.GetSubsystems().localization;
    // Two separate localization interfaces are needed: the application's service looks up the
    // language name, the console's service supplies the counts.
    if (!app || !app->GetServices().localization || !localization)
    {
        commands.PrintUnavailable(words);
        return;
    }
    // The language's own name is data: it is printed as text, never as a format.
    const NString language =
        app->GetServices().localization->GetString(FixedName<"Startup">(), gNullNameId, FixedName<"Autoglottonym">());
    commands.Printf("Current language: %s", language.GetText());
    int32_t known = 0;
    int32_t localized = 0;
    // The call returns the fraction and fills both counts. With 0.5 returned and 50 of 100 strings
    // localized, the line reads "50.00% (50 / 100)"; the doubled %% prints one percent sign.
    const float fraction = localization->LocalizedFraction(known, localized);
    commands.Printf("Percent of localization of known strings: %4.2f%% (%d / %d)", 100.0f * fraction, localized,
                    known);
    int32_t strings = 0;
    int32_t wordCount = 0;
    localization->WordCounts(strings, wordCount);
    commands.Printf("Number of strings: %d\nNumber of words: %d", strings, wordCount);
}

void ConsoleCmdUiTest(NConsoleCommands& commands, const NConsoleWords& words)
{
    if (NMenuConsoleServices* menus = commands.GetSubsystems().menus)
        menus->OpenTextEntryMenu("Test Menu");
    else
        commands.PrintUnavailable(words);
}

void ConsoleCmdClearDeviceTranslations(NConsoleCommands& commands, const NConsoleWords& words)
{
    CallSubsystem(commands, words, commands.GetSubsystems().input,
                  &NInputConsoleServices::ClearDeviceTranslations);
}

void ConsoleCmdExportDeviceTranslations(NConsoleCommands& commands, const NConsoleWords& words)
{
    CallSubsystem(commands, words, commands.GetSubsystems().input,
                  &NInputConsoleServices::ExportDeviceTranslations);
}

void ConsoleCmdUnlockAchievement(NConsoleCommands& commands, const NConsoleWords& words)
{
    if (words.GetCount() < 2)
    {
        commands.Print("\"unlockachievement\" command requires achievement name");
        return;
    }
    if (NBaseGame* app = commands.GetApp())
        app->UnlockAchievement(NHashedString::FromText(words[1]));
}

void ConsoleCmdResetAchievements(NConsoleCommands& commands, const NConsoleWords&)
{
    if (NBaseGame* app = commands.GetApp())
        app->ResetAchievements();
}

void ConsoleCmdDisplayAchievements(NConsoleCommands&, const NConsoleWords&)
{
    // The program has no store platform, so there is nothing to display.
}

void ConsoleCmdSteamInfo(NConsoleCommands& commands, const NConsoleWords&)
{
    // The program links no store platform: it is never running.
    commands.Print("Steam is not running.");
    commands.Printf("Steam AppID is %d.", 0);
    commands.Printf("Overlay is %s.", "inactive");
}

void ConsoleCmdServiceCreate(NConsoleCommands& commands, const NConsoleWords& words)
{
    const NBaseGame* app = commands.GetApp();
    // An ID of 0 means that the game has none. This test comes before the word count, so a game
    // without an ID gets this message even when the action is missing too. The title is replaced
    // by an empty text when there is no application.
    if (!app || app->GetVesperId() == 0)
    {
        commands.Printf("Error: %s does not specify a Vesper ID.", app ? app->GetTitle() : "");
        return;
    }
    if (words.GetCount() < 2)
    {
        commands.Print("\"quillet\" command requires action");
        return;
    }
    // Any other action ends here without a message.
    if (!ConsoleWordEquals(words[1], "Create"))
        return;
    if (NOnlineConsoleServices* online = commands.GetSubsystems().online)
        online->CreateServiceEvent(commands);
    else
        commands.PrintUnavailable(words);
}
