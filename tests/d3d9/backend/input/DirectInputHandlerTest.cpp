// The Marrowby program's input handler on our DirectInput and XInput layers,
// with SDL's virtual joysticks as the attached devices.

#include "app/EngineSettings.h"
#include "app/NConsoleSystem.h"
#include "input/NInputSystem.h"
#include "tests/app/AppTestSupport.h"
#include "tests/d3d9/backend/input/DInputTestSupport.h"
#include "tests/input/KeyHandOverCases.h"

namespace
{
// GoogleTest builds this fixture anew for each test, so the handler installed by the constructor
// lasts for one test, and the base destructor then destroys the instance and clears the factory.
class DirectInputHandlerTest : public DirectInputFixture
{
protected:
    DirectInputHandlerTest() { NDirectInputHandler::Install(nullptr); }

    static NDirectInputHandler* Handler() { return NDirectInputHandler::GetDirectInstance(); }

    // As a member of the derived class this is destroyed before the base destructor's body runs,
    // so the joysticks object is already gone when that body selects -1.
    VirtualJoysticks mJoysticks;
};

// Slots go to list entries by order, not by attachment. The pad XInput knows was attached second,
// yet the first entry gets slot 1 and the second is left with -1.
TEST_F(DirectInputHandlerTest, OnlyConnectedXInputUsersAreHandedOut)
{
    // Two Xbox 360 pads in the device list; XInput knows only the second,
    // as user 1.
    mJoysticks.Attach(0x045E, 0x028E, false);
    mJoysticks.Attach(0x045E, 0x028E, true);
    // The player index is what makes this pad XInput user 1 and leaves user 0 empty. Without it
    // the two IsPadConnected checks would not tell a user number from a list position.
    SDL_JoystickSetPlayerIndex(mJoysticks.Get(1), 1);

    Handler()->InitInputDevices();
    EXPECT_FALSE(Handler()->IsPadConnected(0));
    EXPECT_TRUE(Handler()->IsPadConnected(1));
    const NArray<NInputDeviceInfo>& devices = Handler()->GetDeviceList();
    // An ASSERT, because the lines below index both entries and must not run on a shorter list.
    ASSERT_EQ(devices.GetCount(), 2u);
    EXPECT_EQ(devices[0].mControllerSlot, 1);
    EXPECT_EQ(devices[1].mControllerSlot, -1);
    EXPECT_STREQ(devices[0].mKindId.GetText(), "Xbox360");
    // The id is vendor, product and slot in lower-case hex: 045E, 028E and slot 1 give
    // "045e028e_01". A device without an XInput user ends in "ff", as the start-up test below
    // shows with "046dc216_ff".
    EXPECT_STREQ(devices[0].mDeviceId.GetText(), "045e028e_01");
    EXPECT_STREQ(devices[0].GetDisplayName().GetText(), "Virtual stick");
}

TEST_F(DirectInputHandlerTest, NothingSelectedReadsACentredJoystick)
{
    Handler()->InitInputDevices();
    Handler()->Frame(0.02f);
    const DIJOYSTATE2& joystick = Handler()->GetCurrentBlock().mJoystick;
    // DirectInput marks a centred hat by 0xFFFF in the low word, and the high word may differ
    // between drivers, so just the low word is compared.
    for (DWORD pov : joystick.rgdwPOV)
        EXPECT_EQ(pov & 0xFFFF, 0xFFFFu);
    EXPECT_EQ(joystick.lX, 0);
    EXPECT_EQ(joystick.lRz, 0);
}

TEST_F(DirectInputHandlerTest, APlainJoystickIsReadWithItsRestPosition)
{
    // The same handle has to be both the game window and the focus window. Without focus a poll
    // gives rest values, as the end of this test shows, and the checks on the held controls would
    // fail.
    const HWND window = Window(0x100);
    NDirectInputHandler::SetGameWindow(window, nullptr);
    SetFocusWindow(window);
    // Six axes, twelve buttons and one hat. Axes follow the order X, Y, Z, Rx, Ry, Rz, so axis 4
    // set below is read back as lRy.
    mJoysticks.Attach(0x046D, 0xC216, false, 6, 12, 1);
    // The trigger rests at its minimum, the stick in the middle.
    SDL_JoystickSetVirtualAxis(mJoysticks.Get(0), 4, -32768);
    SDL_JoystickSetVirtualHat(mJoysticks.Get(0), 0, SDL_HAT_RIGHT);
    SDL_JoystickSetVirtualButton(mJoysticks.Get(0), 3, 1);

    // The controls are set before the device is selected and first polled, so the trigger's -32768
    // is taken as its rest position and not as a movement.
    Handler()->InitInputDevices();
    Handler()->SelectJoystick(0);
    ASSERT_TRUE(Handler()->IsJoystickOpen());
    Handler()->Frame(0.02f);
    const NDInputSnapshot& now = Handler()->GetCurrentBlock();
    EXPECT_EQ(now.mJoystick.lRy, -32768);
    // DirectInput gives hats in hundredths of a degree clockwise from up, so right is 90 * 100 =
    // 9000.
    EXPECT_EQ(now.mJoystick.rgdwPOV[0], 9000u);
    EXPECT_EQ(now.mJoystick.rgbButtons[3], 0x80);
    EXPECT_EQ(Handler()->GetRestBlock().mJoystick.lRy, -32768);
    EXPECT_EQ(Handler()->GetRestBlock().mJoystick.lX, 0);

    // Pulled fully, the trigger reads 1 from its rest.
    SDL_JoystickSetVirtualAxis(mJoysticks.Get(0), 4, 32767);
    Handler()->Frame(0.02f);
    bool mouse = false;
    bool active = false;
    // The travel from rest is 32767 - (-32768) = 65535, the whole range of the axis, and the
    // binding gives that as 1.
    EXPECT_FLOAT_EQ(Handler()->EvaluateBinding(NControlBinding::MakeAxis(8, 1.0f), false, active, mouse), 1.0f);

    // Focus lost: the next poll reads it at rest and asks for it again.
    SetFocusWindow(nullptr);
    Handler()->Frame(0.02f);
    // The virtual button is still held here, so the 0 comes from the lost focus and not from a
    // release.
    EXPECT_EQ(Handler()->GetCurrentBlock().mJoystick.rgbButtons[3], 0);
    EXPECT_EQ(Handler()->GetCurrentBlock().mJoystick.rgdwPOV[0], 0xFFFFu);
    SetFocusWindow(window);
    Handler()->Frame(0.02f);
    // The button is checked after a second frame with the focus back, which leaves one poll for
    // getting the device again before its state has to be right.
    Handler()->Frame(0.02f);
    EXPECT_EQ(Handler()->GetCurrentBlock().mJoystick.rgbButtons[3], 0x80);
}

TEST_F(DirectInputHandlerTest, APadIsReadThroughXInputAndRumblesByItsEnvelopes)
{
    mJoysticks.Attach(0x045E, 0x028E, true);
    SDL_JoystickSetVirtualAxis(mJoysticks.Get(0), SDL_CONTROLLER_AXIS_LEFTY, 32767);
    SDL_JoystickSetVirtualAxis(mJoysticks.Get(0), SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    SDL_JoystickSetVirtualButton(mJoysticks.Get(0), SDL_CONTROLLER_BUTTON_B, 1);

    Handler()->InitInputDevices();
    ASSERT_EQ(Handler()->GetDeviceList().GetCount(), 1u);
    Handler()->SelectJoystick(0);
    EXPECT_EQ(Handler()->GetControllerSlot(), 0);
    // A pad with an XInput slot is read by that slot alone. No DirectInput joystick is opened for
    // it, so code that asks whether a controller is in use has to look at both.
    EXPECT_FALSE(Handler()->IsJoystickOpen());

    NRumbleEnvelope envelope;
    envelope.mLeftPeak = 2.0f; // summed speeds are capped
    // An attack ending at 0 puts the left motor at its peak at once. Sustain and release both end
    // at 10, so at the polled 0.5 seconds the envelope is still holding.
    envelope.mLeftAttackEnd = 0.0f;
    envelope.mLeftSustainEnd = 10.0f;
    envelope.mLeftReleaseEnd = 10.0f;
    envelope.mRightPeak = 0.5f;
    envelope.mRightSustainEnd = 10.0f;
    envelope.mRightReleaseEnd = 10.0f;
    Handler()->GetRumbleEnvelopes().Add(envelope);
    Handler()->Poll(0.5f, NControlBinding::kGameController);

    const XINPUT_GAMEPAD& pad = Handler()->GetCurrentBlock().mPad.Gamepad;
    // SDL counts a stick's Y downwards and XInput upwards, so the sign turns: 32767 becomes
    // -32767. The trigger's 32767 likewise becomes 255, the top of XInput's byte range.
    EXPECT_EQ(pad.sThumbLY, -32767);
    EXPECT_EQ(pad.bRightTrigger, 255);
    EXPECT_EQ(pad.wButtons, XINPUT_GAMEPAD_B);
    EXPECT_FLOAT_EQ(Handler()->GetRumbleClock(), 0.5f);
    // The left peak of 2.0 is capped to 1, which gives 65535. The right one gives 0.5 * 65535 =
    // 32767.5, cut to 32767.
    EXPECT_EQ(mJoysticks.GetRumble().low, 65535);
    EXPECT_EQ(mJoysticks.GetRumble().high, 32767);

    // Paused: the clock stands still.
    Handler()->SetPaused(true);
    Handler()->Poll(0.5f, NControlBinding::kGameController);
    EXPECT_FLOAT_EQ(Handler()->GetRumbleClock(), 0.5f);
}

// Each motor has its own attack, sustain and release times within one envelope, and the envelope
// stays in the array until both motors have finished.
TEST_F(DirectInputHandlerTest, EnvelopesRiseHoldFallAndGo)
{
    NArray<NRumbleEnvelope> envelopes;
    NRumbleEnvelope e;
    e.mStart = 0.0f;
    e.mLeftPeak = 1.0f;
    e.mLeftAttackEnd = 1.0f;
    e.mLeftSustainEnd = 2.0f;
    e.mLeftReleaseEnd = 4.0f;
    e.mRightPeak = 0.5f;
    e.mRightAttackEnd = 0.5f;
    e.mRightSustainEnd = 1.0f;
    e.mRightReleaseEnd = 2.0f;
    envelopes.Add(e);
    struct Case
    {
        float t, left, right;
    };
    // At 0.5 the left is halfway up its attack while the right has just reached its peak of 0.5.
    // At 1.5 the right is halfway through its release from 1 to 2, so 0.25. At 3.0 the left gives
    // (4 - 3) / (4 - 2) = 0.5 and the right, over since 2, gives 0.
    for (const Case& c : {Case{0.5f, 0.5f, 0.5f}, Case{1.0f, 1.0f, 0.5f}, Case{1.5f, 1.0f, 0.25f},
                          Case{3.0f, 0.5f, 0.0f}})
    {
        // Starting from -1 shows that MixRumble sets both outputs itself, also to 0 for a motor
        // that has finished.
        float left = -1.0f;
        float right = -1.0f;
        NDirectInputHandler::MixRumble(envelopes, c.t, left, right);
        EXPECT_FLOAT_EQ(left, c.left) << c.t;
        EXPECT_FLOAT_EQ(right, c.right) << c.t;
    }
    // The right motor ended at 2.0, but the left runs until 4.0, so mixing at 3.0 must not drop
    // the envelope.
    EXPECT_EQ(envelopes.GetCount(), 1u);
    float left = 0.0f;
    float right = 0.0f;
    // MixRumble changes the array it is given: 4.5 lies past both release ends, so this call
    // removes the envelope.
    NDirectInputHandler::MixRumble(envelopes, 4.5f, left, right);
    EXPECT_EQ(envelopes.GetCount(), 0u);
    EXPECT_EQ(left, 0.0f);
}

TEST_F(DirectInputHandlerTest, ADualShock4NeverReportsItsTriggerButtons)
{
    mJoysticks.Attach(0x054C, 0x05C4, false, 6, 14, 1);
    SDL_JoystickSetVirtualButton(mJoysticks.Get(0), 6, 1);
    SDL_JoystickSetVirtualButton(mJoysticks.Get(0), 7, 1);
    // Button 5 is held as a control: it must come through, so the zeros for 6 and 7 cannot be
    // explained by a device that was not read.
    SDL_JoystickSetVirtualButton(mJoysticks.Get(0), 5, 1);
    SetFocusWindow(Window(0x200));
    NDirectInputHandler::SetGameWindow(Window(0x200), nullptr);
    Handler()->InitInputDevices();
    Handler()->SelectJoystick(0);
    Handler()->Frame(0.02f);
    const DIJOYSTATE2& joystick = Handler()->GetCurrentBlock().mJoystick;
    EXPECT_EQ(joystick.rgbButtons[5], 0x80);
    EXPECT_EQ(joystick.rgbButtons[6], 0);
    EXPECT_EQ(joystick.rgbButtons[7], 0);
    // This test sets no axis, yet Rx and Ry are expected to rest at their minimum, so that a
    // trigger's pull is measured from its lowest end.
    EXPECT_EQ(Handler()->GetRestBlock().mJoystick.lRx, -32768);
    EXPECT_EQ(Handler()->GetRestBlock().mJoystick.lRy, -32768);
    EXPECT_STREQ(Handler()->GetSelectedDevice()->mGlyphSetId.GetText(), "ps");
}

// Start-up input with the application: the configured pad, or the control
// panel's preferred one when it is gone.
class DirectInputStartUpTest : public AppTest
{
protected:
    DirectInputStartUpTest()
    {
        NDirectInputHandler::Install(nullptr);
        // MakeGame has to come before NInputSystem is built, which takes the game by reference.
        MakeGame()->RegisterSettings();
        mInput = std::make_unique<NInputSystem>(*mGame, nullptr);
    }
    ~DirectInputStartUpTest() override
    {
        NInputHandler::GetInstance()->SelectJoystick(-1);
        // Reset by hand, since a member would otherwise be destroyed only after this body, when
        // the control manager and the handler are already gone.
        mInput.reset();
        NControlMgr::DestroyInstance();
        NInputHandler::DestroyInstance();
        NInputHandler::SetFactory(nullptr);
        NDeviceTranslations::DestroyTable();
    }

    VirtualJoysticks mJoysticks;
    std::unique_ptr<NInputSystem> mInput;
};

TEST_F(DirectInputStartUpTest, AMissingConfiguredControllerFallsBackToThePreferredOne)
{
    mJoysticks.Attach(0x046D, 0xC216, false);
    mJoysticks.Attach(0x054C, 0x05C4, false);
    EngineSettings::kController.Set(NHashedString::FromText("054C05C4_FF"));
    NBaseGame::InitInput();
    // Index 1 can only come from matching the configured id: the fallback, tried below, chooses
    // index 0. The id is given in upper case here and still matches.
    EXPECT_EQ(NInputHandler::GetInstance()->GetSelectedIndex(), 1);

    // Input is taken down first so that the second InitInput selects a controller afresh from the
    // changed settings.
    NBaseGame::DeinitInput();
    EngineSettings::kController.Set(NHashedString::FromText("045e0291_02"));
    EngineSettings::kUsePreferredController.Set(false);
    NBaseGame::InitInput();
    // The fallback also writes to the settings. It turns the preferred-controller flag back on and
    // stores the id of the device it chose in place of the missing one.
    EXPECT_TRUE(EngineSettings::kUsePreferredController.Get());
    EXPECT_EQ(NInputHandler::GetInstance()->GetSelectedIndex(), 0);
    EXPECT_STREQ(EngineSettings::kController.Get().GetText(), "046dc216_ff");
}

TEST_F(DirectInputStartUpTest, EngineKeysAndDefaultBindingsUseDirectInputCodes)
{
    NBaseGame::InitInput();
    mGame->CreateControls();
    mGame->SetUpDefaultControlBindings();
    const NControlBinding pause =
        NControlMgr::GetInstance()->GetActiveBinding(NHashedString::FromText("General"), NHashedString::FromText("Pause"));
    EXPECT_EQ(pause.mCode, NControlBinding::kKey);
    EXPECT_EQ(pause.GetIndex(), DIK_ESCAPE);
    EXPECT_STREQ(NInputHandler::GetInstance()->GetBuildTag(), "velk");
    EXPECT_EQ(NInputHandler::GetInstance()->PadButtonOf(SDL_CONTROLLER_BUTTON_START), XINPUT_GAMEPAD_START);

    // The application asks by SDL scancode.
    NDirectInputHandler::GetDirectInstance()->GetCurrentBlock().mKeys[DIK_GRAVE] = 0x80;
    // The key was written straight into the current block under its DirectInput code, with no
    // Frame afterwards to replace it. Held and Pressed must therefore translate the SDL scancode,
    // and Pressed also relies on the key being up in the previous block.
    EXPECT_TRUE(mGame->GetServices().keys->Held(SDL_SCANCODE_GRAVE));
    EXPECT_TRUE(mGame->GetServices().keys->Pressed(SDL_SCANCODE_GRAVE));
}

// Keys typed faster than the frames: the keyboard's buffered changes give
// their order, and the modifiers each went down with are those of now taken
// back through the later changes.
TEST_F(DirectInputStartUpTest, KeysTypedWithinOneFrameTypeInTheirOrderWithTheirModifiers)
{
    // The keyboard layout comes with SDL's video.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    const HWND window = reinterpret_cast<HWND>(uintptr_t(0x300));
    NDirectInputHandler::SetGameWindow(window, nullptr);
    SetFocusWindow(window);
    NBaseGame::InitInput();
    NDirectInputHandler& handler = *NDirectInputHandler::GetDirectInstance();
    // This frame comes before any key is pushed, so that all twelve events below fall between two
    // frames.
    handler.Frame(0.02f);
    const struct
    {
        Uint32 type;
        SDL_Scancode code;
    } events[] = {
        {SDL_KEYDOWN, SDL_SCANCODE_LSHIFT}, {SDL_KEYDOWN, SDL_SCANCODE_H}, {SDL_KEYUP, SDL_SCANCODE_H},
        {SDL_KEYUP, SDL_SCANCODE_LSHIFT},   {SDL_KEYDOWN, SDL_SCANCODE_E}, {SDL_KEYUP, SDL_SCANCODE_E},
        {SDL_KEYDOWN, SDL_SCANCODE_LCTRL},  {SDL_KEYDOWN, SDL_SCANCODE_A}, {SDL_KEYUP, SDL_SCANCODE_A},
        {SDL_KEYUP, SDL_SCANCODE_LCTRL},    {SDL_KEYDOWN, SDL_SCANCODE_Y}, {SDL_KEYUP, SDL_SCANCODE_Y},
    };
    for (const auto& event : events)
        ASSERT_NO_FATAL_FAILURE(PushKeyEvent(event.type, event.code));
    handler.Frame(0.02f);
    std::string order;
    for (const NKeyPress& press : handler.GetKeyPresses())
        order += std::to_string(press.mCode) + (press.mShift ? "s" : "") + (press.mChord ? "^" : "") + " ";
    // Only the six key-downs are listed, in DirectInput codes: 42 left Shift, 35 H, 18 E, 29 left
    // Ctrl, 30 A, 21 Y. A modifier's own press already carries its mark, and E, pressed after
    // Shift went up, carries none.
    EXPECT_EQ(order, "42s 35s 18 29^ 30^ 21 ");
    char typed[8];
    // The length comes from the return value, so the string does not depend on a terminator.
    // Ctrl+A is a chord and adds nothing, which leaves "Hey".
    EXPECT_EQ(std::string(typed, size_t(handler.TypeFromKeys(typed, 8, false))), "Hey");
    handler.Frame(0.02f);
    EXPECT_EQ(handler.TypeFromKeys(typed, 8, false), 0) << "typed once";
    SetFocusWindow(nullptr);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The console closing hands the keyboard back with no key pressed for it
// still to act (KeyHandOverCases.h): the keyboard is acquired anew.
TEST_F(DirectInputStartUpTest, NoKeyPressedForTheConsoleActsAfterItCloses)
{
    const HWND window = reinterpret_cast<HWND>(uintptr_t(0x300));
    NDirectInputHandler::SetGameWindow(window, nullptr);
    SetFocusWindow(window);
    NBaseGame::InitInput();
    // The cases are shared with other input tests. Only the handler and the frame time of 0.02
    // seconds are given here.
    RunKeyHandOverCases(*NDirectInputHandler::GetDirectInstance(), 0.02f);
    SetFocusWindow(nullptr);
}

// A console typing from the DirectInput keys, as the Marrowby program's does.
class DirectInputConsoleTest : public DirectInputStartUpTest
{
protected:
    // Each frame with just its keys down, and what the input line then holds.
    struct Step
    {
        // The list refers to an array that lives only as long as the Run call it is written in, so
        // a Step must not be kept beyond that call.
        std::initializer_list<BYTE> down;
        const char* input;
    };

    void SetUp() override
    {
        // The keyboard layout comes with SDL's video.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        NBaseGame::InitInput();
        mConsole.SetKeys(&mKeys);
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

    // Plays the frames by writing the key blocks directly. The handler's Frame is never called, so
    // no poll replaces the keys and neither a game window nor focus is needed.
    void Run(std::initializer_list<Step> steps)
    {
        NDirectInputHandler& handler = *NDirectInputHandler::GetDirectInstance();
        for (const Step& step : steps)
        {
            // The console acts on changes between the two blocks, so the old state has to be kept
            // before it is cleared. A key listed in two steps running counts as held, and an empty
            // step releases everything.
            handler.GetPreviousBlock() = handler.GetCurrentBlock();
            memset(handler.GetCurrentBlock().mKeys, 0, sizeof(handler.GetCurrentBlock().mKeys));
            for (BYTE code : step.down)
                handler.GetCurrentBlock().mKeys[code] = 0x80;
            mConsole.Update();
            EXPECT_STREQ(mConsole.GetInput(), step.input);
        }
    }

    NConsole mConsole;
    // Built from the game that the base class's constructor has already made.
    NServiceConsoleKeys mKeys{*mGame};
};

// No text arrives from the window system: the console types from the
// DirectInput keys, and the editing keys edit.
TEST_F(DirectInputConsoleTest, TheConsoleTypesFromTheKeys)
{
    // The two "not" remarks concern codes that mean different keys in the two numberings:
    // DIK_APOSTROPHE is 40, SDL's Return, and DIK_LSHIFT is 42, SDL's Backspace. An untranslated
    // code would submit or delete the line.
    Run({
        {{DIK_H}, "h"},
        {{}, "h"},
        {{DIK_I}, "hi"},
        {{DIK_APOSTROPHE}, "hi'"},     // not Return
        {{DIK_LSHIFT}, "hi'"},         // not Backspace
        {{DIK_LCONTROL, DIK_A}, "hi'"}, // a chord types nothing
        {{DIK_LMENU, DIK_B}, "hi'"},
        {{DIK_GRAVE}, "hi'"},          // the console's own key
        {{DIK_BACK}, "hi"},
        {{DIK_SPACE}, "hi "},
    });
}

// The player may bind the console's control, and Pause (which closes the open
// console), to keys that type: they open and close the console and type
// nothing into it, while the keys around them type on.
TEST_F(DirectInputConsoleTest, KeysBoundToOpenOrCloseTheConsoleTypeNothingIntoIt)
{
    mGame->CreateControls();
    // The defaults are bound first, so that the two bindings made below are the ones in force.
    mGame->GetServices().controls->BindDefaults();
    NControlMgr* controls = NControlMgr::GetInstance();
    // Bindings hold the handler's own key codes, so the SDL scancode is translated before it is
    // stored.
    const auto key = [](int scancode) {
        return NControlBinding::MakeButton(NControlBinding::kKey, NInputHandler::GetInstance()->KeyCodeOf(scancode));
    };
    controls->Bind(NHashedString::FromText("Utility"), NHashedString::FromText("OpenConsole"), key(SDL_SCANCODE_O));
    controls->Bind(NHashedString::FromText("General"), NHashedString::FromText("Pause"), key(SDL_SCANCODE_P));
    // O and K go down in the same frame and only "k" is added: a bound key is left out by itself,
    // without dropping the rest of that frame's typing.
    Run({
        {{DIK_O}, ""},
        {{}, ""},
        {{DIK_N}, "n"},
        {{DIK_O, DIK_K}, "nk"},
        {{}, "nk"},
        {{DIK_P}, "nk"},
        {{DIK_GRAVE}, "nk"},
        {{DIK_O}, "nk"},
    });
}
} // namespace
