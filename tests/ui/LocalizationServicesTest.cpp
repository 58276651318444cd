/*
 * Checks that the localization entries installed for the application and for the console both work
 * on the one localization manager. The main test goes through a program's start-up order: register
 * languages and string files, read the default texts, then choose a language. It then uses the
 * console entries to count, export and import, and sees the results through the application's
 * entries. Teardown comes last because it destroys the manager.
 */
#include "ui/LocalizationServices.h"

#include "app/NAppServices.h"
#include "app/NConsoleCommands.h"
#include "tests/ui/LocTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class LocalizationServices : public LocTest
{
};

TEST_F(LocalizationServices, TheFrameworksEntriesReachTheManager)
{
    NAppServices services;
    NConsoleSubsystems console;
    InstallLocalization(services, &console);

    // Start-up: languages, files, both passes, then the language.
    WriteData("Startup.txt", "Autoglottonym = English\n");
    WriteData("Menus.txt", "[TitleMenu]\nExit = Exit\nOptions = Options\n");
    WriteUser("Deutsch/Menus.txt", "[TitleMenu]\nExit = Beenden\n");
    services.localization->AddLanguage("Cymraeg", "Lang/Cymraeg/");
    services.localization->AddStringFile("Startup.txt");
    services.localization->AddStringFile("Menus.txt");
    services.localization->SetDefaultPath(true);
    services.localization->SetDefaultPath(false);
    services.localization->SetLocalizedPath("Deutsch", false);
    EXPECT_EQ(std::string(
                  services.localization->GetString(FixedName<"Menus">(), FixedName<"TitleMenu">(), FixedName<"Exit">())
                      .GetText()),
              "Beenden");
    // The Deutsch folder has no startup file, so this lookup falls back to English.
    EXPECT_EQ(
        std::string(services.localization->GetString(FixedName<"Startup">(), gNullNameId, FixedName<"Autoglottonym">())
                        .GetText()),
        "English");

    NArray<NString> names;
    console.localization->ListStringFiles(names);
    ASSERT_EQ(names.GetCount(), 2u);
    // Files are listed in the order they were added.
    EXPECT_EQ(std::string(names[1].GetText()), "Menus.txt");
    int32_t known = 0;
    int32_t localized = 0;
    // Three English keys exist, Autoglottonym, Exit and Options, and only Exit has a German text.
    EXPECT_FLOAT_EQ(console.localization->LocalizedFraction(known, localized), 1.0f / 3.0f);
    int32_t strings = 0;
    int32_t words = 0;
    console.localization->WordCounts(strings, words);
    EXPECT_EQ(strings, 3);
    console.localization->ExportCsv();
    EXPECT_EQ(TempFolder::ReadFile(UserPath("English/table.csv")), Loc().BuildExportCsv());
    // The table has no header and its single row is numbered 2, so a row is found by its English
    // text. The rfind call with position 0 tests only how the message starts.
    WriteUser("Deutsch/table.csv", "2,Options,Optionen\n");
    EXPECT_EQ(std::string(console.localization->ImportCsv().GetText()).rfind("Imported 1 texts", 0), 0u);
    EXPECT_EQ(std::string(services.localization
                              ->GetString(FixedName<"Menus">(), FixedName<"TitleMenu">(), FixedName<"Options">())
                              .GetText()),
              "Optionen");

    // The mask covers the localized text: "Beenden" gives seven X, where "Exit" would give four.
    services.localization->SetTestFlag(true);
    EXPECT_EQ(std::string(
                  services.localization->GetString(FixedName<"Menus">(), FixedName<"TitleMenu">(), FixedName<"Exit">())
                      .GetText()),
              "XXXXXXX");

    services.localization->Teardown();
    // GetInstance would make a new manager here, so the check asks for the existing one.
    EXPECT_EQ(NLocMgr::GetExistingInstance(), nullptr);
}

// A null console is allowed, and the service entries must still be installed.
TEST_F(LocalizationServices, AProgramWithoutAConsoleGetsTheServiceEntriesOnly)
{
    NAppServices services;
    InstallLocalization(services, nullptr);
    EXPECT_NE(services.localization, nullptr);
}
} // namespace
