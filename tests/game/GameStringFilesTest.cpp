// The game's string files as the build packs them: every section and key the
// game reads is there, the printf texts ask for exactly what their callers
// give, the markup reads as markup and names cells the HUD glyphs have, and
// the language list lists no language besides English.

#include "core/RichText.h"
#include "core/TextFormat.h"
#include "data/NIniFile.h"
#include "tests/support/PackagedStringFiles.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

namespace
{
struct Keys
{
    const char* file;
    const char* section; // null: the file's NULL section
    std::vector<std::string> keys;
};

const std::vector<Keys> kGameKeys = {
    {"BrackwinGame",
     nullptr,
     {"Instr1", "Instr2", "Instr3", "Instr4", "Instr5", "Instr6", "Strikes", "StrikeEmpty", "StrikeFilled", "Bomb1",
      "Bomb2", "Bomb3", "WorldTree", "BossBarOutline", "BossBarFiller"}},
    {"BrackwinGame", "DemoIdleMenu", {"Prompt", "Countdown"}},
    {"BrackwinGame", "GameEndMenu", {"Victory", "GameOver", "Return"}},
    {"Controls", nullptr, {"Gameplay"}},
    {"Controls",
     "Gameplay",
     {"MoveForward", "MoveBackward", "MoveLeft", "MoveRight", "PitchUp", "PitchDown", "YawLeft", "YawRight", "Jump"}},
};

// The cells of "hud_glyphs.dds".
const std::set<std::string> kHudCells = {"Cherry",       "Strawberry",    "Bomb1", "Battery", "Strike_empty",
                                         "Strike_filled", "Bomb2",        "Bomb3", "1Up",     "BossBarOutline",
                                         "BossBarFiller"};

class GameStringFiles : public PackagedStringFiles
{
protected:
    // As the game's start-up registers them.
    void SetUp() override { Load("Brackwin.npk", {"Controls.txt", "BrackwinMenus.txt", "BrackwinGame.txt"}); }
};

TEST_F(GameStringFiles, HoldEveryKeyTheGameReads)
{
    for (const Keys& group : kGameKeys)
    {
        for (const std::string& key : group.keys)
        {
            const std::string text = Text(group.file, group.section, key.c_str());
            EXPECT_FALSE(text.empty()) << group.file << "." << (group.section ? group.section : "NULL") << "." << key;
            EXPECT_EQ(text.find(" not found]"), std::string::npos) << text;
        }
    }
    // Registered and readable, though nothing of the game reads it.
    NIniFile menus;
    EXPECT_TRUE(menus.Load("BrackwinMenus.txt", false));
}

TEST_F(GameStringFiles, TheCountdownAsksForOneWholeNumber)
{
    EXPECT_TRUE(IsFormatOf(Text("BrackwinGame", "DemoIdleMenu", "Countdown").c_str(), "d"));
    // The other texts are no formats: a stray % would be printed as it stands.
    for (const Keys& group : kGameKeys)
    {
        for (const std::string& key : group.keys)
        {
            if (key == "Countdown")
                continue;
            EXPECT_EQ(Text(group.file, group.section, key.c_str()).find('%'), std::string::npos) << key;
        }
    }
}

TEST_F(GameStringFiles, MarkupReadsAsMarkupAndNamesTheHudCells)
{
    const std::regex image("<img src=\"([^\":]+):([^\":]+)\"/>");
    int images = 0;
    for (const Keys& group : kGameKeys)
    {
        if (std::string(group.file) != "BrackwinGame")
            continue;
        for (const std::string& key : group.keys)
        {
            const std::string text = Text(group.file, group.section, key.c_str());
            const std::string shown = ParseMarkupText(NString(text.c_str())).GetText();
            // No element is left in the shown text.
            for (const char* tag : {"<img", "<font", "</"})
                EXPECT_EQ(shown.find(tag), std::string::npos) << key << ": " << shown;
            for (std::sregex_iterator it(text.begin(), text.end(), image), end; it != end; ++it)
            {
                EXPECT_EQ((*it)[1], "hud") << key;
                EXPECT_TRUE(kHudCells.count((*it)[2])) << key << ": " << (*it)[2];
                ++images;
            }
        }
    }
    // The strike marks, bomb warnings and boss bar at least.
    EXPECT_GE(images, 7);
}

TEST_F(GameStringFiles, TheLanguageListComesWithTheGameAndListsNoLanguageBesidesEnglish)
{
    NIniFile list;
    ASSERT_TRUE(list.Load("Brackwin Language List.ini", false));
    EXPECT_EQ(list.GetSections().GetCount(), 0u);
}
} // namespace
