// Input joined to the application: start-up makes the engine's controls and
// reads the bindings, start-up input picks the configured pad, the engine
// keys read the snapshots, and a change of device kind recomputes the cursor.

#include "app/EngineSettings.h"
#include "app/NConsoleCommands.h"
#include "input/NInputSystem.h"
#include "platform/Platform.h"
#include "tests/app/AppTestSupport.h"
#include "tests/input/InputTestSupport.h"
#include "tests/support/ServiceFakes.h"

#include <filesystem>

namespace
{
class NInputSystemTest : public AppTest
{
protected:
    NInputSystemTest()
    {
        MakeGame()->RegisterSettings();
        mInput = std::make_unique<NInputSystem>(*mGame, &mDevices);
    }
    ~NInputSystemTest() override
    {
        mInput.reset();
        NInputRecorder::DestroyInstance();
        NControlMgr::DestroyInstance();
        NInputHandler::DestroyInstance();
        NDeviceTranslations::DestroyTable();
    }
    const NAppServices& Services() { return mGame->GetServices(); }

    FakeInputDevices mDevices;
    std::unique_ptr<NInputSystem> mInput;
};

TEST_F(NInputSystemTest, StartUpMakesTheControlsAndWritesTheDefaultBindings)
{
    NBaseGame::InitInput();
    mGame->CreateControls();
    mGame->LoadControlBindings();
    const std::filesystem::path file = PlatformResolvePath(mGame->BuildUserFilePath("ControlBindings.bnd").GetText());
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(std::filesystem::file_size(file), NControlMgr::GetInstance()->BuildBindingsFile().size());
    EXPECT_EQ(NControlMgr::GetInstance()->GetGroups().GetCount(), 5u);

    // The grave key is the console's control, read through the frame.
    mGame->OpenWindow();
    mDevices.mKeys[53] = 1;
    mGame->Frame(0.1);
    EXPECT_TRUE(Services().controls->Pressed(FixedName<"Utility">(), FixedName<"OpenConsole">()));
    EXPECT_TRUE(Services().keys->Pressed(53));
    mGame->Frame(0.1);
    EXPECT_FALSE(Services().controls->Pressed(FixedName<"Utility">(), FixedName<"OpenConsole">()));
    EXPECT_TRUE(Services().keys->Held(53));
}

// The console closed and gave the keys back (DropKeys): its key tapped again
// before the next frame opens it again, while a button held across the close
// presses nothing anew.
TEST_F(NInputSystemTest, AKeyTappedAgainRightAfterTheKeysWereDroppedPressesItsControl)
{
    NBaseGame::InitInput();
    mGame->CreateControls();
    Services().controls->BindDefaults();
    NControlMgr::GetInstance()->Bind(NHashedString::FromText("General"), NHashedString::FromText("Pause"),
                                     NControlBinding::MakeButton(NControlBinding::kMouseButton, 0));
    mGame->OpenWindow();
    mDevices.mMouseButtons = 1;
    mDevices.mKeys[53] = 1;
    mGame->Frame(0.1);
    ASSERT_TRUE(Services().controls->Pressed(FixedName<"Utility">(), FixedName<"OpenConsole">()));
    ASSERT_TRUE(Services().controls->Pressed(FixedName<"General">(), FixedName<"Pause">()));

    mDevices.mKeys[53] = 0;
    Services().keys->DropKeys();
    mDevices.mKeys[53] = 1;
    mGame->Frame(0.1);
    EXPECT_TRUE(Services().keys->Pressed(53));
    EXPECT_TRUE(Services().controls->Pressed(FixedName<"Utility">(), FixedName<"OpenConsole">()));
    EXPECT_FALSE(Services().controls->Pressed(FixedName<"General">(), FixedName<"Pause">()));
    EXPECT_TRUE(NControlMgr::GetInstance()->IsHeld(NHashedString::FromText("General"),
                                                   NHashedString::FromText("Pause"), 0.5f));
}

// The keys that open and close the console are the ones bound to its control
// and to Pause, as the player has bound them.
TEST_F(NInputSystemTest, TheConsolesKeysAreTheKeysBoundToItsControlAndToPause)
{
    NBaseGame::InitInput();
    mGame->CreateControls();
    Services().controls->BindDefaults();
    NKeyServices& keys = *Services().keys;
    EXPECT_TRUE(keys.IsConsoleKey(53));  // grave
    EXPECT_TRUE(keys.IsConsoleKey(148)); // Lang5
    EXPECT_TRUE(keys.IsConsoleKey(41));  // Escape, Pause
    EXPECT_FALSE(keys.IsConsoleKey(20)); // Q
    NControlMgr::GetInstance()->Bind(NHashedString::FromText("Utility"), NHashedString::FromText("OpenConsole"),
                                     NControlBinding::MakeButton(NControlBinding::kKey, 20));
    EXPECT_TRUE(keys.IsConsoleKey(20));
    NControlMgr::GetInstance()->ClearBindings(NHashedString::FromText("General"), NHashedString::FromText("Pause"));
    EXPECT_FALSE(keys.IsConsoleKey(41));
}

TEST_F(NInputSystemTest, StartUpInputSelectsTheConfiguredPadOrThePreferredOne)
{
    mDevices.AddJoystick(0x045e, 0x028e);
    mDevices.AddJoystick(0x054c, 0x05c4);
    EngineSettings::kController.Set(NHashedString::FromText("054C05C4_FF"));
    NBaseGame::InitInput();
    EXPECT_EQ(NInputHandler::GetInstance()->GetSelectedIndex(), 1);
    EXPECT_EQ(mDevices.mOpenJoystick, 1);

    // A pad that is not connected: the preferred (first) one, stored.
    NBaseGame::DeinitInput();
    EngineSettings::kController.Set(NHashedString::FromText("046dc216_ff"));
    EngineSettings::kUsePreferredController.Set(false);
    NBaseGame::InitInput();
    EXPECT_EQ(NInputHandler::GetInstance()->GetSelectedIndex(), 0);
    EXPECT_TRUE(EngineSettings::kUsePreferredController.Get());
    EXPECT_STREQ(EngineSettings::kController.Get().GetText(), "045e028e_00");
}

TEST_F(NInputSystemTest, AControllerInUseKeepsTheCursorHiddenOverMenus)
{
    static int menus = 0;
    static FakeMenus fakeMenus;
    mGame->GetServices().menus = fakeMenus.Use();
    fakeMenus.blockingCount = [] { return menus; };
    mGame->OpenWindow();
    mGame->CreateControls();
    mGame->SetUpDefaultControlBindings();
    mDevices.AddJoystick(0x045e, 0x028e);
    NBaseGame::InitInput();
    NControlMgr::GetInstance()->SetActiveInputKind(NControlBinding::kKeyboardMouse);

    menus = 1;
    mGame->ApplyCursorVisibility(true);
    EXPECT_TRUE(mGame->mPlatformFake.mCursorShown);
    // The pad's A button: the kind changes and the cursor goes.
    mDevices.mControllerButtons[0] = 1;
    mGame->Frame(0.1);
    EXPECT_EQ(NControlMgr::GetInstance()->GetActiveInputKind(), NControlBinding::kGameController);
    EXPECT_FALSE(mGame->mPlatformFake.mCursorShown);
    EXPECT_TRUE(mGame->mPlatformFake.mRelative);
    // Hiding it holds back the next frame's mouse jump.
    EXPECT_EQ(NInputHandler::GetInstance()->GetMouseOverride(), 1);
    menus = 0;
}

TEST_F(NInputSystemTest, TheConsoleCommandsClearAndExportTheActiveDevice)
{
    NConsoleSubsystems subsystems;
    NInputSystem::InstallConsoleCommands(subsystems);
    mDevices.AddJoystick(0x054c, 0x05c4);
    NBaseGame::InitInput();
    mGame->CreateControls();
    mGame->SetUpDefaultControlBindings();
    NDeviceTranslations* table = NDeviceTranslations::GetInstance();
    table->SetActiveDeviceRow(NControlBinding::MakeButton(3, 1), NControlBinding::MakeButton(3, 0));
    NControlMgr::GetInstance()->ApplyDeviceTranslations();
    const NControl* accept = NControlMgr::GetInstance()->GetControl(NHashedString::FromText("Menus"),
                                                                    NHashedString::FromText("Accept"));
    ASSERT_EQ(accept->mResolved[4].GetIndex(), 0); // joystick button 1, translated

    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(mHome.Path());
    subsystems.input->ExportDeviceTranslations();
    EXPECT_TRUE(std::filesystem::exists("DeviceTranslations_TOSK.xml"));
    std::filesystem::current_path(previous);

    subsystems.input->ClearDeviceTranslations();
    EXPECT_EQ(table->GetActiveDevice().mRows.GetCount(), 0u);
    EXPECT_EQ(accept->mResolved[4].GetIndex(), 1);
}
} // namespace
