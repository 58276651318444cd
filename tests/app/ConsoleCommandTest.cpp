#include "app/ConsoleCommands.h"

#include "app/EngineSettings.h"
#include "core/NThreadTagger.h"
#include "core/TextFormat.h"
#include "data/NConfigVar.h"
#include "data/NStreamMgr.h"
#include "platform/Platform.h"
#include "tests/app/ConsoleTestSupport.h"
#include "tests/support/ServiceFakes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using ConsoleCommand = ConsoleTest;
using Lines_ = std::vector<std::string>;

// Targets passed to RecordOpen, oldest first. It is global because RecordOpen is a plain function
// with no object to keep them in.
std::vector<std::string> gOpened;

// Takes the place of the desktop's handler through TestGame::mOpenInShell, so no program is
// started. Returning true reports the target as opened.
bool RecordOpen(const char* target)
{
    gOpened.emplace_back(target);
    return true;
}

// What the installed subsystem entries were asked, in order.
std::vector<std::string> gCalls;

// Stand-ins for the subsystems' console entries: each records its call, and
// the localization answers with fixed counts and the string files listed.
class RecordingSubsystems final : public NLocalizationConsoleServices,
                                  public NMenuConsoleServices,
                                  public NRenderConsoleServices,
                                  public NInputConsoleServices
{
public:
    // Stores plain pointers to this object in the four entries, so it has to stay alive for as
    // long as commands are run against them.
    void InstallInto(NConsoleSubsystems& subsystems)
    {
        subsystems.localization = this;
        subsystems.menus = this;
        subsystems.render = this;
        subsystems.input = this;
    }

    void ListStringFiles(NArray<NString>& outNames) override
    {
        for (const char* name : stringFiles)
            outNames.Add(NString(name));
    }
    void ExportCsv() override { gCalls.emplace_back("export csv"); }
    // The text returned is what the importcsv command prints as its one line.
    NString ImportCsv() override
    {
        gCalls.emplace_back("import csv");
        return NString("Imported 3 texts");
    }
    // The three answers agree with each other, 2 / 8 = 0.25, and locstats prints them as "25.00%
    // (2 / 8)".
    float LocalizedFraction(int32_t& known, int32_t& localized) override
    {
        known = 8;
        localized = 2;
        return 0.25f;
    }
    void WordCounts(int32_t& strings, int32_t& words) override
    {
        strings = 8;
        words = 31;
    }
    void OpenTextEntryMenu(const char* text) override { gCalls.push_back(std::string("menu ") + text); }
    void RequestRenderTargetCapture() override { gCalls.emplace_back("capture"); }
    void ClearDeviceTranslations() override { gCalls.emplace_back("clear translations"); }
    void ExportDeviceTranslations() override { gCalls.emplace_back("export translations"); }

    // Names ListStringFiles hands out, in this order. The pointers are not owned; string literals
    // suit, as they live as long as the program.
    std::vector<const char*> stringFiles;
};
FakeLocalization gLocalization;

// Replaces the calls that would close the program or touch achievements with records of them. None
// of the overrides calls its base, so a test can go on after "exit".
class RecordingGame : public TestGame
{
public:
    void OnCloseRequested() override { mEvents.push_back("close"); }
    void Quit(const char* cause) override { mEvents.push_back(std::string("quit: ") + cause); }
    void UnlockAchievement(NHashedString name) override { mEvents.push_back(std::string("unlock ") + name.GetText()); }
    void ResetAchievements() override { mEvents.push_back("reset"); }
    std::vector<std::string> mEvents;
};

TEST(ParseResolution, ReadsWidthAndHeightOrFails)
{
    struct Case
    {
        const char* text;
        bool ok;
        int32_t width;
        int32_t height;
    };
    // One separator is taken after the width: x, X, a space or the byte 0xD7, the multiplication
    // sign in Latin-1. Spaces may follow it, so " 1280x 720" reads, but in " 1280 x 720" the space
    // is already the separator and the x stands where the height should begin. The 0xD7 literal is
    // split in two because a hex escape would otherwise run on into the digits 720.
    const Case cases[] = {
        {" 1280x720", true, 1280, 720},   {" 1280 720", true, 1280, 720},  {" 1280x 720", true, 1280, 720},
        {" 1280X720", true, 1280, 720},   {" 1280\xD7" "720", true, 1280, 720},
        {" 1280 x 720", false, 0, 0},     {" x720", false, 0, 0},          {"x720", false, 0, 0},
        {" 1280", false, 0, 0},           {" 1280x", false, 0, 0},         {" 12a0x720", false, 0, 0},
        {" 800x600 trailing", true, 800, 600},
        {"", false, 0, 0},
    };
    for (const Case& c : cases)
    {
        int32_t width = 0;
        int32_t height = 0;
        EXPECT_EQ(ParseResolution(c.text, width, height), c.ok) << c.text;
        // The sizes are compared on success only; what a failed parse leaves in them is not laid
        // down here.
        if (c.ok)
        {
            EXPECT_EQ(width, c.width) << c.text;
            EXPECT_EQ(height, c.height) << c.text;
        }
    }
}

TEST(ConsoleCommandNumbers, SlowMotionAndSleepAreBounded)
{
    struct Case
    {
        const char* text;
        float rate;
        uint32_t milliseconds;
    };
    // Both functions read the same text as seconds or as a rate. The rate is held to 0 to 10 and
    // the sleep to 0 to 60000 milliseconds: "20" gives 10 and 20000, "1e9" gives 10 and 60000.
    // Text that is no number, and "nan", give 0. Fractions of a millisecond are cut off, not
    // rounded: "0.0019" is 1.9 and gives 1.
    const Case cases[] = {
        {"20", 10.0f, 20000}, {"-1", 0.0f, 0},  {"abc", 0.0f, 0},   {"0.5", 0.5f, 500},
        {"10", 10.0f, 10000}, {"nan", 0.0f, 0}, {"1e9", 10.0f, 60000}, {"0.0019", 0.0019f, 1},
    };
    for (const Case& c : cases)
    {
        EXPECT_FLOAT_EQ(ConsoleSlowMotionRate(c.text), c.rate) << c.text;
        EXPECT_EQ(ConsoleSleepMilliseconds(c.text), c.milliseconds) << c.text;
    }
}

TEST_F(ConsoleCommand, SetResetAndShowWorkOnRegisteredVariables)
{
    EXPECT_TRUE(Run("set FOV 60").empty());
    EXPECT_FLOAT_EQ(EngineSettings::kFOV.Get(), 60.0f);
    // The command word is matched without regard to case, and the variable may be named with its
    // section, as here, or alone, as FOV is above.
    EXPECT_TRUE(Run("SET Video VSync false").empty());
    EXPECT_FALSE(EngineSettings::kVSync.Get());
    // The star marks a value that differs from its default.
    EXPECT_EQ(Run("show Video VSync"), (Lines_{"    VSync: false* (default: true)"}));

    EXPECT_TRUE(Run("reset FOV").empty());
    EXPECT_FLOAT_EQ(EngineSettings::kFOV.Get(), 75.0f);
    Run("set Audio Volume 0.25");
    Run("set Audio Mute true");
    // Two variables are changed first, so this shows that the whole section goes back and not just
    // one of them.
    EXPECT_TRUE(Run("resetall Audio").empty());
    EXPECT_FLOAT_EQ(EngineSettings::kVolume.Get(), 0.7f);
    EXPECT_FALSE(EngineSettings::kMute.Get());
    // The word default as the value brings back the default, here true after the false set above.
    Run("set Video VSync default");
    EXPECT_TRUE(EngineSettings::kVSync.Get());
}

TEST_F(ConsoleCommand, ConfigurationUsageAndNotFoundMessages)
{
    struct Case
    {
        const char* line;
        Lines_ printed;
    };
    // Two words after set are read as variable and value, so "set NoSuchVar 1" names no section in
    // its message, while three or more are read as section, variable and value. The usage message
    // quotes the command word that was typed, so "unset" has its own text. Resetting an unknown
    // section prints nothing, unlike resetting an unknown variable.
    const Case cases[] = {
        {"set Video", {"\"set\" command requires optional section name and variable name and value"}},
        {"set NoSuchVar 1", {"variable \"NoSuchVar\" not found"}},
        {"set Video NoSuchVar 1 extra", {"variable \"[Video].NoSuchVar\" not found"}},
        {"unset", {"\"unset\" command requires variable name"}},
        {"Reset NoSuchVar", {"variable \"NoSuchVar\" not found"}},
        {"reset Video NoSuchVar", {"variable \"[Video].NoSuchVar\" not found"}},
        {"resetall", {"\"resetall\" command requires section name"}},
        {"unsetall Nowhere", {}},
        {"resetmost", {}},
        {"show", {"\"show\" command requires variable name"}},
        {"list Unheard", {"variable \"Unheard\" not found"}},
        {"show Video Unheard", {"variable \"[Video].Unheard\" not found"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.line), c.printed) << c.line;
}

TEST_F(ConsoleCommand, EverySetFormWritesTheConfigurationFile)
{
    const std::string path = PlatformResolvePath(mApp->BuildUserFilePath("Config.ini").GetText());
    // Even "set Video", which only prints its usage message, leaves a file behind. The line that
    // changes VSync has to stay last, as the check after the loop reads the file the last pass
    // wrote.
    for (const char* line : {"set Video", "resetmost", "set Video VSync false"})
    {
        // With the old file gone, its existence afterwards proves that this very line wrote it.
        std::remove(path.c_str());
        Run(line);
        EXPECT_TRUE(std::filesystem::exists(path)) << line;
    }
    EXPECT_NE(TempFolder::ReadFile(path).find("VSync: false"), std::string::npos);
}

TEST_F(ConsoleCommand, ListingsHaveTheirHeadings)
{
    // Makes exactly one variable differ from its default, which is why the list of deltas below
    // has two lines: the heading and VSync.
    Run("set Video VSync false");
    const Lines_ general = Run("listconfig");
    ASSERT_GE(general.size(), 2u);
    EXPECT_EQ(general[0], "Variables in config section [NULL] are:");
    const Lines_ deltas = Run("listconfigdeltas");
    ASSERT_EQ(deltas.size(), 2u);
    EXPECT_EQ(deltas[0], "Config deltas are:");
    EXPECT_NE(deltas[1].find("VSync: false"), std::string::npos);
    const Lines_ sections = Run("listconfigsections");
    ASSERT_GE(sections.size(), 4u);
    EXPECT_EQ(sections[0], "Config sections are:");
    EXPECT_EQ(Run("listconfig Video")[0], "Variables in config section [Video] are:");
}

TEST_F(ConsoleCommand, SetResAppliesParsedResolutions)
{
    // With fullscreen off, the resolution goes to the windowed width and height, the settings read
    // below.
    Run("set Video Fullscreen false");
    for (const char* line : {"setres 1280x720", "setres 1280 720", "setres 1280x 720"})
    {
        // Puts another width in place before each form, so a line that did nothing would be
        // caught.
        EngineSettings::kWidthWindowed.Set(640);
        EXPECT_TRUE(Run(line).empty()) << line;
        EXPECT_EQ(EngineSettings::kWidthWindowed.Get(), 1280) << line;
        EXPECT_EQ(EngineSettings::kHeightWindowed.Get(), 720) << line;
    }
    // A width that none of the refused lines mentions, so the last check shows that a refusal
    // leaves the setting alone.
    EngineSettings::kWidthWindowed.Set(640);
    // The message quotes only the first word after the command, 1280, although the parser refused
    // the whole text.
    EXPECT_EQ(Run("setres 1280 x 720"), (Lines_{"resolution \"1280\" not parsed. syntax is \"1280x720\""}));
    EXPECT_EQ(Run("setres x720"), (Lines_{"resolution \"x720\" not parsed. syntax is \"1280x720\""}));
    EXPECT_EQ(Run("setres"), (Lines_{"\"setres\" command requires dimensions of the form \"1280x720\""}));
    EXPECT_EQ(EngineSettings::kWidthWindowed.Get(), 640);
}

TEST_F(ConsoleCommand, VideoCommandsResetTheDeviceAndApplyTheSettings)
{
    mApp->OpenWindow();
    // Counted from here, so that the check holds however many resets came before.
    const int resets = mApp->mDeviceFake.mResets;
    EXPECT_TRUE(Run("resetrenderer").empty());
    EXPECT_EQ(mApp->mDeviceFake.mResets, resets + 1);

    EngineSettings::kFullscreen.Set(false);
    EngineSettings::kWidthWindowed.Set(800);
    EngineSettings::kHeightWindowed.Set(600);
    EXPECT_TRUE(Run("applyvideooptions").empty());
    EXPECT_EQ(mApp->GetChosenWidth(), 800);
    EXPECT_EQ(mApp->GetChosenHeight(), 600);
    // FakeDevice takes its size from Init or Reset, so 800 here means that the new size reached
    // the device and not just the application's choice.
    EXPECT_EQ(mApp->mDeviceFake.mWidth, 800);
}

TEST_F(ConsoleCommand, SlomoSetsTheBoundedRate)
{
    // The same bounds as in ConsoleSlowMotionRate apply on the way to the clock: 20 becomes 10 and
    // -1 becomes 0.
    Run("slomo 20");
    EXPECT_FLOAT_EQ(mApp->GetClock().mSlowMotion, 10.0f);
    Run("slomo 0.5");
    EXPECT_FLOAT_EQ(mApp->GetClock().mSlowMotion, 0.5f);
    Run("slomo -1");
    EXPECT_FLOAT_EQ(mApp->GetClock().mSlowMotion, 0.0f);
    EXPECT_EQ(Run("slomo"), (Lines_{"\"slomo\" command requires value"}));
}

TEST_F(ConsoleCommand, TimingCommandsNeedADuration)
{
    EXPECT_EQ(Run("hitch"), (Lines_{"\"hitch\" command requires variable duration"}));
    EXPECT_EQ(Run("sleep"), (Lines_{"\"sleep\" command requires variable duration"}));
    // Durations that read as nothing return at once.
    EXPECT_TRUE(Run("hitch none").empty());
    // A negative duration is held to 0 and does not wrap round to a huge unsigned wait.
    EXPECT_TRUE(Run("sleep -5").empty());
}

TEST_F(ConsoleCommand, QuitAndAchievementCommandsReachTheGame)
{
    // The fixture's application is destroyed before the recording one is made, so from here on the
    // test must use only the local game.
    NCoreApp::DestroyInstance(false);
    RecordingGame game;
    mCommands.SetApplication(&game);
    // The console must not go on pointing at the application just destroyed.
    mConsole.SetApplication(nullptr);
    for (const char* line : {"exit", "unlockachievement FirstPocket", "resetachievements"})
        mCommands.ExecuteConsoleLine(line);
    // Three lines give four records, because "exit" first asks the game to close and then quits
    // with the cause as text.
    EXPECT_EQ(game.mEvents, (Lines_{"close", "quit: the console's \"quit\"", "unlock FirstPocket", "reset"}));
    // The local game dies at the end of this test while mCommands lives on in the fixture, so its
    // pointer has to be taken back.
    mCommands.SetApplication(nullptr);
}

TEST_F(ConsoleCommand, CrashEndsTheProcess)
{
    // GoogleTest runs the statement in a child process, so the crash ends the child and the other
    // tests go on.
    EXPECT_DEATH(mCommands.ExecuteConsoleLine("softcrash"), "");
}

TEST_F(ConsoleCommand, ClipboardCopiesAndPastes)
{
    EXPECT_TRUE(Run("clipboard copy hello").empty());
    EXPECT_STREQ(mPlatform.mClipboard.GetText(), "hello");
    // Both the command and its action are matched without regard to case.
    EXPECT_EQ(Run("CLIPBOARD Paste"), (Lines_{"Clipboard data is: hello"}));
    Run("clipboard copy");
    EXPECT_STREQ(mPlatform.mClipboard.GetText(), "");
    EXPECT_EQ(Run("clipboard cut"), (Lines_{"\"clipboard\" action must be \"copy\" or \"paste\""}));
    EXPECT_EQ(Run("clipboard"),
              (Lines_{"\"clipboard\" command requires action [copy|paste] and optional value if copying"}));
    // Pasted bytes that would start a text record never reach the console.
    mPlatform.mClipboard = NString::FromOutsideText("a\x7f" "b", 3);
    // Three bytes go in and two come out: 0x7f is dropped. The literal above is split because b is
    // a hex digit and would be read as part of the escape.
    EXPECT_EQ(Run("clipboard paste"), (Lines_{"Clipboard data is: ab"}));
}

TEST_F(ConsoleCommand, DebugNameReplacesTheComputerName)
{
    const Lines_ set = Run("debugname tester");
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0], "Set debug PC name to \"tester\" with hash " + std::string(mCommands.GetClientId().GetText()) +
                          ".");
    // The message check above quotes GetClientId itself, so the id is worked out again here from
    // the name: 0x and eight hex digits, ten characters and the end mark, which fit in 16.
    char expected[16];
    snprintf(expected, sizeof(expected), "0x%08x", HashStringElf("tester"));
    EXPECT_STREQ(mCommands.GetClientId().GetText(), expected);
    EXPECT_EQ(Run("showname"), (Lines_{"PC name is tester."}));
    // Without a name the command goes back to the computer's own name, and the client id follows
    // it.
    Run("debugname");
    EXPECT_EQ(Run("showname"), (Lines_{"PC name is " + std::string(mCommands.GetComputerName().GetText()) + "."}));
    snprintf(expected, sizeof(expected), "0x%08x", HashStringElf(mCommands.GetComputerName().GetText()));
    EXPECT_STREQ(mCommands.GetClientId().GetText(), expected);
}

TEST_F(ConsoleCommand, FixedTextsAndCounts)
{
    EXPECT_EQ(Run("showfixedtimeseed"), (Lines_{"Fixed time seed: 0x00000000"}));
    EXPECT_EQ(Run("steaminfo"), (Lines_{"Steam is not running.", "Steam AppID is 0.", "Overlay is inactive."}));
    EXPECT_TRUE(Run("displayachievements").empty());
    EXPECT_TRUE(Run("dumprenderinfo").empty());
    EXPECT_TRUE(Run("console").empty());
    const Lines_ tests = Run("videotests");
    // The count is asserted before lines are picked by index; the last one, 20, is then the end of
    // the text.
    ASSERT_EQ(tests.size(), 21u);
    EXPECT_EQ(tests[0], "Repeat each test on every OS from XP SP2 to Windows 7:");
    EXPECT_EQ(tests[12], "4. Minimize window.");
    EXPECT_EQ(tests[20], "    C. From windowed fullscreen.");
    EXPECT_EQ(Run("vesper create"), (Lines_{"Error: VELK Base Game does not specify a Vesper ID."}));
    const Lines_ stats = Run("stringcount");
    ASSERT_EQ(stats.size(), 6u);
    // Only the part about the rows is compared, as the counts before it depend on which names the
    // program has registered so far.
    EXPECT_NE(stats[0].find("across 1024 rows."), std::string::npos);
}

TEST_F(ConsoleCommand, LibConfigPrintsTheFiveLibraryLines)
{
    EXPECT_EQ(Run("libconfig"), (Lines_{"VELK Math:  _TOSK _FINALRELEASE _PLAT_WIN",
                                        "VELK Util:  _TOSK _FINALRELEASE _PLAT_WIN",
                                        "VELK Renderer:  _TOSK _FINALRELEASE _PLAT_WIN",
                                        "VELK Audio:  _TOSK _FINALRELEASE _PLAT_WIN",
                                        "VELK Game:  _TOSK _FINALRELEASE _PLAT_WIN"}));
}

TEST_F(ConsoleCommand, PlatformTestsListTypeSizesThenThePath)
{
    const Lines_ lines = Run("platformtests");
    // Eleven sizes come first and the path last. A pointer size of 8 means that this test expects
    // a 64-bit build.
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], "sizeof(int): 4");
    EXPECT_EQ(lines[10], "sizeof(void*): 8");
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the rest of the path open.
    EXPECT_EQ(lines[11].rfind("Game data path: " + mHome.Path(), 0), 0u);
}

TEST_F(ConsoleCommand, VideoStatsPrintsElevenLines)
{
    const Lines_ lines = Run("videostats");
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "(Legacy) Cached desktop (primary monitor) dimensions are 1920x1080.");
    // This test opens no window, hence 0x0, while the desktop sizes come from the fake display of
    // 1920x1080.
    EXPECT_EQ(lines[3], "Current window client dimensions are 0x0.");
    EXPECT_EQ(lines[5], "Fullscreen game dimensions are 1920x1080.");
    EXPECT_EQ(lines[7], "Fullscreen is enabled.");
    EXPECT_EQ(lines[10], "Window is not maximized.");
}

TEST_F(ConsoleCommand, ClearEmptiesTheOutputAndWritesTheBanner)
{
    // Something has to be there to clear: with "old" left in place there would be more than the
    // banner's four lines.
    mConsole.Print("old");
    mCommands.ExecuteConsoleLine("cls");
    const Lines_ lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "VELK Base Game 1.00.0000");
}

TEST_F(ConsoleCommand, ThreadCommandsNameTheThreads)
{
    // Gives the calling thread its name, which both commands print; it has to come before them.
    NThreadTagger::GetInstance()->RegisterMainThread();
    const Lines_ current = Run("currentthread");
    ASSERT_EQ(current.size(), 1u);
    EXPECT_EQ(current[0].rfind("Current thread is: Main Thread", 0), 0u);
    const Lines_ all = Run("threads");
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[0], "All threads are:");
}

TEST_F(ConsoleCommand, OpenAcceptsOnlyTheEngineFolders)
{
    gOpened.clear();
    mApp->mOpenInShell = &RecordOpen;
    // Keeps the first half free of the step back to a window, which is tested at the end.
    EngineSettings::kFullscreen.Set(false);
    mApp->SaveConfig(); // makes the Config folder
    EXPECT_TRUE(Run("open config").empty());
    EXPECT_TRUE(Run("appdata").empty());
    // Parent folders, a way out through a permitted folder, an absolute path and an option-like
    // word each get one refusal line. The comparison of gOpened below shows that none of them
    // reached the shell.
    for (const char* line : {"open ..", "open ../..", "open Config/../..", "open /etc", "goto -x"})
    {
        const Lines_ printed = Run(line);
        ASSERT_EQ(printed.size(), 1u) << line;
        EXPECT_NE(printed[0].find("cannot be opened"), std::string::npos) << line;
    }
    Run("open Saves"); // a folder that does not exist yet
    Run("config");
    const std::string product = mHome / "My Games/VELK Base Game";
    // Three entries for "open config", "appdata" and "config": neither the refused lines nor the
    // missing Saves folder added one. The text is compared exactly, so the doubled slash before
    // Config.ini counts.
    EXPECT_EQ(gOpened, (Lines_{product + "/Config/", product, product + "/Config//Config.ini"}));

    // A fullscreen game steps back to a window first, and keeps that setting.
    EngineSettings::kFullscreen.Set(true);
    Run("files");
    EXPECT_FALSE(EngineSettings::kFullscreen.Get());
    // The three entries from before and the one from "files", so stepping out of fullscreen did
    // not stop the folder from being opened.
    EXPECT_EQ(gOpened.size(), 4u);
    const std::string config = PlatformResolvePath(mApp->BuildUserFilePath("Config.ini").GetText());
    EXPECT_NE(TempFolder::ReadFile(config).find("Fullscreen: false"), std::string::npos);
}

TEST_F(ConsoleCommand, LanguageRefusesPathsAndSetsTheSetting)
{
    // The name becomes part of a path, so one that could lead out of the language folders is
    // refused and quoted back.
    EXPECT_EQ(Run("language ../secret"), (Lines_{"language \"../secret\" is not a language name"}));
    Run("language Deutsch");
    EXPECT_STREQ(EngineSettings::kLanguage.Get().GetText(), "Deutsch");
    Run("setlanguage");
    EXPECT_EQ(EngineSettings::kLanguage.Get(), gEmptyNameId);

    // The recording functions are put in after this, so the language changes made above are not
    // among the calls compared.
    gCalls.clear();
    mApp->GetServices().localization = gLocalization.Use();
    gLocalization.setLocalizedPath = [](const char* language, bool) {
        gCalls.push_back(std::string("path ") + language);
    };
    gLocalization.setTestFlag = [](bool on) { gCalls.emplace_back(on ? "test on" : "test off"); };
    Run("language XXX");
    // XXX turns the test flag on and a name such as Deutsch turns it off. Two commands, each
    // applied twice with a path and a flag, give 2 x 2 x 2 = 8 records.
    Run("setlanguage Deutsch");
    // The setting's change callback applies each new name, then the command applies it again.
    EXPECT_EQ(gCalls, (Lines_{"path ", "test on", "path ", "test on", "path Deutsch", "test off", "path Deutsch",
                              "test off"}));
}

TEST_F(ConsoleCommand, SubsystemCommandsCallTheInstalledEntries)
{
    gCalls.clear();
    RecordingSubsystems subsystems;
    subsystems.InstallInto(mCommands.GetSubsystems());
    for (const char* line : {"outputrendertargets", "testui", "exportcsv", "cleardevicetranslations",
                             "exportdevicetranslations"})
        EXPECT_TRUE(Run(line).empty()) << line;
    // Run apart from the loop because it is the one command here that prints; its record therefore
    // comes last in gCalls.
    EXPECT_EQ(Run("importcsv"), (Lines_{"Imported 3 texts"}));
    EXPECT_EQ(gCalls, (Lines_{"capture", "menu Test Menu", "export csv", "clear translations", "export translations",
                              "import csv"}));
}

TEST_F(ConsoleCommand, LocStatsPrintsTheLanguageAsTextAndTheCounts)
{
    mApp->GetServices().localization = gLocalization.Use();
    gLocalization.getString = [](NHashedString file, NHashedString, NHashedString key) {
        // The text carries printf conversions on purpose: they have to come out unchanged, which
        // fails if the text is ever used as a format. The section is ignored, so the result shows
        // just the file and the key that were asked for.
        return NString((std::string(file.GetText()) + "." + key.GetText() + " %s%n").c_str());
    };
    RecordingSubsystems subsystems;
    subsystems.InstallInto(mCommands.GetSubsystems());
    EXPECT_EQ(Run("locstats"), (Lines_{"Current language: Startup.Autoglottonym %s%n",
                                       "Percent of localization of known strings: 25.00% (2 / 8)",
                                       "Number of strings: 8", "Number of words: 31"}));
}

TEST_F(ConsoleCommand, DumpStringsCopiesTheHeldStringFilesToTheUserFolder)
{
    // A failed ASSERT returns from the test at once, so the stream manager is destroyed by a
    // destructor and not by a last line that might be skipped. Declared first, it runs after the
    // other locals are gone.
    struct StreamsReset
    {
        ~StreamsReset() { NStreamMgr::DestroyInstance(); }
    } streamsReset;
    TempFolder data;
    data.WriteFile("Menus.txt", "[Menus]\r\nStart: Go\r\n");
    NStreamMgr::GetInstance()->AddDirectorySource((data.Path() + "/").c_str());
    RecordingSubsystems subsystems;
    // Missing.txt has no file in the source folder, so it is passed over without a line and only
    // Menus is reported.
    subsystems.stringFiles = {"Missing.txt", "Menus.txt"};
    subsystems.InstallInto(mCommands.GetSubsystems());
    const Lines_ printed = Run("dumpstringtable");
    ASSERT_EQ(printed.size(), 1u);
    const std::string prefix = "String table \"Menus\" dumped to ";
    ASSERT_EQ(printed[0].rfind(prefix, 0), 0u);
    const std::string written = PlatformResolvePath(printed[0].substr(prefix.size()).c_str());
    // The printed path may hold doubled slashes, so it is brought to normal form before the two
    // are compared.
    EXPECT_EQ(std::filesystem::path(written).lexically_normal(),
              std::filesystem::path(mHome / "My Games/VELK Base Game/Localization/English/Menus.txt"));
    // The bytes are copied as they are, with the \r\n line ends kept.
    EXPECT_EQ(TempFolder::ReadFile(written), "[Menus]\r\nStart: Go\r\n");
}

TEST_F(ConsoleCommand, SubsystemCommandsSayWhenTheirSubsystemIsMissing)
{
    for (const char* line : {"outputrendertargets", "uitest", "exportcsv", "importcsv", "locstats", "dumpstrings",
                             "cleardevicetranslations", "exportdevicetranslations"})
    {
        const Lines_ printed = Run(line);
        ASSERT_EQ(printed.size(), 1u) << line;
        EXPECT_NE(printed[0].find("is not available in this program"), std::string::npos) << line;
    }
    EXPECT_EQ(Run("unlockachievement"), (Lines_{"\"unlockachievement\" command requires achievement name"}));
    // Without an achievements holder both reach the application and do nothing.
    EXPECT_TRUE(Run("unlockachievement first").empty());
    EXPECT_TRUE(Run("resetachievements").empty());
}
} // namespace
