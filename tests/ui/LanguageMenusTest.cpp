/*
 * Checks the language menu and the language export page against real startup string files in a
 * temporary folder. The fixture loads an English startup file, and each test that needs a second
 * language adds a folder for it before the menu is made. Menus are either built directly, to read
 * their layout, or opened through the menu manager and driven with key presses. The effects are
 * then read back from the menu stack, the engine settings, the localization manager and the disk.
 */
#include "tests/ui/SettingsMenuTestSupport.h"

#include "app/EngineSettings.h"
#include "platform/Platform.h"
#include "ui/LanguageExportMenu.h"
#include "ui/LanguageMenu.h"
#include "ui/NLocListener.h"
#include "ui/NMenuQuad.h"
#include "ui/TitleMenu.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
class LanguageMenuTest : public SettingsMenuTest
{
protected:
    void SetUp() override
    {
        SettingsMenuTest::SetUp();
        mFolder.WriteFile("data/Startup.txt", "Autoglottonym = English\nSplashText = Hello\n");
        NLocMgr::GetInstance()->AddStringFile("Startup.txt");
        NLocMgr::GetInstance()->SetDefaultPath(false);
    }

    // A language folder of the user's localization folder with its startup file.
    void AddUserLanguage(const char* folder, const char* name, const char* splash)
    {
        char localization[kMaxPathBytes];
        // A failed ASSERT returns only from this helper, so the calling test would carry on
        // without the folder.
        ASSERT_TRUE(NLocMgr::GetLocalizationFolder(localization, true));
        const std::filesystem::path path = PlatformResolvePath((std::string(localization) + folder).c_str());
        std::filesystem::create_directories(path);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a menu can look for it.
        std::ofstream(path / "Startup.txt") << "Autoglottonym = " << name << "\nSplashText = " << splash << "\n";
    }
};

// Counts language changes. The test only constructs it and registers it nowhere, so construction
// alone has to be enough to receive the call.
class CountingListener : public NLocListener
{
public:
    void OnLanguageChanged() override { ++mCalls; }
    int mCalls = 0;
};

TEST_F(LanguageMenuTest, EnglishAloneStartsAt229WithAnEmptySample)
{
    LanguageMenu menu;
    ASSERT_EQ(menu.GetItemCount(), 4);
    // Four items give 384 - 5 * 18.2 - 64 = 229. Each further language moves the first row up by
    // 18.2.
    EXPECT_FLOAT_EQ(menu.mItems[0]->mAnchorY, 229.0f);
    EXPECT_EQ(menu.mItems[0]->mText, "English");
    EXPECT_EQ(menu.mItems[0]->mId, NHashedString::FromText("LANG_English"));
    EXPECT_EQ(menu.mItems[2]->mText, "Help");
    EXPECT_EQ(menu.mItems[3]->mText, "Back");
    EXPECT_NEAR(menu.mItems[3]->mAnchorY - menu.mItems[2]->mAnchorY, LanguageMenu::kRow, 1e-3f);
    EXPECT_EQ(menu.mUnderlays.GetCount(), 3u);
    menu.HandleInput(kMenuFrame, nullptr);
    // English shows no sample even though its startup file holds SplashText = Hello.
    EXPECT_EQ(menu.mSplashLabel->mText, "");
    EXPECT_EQ(menu.mLastSelected, 0);
}

TEST_F(LanguageMenuTest, LanguagesShowTheirOwnNamesAndSamples)
{
    // The C++ literal puts a backslash and an n into the file, not a line break. The label must
    // show a real line break.
    AddUserLanguage("Deutsch", "Deutsch", "Hallo\\nWelt");
    Menus().OpenMenu(mGame->CreateLanguageMenu());
    Settle();
    auto* menu = dynamic_cast<LanguageMenu*>(Menus().GetTopMenu());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetItemCount(), 5);
    // Five items now, so six rows are taken off: 384 - 109.2 - 64 = 210.8.
    EXPECT_FLOAT_EQ(menu->mItems[0]->mAnchorY, 384.0f - 6.0f * 18.2f - 64.0f);
    EXPECT_EQ(menu->mItems[1]->mText, "Deutsch");
    Press("NavDown");
    Frame();
    EXPECT_EQ(menu->mSplashLabel->mText, "Hallo\nWelt");
    Press("NavUp");
    Frame();
    EXPECT_EQ(menu->mSplashLabel->mText, "");
}

TEST_F(LanguageMenuTest, ChoosingALanguageSetsItAndRebuildsTheTitle)
{
    AddUserLanguage("Deutsch", "Deutsch", "Hallo");
    CountingListener listener;
    ASSERT_TRUE(mGame->GetServices().menuOpenTitle());
    Settle();
    // Kept only to compare addresses after the language change.
    NMenu* firstTitle = Menus().GetTopMenu();
    Menus().OpenMenu(mGame->CreateLanguageMenu());
    Settle();
    // Test mode is on before the choice, yet the last check expects the plain text "Hallo".
    NLocMgr::GetInstance()->SetTestMode(true);
    Press("NavDown");
    PressAndSettle("Accept");
    EXPECT_EQ(EngineSettings::GetName(nullptr, "Language"), NHashedString::FromText("deutsch").MakeCaseInsensitive());
    EXPECT_EQ(listener.mCalls, 1);
    // The language menu and the old title are both gone; only the new title remains.
    ASSERT_EQ(Menus().GetMenus().GetCount(), 1u);
    EXPECT_TRUE(Menus().GetTopMenu()->IsTitleMenu());
    EXPECT_NE(Menus().GetTopMenu(), firstTitle) << "a new title menu";
    EXPECT_EQ(NLocMgr::GetInstance()->GetString(NHashedString::FromText("Startup"), gNullNameId,
                                                NHashedString::FromText("SplashText")),
              "Hallo");
}

TEST_F(LanguageMenuTest, ExportWritesTheEnglishTableAndSaysWhere)
{
    LanguageExportMenu menu;
    EXPECT_EQ(menu.helpText, "VELK Base Game %d can be translated\nhere") << "the text is no printf format";
    EXPECT_EQ(menu.mUnderlays[0]->mWidth, 1024.0f);
    EXPECT_EQ(menu.mUnderlays[0]->mHeight, 768.0f);
    // The manager gets its own heap instance, which the test does not delete; the one above serves
    // only for reading the layout.
    Menus().OpenMenu(new LanguageExportMenu());
    Settle();
    PressAndSettle("Accept");
    auto* message = dynamic_cast<OKConfirmationMenu*>(Menus().GetTopMenu());
    ASSERT_NE(message, nullptr);
    char folder[kMaxPathBytes];
    ASSERT_TRUE(NLocMgr::GetLocalizationFolder(folder, false));
    // The folder as the system names it, where the player finds the table.
    const std::filesystem::path english = PlatformResolvePath((std::string(folder) + "English").c_str());
    EXPECT_EQ(message->messageLabel->mText, NString("Written to\n") + english.c_str() + "/");
    EXPECT_EQ(std::string(message->messageLabel->mText.GetText()).find('\\'), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_regular_file(english / "table.csv"));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(english))
        names.push_back(entry.path().filename().string());
    // Comparing the whole listing catches any stray file, and with a single expected name the
    // iteration order does not matter.
    EXPECT_EQ(names, std::vector<std::string>{"table.csv"}) << "no temporary file is left";

    // OK closes the message, then the export page.
    PressAndSettle("Accept");
    EXPECT_EQ(Menus().GetTopMenu(), nullptr);
}

TEST_F(LanguageMenuTest, CancelOnTheMessageClosesBoth)
{
    Menus().OpenMenu(new LanguageExportMenu());
    Settle();
    PressAndSettle("Accept");
    ASSERT_NE(dynamic_cast<OKConfirmationMenu*>(Menus().GetTopMenu()), nullptr);
    PressAndSettle("Cancel");
    EXPECT_EQ(Menus().GetTopMenu(), nullptr);
}
} // namespace
