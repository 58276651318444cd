// Binding values and capture over the DirectInput and XInput snapshot blocks.

#include "tests/platform/d3d9/dinput/DInputTestSupport.h"

#include <cmath>

namespace
{
// Axis codes as the tests below use them: 2 and 3 are mouse y and wheel, 4 is lX, 7 and 8 are lRx
// and lRy, 10 is the first slider, 32 and 33 are the hat's x and y. On the pad, 34 and 35 are the
// left stick, 36 is the right stick's x, 38 and 39 are the left and right triggers.
NControlBinding Axis(int32_t code, float direction)
{
    return NControlBinding::MakeAxis(code, direction);
}

// Tests write raw device values straight into the handler's snapshot blocks and then ask it for a
// binding's value or for a new capture, so no device is needed.
class BindingValueTest : public DirectInputFixture
{
protected:
    // Reads a binding from the current block against the rest block. The two flags are dropped
    // here; the wheel test calls the handler itself to see them.
    float Value(const NControlBinding& binding)
    {
        bool mouse = false;
        bool active = false;
        return mHandler.GetBindingValue(mHandler.GetCurrentBlock(), mHandler.GetRestBlock(), binding, mouse, active);
    }

    // Capture looks for what is new in Now() compared with Before(), so a test that wants
    // something held or at rest has to put it in both.
    bool Capture(NControlBinding& out) { return mHandler.CaptureNewInput(out); }

    NDInputSnapshot& Now() { return mHandler.GetCurrentBlock(); }
    NDInputSnapshot& Before() { return mHandler.GetPreviousBlock(); }

    TestDirectInputHandler mHandler;
};

TEST_F(BindingValueTest, SticksTriggersSlidersAndTheHatReadTheirRanges)
{
    struct Case
    {
        const char* what;
        // Joystick codes read 0 while a pad is selected and pad codes read 0 while none is; two
        // rows below check this.
        bool pad;
        void (*set)(NDInputSnapshot&);
        NControlBinding binding;
        float expected;
    };
    // Sticks run from 8192 to 30720: 19456 gives (19456 - 8192) / 22528 = 0.5. Triggers run from
    // 64 to 240: 152 gives 88 / 176 = 0.5. The slider has a wider range, as 32768 is only half. A
    // value on the side opposite to the binding's direction reads 0, not a negative number. The
    // pad's left stick y is turned round, so down is positive. The hat counts hundredths of a
    // degree clockwise from north, so 0 is north and not centred; a low word of 0xFFFF means
    // centred.
    const Case cases[] = {
        {"stick at the dead zone", false, [](NDInputSnapshot& s) { s.mJoystick.lX = 8192; }, Axis(4, 1), 0.0f},
        {"stick half way", false, [](NDInputSnapshot& s) { s.mJoystick.lX = 19456; }, Axis(4, 1), 0.5f},
        {"stick at full deflection", false, [](NDInputSnapshot& s) { s.mJoystick.lX = 30720; }, Axis(4, 1), 1.0f},
        {"stick beyond it", false, [](NDInputSnapshot& s) { s.mJoystick.lX = 32767; }, Axis(4, 1), 1.0f},
        {"negative half, direction -1", false, [](NDInputSnapshot& s) { s.mJoystick.lX = -19456; }, Axis(4, -1), 0.5f},
        {"negative half, direction +1", false, [](NDInputSnapshot& s) { s.mJoystick.lX = -19456; }, Axis(4, 1), 0.0f},
        {"direction 0", false, [](NDInputSnapshot& s) { s.mJoystick.lX = 30720; }, Axis(4, 0), 0.0f},
        {"slider half", false, [](NDInputSnapshot& s) { s.mJoystick.rglSlider[0] = 32768; }, Axis(10, 1), 0.5f},
        {"pad stick half way", true, [](NDInputSnapshot& s) { s.mPad.Gamepad.sThumbLX = 19456; }, Axis(34, 1), 0.5f},
        {"pad stick dead zone", true, [](NDInputSnapshot& s) { s.mPad.Gamepad.sThumbRX = 8192; }, Axis(36, 1), 0.0f},
        {"left stick down", true, [](NDInputSnapshot& s) { s.mPad.Gamepad.sThumbLY = -32768; }, Axis(35, 1), 1.0f},
        {"left stick up", true, [](NDInputSnapshot& s) { s.mPad.Gamepad.sThumbLY = 32767; }, Axis(35, 1), 0.0f},
        {"trigger at 64", true, [](NDInputSnapshot& s) { s.mPad.Gamepad.bLeftTrigger = 64; }, Axis(38, 1), 0.0f},
        {"trigger at 152", true, [](NDInputSnapshot& s) { s.mPad.Gamepad.bLeftTrigger = 152; }, Axis(38, 1), 0.5f},
        {"trigger at 240", true, [](NDInputSnapshot& s) { s.mPad.Gamepad.bRightTrigger = 240; }, Axis(39, 1), 1.0f},
        {"trigger at 255", true, [](NDInputSnapshot& s) { s.mPad.Gamepad.bRightTrigger = 255; }, Axis(39, 1), 1.0f},
        {"hat east, x", false, [](NDInputSnapshot& s) { s.mJoystick.rgdwPOV[0] = 9000; }, Axis(32, 1), 1.0f},
        {"hat centred, x", false, [](NDInputSnapshot& s) { s.mJoystick.rgdwPOV[0] = 0xFFFF; }, Axis(32, 1), 0.0f},
        {"hat centred, y", false, [](NDInputSnapshot& s) { s.mJoystick.rgdwPOV[0] = 0xFFFFFFFF; }, Axis(33, -1), 0.0f},
        {"hat north, y -1", false, [](NDInputSnapshot& s) { s.mJoystick.rgdwPOV[0] = 0; }, Axis(33, -1), 1.0f},
        {"joystick axis with a pad", true, [](NDInputSnapshot& s) { s.mJoystick.lX = 32767; }, Axis(4, 1), 0.0f},
        {"pad stick without a pad", false, [](NDInputSnapshot& s) { s.mPad.Gamepad.sThumbLX = 32767; }, Axis(34, 1), 0.0f},
        {"pad button A", true, [](NDInputSnapshot& s) { s.mPad.Gamepad.wButtons = XINPUT_GAMEPAD_A; },
         NControlBinding::MakeButton(NControlBinding::kControllerButton, XINPUT_GAMEPAD_A), 1.0f},
        {"key", false, [](NDInputSnapshot& s) { s.mKeys[DIK_SPACE] = 0x80; },
         NControlBinding::MakeButton(NControlBinding::kKey, DIK_SPACE), 1.0f},
    };
    for (const Case& c : cases)
    {
        // The rows share one handler, so the input of the row before must be wiped first.
        Now() = NDInputSnapshot{};
        mHandler.GetRestBlock() = NDInputSnapshot{};
        // Pad 0 is selected for the pad rows; -1 means no pad.
        mHandler.SelectPad(c.pad ? 0 : -1);
        c.set(Now());
        EXPECT_NEAR(Value(c.binding), c.expected, 1e-6f) << c.what;
    }

    // Hat east: y is about 0.
    Now() = NDInputSnapshot{};
    mHandler.SelectPad(-1);
    Now().mJoystick.rgdwPOV[0] = 9000;
    // Checked in both directions, because a small rounding error of either sign would show up in
    // one of them.
    EXPECT_NEAR(Value(Axis(33, 1)), 0.0f, 1e-6f);
    EXPECT_NEAR(Value(Axis(33, -1)), 0.0f, 1e-6f);
}

TEST_F(BindingValueTest, ADualShock4TriggerReadsFromItsRestingMinimum)
{
    mHandler.SelectPad(-1);
    // The range is measured from rest: -32768 + 8192 = -24576 is the end of the dead zone and
    // -32768 + 30720 = -2048 is the full pull, although both raw values are negative.
    mHandler.GetRestBlock().mJoystick.lRx = -32768;
    Now().mJoystick.lRx = -24576;
    EXPECT_FLOAT_EQ(Value(Axis(7, 1)), 0.0f);
    Now().mJoystick.lRx = -2048;
    EXPECT_FLOAT_EQ(Value(Axis(7, 1)), 1.0f);
}

// Pulled, such a trigger is still negative: the capture takes the direction
// away from rest, so the new binding reads the pull.
TEST_F(BindingValueTest, ATriggerRestingAtItsMinimumIsCapturedTowardsItsPull)
{
    mHandler.SelectPad(-1);
    mHandler.GetRestBlock().mJoystick.lRx = -32768;
    // lRy stays at 32767 in all three blocks: far from zero but unmoved, so it must not be
    // captured.
    mHandler.GetRestBlock().mJoystick.lRy = 32767;
    Before().mJoystick.lRx = -32768;
    Before().mJoystick.lRy = 32767;
    Now().mJoystick.lRx = -2048;
    Now().mJoystick.lRy = 32767;
    NControlBinding captured;
    ASSERT_TRUE(Capture(captured));
    EXPECT_EQ(captured.mCode, 7);
    EXPECT_FLOAT_EQ(captured.GetDirection(), 1.0f);
    // Reading the captured binding back shows that capture and value agree on the direction.
    EXPECT_FLOAT_EQ(Value(captured), 1.0f);

    // One resting at its top is captured pushed down.
    Now().mJoystick.lRx = -32768;
    // Still positive, but 24767 below its rest, so the direction is -1. lRx is back at its own
    // rest and no longer competes.
    Now().mJoystick.lRy = 8000;
    ASSERT_TRUE(Capture(captured));
    EXPECT_EQ(captured.mCode, 8);
    EXPECT_FLOAT_EQ(captured.GetDirection(), -1.0f);
}

TEST_F(BindingValueTest, TheMouseWheelReadsPerSecondAndMarksTheMouse)
{
    // The wheel's value is divided by the frame time: 120 / 0.5 s = 240.
    mHandler.SetDelta(0.5f);
    Now().mMouse.lZ = 120;
    // Both flags start false, so finding them true proves that the call set them.
    bool mouse = false;
    bool active = false;
    EXPECT_FLOAT_EQ(mHandler.GetBindingValue(Now(), mHandler.GetRestBlock(), Axis(3, 1), mouse, active), 240.0f);
    EXPECT_TRUE(mouse);
    EXPECT_TRUE(active);
}

TEST_F(BindingValueTest, AnAxisCrossingInTheFrameOfAKeyIsCaptured)
{
    mHandler.SelectPad(-1);
    Now().mKeys[DIK_SPACE] = 0x80;
    // Key and stick are both new in this frame, and the stick must win.
    Now().mJoystick.lX = 20000;
    NControlBinding captured;
    ASSERT_TRUE(Capture(captured));
    EXPECT_EQ(captured.mKind, NControlBinding::kAxis);
    EXPECT_EQ(captured.mCode, 4);
    EXPECT_FLOAT_EQ(captured.GetDirection(), 1.0f);

    // With a pad: the left stick pushed down beats the key.
    Now() = NDInputSnapshot{};
    mHandler.SelectPad(0);
    Now().mKeys[DIK_SPACE] = 0x80;
    Now().mPad.Gamepad.sThumbLY = -20000;
    ASSERT_TRUE(Capture(captured));
    EXPECT_EQ(captured.mCode, 35);
    // The raw value is negative, yet the direction is +1, since down is the positive side of code
    // 35.
    EXPECT_FLOAT_EQ(captured.GetDirection(), 1.0f);

    // Alone, the key is captured.
    Now().mPad.Gamepad.sThumbLY = 0;
    // The key is still down in Now() and was never put in Before(), so it still counts as newly
    // pressed.
    ASSERT_TRUE(Capture(captured));
    EXPECT_EQ(captured.mKind, NControlBinding::kButton);
    // For a button, mCode tells the kind of device and GetIndex which key or button it is.
    EXPECT_EQ(captured.mCode, NControlBinding::kKey);
    EXPECT_EQ(captured.GetIndex(), DIK_SPACE);
}

TEST_F(BindingValueTest, ASliderIsCapturedOnItsPositiveSideOnly)
{
    mHandler.SelectPad(-1);
    NControlBinding captured;
    Now().mJoystick.rglSlider[0] = -30000;
    // The same distance on the positive side is captured below, so it is the sign that rules this
    // out.
    EXPECT_FALSE(Capture(captured));
    Now().mJoystick.rglSlider[0] = 30000;
    ASSERT_TRUE(Capture(captured));
    EXPECT_EQ(captured.mCode, 10);
    EXPECT_FLOAT_EQ(captured.GetDirection(), 1.0f);
}

TEST_F(BindingValueTest, CaptureTakesMouseMotionHatsAndPadButtons)
{
    NControlBinding captured;
    mHandler.SelectPad(-1);
    Now().mMouse.lY = 10;
    // Mouse motion has to exceed 10 to be captured; 11 is the first value that does.
    EXPECT_FALSE(Capture(captured));
    Now().mMouse.lY = 11;
    ASSERT_TRUE(Capture(captured));
    EXPECT_EQ(captured.mCode, 2);
    // Clears the motion, which would otherwise still be there to capture beside the wheel.
    Now().mMouse = DIMOUSESTATE2{};
    Now().mMouse.lZ = -120;
    ASSERT_TRUE(Capture(captured));
    EXPECT_EQ(captured.mCode, 3);
    EXPECT_FLOAT_EQ(captured.GetDirection(), -1.0f);

    Now() = NDInputSnapshot{};
    // The hat has to be centred before, so that 27000, which is 270 degrees or west, counts as a
    // new push towards negative x.
    Before().mJoystick.rgdwPOV[0] = 0xFFFF;
    Now().mJoystick.rgdwPOV[0] = 27000;
    ASSERT_TRUE(Capture(captured));
    EXPECT_EQ(captured.mCode, 32);
    EXPECT_FLOAT_EQ(captured.GetDirection(), -1.0f);

    Now() = NDInputSnapshot{};
    Before() = NDInputSnapshot{};
    mHandler.SelectPad(1);
    // A is held in both blocks, so only Y is new and gets captured.
    Before().mPad.Gamepad.wButtons = XINPUT_GAMEPAD_A;
    Now().mPad.Gamepad.wButtons = XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_Y;
    ASSERT_TRUE(Capture(captured));
    EXPECT_EQ(captured.mCode, NControlBinding::kControllerButton);
    EXPECT_EQ(captured.GetIndex(), XINPUT_GAMEPAD_Y);
    // One above the 64 at which a trigger still reads 0. Y is still newly down, so the trigger
    // also wins over a button.
    Now().mPad.Gamepad.bRightTrigger = 65;
    ASSERT_TRUE(Capture(captured));
    EXPECT_EQ(captured.mCode, 39);
}

// These names are the keys under which the "Input" string table is searched, so a change to their
// form loses the shown texts.
TEST_F(BindingValueTest, KeysAndPadButtonsHaveThisBuildsNames)
{
    NHashedString section;
    NHashedString key;
    mHandler.NameBinding(NControlBinding::MakeButton(NControlBinding::kKey, DIK_W), section, key);
    EXPECT_STREQ(section.GetText(), "Keyboard");
    // The number is the key code in decimal: DIK_W is 0x11, which is 17.
    EXPECT_STREQ(key.GetText(), "Key17");
    mHandler.NameBinding(NControlBinding::MakeButton(NControlBinding::kControllerButton, XINPUT_GAMEPAD_B), section,
                         key);
    EXPECT_STREQ(section.GetText(), "Xbox");
    // The number is the button's bit, not its position: 0x2000 is 8192.
    EXPECT_STREQ(key.GetText(), "XB8192");
    mHandler.NameBinding(Axis(35, -1), section, key);
    // An axis name carries its direction, so the two halves of one stick axis have separate names.
    EXPECT_STREQ(key.GetText(), "XboxLSY(-)");
}
} // namespace
