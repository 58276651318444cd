/*
 * Prepares what the settings menus read before each test: text files written into the test's
 * folder and added to the localisation manager, and a list of display modes put into the game. A
 * derived fixture sets its modes and chosen size before it creates a menu, since the menu takes
 * its starting values from them. Tests that need raw keys state the complete keyboard for each
 * input frame, and the handler then polls it from the fake devices.
 */
#pragma once
// The settings menus' fixture: the menu fixture with the texts of every
// settings screen, the names of the controls, the game's display modes and
// the settings' ranges, and helpers that drive the input handler a frame at a
// time.

#include "tests/ui/MenuTestSupport.h"

#include "app/NAppServices.h"
#include "input/NDeviceTranslations.h"

#include <cstring>
#include <initializer_list>

class SettingsMenuTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        // Writes the whole file again, so the base fixture's texts have to be included in front of
        // the settings' own. The base set-up must have run first, because it provides the folder.
        mFolder.WriteFile("data/Menus.txt", std::string(kMenusText) + kSettingsText);
        mFolder.WriteFile("data/EngineControls.txt", "General = General\nUtility = Utility\nMenus = Menus\n"
                                                     "[General]\nPause = Pause\n[Utility]\nOpenConsole = Console\n"
                                                     "[Menus]\nNavUp = Up\nAccept = Accept\nCancel = Back\n");
        mFolder.WriteFile("data/Controls.txt", "Gameplay = Gameplay\n[Gameplay]\nJump = Jump\nRoll = Roll\n");
        mFolder.WriteFile("data/Input.txt", "[Keys]\nKey4 = A\n");
        NLocMgr* loc = NLocMgr::GetInstance();
        for (const char* file : {"EngineControls.txt", "Controls.txt", "Input.txt"})
            loc->AddStringFile(file);
        loc->SetDefaultPath(false);
        // The table is dropped here and again in TearDown(), so that names built from other texts
        // are not carried into a test or out of it.
        NDeviceTranslations::DestroyTable();
    }

    void TearDown() override
    {
        NDeviceTranslations::DestroyTable();
        MenuTest::TearDown();
    }

    // The application's display modes, as start-up lists them.
    struct GameAccess : NBaseGame
    {
        // A member pointer named through the derived class passes the access check for a protected
        // member, yet its type belongs to NBaseGame. It therefore works on the real game object
        // without a cast, and no GameAccess is ever created.
        static NArray<NResolution>& Modes(NBaseGame& game) { return game.*(&GameAccess::mScreenModes); }
        // The size should match one of the listed modes when a test expects the video menu to
        // start on that mode.
        static void SetChosen(NBaseGame& game, int32_t width, int32_t height)
        {
            game.*(&GameAccess::mChosenWidth) = width;
            game.*(&GameAccess::mChosenHeight) = height;
        }
    };
    void SetModes(std::initializer_list<NResolution> modes)
    {
        NArray<NResolution>& list = GameAccess::Modes(*mGame);
        // Clearing first makes a second call replace the list instead of adding to it.
        list.Clear();
        for (const NResolution& mode : modes)
            list.Add(mode);
    }

    // The keys down in this frame's poll (SDL scancodes), then one input frame.
    void InputFrame(std::initializer_list<int32_t> keys = {})
    {
        // Keys not listed are up, so a key is held by naming it in each call, and a call without
        // arguments releases everything.
        memset(mDevices.mKeys, 0, sizeof(mDevices.mKeys));
        for (int32_t key : keys)
            mDevices.mKeys[key] = 1;
        NInputHandler::GetInstance()->Frame(kFrame);
    }

    // The text begins with a section header, so it can follow the base texts without adding
    // entries to their last section. "\n" ends a line of the file, while "\\n" leaves a backslash
    // and an n in the entry for the menu's text to deal with.
    static constexpr const char* kSettingsText =
        "[VideoMenu]\nResolution = Resolution\nWindowing = Display\nWindowing0 = Window\nWindowing1 = Full Screen\n"
        "VSync = VSync\nOn = On\nOff = Off\nBrightness = Brightness\nBack = Back\nConfirmChanges = Apply?\n"
        "[BrightnessMenu]\nBrightness = Brightness\nBack = Back\n"
        "[AccessibilityMenu]\nMode = Mode\nMode0 = Normal\nMode1 = Red\nMode4 = Grey\nCorrection = Correction\n"
        "[AudioMenu]\nVolume = Master\nVolumeBGM = Music\nBack = Back\n"
        "[GameOptionsMenu]\nBack = Back\nConfirmChanges = Keep?\n"
        "[AboutMenu]\nPlaceholderText = About\nBack = Back\n"
        "[MouseMenu]\nMouseSpeed = Speed\nMouseAccel = Accel\nMousePivot = Pivot\nBack = Back\n"
        "[ControlsMenu]\nBindings = Bindings\nMouse = Mouse\nJoysticks = Joysticks\nBack = Back\n"
        "[ControlGroupsMenu]\nGroups = Groups\nControls = Controls\nControlsHeader = %1 of %2\nBack = Back\n"
        "Reset = Reset\nClear = Clear\nCannotBind = Fixed\nConfirmResetControls = Reset?\n"
        "ConfirmClearControls = Clear?\n"
        "[BindingsMenu]\nHowTo = Press %s %d %n now\\nor Escape\n"
        "[JoysticksMenu]\nDevices = Devices\nSelected = >\nNone = None\nGlyphSet = Glyphs\nGlyphs_Def = Auto\n"
        "Glyphs_Xbox = X\nGlyphs_PS = P\nGlyphs_Gen = G\nWizard = Wizard\nBack = Back\nWizardGuide1 = Press %s\n"
        "WizardGuide1_Button = the button\nWizardGuide1_Axis = the stick\nWizardGuide2 = or\n"
        "WizardGuide3 = Hold\\nnothing\nWizardGuide4 = Backspace skips\n"
        "[LanguageMenu]\nHelp = Help\nBack = Back\nExport = Export\nExportHelp = %s %d can be translated\\nhere\n"
        "Exported = Written to\\n%s\nExportFailed = Not written\n"
        "[ConfirmationMenu]\nOK = OK\n";
};
