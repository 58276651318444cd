// Reading bindings from the DirectInput and XInput snapshot blocks: one
// binding's value, the capture of a new binding from the next input, and the
// names of keys and pad buttons in this build.

#include "core/InputRange.h"
#include "core/StaticInit.h"
#include "platform/d3d9/dinput/NDirectInputHandler.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Brings a raw slider reading into units of one: 65536 gives 1.0 and 32768 gives 0.5. Sliders are
// read without subtracting the rest position.
constexpr float kSliderScale = 1.0f / 65536.0f;
constexpr float kPi = 3.1415927f;
// Capture limits, compared strictly, so that small jitter does not become a binding: mouse motion
// of 10 is ignored, 11 is taken.
constexpr int32_t kCaptureMouse = 10;
// Half of a signed 16-bit range: a stick or axis has to travel more than halfway before it is
// captured.
constexpr int32_t kCaptureAxis = 16384;
// Triggers are bytes from 0 to 255, so this is about a quarter of the pull.
constexpr int32_t kCaptureTrigger = 64;
// Hat components come from sine and cosine, which miss zero by a rounding error: due south gives
// an x near zero but not exactly zero. The limit keeps that from counting as a push.
constexpr float kCaptureHat = 0.01f;

// Decides how a field is read: kAxis is measured from its rest position, kSlider is taken raw, and
// kNone marks a code that is no joystick field.
enum AxisKind
{
    kNone,
    kAxis,
    kSlider,
};

// The offset is in bytes from the start of DIJOYSTATE2. With kNone it is only a filler 0, so check
// the kind before using it.
struct JoystickField
{
    AxisKind kind;
    size_t offset;
};

// Axis codes 4 to 31: the joystick state's axes in code order, each group of
// six followed by its first slider.
constexpr JoystickField kJoystickFields[28] = {
    {kAxis, offsetof(DIJOYSTATE2, lX)},          {kAxis, offsetof(DIJOYSTATE2, lY)},
    {kAxis, offsetof(DIJOYSTATE2, lZ)},          {kAxis, offsetof(DIJOYSTATE2, lRx)},
    {kAxis, offsetof(DIJOYSTATE2, lRy)},         {kAxis, offsetof(DIJOYSTATE2, lRz)},
    {kSlider, offsetof(DIJOYSTATE2, rglSlider)}, {kAxis, offsetof(DIJOYSTATE2, lVX)},
    {kAxis, offsetof(DIJOYSTATE2, lVY)},         {kAxis, offsetof(DIJOYSTATE2, lVZ)},
    {kAxis, offsetof(DIJOYSTATE2, lVRx)},        {kAxis, offsetof(DIJOYSTATE2, lVRy)},
    {kAxis, offsetof(DIJOYSTATE2, lVRz)},        {kSlider, offsetof(DIJOYSTATE2, rglVSlider)},
    {kAxis, offsetof(DIJOYSTATE2, lAX)},         {kAxis, offsetof(DIJOYSTATE2, lAY)},
    {kAxis, offsetof(DIJOYSTATE2, lAZ)},         {kAxis, offsetof(DIJOYSTATE2, lARx)},
    {kAxis, offsetof(DIJOYSTATE2, lARy)},        {kAxis, offsetof(DIJOYSTATE2, lARz)},
    {kSlider, offsetof(DIJOYSTATE2, rglASlider)}, {kAxis, offsetof(DIJOYSTATE2, lFX)},
    {kAxis, offsetof(DIJOYSTATE2, lFY)},         {kAxis, offsetof(DIJOYSTATE2, lFZ)},
    {kAxis, offsetof(DIJOYSTATE2, lFRx)},        {kAxis, offsetof(DIJOYSTATE2, lFRy)},
    {kAxis, offsetof(DIJOYSTATE2, lFRz)},        {kSlider, offsetof(DIJOYSTATE2, rglFSlider)},
};
constexpr int32_t kFirstJoystickCode = 4;
constexpr int32_t kLastJoystickCode = 31;

// Any code may be passed; those outside 4 to 31 give kNone. Code 4 is table entry 0 (lX), code 10
// is entry 6 (the first slider), code 31 is entry 27, the last.
JoystickField FieldOfCode(int32_t code)
{
    if (code < kFirstJoystickCode || code > kLastJoystickCode)
        return {kNone, 0};
    return kJoystickFields[code - kFirstJoystickCode];
}

// Copies the bytes instead of casting the pointer, which keeps the read free of aliasing trouble.
// For a slider offset, which names an array, this reads its first element.
int32_t ReadField(const DIJOYSTATE2& state, size_t offset)
{
    LONG value = 0;
    memcpy(&value, reinterpret_cast<const BYTE*>(&state) + offset, sizeof(value));
    return value;
}

int32_t SignOf(int32_t n)
{
    return (n > 0) - (n < 0);
}

// The first hat's direction: x east, y south; (0, 0) when centred.
void HatDirection(DWORD pov, float& x, float& y)
{
    // Only the low word is tested, because a centred hat may be reported as 0xFFFF as well as
    // 0xFFFFFFFF.
    if ((pov & 0xFFFF) == 0xFFFF)
    {
        x = 0.0f;
        y = 0.0f;
        return;
    }
    // The hat counts hundredths of a degree clockwise from north: 9000 becomes pi/2, giving x = 1
    // and y about 0; 0 gives y = -1; 18000 gives y = 1.
    const float angle = float(pov) * kPi / 18000.0f;
    x = std::sin(angle);
    y = -std::cos(angle);
}

// A pad's stick, y negated so that down is positive as on the joystick.
int32_t PadStick(const XINPUT_GAMEPAD& pad, int32_t stick)
{
    // The case order must match the order of the axis codes from kLeftStickX on, since callers
    // pass the code's distance from it. Negating in 32 bits lets -32768 become 32768.
    switch (stick)
    {
    case 0:
        return pad.sThumbLX;
    case 1:
        return -int32_t(pad.sThumbLY);
    case 2:
        return pad.sThumbRX;
    default:
        return -int32_t(pad.sThumbRY);
    }
}

NControlBinding SignedAxis(int32_t code, int32_t sign)
{
    return NControlBinding::MakeAxis(code, float(sign));
}
} // namespace

// Buttons give 0 or 1, axes a scaled and directed value, other kinds 0. The two flags are only
// ever set here, so a caller can gather them over several bindings but has to clear them first.
float NDirectInputHandler::GetBindingValue(const NDInputSnapshot& block, const NDInputSnapshot& rest,
                                           const NControlBinding& binding, bool& mouseMoved, bool& active) const
{
    // Pad and joystick exclude each other: while the controller is active joystick bindings read
    // 0, otherwise pad bindings do. Keys and mouse are read in both cases.
    const bool pad = ControllerActive();
    float value = 0.0f;
    if (binding.mKind == NControlBinding::kButton)
    {
        const int32_t index = binding.GetIndex();
        bool down = false;
        switch (binding.mCode)
        {
        case NControlBinding::kKey:
            // An index outside the array counts as not pressed, so a bad binding cannot read past
            // the block.
            down = index >= 0 && index < 256 && block.mKeys[index] != 0;
            break;
        case NControlBinding::kMouseButton:
            down = index >= 0 && index < 8 && block.mMouse.rgbButtons[index] != 0;
            break;
        case NControlBinding::kJoystickButton:
            down = !pad && index >= 0 && index < 128 && block.mJoystick.rgbButtons[index] != 0;
            break;
        case NControlBinding::kControllerButton:
            // Here the index is the button's bit mask, as CaptureNewInput stores it, not a
            // position: 4096 tests bit 12. It therefore needs no range check.
            down = pad && (block.mPad.Gamepad.wButtons & uint32_t(index)) != 0;
            break;
        default:
            break;
        }
        value = down ? 1.0f : 0.0f;
    }
    else if (binding.mKind == NControlBinding::kAxis)
    {
        const int32_t code = binding.mCode;
        const JoystickField field = FieldOfCode(code);
        if (code >= NControlBinding::kMouseX && code <= NControlBinding::kMouseWheel)
        {
            // The wheel is scaled here from its raw count, while x and y were already prepared in
            // the block.
            if (code == NControlBinding::kMouseWheel)
                value = mMouseScale * (float(block.mMouse.lZ) * mInverseDelta);
            else
                value = code == NControlBinding::kMouseX ? block.mMouseX : block.mMouseY;
            // Tested before the direction is applied, so motion on the axis counts whichever way
            // the binding points.
            if (!mouseMoved)
                mouseMoved = std::fabs(value) > 0.0f;
        }
        else if (field.kind == kAxis)
        {
            // Subtracting the rest position makes an untouched axis read 0 even when it does not
            // rest at its centre.
            if (!pad)
                value = ScaleStickAxis(ReadField(block.mJoystick, field.offset) - ReadField(rest.mJoystick, field.offset));
        }
        else if (field.kind == kSlider)
        {
            if (!pad)
                value = float(ReadField(block.mJoystick, field.offset)) * kSliderScale;
        }
        else if (code == NControlBinding::kHatX || code == NControlBinding::kHatY)
        {
            if (!pad)
            {
                float x = 0.0f;
                float y = 0.0f;
                HatDirection(block.mJoystick.rgdwPOV[0], x, y);
                value = code == NControlBinding::kHatX ? x : y;
            }
        }
        else if (code >= NControlBinding::kLeftStickX && code <= NControlBinding::kRightStickY)
        {
            if (pad)
                value = ScaleStickAxis(PadStick(block.mPad.Gamepad, code - NControlBinding::kLeftStickX));
        }
        else if (code == NControlBinding::kLeftTrigger || code == NControlBinding::kRightTrigger)
        {
            if (pad)
                value = ScaleTriggerAxis(code == NControlBinding::kLeftTrigger ? block.mPad.Gamepad.bLeftTrigger
                                                                               : block.mPad.Gamepad.bRightTrigger);
        }
        value = binding.ApplyDirection(value);
    }
    // Tested after the direction is applied, so a value that the direction turns into 0 does not
    // mark the binding active.
    if (value != 0.0f)
        active = true;
    return value;
}

// Both blocks are measured against the same rest block. Mind the flags: GetBindingValue takes the
// mouse flag before the active one, the reverse of the order here.
float NDirectInputHandler::EvaluateBinding(const NControlBinding& binding, bool previous, bool& anyActive,
                                           bool& mouse) const
{
    return GetBindingValue(previous ? mPreviousBlock : mCurrentBlock, mRestBlock, binding, mouse, anyActive);
}

// Takes inputs that crossed their limit between the previous block and the current one, so a key
// already held is not captured. Mouse motion, mouse buttons and keys are tried in that order; axes
// may replace their result, while pad buttons, the hat and joystick buttons are tried only when
// nothing else was found.
bool NDirectInputHandler::CaptureNewInput(NControlBinding& out) const
{
    const NDInputSnapshot& now = mCurrentBlock;
    const NDInputSnapshot& before = mPreviousBlock;
    const NDInputSnapshot& rest = mRestBlock;
    bool found = false;
    NControlBinding result;

    const LONG motion[3] = {now.mMouse.lX, now.mMouse.lY, now.mMouse.lZ};
    for (int32_t axis = 0; !found && axis < 3; ++axis)
    {
        // Mouse motion is already a change since the last reading, so it needs no comparison with
        // the previous block.
        if (std::abs(motion[axis]) > kCaptureMouse)
        {
            result = SignedAxis(NControlBinding::kMouseX + axis, SignOf(motion[axis]));
            found = true;
        }
    }
    for (int32_t button = 0; !found && button < 8; ++button)
    {
        if (now.mMouse.rgbButtons[button] != 0 && before.mMouse.rgbButtons[button] == 0)
        {
            result = NControlBinding::MakeButton(NControlBinding::kMouseButton, button);
            found = true;
        }
    }
    for (int32_t key = 0; !found && key < 256; ++key)
    {
        if (now.mKeys[key] != 0 && before.mKeys[key] == 0)
        {
            result = NControlBinding::MakeButton(NControlBinding::kKey, key);
            found = true;
        }
    }

    // Axes pushed in the same frame win over the keyboard and mouse.
    bool axisFound = false;
    // The same choice as in GetBindingValue, so a captured binding belongs to the device that is
    // being read.
    if (ControllerActive())
    {
        const XINPUT_GAMEPAD& padNow = now.mPad.Gamepad;
        const XINPUT_GAMEPAD& padBefore = before.mPad.Gamepad;
        // A pull from 60 to 70 is captured, one from 70 to 80 is not. Triggers are tried before
        // sticks.
        if (padNow.bLeftTrigger > kCaptureTrigger && padBefore.bLeftTrigger <= kCaptureTrigger)
        {
            result = SignedAxis(NControlBinding::kLeftTrigger, 1);
            axisFound = true;
        }
        else if (padNow.bRightTrigger > kCaptureTrigger && padBefore.bRightTrigger <= kCaptureTrigger)
        {
            result = SignedAxis(NControlBinding::kRightTrigger, 1);
            axisFound = true;
        }
        for (int32_t stick = 0; !axisFound && stick < 4; ++stick)
        {
            const int32_t value = PadStick(padNow, stick);
            if (std::abs(value) > kCaptureAxis && std::abs(PadStick(padBefore, stick)) <= kCaptureAxis)
            {
                result = SignedAxis(NControlBinding::kLeftStickX + stick, SignOf(value));
                axisFound = true;
            }
        }
        // Folding the axis result in here makes the button loop skip, so a button cannot replace
        // the axis.
        found = found || axisFound;
        // The mask is wider than the 16 button bits so that it can reach 0x10000 and end the loop;
        // in 16 bits it would wrap to 0 and never end.
        for (uint32_t mask = 0x0001; !found && mask <= 0x8000; mask <<= 1)
        {
            if ((padNow.wButtons & mask) && !(padBefore.wButtons & mask))
            {
                result = NControlBinding::MakeButton(NControlBinding::kControllerButton, int32_t(mask));
                found = true;
            }
        }
    }
    else
    {
        // Axes get a whole pass before the sliders, so an axis wins even over a slider with a
        // lower code.
        for (int32_t code = kFirstJoystickCode; !axisFound && code <= kLastJoystickCode; ++code)
        {
            const JoystickField field = FieldOfCode(code);
            if (field.kind != kAxis)
                continue;
            // Now and before are both measured from rest: with a rest of -32768, going from there
            // to 0 is a change of 32768 and is captured.
            const int32_t restValue = ReadField(rest.mJoystick, field.offset);
            const int32_t value = ReadField(now.mJoystick, field.offset);
            if (std::abs(value - restValue) > kCaptureAxis &&
                std::abs(ReadField(before.mJoystick, field.offset) - restValue) <= kCaptureAxis)
            {
                // Away from rest: a trigger resting at its minimum pulls to +1.
                result = SignedAxis(code, SignOf(value - restValue));
                axisFound = true;
            }
        }
        // Sliders count on their positive side only.
        for (int32_t code = kFirstJoystickCode; !axisFound && code <= kLastJoystickCode; ++code)
        {
            const JoystickField field = FieldOfCode(code);
            if (field.kind != kSlider)
                continue;
            if (ReadField(now.mJoystick, field.offset) > kCaptureAxis &&
                std::abs(ReadField(before.mJoystick, field.offset)) <= kCaptureAxis)
            {
                result = SignedAxis(code, 1);
                axisFound = true;
            }
        }
        found = found || axisFound;
        if (!found)
        {
            float x = 0.0f;
            float y = 0.0f;
            float xBefore = 0.0f;
            float yBefore = 0.0f;
            HatDirection(now.mJoystick.rgdwPOV[0], x, y);
            HatDirection(before.mJoystick.rgdwPOV[0], xBefore, yBefore);
            // x is tried before y, so a push from the centre to the north-east binds x. Moving on
            // from north to north-east also binds x, since only x is new.
            if (std::fabs(x) > kCaptureHat && std::fabs(xBefore) <= kCaptureHat)
            {
                result = SignedAxis(NControlBinding::kHatX, x > 0.0f ? 1 : -1);
                found = true;
            }
            else if (std::fabs(y) > kCaptureHat && std::fabs(yBefore) <= kCaptureHat)
            {
                result = SignedAxis(NControlBinding::kHatY, y > 0.0f ? 1 : -1);
                found = true;
            }
        }
        for (int32_t button = 0; !found && button < 128; ++button)
        {
            if (now.mJoystick.rgbButtons[button] != 0 && before.mJoystick.rgbButtons[button] == 0)
            {
                result = NControlBinding::MakeButton(NControlBinding::kJoystickButton, button);
                found = true;
            }
        }
    }
    // The caller's binding stays as it was when nothing was captured.
    if (found)
        out = result;
    return found;
}

// Keys and pad buttons get their names here, made from the index; the other bindings go to
// GetBindingName.
void NDirectInputHandler::NameBinding(const NControlBinding& binding, NHashedString& section, NHashedString& key) const
{
    const bool isKey = binding.mKind == NControlBinding::kButton && binding.mCode == NControlBinding::kKey;
    const bool isPad = binding.mKind == NControlBinding::kButton && binding.mCode == NControlBinding::kControllerButton;
    if (!isKey && !isPad)
    {
        GetBindingName(binding, section, key);
        return;
    }
    char text[64];
    // The index is printed in decimal, also for a pad's bit mask: key 30 gives "Key30", mask
    // 0x1000 gives "XB4096".
    snprintf(text, sizeof(text), isKey ? "Key%d" : "XB%d", binding.GetIndex());
    section = isKey ? gKeyboardDeviceId : gXboxDeviceId;
    key = NHashedString::FromText(text);
}
