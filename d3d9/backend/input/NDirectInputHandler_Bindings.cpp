// Reading bindings from the DirectInput and XInput snapshot blocks: one
// binding's value, the capture of a new binding from the next input, and the
// names of keys and pad buttons in this build.

#include "core/InputRange.h"
#include "core/NIndexedNames.h"
#include "core/StaticInit.h"
#include "d3d9/backend/input/NDirectInputHandler.h"
#include "input/BindingCapture.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace
{
// A raw slider value of 16384 reads 0.25. Sliders go through this factor instead of
// ScaleStickAxis, and no rest value is taken off first.
constexpr float kSliderScale = 1.0f / 65536.0f;
constexpr float kPi = 3.1415927f;

// kNone marks a code outside the joystick table and makes GetBindingValue go on to the hat and pad
// codes. kAxis and kSlider differ in scaling: an axis has its rest value subtracted, a slider does
// not.
enum AxisKind
{
    kNone,
    kAxis,
    kSlider,
};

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

// Code 4 gives entry 0 (lX), code 10 entry 6 (the first slider) and code 31 entry 27.
// GetBindingValue calls this before it knows what sort of code it has, so mouse, hat and pad codes
// have to come back as kNone rather than index past the table.
JoystickField FieldOfCode(int32_t code)
{
    if (code < kFirstJoystickCode || code > kLastJoystickCode)
        return {kNone, 0};
    return kJoystickFields[code - kFirstJoystickCode];
}

int32_t ReadField(const DIJOYSTATE2& state, size_t offset)
{
    LONG value = 0;
    // The offset must be that of a LONG inside the state, as the ones in kJoystickFields are;
    // nothing checks it here.
    memcpy(&value, reinterpret_cast<const BYTE*>(&state) + offset, sizeof(value));
    return value;
}

// The first hat's direction: x east, y south; (0, 0) when centred.
void HatDirection(DWORD pov, float& x, float& y)
{
    // Only the low 16 bits are tested, so a centred hat is recognised whether it is reported as
    // 0xFFFF or 0xFFFFFFFF.
    if ((pov & 0xFFFF) == 0xFFFF)
    {
        x = 0.0f;
        y = 0.0f;
        return;
    }
    // The angle is in hundredths of a degree, clockwise from north: 0 gives (0, -1), 9000 gives
    // (1, 0) and 18000 gives (0, 1), up to rounding.
    const float angle = float(pov) * kPi / 18000.0f;
    x = std::sin(angle);
    y = -std::cos(angle);
}

// A pad's stick, y negated so that down is positive as on the joystick.
int32_t PadStick(const XINPUT_GAMEPAD& pad, int32_t stick)
{
    // GetBindingValue passes the code minus kLeftStickX, so the four stick codes have to follow
    // one another in this order: left x, left y, right x, right y.
    switch (stick)
    {
    case 0:
        return pad.sThumbLX;
    case 1:
        // Negated as a 32-bit value: -32768 becomes 32768, which a 16-bit stick value could not
        // hold.
        return -int32_t(pad.sThumbLY);
    case 2:
        return pad.sThumbRX;
    default:
        return -int32_t(pad.sThumbRY);
    }
}

// The joystick state's axes and sliders as capture reads them, in code order.
constexpr auto kCaptureAxes = [] {
    // Built from kJoystickFields, so capture and GetBindingValue agree on which codes are sliders.
    // The size has to match that table: an index past its end would not compile.
    std::array<NCaptureAxis, 28> axes{};
    for (size_t field = 0; field < axes.size(); ++field)
        axes[field] = NCaptureAxis{kFirstJoystickCode + int32_t(field), kJoystickFields[field].kind == kSlider};
    return axes;
}();

// This build captures the mouse's x, y and wheel, codes pad buttons by their
// XInput mask bit and reads the sliders too.
constexpr NCaptureRules kCaptureRules{3, 16, true, kCaptureAxes.data(), uint32_t(kCaptureAxes.size())};

// The key and joystick button arrays are handed over from the block, so the block has to outlive
// the frame. CaptureNewInput meets this by building its frames from the handler's own member
// blocks.
NCaptureFrame CaptureFrameOf(const NDInputSnapshot& block, bool padActive)
{
    NCaptureFrame frame;
    frame.mMouse[0] = block.mMouse.lX;
    frame.mMouse[1] = block.mMouse.lY;
    frame.mMouse[2] = block.mMouse.lZ;
    for (uint32_t button = 0; button < NCaptureFrame::kMouseButtons; ++button)
        frame.mMouseButtons[button] = block.mMouse.rgbButtons[button];
    frame.mKeys = block.mKeys;

    const XINPUT_GAMEPAD& pad = block.mPad.Gamepad;
    frame.mPadActive = padActive;
    frame.mPadHasAxes = true;
    frame.mTriggers[0] = pad.bLeftTrigger;
    frame.mTriggers[1] = pad.bRightTrigger;
    for (int32_t stick = 0; stick < 4; ++stick)
        frame.mSticks[stick] = PadStick(pad, stick);
    frame.mPadButtonsDown = pad.wButtons;

    // Entry n holds the field that entry n of kCaptureAxes describes; both follow the order of
    // kJoystickFields, and the capture rules depend on that match.
    frame.mJoystickAxisCount = uint32_t(kCaptureAxes.size());
    for (uint32_t field = 0; field < frame.mJoystickAxisCount; ++field)
        frame.mJoystickAxes[field] = ReadField(block.mJoystick, kJoystickFields[field].offset);
    frame.mHasHat = true;
    HatDirection(block.mJoystick.rgdwPOV[0], frame.mHatX, frame.mHatY);
    frame.mJoystickButtons = block.mJoystick.rgbButtons;
    frame.mJoystickButtonCount = sizeof(block.mJoystick.rgbButtons);
    return frame;
}
} // namespace

// Buttons give 0 or 1, axes a scaled value that then goes through ApplyDirection. While a
// controller is active, joystick codes read 0; while none is, the pad codes do. Keyboard and mouse
// are read in both cases. mouseMoved and active are set but not cleared here, so the caller
// initialises them and can gather them over several bindings.
float NDirectInputHandler::GetBindingValue(const NDInputSnapshot& block, const NDInputSnapshot& rest,
                                           const NControlBinding& binding, bool& mouseMoved, bool& active) const
{
    const bool pad = ControllerActive();
    float value = 0.0f;
    if (binding.mKind == NControlBinding::kButton)
    {
        const int32_t index = binding.GetIndex();
        bool down = false;
        // Each index is checked against its own array, so a binding with an index out of range
        // reads as up.
        switch (binding.mCode)
        {
        case NControlBinding::kKey:
            down = index >= 0 && index < 256 && block.mKeys[index] != 0;
            break;
        case NControlBinding::kMouseButton:
            down = index >= 0 && index < 8 && block.mMouse.rgbButtons[index] != 0;
            break;
        case NControlBinding::kJoystickButton:
            down = !pad && index >= 0 && index < 128 && block.mJoystick.rgbButtons[index] != 0;
            break;
        case NControlBinding::kControllerButton:
            // The index is a button mask, not a bit number: 0x1000 tests bit 12. With several bits
            // set, one of them being down is enough.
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
            // The wheel count belongs to one frame, so the inverse delta turns it into a rate: 120
            // at an inverse delta of 60 and a scale of 1 gives 7200. The x and y motion was
            // already shaped when the block was filled.
            if (code == NControlBinding::kMouseWheel)
                value = mMouseScale * (float(block.mMouse.lZ) * mInverseDelta);
            else
                value = code == NControlBinding::kMouseX ? block.mMouseX : block.mMouseY;
            // Tested before ApplyDirection, so the raw motion counts whichever direction the
            // binding asks for.
            if (!mouseMoved)
                mouseMoved = std::fabs(value) > 0.0f;
        }
        else if (field.kind == kAxis)
        {
            // The rest block removes the stick's idle offset: a raw 1200 over a rest of 200 passes
            // 1000 on. Pad sticks further down are scaled without this step.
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
    if (value != 0.0f)
        active = true;
    return value;
}

float NDirectInputHandler::EvaluateBinding(const NControlBinding& binding, bool previous, bool& anyActive,
                                           bool& mouse) const
{
    // Both frames are measured against the same rest block. The two flags go on in swapped order:
    // GetBindingValue takes the mouse flag before the active one.
    return GetBindingValue(previous ? mPreviousBlock : mCurrentBlock, mRestBlock, binding, mouse, anyActive);
}

bool NDirectInputHandler::CaptureNewInput(NControlBinding& out) const
{
    const bool pad = ControllerActive();
    // One pad flag serves the three frames, so they agree on which device counts. The leading ::
    // reaches the free function, which this member's name would otherwise hide.
    return ::CaptureNewInput(CaptureFrameOf(mCurrentBlock, pad), CaptureFrameOf(mPreviousBlock, pad),
                             CaptureFrameOf(mRestBlock, pad), kCaptureRules, out);
}

void NDirectInputHandler::NameBinding(const NControlBinding& binding, NHashedString& section, NHashedString& key) const
{
    const bool isKey = binding.mKind == NControlBinding::kButton && binding.mCode == NControlBinding::kKey;
    const bool isPad = binding.mKind == NControlBinding::kButton && binding.mCode == NControlBinding::kControllerButton;
    if (!isKey && !isPad)
    {
        GetBindingName(binding, section, key);
        return;
    }
    section = isKey ? gKeyboardDeviceId : gXboxDeviceId;
    // Key code 28 becomes "Key28" and pad mask 4096 becomes "XB4096", so the translations are
    // looked up by the number stored in the binding.
    key = isKey ? IndexedName<"Key%d">(binding.GetIndex()) : IndexedName<"XB%d">(binding.GetIndex());
}
