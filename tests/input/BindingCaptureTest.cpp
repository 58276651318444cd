/*
 * Drives the fake devices in mDevices through pairs of input frames and checks which binding the
 * handler reports as newly used, then how bindings are turned into names and prompt texts. A
 * capture compares two successive frames, so each step sets a starting state, polls, changes the
 * devices and polls again before asking. The result is checked as one "section.key" string. The
 * later tests skip capturing: they pass bindings straight to the naming, translation and prompt
 * code, the last one with replaceable app services for string lookup.
 */
#include "app/EngineSettings.h"
#include "tests/input/InputTestSupport.h"

#include <cstdint>
#include <functional>
#include <string>

namespace
{
// Nothing here resets mDevices between steps, so an input set in one step stays down in the next
// unless that step's first callback releases it.
class BindingCaptureTest : public InputTest
{
protected:
    // Two polls: the state before, then the state now.
    void Poll(const std::function<void()>& before, const std::function<void()>& now)
    {
        // The first frame makes this state the old one. Without it, an input left over from the
        // step before could pass for a new one.
        before();
        Handler()->Frame(0.1f);
        now();
        Handler()->Frame(0.1f);
    }
    // Joins the two parts the handler returns, so one comparison covers both the device section
    // and the key. It needs no device, since GetBindingName is static.
    static std::string Name(const NControlBinding& binding)
    {
        NHashedString section;
        NHashedString key;
        NInputHandler::GetBindingName(binding, section, key);
        return std::string(section.GetText()) + "." + key.GetText();
    }
    // "none" cannot be mistaken for a binding, because names built by Name contain a dot.
    std::string Capture()
    {
        NControlBinding binding;
        if (!Handler()->CaptureNewInput(binding))
            return "none";
        return Name(binding);
    }
};

TEST_F(BindingCaptureTest, MouseMotionButtonsAndKeysInThatOrder)
{
    // The limit for mouse motion lies between these two steps: -11 is captured, with its sign as
    // the direction, while 10 is ignored.
    Poll([] {}, [this] { mDevices.mMouseX = -11; });
    EXPECT_EQ(Capture(), "Mouse.MouseX(-)");
    Poll([this] { mDevices.mMouseX = 0; }, [this] { mDevices.mMouseX = 10; });
    EXPECT_EQ(Capture(), "none");
    // Button and key go down in the same frame and the button wins. Mask 0x4 is bit 2 but is named
    // MB1, so the name does not follow the bit's position.
    Poll([this] { mDevices.mMouseX = 0; }, [this] {
        mDevices.mMouseButtons = 0x4; // right
        mDevices.mKeys[44] = 1;
    });
    EXPECT_EQ(Capture(), "Mouse.MB1");
    // Key 44 is still down from the step before, in both frames, so only key 4 counts as new.
    Poll([this] { mDevices.mMouseButtons = 0; }, [this] { mDevices.mKeys[4] = 1; });
    EXPECT_EQ(Capture(), "Keyboard.TOSK_Key4");
    // An input held when waiting starts is taken only once pressed again.
    Poll([] {}, [] {});
    EXPECT_EQ(Capture(), "none");
}

TEST_F(BindingCaptureTest, AControllerStickWinsOverAKeyOfTheSameFrame)
{
    mDevices.AddJoystick(0x045e, 0x028e);
    Handler()->InitInputDevices();
    Handler()->SelectJoystick(0);
    // The key is down in the same frame, yet the stick is reported.
    Poll([] {}, [this] {
        mDevices.mKeys[4] = 1;
        mDevices.mControllerAxes[1] = 20000;
    });
    EXPECT_EQ(Capture(), "Xbox.XboxLSY(+)");
    Poll([this] { mDevices.mControllerAxes[4] = 64; }, [] {});
    EXPECT_EQ(Capture(), "none"); // a trigger at 64 is not pulled
    // One unit more than the step before is enough: what counts is crossing the limit, not how far
    // the axis moved. The stick is still at 20000 but was so in both frames, so it does not hide
    // the trigger.
    Poll([] {}, [this] { mDevices.mControllerAxes[4] = 65; });
    EXPECT_EQ(Capture(), "Xbox.XboxLT(+)");
    Poll([] {}, [this] { mDevices.mControllerButtons[1] = 1; });
    EXPECT_EQ(Capture(), "Xbox.TOSK_XB1");
}

TEST_F(BindingCaptureTest, JoystickAxesHatAndButtons)
{
    mDevices.AddJoystick(0x046d, 0xc216);
    mDevices.mJoysticks[0].axes = {0, 0, 0, 0, 0, 0, 0};
    mDevices.mJoysticks[0].hats = {0};
    mDevices.mJoysticks[0].buttons = {0, 0, 0};
    Handler()->InitInputDevices();
    Handler()->SelectJoystick(0);
    // A reference into the fake, so what the callbacks write is what the next frame reads.
    auto& pad = mDevices.mJoysticks[0];
    Poll([] {}, [&pad] { pad.axes[6] = -20000; });
    EXPECT_EQ(Capture(), "Joystick.JoyVelX(-)"); // joystick axis 6 is code 11
    // 12 is 8 + 4, two direction bits at once, so both hat axes are off centre and the order of
    // looking decides.
    Poll([&pad] { pad.axes[6] = 0; }, [&pad] { pad.hats[0] = 12; });
    EXPECT_EQ(Capture(), "Joystick.JoyPOVHatX(-)"); // x is looked at first
    Poll([&pad] { pad.hats[0] = 0; }, [&pad] { pad.buttons[2] = 1; });
    EXPECT_EQ(Capture(), "Joystick.JB2");
}

// A pad's trigger rests at the bottom of its axis: pulling it moves the value
// up from -32768, while it is still negative, and the captured binding must
// read the pull.
TEST_F(BindingCaptureTest, AnAxisRestingAtItsMinimumIsCapturedTowardsItsPull)
{
    mDevices.AddJoystick(0x046d, 0xc216);
    mDevices.mJoysticks[0].axes = {0, 0, -32768, 0, 0, 32767};
    Handler()->InitInputDevices();
    Handler()->SelectJoystick(0);
    auto& pad = mDevices.mJoysticks[0];
    // The value rises by 22768 from its rest but stays below zero. Taking the direction from the
    // sign of the value would give (-), which is the wrong way.
    Poll([] {}, [&pad] { pad.axes[2] = -10000; });
    EXPECT_EQ(Capture(), "Joystick.JoyPosZ(+)");
    NControlBinding binding;
    // Asking again without a new frame succeeds: a capture does not use up the input it found.
    ASSERT_TRUE(Handler()->CaptureNewInput(binding));
    bool anyActive = false;
    bool mouse = false;
    EXPECT_GT(Handler()->EvaluateBinding(binding, false, anyActive, mouse), 0.5f);
    // An axis resting at its top is captured pushed down.
    Poll([&pad] { pad.axes[2] = -32768; }, [&pad] { pad.axes[5] = 10000; });
    EXPECT_EQ(Capture(), "Joystick.JoyPosRotZ(-)");
}

TEST_F(BindingCaptureTest, BindingNames)
{
    struct Row
    {
        NControlBinding binding;
        const char* name;
    };
    // The number given to Axis sets the direction shown, and 0 counts as (+). An unknown button
    // kind (7) or an axis code past the last one (39) still gives a printable name, under the
    // section "NULL".
    const Row rows[] = {
        {Key(53), "Keyboard.TOSK_Key53"},
        {NControlBinding::MakeButton(NControlBinding::kMouseButton, 1), "Mouse.MB1"},
        {NControlBinding::MakeButton(NControlBinding::kJoystickButton, 9), "Joystick.JB9"},
        {NControlBinding::MakeButton(NControlBinding::kControllerButton, 6), "Xbox.TOSK_XB6"},
        {NControlBinding::MakeButton(7, 3), "NULL.Bad button 7"},
        {Axis(34, 0.0f), "Xbox.XboxLSX(+)"},
        {Axis(2, -1.0f), "Mouse.MouseY(-)"},
        {Axis(10, 1.0f), "Joystick.JoyPosSlider(+)"},
        {Axis(30, -1.0f), "Joystick.JoyForceRotZ(-)"},
        {Axis(33, 1.0f), "Joystick.JoyPOVHatY(+)"},
        {Axis(39, 1.0f), "Xbox.XboxRT(+)"},
        {Axis(40, 1.0f), "NULL.Bad axis 40"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Name(row.binding), row.name);
}

TEST_F(BindingCaptureTest, TranslatedBindingsAreNamedAfterTheReferenceInput)
{
    mDevices.AddJoystick(0x054c, 0x05c4);
    Handler()->InitInputDevices();
    Handler()->SelectJoystick(0);
    // The row is stored under the same pair of ids as the joystick added above, which ties it to
    // the selected device. Asking for button 0, the row's second binding, shows the first one,
    // JB1.
    NDeviceTranslations::GetInstance()
        ->FindOrAdd(NDeviceTranslations::MakeKey(0x054c, 0x05c4))
        .mRows.Add(NDeviceTranslation{NControlBinding::MakeButton(NControlBinding::kJoystickButton, 1),
                                      NControlBinding::MakeButton(NControlBinding::kJoystickButton, 0)});
    NHashedString section;
    NHashedString key;
    Handler()->GetBindingDisplay(NControlBinding::MakeButton(NControlBinding::kJoystickButton, 0), section, key);
    EXPECT_STREQ(key.GetText(), "JB1");
}

TEST_F(BindingCaptureTest, PromptTextsShowTheBindingOfTheKindInUse)
{
    Controls()->AddGroup(Id("Menus"), false, false, true, false);
    Controls()->AddControl(Id("Menus"), Id("Accept"), false);
    // The order of these two calls matters below: the key is bound first, so it is the text used
    // when no binding fits the kind asked for.
    Controls()->Bind(Id("Menus"), Id("Accept"), Key(40));
    Controls()->Bind(Id("Menus"), Id("Accept"), NControlBinding::MakeButton(NControlBinding::kControllerButton, 0));
    // Static, so the lambda can write it without a capture. It records the last key looked up, and
    // resetting it to null shows whether a later call looked anything up.
    static const char* lastKey = nullptr;
    FakeControlAppServices app;
    app.getString = [](NHashedString file, NHashedString section, NHashedString key, NString& out) {
        lastKey = key.GetText();
        out = (std::string(file.GetText()) + ":" + section.GetText() + ":" + key.GetText()).c_str();
        return true;
    };
    SetControlAppServices(&app);

    NControlPrompt prompt;
    prompt.mGroupId = Id("Menus");
    prompt.mControlId = Id("Accept");
    prompt.mBracketed = 1;
    bool changed = false;
    EXPECT_STREQ(Controls()->GetPrimaryBindingText(prompt, &changed).GetText(), "[Input:Keyboard:TOSK_Key40]");
    EXPECT_TRUE(changed);
    lastKey = nullptr;
    // The prompt keeps its text between calls; with the same binding in use, the second call
    // reports no change.
    Controls()->GetPrimaryBindingText(prompt, &changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(lastKey, nullptr); // not looked up again

    // Demo mode shows the controller's prompts whatever the player touches.
    EngineSettings::kDemoMode.Set(true);
    EngineSettings::kDemoModeHLD.Set(2);
    bool markup = false;
    EXPECT_STREQ(Controls()->GetBindingText(Id("Menus"), Id("Accept"), markup).GetText(), "Input:Xbox:TOSK_XB0");
    EXPECT_TRUE(markup);
    // A kind no device has, as a settings file may name it: the control's first binding.
    for (const int32_t kind : {9, INT32_MAX})
    {
        EngineSettings::kDemoModeHLD.Set(kind);
        // Still true from the controller's prompt, so it is cleared to show that a keyboard text
        // does not raise it.
        markup = false;
        EXPECT_STREQ(Controls()->GetBindingText(Id("Menus"), Id("Accept"), markup).GetText(),
                     "Input:Keyboard:TOSK_Key40");
        EXPECT_FALSE(markup);
    }
    EngineSettings::kDemoMode.Set(false);

    // Without a localization the text is its missing-file text.
    SetControlAppServices(nullptr);
    EXPECT_STREQ(Controls()->GetBindingText(Id("Menus"), Id("Accept"), markup).GetText(),
                 "[File Input for string Keyboard.TOSK_Key40 not found]");
    // A control that does not exist gives an empty text, not the missing-file message.
    EXPECT_STREQ(Controls()->GetBindingText(Id("Menus"), Id("Missing"), markup).GetText(), "");
}
} // namespace
