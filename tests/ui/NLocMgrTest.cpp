/*
 * Exercises loading and looking up localized texts, using small string files that the tests write
 * themselves. File names are registered with AddStringFile, the English defaults are read with
 * SetDefaultPath, and SetLocalizedPath then lays a translation over them; the flag of both path
 * calls selects the start-up pass or the full one. A lookup goes by file, section and key. What
 * the translation lacks comes from English, and what English lacks too comes back as a bracketed
 * not-found text. Files must be written and registered before the load that is meant to read them.
 */
#include "ui/NLocMgr.h"

#include "tests/ui/LocTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> Texts(const NArray<NString>& list)
{
    std::vector<std::string> out;
    for (const NString& text : list)
        out.emplace_back(text.GetText());
    return out;
}

// The section may be null, which addresses entries that stand before any section header, as in
// Startup.txt.
NLocKey Key(const char* file, const char* section, const char* key)
{
    return NLocKey{NHashedString::FromText(file), NHashedString::FromText(section), NHashedString::FromText(key)};
}

class NLocMgrTest : public LocTest
{
protected:
    // Menus and Startup in English, registered and loaded as start-up does.
    void LoadEnglish()
    {
        WriteData("Startup.txt", "Autoglottonym = English\nSplashText = Hello\n");
        // The first three bytes are a UTF-8 byte order mark and must not end up in the first line.
        // Exit appears three times: behind a semicolon, where it is ignored, then as Leave, then
        // in lower case as Quit, which replaces Leave. That leaves three keys in TitleMenu and two
        // in PauseMenu, the five that the statistics test counts on.
        WriteData("Menus.txt", "\xEF\xBB\xBF; the title screen\n"
                               "[TitleMenu]\n"
                               "  NewGame   =   New Game  \n"
                               "   ; Exit = commented out\n"
                               "Exit: Leave\n"
                               "exit = Quit\n"
                               "Options = Options\n"
                               "[PauseMenu]\r"
                               "Resume = Resume\r"
                               "Title = Title\r");
        for (const char* file : {"Startup.txt", "Menus.txt", "General.txt"})
            Loc().AddStringFile(file);
        // The start-up pass comes first, then the full pass brings in the other files.
        Loc().SetDefaultPath(true);
        Loc().SetDefaultPath(false);
    }
};

TEST_F(NLocMgrTest, RegistersFilesByTheirBaseNameAndMarksOnlyTheStartupFile)
{
    for (const char* file : {"Startup.txt", "StartupExtra.txt", "startup.txt", "Menus.txt"})
        Loc().AddStringFile(file);
    const NArray<NLocFile>& files = Loc().GetFiles();
    ASSERT_EQ(files.GetCount(), 4u);
    EXPECT_TRUE(files[0].startup);
    EXPECT_FALSE(files[1].startup); // only begins with the name
    EXPECT_FALSE(files[2].startup); // compared exactly
    // The id is the hash of the name without its extension, which is why lookups say "Menus" and
    // not "Menus.txt".
    EXPECT_EQ(files[3].id, NHashedString::FromText("Menus"));

    NArray<NString> names;
    // The leftover entry must be gone afterwards, as GetStringFileNames replaces the contents of
    // the array instead of adding to them.
    names.Add(NString("stale"));
    EXPECT_EQ(Loc().GetStringFileNames(names), 4u);
    EXPECT_EQ(Texts(names), (std::vector<std::string>{"Startup.txt", "StartupExtra.txt", "startup.txt", "Menus.txt"}));
}

TEST_F(NLocMgrTest, LooksTextsUpAndFallsBackToTheNotFoundTexts)
{
    LoadEnglish();
    const struct
    {
        // A null section is spelled NULL in the not-found text. That text also tells an
        // unregistered file ("[File ...") from a missing entry in a registered one ("[String
        // ...").
        const char* file;
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Menus", "TitleMenu", "NewGame", "New Game"}, // blanks around key, '=' and text dropped
        {"menus", "titlemenu", "NEWGAME", "New Game"}, // names ignore case
        {"Menus", "TitleMenu", "Exit", "Quit"},         // the later entry wins, ':' splits too
        {"Menus", "PauseMenu", "Title", "Title"},       // CR-only lines
        {"Startup", nullptr, "Autoglottonym", "English"},
        {"Menus", "TitleMenu", "Resume", "[String Menus.TitleMenu.Resume not found]"},
        {"Startup", nullptr, "Missing", "[String Startup.NULL.Missing not found]"},
        {"General", "Any", "Key", "[String General.Any.Key not found]"}, // registered but no file
        {"Nowhere", "TitleMenu", "Exit", "[File Nowhere for string TitleMenu.Exit not found]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(c.file, c.section, c.key), c.expected) << c.file << "." << c.key;
    const NString text = Loc().GetString(NHashedString::FromText("Menus"), NHashedString::FromText("TitleMenu"),
                                         NHashedString::FromText("Exit"));
    EXPECT_EQ(text.GetAsciiState(), NString::kAsciiOnly);
}

TEST_F(NLocMgrTest, TestModeMasksEveryFoundTextButNotTheNotFoundTexts)
{
    // The literals are split after \x9F and \x81 because a hex escape takes in every hex digit
    // that follows, and the next letters, e and c, are hex digits.
    WriteData("Menus.txt", "[M]\nTwoWords = New Game\nUtf8 = Gr\xC3\xB6\xC3\x9F" "e Welt\nKept = a\tb\x81" "c\n");
    Loc().AddStringFile("Menus.txt");
    Loc().SetDefaultPath(false);
    Loc().SetTestMode(true);
    EXPECT_EQ(Text("Menus", "M", "TwoWords"), "XXX XXXX");
    EXPECT_EQ(Text("Menus", "M", "Utf8"), "XXXXXXX XXXX"); // one X per byte of a two-byte character
    // Only the letters are masked; the tab and the lone byte 0x81 come through unchanged.
    EXPECT_EQ(Text("Menus", "M", "Kept"), "X\tX\x81X");
    EXPECT_EQ(Text("Menus", "M", "Gone"), "[String Menus.M.Gone not found]");
    // The mask is applied on lookup and the stored text stays intact, so switching it off needs no
    // reload.
    Loc().SetTestMode(false);
    EXPECT_EQ(Text("Menus", "M", "TwoWords"), "New Game");
}

TEST_F(NLocMgrTest, APartialTranslationFallsBackToEnglishAndCountsWhatItTranslates)
{
    LoadEnglish();
    // Extra has no English counterpart and Exit stands in a section English does not have, so
    // neither changes a lookup nor counts as translated. NewGame and Options are the two that do.
    WriteUser("Deutsch/Menus.txt", "[TitleMenu]\nNewGame = Neues Spiel\nOptions = Optionen\nExtra = nicht im Englischen\n"
                                   "[Elsewhere]\nExit = falscher Abschnitt\n");
    WriteUser("Deutsch/Startup.txt", "Autoglottonym = Deutsch\n");

    // The start-up pass reads only the startup file.
    Loc().SetLocalizedPath("Deutsch", true);
    EXPECT_TRUE(Loc().HasLocalized());
    EXPECT_EQ(Text("Startup", nullptr, "Autoglottonym"), "Deutsch");
    EXPECT_EQ(Text("Menus", "TitleMenu", "NewGame"), "New Game");

    Loc().SetLocalizedPath("Deutsch", false);
    EXPECT_EQ(Text("Menus", "TitleMenu", "NewGame"), "Neues Spiel");
    EXPECT_EQ(Text("Menus", "TitleMenu", "Exit"), "Quit");
    EXPECT_EQ(Text("Menus", "PauseMenu", "Resume"), "Resume");
    int32_t total = 0;
    int32_t translated = 0;
    // Startup: 1 of 2; Menus: 2 of 5 (a key in another section does not count).
    EXPECT_FLOAT_EQ(Loc().GetTranslationStats(total, translated), 3.0f / 7.0f);
    EXPECT_EQ(total, 7);
    EXPECT_EQ(translated, 3);

    // Back to the defaults: every text English, no statistics.
    Loc().SetLocalizedPath(Loc().GetLocalizedPath().GetText(), false); // the current path passed back in
    // Loading the current language once more must give the same texts, not drop back to English.
    EXPECT_EQ(Text("Menus", "TitleMenu", "NewGame"), "Neues Spiel");
    Loc().SetLocalizedPath("", false);
    EXPECT_FALSE(Loc().HasLocalized());
    EXPECT_EQ(Text("Menus", "TitleMenu", "NewGame"), "New Game");
    // Without a translation the total is 0 and the ratio is a plain 0.0, not 0 divided by 0.
    EXPECT_EQ(Loc().GetTranslationStats(total, translated), 0.0f);
    EXPECT_EQ(total, 0);
}

TEST_F(NLocMgrTest, ALanguageNameNeverLeavesTheLocalizationFolder)
{
    LoadEnglish();
    // Files a climbing or rooted name would reach.
    mFolder.WriteFile("My Games/VELK Core/Deutsch/Menus.txt", "[TitleMenu]\nNewGame = outside\n");
    // This folder lies inside the localization folder, yet "a/b" is refused as well: a language
    // name has to be a single folder name, not a path.
    WriteUser("a/b/Menus.txt", "[TitleMenu]\nNewGame = nested\n");
    for (const std::string& language :
         {std::string(".."), std::string("../Deutsch"), std::string("..\\Deutsch"), std::string("a/b"),
          std::string("a\\b"), mFolder / "My Games/VELK Core/Deutsch"})
    {
        Loc().SetLocalizedPath(language.c_str(), false);
        // The English text shows that neither "outside" nor "nested" was read.
        EXPECT_EQ(Text("Menus", "TitleMenu", "NewGame"), "New Game") << language;
    }
}

TEST_F(NLocMgrTest, ARegisteredLanguageIsReadThroughItsPrefix)
{
    LoadEnglish();
    WriteData("Lang/Cymraeg/Menus.txt", "[TitleMenu]\nNewGame = Gem Newydd\n");
    // The same language also exists in the user folder, so the expected text shows that the
    // registered prefix wins.
    WriteUser("Cymraeg/Menus.txt", "[TitleMenu]\nNewGame = from the user folder\n");
    Loc().AddLanguage("Cymraeg", "Lang/Cymraeg/");
    // Registered as "Cymraeg" and asked for in lower case: the match ignores case.
    Loc().SetLocalizedPath("cymraeg", false);
    EXPECT_EQ(Text("Menus", "TitleMenu", "NewGame"), "Gem Newydd");
}

TEST_F(NLocMgrTest, ListsRegisteredLanguagesThenTheUsersLanguageFolders)
{
    Loc().AddLanguage("Deutsch", "Lang/Deutsch/");
    Loc().AddLanguage("Cymraeg", "Lang/Cymraeg/");
    Loc().AddLanguage("Deutsch", "Lang/De/"); // replaces the first entry
    // Only two of these are listed. English is left out, deutsch is the registered Deutsch in
    // another case, and Bad..Name and .hidden are not accepted as names. Suomi counts although its
    // file lies one folder deeper.
    for (const char* folder : {"English/", "Fran\xC3\xA7" "ais/", "deutsch/", "Suomi/Murre/", "Bad..Name/", ".hidden/"})
        WriteUser(std::string(folder) + "Menus.txt", "");
    WriteUser("Menus.txt", ""); // a file, not a language

    NArray<NString> names;
    Loc().GetLanguageNames(names);
    std::vector<std::string> listed = Texts(names);
    // Two registered and two user languages; the iterator ranges below rely on this size.
    ASSERT_EQ(listed.size(), 4u);
    // Registered ones first, in id order.
    std::vector<std::string> registered(listed.begin(), listed.begin() + 2);
    // Ids are hashes, so their order says nothing about the alphabet; sorting makes the comparison
    // independent of it.
    std::sort(registered.begin(), registered.end());
    EXPECT_EQ(registered, (std::vector<std::string>{"Cymraeg", "Deutsch"}));
    EXPECT_EQ(std::vector<std::string>(listed.begin() + 2, listed.end()),
              (std::vector<std::string>{"Fran\xC3\xA7" "ais", "Suomi"}));
}

TEST_F(NLocMgrTest, ReadsTextsInAnotherLanguageWithoutChangingTheCurrentOne)
{
    LoadEnglish();
    WriteUser("Deutsch/Startup.txt", "Autoglottonym = Deutsch\nSplashText = Hallo\n");
    WriteUser("Suomi/Startup.txt", "Autoglottonym = Suomi\n");
    Loc().SetLocalizedPath("Deutsch", false);
    int32_t total = 0;
    int32_t translated = 0;
    // Taken before the detour through Suomi, to show afterwards that the statistics still belong
    // to Deutsch.
    const float before = Loc().GetTranslationStats(total, translated);

    NArray<NLocKey> keys;
    keys.Add(Key("Startup", nullptr, "Autoglottonym"));
    keys.Add(Key("Startup", nullptr, "SplashText"));
    keys.Add(Key("Menus", "TitleMenu", "Exit"));
    NArray<NString> texts;
    Loc().GetStringsInLanguage(texts, "Suomi", keys);
    // The texts come in the order of the keys. Suomi translates only the first, and the second
    // falls back to the English Hello, not to the Hallo of the current language.
    EXPECT_EQ(Texts(texts), (std::vector<std::string>{"Suomi", "Hello", "Quit"}));

    EXPECT_EQ(Text("Startup", nullptr, "SplashText"), "Hallo");
    EXPECT_EQ(Loc().GetTranslationStats(total, translated), before);
}

TEST_F(NLocMgrTest, CountsTheDefaultKeysAndTheWordsOfTheirTexts)
{
    // The doubled backslash writes a backslash and an n into the file, not a line break.
    WriteData("Menus.txt", "[A]\nOne = New Game\nTwo =   spread   out  words \nThree =\n[B]\nFour = a\\nb\n");
    Loc().AddStringFile("Menus.txt");
    Loc().SetDefaultPath(false);
    int32_t entries = 0;
    int32_t words = 0;
    Loc().CountDefaultStrings(entries, words);
    // Three has an empty text but still counts as an entry.
    EXPECT_EQ(entries, 4);
    // Runs of blanks separate words only once, the empty text adds none, and a\nb counts as a
    // single word.
    EXPECT_EQ(words, 2 + 3 + 0 + 1);
}

TEST_F(NLocMgrTest, AStringFileOverTheSizeCapIsLeftOutAsIfMissing)
{
    // Names no other test spells differently: the name registry keeps the first spelling it sees.
    WriteData("CappedTable.txt",
              "[CappedSection]\nCappedKey = " + std::string(NLocMgr::kMaxStringFileBytes, 'x') + "\n");
    // The value alone is as long as the cap, so the section line and the key push the file over
    // it. The whole file is then dropped, not cut short, but its name stays registered, hence the
    // "[String" form below.
    Loc().AddStringFile("CappedTable.txt");
    Loc().SetDefaultPath(false);
    EXPECT_EQ(Text("CappedTable", "CappedSection", "CappedKey"),
              "[String CappedTable.CappedSection.CappedKey not found]");
}
} // namespace
