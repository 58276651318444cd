// The engine's English string files as the build packs them: every section
// and key the engine reads is there, and the texts used as printf formats ask
// for exactly the arguments their callers give.

#include "core/TextFormat.h"
#include "data/NIniFile.h"
#include "tests/support/PackagedStringFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
// One section of one string file with the keys expected in it. The file is named without the
// ".txt" under which the fixture loads it.
struct Keys
{
    const char* file;
    const char* section; // null: the file's NULL section
    std::vector<std::string> keys;
};

// Axis names of the input tables, each in both directions.
std::vector<std::string> BothWays(const std::vector<std::string>& axes)
{
    std::vector<std::string> out;
    for (const std::string& axis : axes)
    {
        // "MouseX" gives "MouseX(+)" and "MouseX(-)", the spelling of the keys in the string file.
        out.push_back(axis + "(+)");
        out.push_back(axis + "(-)");
    }
    return out;
}

// Both ends are included: "MB" from 0 to 7 gives the eight names MB0 to MB7. If first is above
// last the list is empty.
std::vector<std::string> Numbered(const char* prefix, int first, int last)
{
    std::vector<std::string> out;
    for (int i = first; i <= last; ++i)
        out.push_back(prefix + std::to_string(i));
    return out;
}

// The first list is taken by value, so it can be extended and returned while the caller's own
// stays unchanged. Order and duplicates are kept.
std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The tables are built at the first call and kept. The axis and keyboard lists stand before the
// main table because its rows copy from them while it is being built.
const std::vector<Keys>& EngineKeys()
{
    // Four kinds of seven axes and two hat axes make 30 names. BothWays doubles them to 60, and
    // with the 32 buttons the joystick section asks for 92 keys.
    static const std::vector<std::string> joystickAxes = [] {
        std::vector<std::string> axes;
        for (const char* kind : {"Pos", "Vel", "Acc", "Force"})
            for (const char* axis : {"X", "Y", "Z", "RotX", "RotY", "RotZ", "Slider"})
                axes.push_back(std::string("Joy") + kind + axis);
        axes.push_back("JoyPOVHatX");
        axes.push_back("JoyPOVHatY");
        return axes;
    }();
    // Keys of the default bindings, the letters, digits, function and
    // navigation keys, and the modifiers.
    static const std::vector<std::string> keyboard =
        Joined(Joined(Numbered("TOSK_Key", 4, 99), Numbered("TOSK_Key", 224, 231)), {"TOSK_Key148"});
    // A file appears once for each of its sections, and a null section stands for the keys outside
    // any named one. The keyboard row has 96 + 8 + 1 = 105 keys. A file added here must also be
    // added to the Load call in SetUp below.
    static const std::vector<Keys> keys = {
        {"Startup", nullptr, {"Autoglottonym", "SplashText"}},
        {"General", nullptr, {"FPS", "Mute", "RM_Rec", "RM_Play", "Stopwatch", "Lap", "Base", "NoBase", "Confirm"}},
        {"General", "DialogHints", {"Hours", "Minutes", "Seconds"}},
        {"General", "D3DInitWarnings",
         {"Header", "Footer", "HWVert", "MRTBits", "MRTBlend", "VS20", "PS20", "PresInt", "NonP2Cond", "NonP2",
          "NonSq"}},
        {"EngineControls", nullptr, {"General", "Utility", "Menus"}},
        {"EngineControls", "General", {"Pause"}},
        {"EngineControls", "Utility", {"OpenConsole"}},
        {"EngineControls", "Menus",
         {"NavUp", "NavDown", "NavLeft", "NavRight", "NavNext", "Accept", "Cancel", "Click", "PrevTab", "NextTab",
          "PageUp", "PageDown"}},
        {"Input", "Devices", {"Xbox360", "XboxOne", "XboxUnk", "DualShock3", "DualShock4"}},
        {"Input", "Keyboard", keyboard},
        {"Input", "Mouse", Joined(Numbered("MB", 0, 7), BothWays({"MouseX", "MouseY", "MouseZ"}))},
        {"Input", "Joystick", Joined(Numbered("JB", 0, 31), BothWays(joystickAxes))},
        {"Input", "Xbox",
         Joined(Numbered("TOSK_XB", 0, 14), BothWays({"XboxLSX", "XboxLSY", "XboxRSX", "XboxRSY", "XboxLT", "XboxRT"}))},
        {"Menus", "TitleMenu", {"NewGame", "Options", "Exit", "ConfirmExit"}},
        {"Menus", "PauseMenu", {"Resume", "Options", "Title", "ConfirmReset"}},
        {"Menus", "ConfirmationMenu", {"Yes", "No", "Cancel", "OK"}},
        {"Menus", "OptionsMenu", {"Video", "Audio", "Controls", "Back", "Game", "Accessibility", "About", "Language"}},
        {"Menus", "VideoMenu",
         {"Back", "Resolution", "Windowing", "Windowing0", "Windowing1", "VSync", "On", "Off", "Brightness",
          "ConfirmChanges"}},
        {"Menus", "BrightnessMenu", {"Back", "Brightness"}},
        {"Menus", "AccessibilityMenu",
         {"Correction", "Simulation", "ScreenShake", "Flashing", "Mode", "Mode0", "Mode1", "Mode2", "Mode3", "Mode4"}},
        {"Menus", "AudioMenu", {"Back", "Volume", "VolumeBGM", "VolumeSFX", "VolumeSFXDesc"}},
        {"Menus", "GameOptionsMenu", {"Back", "ConfirmChanges"}},
        {"Menus", "AboutMenu", {"Back", "PlaceholderText"}},
        {"Menus", "LanguageMenu", {"Help", "Back", "Export", "ExportHelp", "Exported"}},
        {"Menus", "ControlsMenu", {"Bindings", "Mouse", "Joysticks", "Back"}},
        {"Menus", "MouseMenu", {"Back", "MouseSpeed", "MouseAccel", "MousePivot"}},
        {"Menus", "ControlGroupsMenu",
         {"Groups", "Back", "Reset", "Clear", "ControlsHeader", "Controls", "CannotBind", "ConfirmResetControls",
          "ConfirmClearControls"}},
        {"Menus", "BindingsMenu", {"HowTo"}},
        {"Menus", "JoysticksMenu",
         {"Back", "GlyphSet", "Glyphs_Xbox", "Glyphs_PS", "Glyphs_Gen", "Glyphs_Def", "Wizard", "Selected", "None",
          "Devices", "WizardGuide1", "WizardGuide1_Button", "WizardGuide1_Axis", "WizardGuide2", "WizardGuide3",
          "WizardGuide4"}},
        {"Menus", "TextEntryMenu", {"Accept", "Cancel"}},
    };
    // Handed out by reference, which stays valid because the table is static.
    return keys;
}

class EngineStringFiles : public PackagedStringFiles
{
protected:
    // Runs before each test, so all of them read the texts from the built package and not from the
    // source files.
    void SetUp() override
    {
        Load("Engine.npk", {"Startup.txt", "General.txt", "Input.txt", "EngineControls.txt", "Menus.txt"});
    }
};
} // namespace

TEST_F(EngineStringFiles, HoldEveryKeyTheEngineReads)
{
    for (const Keys& group : EngineKeys())
    {
        // Nothing in the loops ends the test early, so one run reports all the missing keys
        // together.
        for (const std::string& key : group.keys)
        {
            const std::string text = Text(group.file, group.section, key.c_str());
            // Two checks are needed: a text can be empty, or it can hold the " not found]" mark,
            // which is not empty and would pass this first one.
            EXPECT_FALSE(text.empty()) << group.file << "." << (group.section ? group.section : "NULL") << "." << key;
            EXPECT_EQ(text.find(" not found]"), std::string::npos) << text;
        }
    }
}

TEST_F(EngineStringFiles, FormatsAskForExactlyWhatTheirCallersGive)
{
    // printf formats: the kinds of the arguments their callers pass.
    const struct
    {
        const char* file;
        const char* section;
        const char* key;
        // One letter for each argument in the order the caller passes them: "dff" is a whole
        // number followed by two floating-point values. A format that disagrees would make printf
        // read its arguments wrongly.
        const char* kinds;
    } formats[] = {
        {"General", nullptr, "Stopwatch", "f"},     {"General", nullptr, "Lap", "dff"},
        {"General", "DialogHints", "Hours", "d"},   {"General", "DialogHints", "Minutes", "d"},
        {"General", "DialogHints", "Seconds", "d"}, {"Menus", "BindingsMenu", "HowTo", "s"},
    };
    // The key is printed on failure, as the six formats share one expectation.
    for (const auto& f : formats)
        EXPECT_TRUE(IsFormatOf(Text(f.file, f.section, f.key).c_str(), f.kinds)) << f.key;

    // Texts whose marks the caller replaces.
    const struct
    {
        const char* file;
        const char* section;
        const char* key;
        // These are searched for as plain text and not checked as formats, because the caller
        // swaps the mark for its value. With several marks their order is free: "%2" may stand
        // before "%1".
        std::vector<const char*> marks;
    } replaced[] = {
        {"General", nullptr, "Confirm", {"%s"}},
        {"Menus", "LanguageMenu", "ExportHelp", {"%s"}},
        {"Menus", "LanguageMenu", "Exported", {"%s"}},
        {"Menus", "JoysticksMenu", "WizardGuide1", {"%s"}},
        {"Menus", "ControlGroupsMenu", "ControlsHeader", {"%1", "%2"}},
    };
    // Each mark is looked for separately, so a header that lost one of its two marks is reported
    // with the missing one.
    for (const auto& r : replaced)
        for (const char* mark : r.marks)
            EXPECT_NE(Text(r.file, r.section, r.key).find(mark), std::string::npos) << r.key << " " << mark;
}

TEST_F(EngineStringFiles, TheLanguageListComesWithThePackageAndListsNoLanguageBesidesEnglish)
{
    NIniFile list;
    // Loading is checked apart from the count below, since a list that failed to load would have
    // no sections either.
    ASSERT_TRUE(list.Load("Language List.ini", false));
    EXPECT_EQ(list.GetSections().GetCount(), 0u);
}
