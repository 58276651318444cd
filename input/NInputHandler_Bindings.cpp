// Reading bindings from the snapshots: one binding's value, the capture of a
// new binding from the next input, and the language-neutral binding names.

#include "core/InputRange.h"
#include "core/NIndexedNames.h"
#include "core/StaticInit.h"
#include "input/BindingCapture.h"
#include "input/NDeviceTranslations.h"
#include "input/NInputHandler.h"

#include <array>
#include <cstdio>

namespace
{
// The first hat's direction, y pointing down.
Vec2 HatDirection(uint8_t hat)
{
    // One over the square root of two, so a diagonal has length 1 like the four straight
    // directions: 0.707107 squared, taken twice, is about 1.
    constexpr float kDiagonal = 0.707107f;
    // The hat's bits are 1 up, 2 right, 4 down and 8 left, so 3 is up and right and 12 is down and
    // left. A centred hat (0) and contradictory bits such as 5 take the default.
    switch (hat)
    {
    case 1:
        return Vec2(0.0f, -1.0f);
    case 2:
        return Vec2(1.0f, 0.0f);
    case 3:
        return Vec2(kDiagonal, -kDiagonal);
    case 4:
        return Vec2(0.0f, 1.0f);
    case 6:
        return Vec2(kDiagonal, kDiagonal);
    case 8:
        return Vec2(-1.0f, 0.0f);
    case 9:
        return Vec2(-kDiagonal, -kDiagonal);
    case 12:
        return Vec2(-kDiagonal, kDiagonal);
    default:
        return Vec2();
    }
}

// An index past the end gives T(), which is zero for the numeric arrays read here. An empty array,
// as a snapshot holds while no such device is open, thus reads as a device at rest.
template <typename T>
T ValueAt(const NArray<T>& values, uint32_t index)
{
    return index < values.GetCount() ? values[index] : T();
}

// This build captures horizontal mouse motion only, numbers pad buttons by
// index and reads the joystick's axes 0-23.
const NCaptureRules& CaptureRules()
{
    static const auto axes = [] {
        std::array<NCaptureAxis, 24> table{};
        for (uint32_t axis = 0; axis < table.size(); ++axis)
            table[axis] = NCaptureAxis{NControlBinding::CodeOfJoystickAxis(static_cast<int32_t>(axis)), false};
        return table;
    }();
    // The rules keep a bare pointer to the axis table, so the table has to be static as well. Both
    // are built once, on the first call.
    static const NCaptureRules rules{1, NInputSnapshot::kControllerButtons, false, axes.data(),
                                     static_cast<uint32_t>(axes.size())};
    return rules;
}

// Turns a snapshot into the form that capture compares. The keys and the joystick buttons are
// pointed to, not copied, so the snapshot must outlive the frame and stay unchanged while the
// frame is in use.
NCaptureFrame CaptureFrameOf(const NInputSnapshot& snapshot, bool padActive)
{
    NCaptureFrame frame;
    frame.mMouse[0] = snapshot.mMouseX;
    frame.mMouse[1] = snapshot.mMouseY;
    for (uint32_t button = 0; button < NCaptureFrame::kMouseButtons; ++button)
        frame.mMouseButtons[button] = NInputHandler::IsMouseButtonDown(snapshot, static_cast<int32_t>(button)) ? 1 : 0;
    frame.mKeys = snapshot.mKeys;

    frame.mPadActive = padActive;
    // True only with all six axes present, while the sticks and triggers below fall back to 0 one
    // by one through ValueAt.
    frame.mPadHasAxes = snapshot.mControllerAxes.GetCount() >= NInputSnapshot::kControllerAxes;
    for (uint32_t stick = 0; stick < 4; ++stick)
        frame.mSticks[stick] = ValueAt(snapshot.mControllerAxes, stick);
    frame.mTriggers[0] = ValueAt(snapshot.mControllerAxes, 4u);
    frame.mTriggers[1] = ValueAt(snapshot.mControllerAxes, 5u);
    // The mask has one bit per button and 1u cannot be shifted by 32 or more, hence the second
    // limit. Buttons 0 and 2 held add 1 and 4 to the mask.
    for (uint32_t button = 0; button < snapshot.mControllerButtons.GetCount() && button < 32; ++button)
    {
        if (snapshot.mControllerButtons[button] != 0)
            frame.mPadButtonsDown |= 1u << button;
    }

    const uint32_t axes = snapshot.mJoystickAxes.GetCount();
    // Clamped so that the loop below cannot write past the frame's fixed array. Axes beyond the
    // limit take no part in capture.
    frame.mJoystickAxisCount = axes < NCaptureFrame::kMaxJoystickAxes ? axes : NCaptureFrame::kMaxJoystickAxes;
    for (uint32_t axis = 0; axis < frame.mJoystickAxisCount; ++axis)
        frame.mJoystickAxes[axis] = snapshot.mJoystickAxes[axis];
    frame.mHasHat = snapshot.mJoystickHats.GetCount() > 0;
    if (frame.mHasHat)
    {
        const Vec2 hat = HatDirection(snapshot.mJoystickHats[0]);
        frame.mHatX = hat.x;
        frame.mHatY = hat.y;
    }
    frame.mJoystickButtons = snapshot.mJoystickButtons.begin();
    frame.mJoystickButtonCount = snapshot.mJoystickButtons.GetCount();
    return frame;
}
} // namespace

// Works out one binding's value: 0 or 1 for a button, a scaled and directed reading for an axis, 0
// for any other kind. The two flags are raised here but never lowered, so a caller can pass the
// same pair over several bindings and has to clear them beforehand.
float NInputHandler::GetBindingValue(const NInputSnapshot& current, const NInputSnapshot& baseline,
                                     const NControlBinding& binding, bool& anyActive, bool& mouse) const
{
    float value = 0.0f;
    if (binding.mKind == NControlBinding::kButton)
    {
        const int32_t index = binding.GetIndex();
        bool down = false;
        switch (binding.mCode)
        {
        case NControlBinding::kKey:
            down = index >= 0 && index < NInputSnapshot::kKeyCount && current.mKeys[index] != 0;
            break;
        case NControlBinding::kMouseButton:
            down = IsMouseButtonDown(current, index);
            break;
        case NControlBinding::kJoystickButton:
            // Joystick bindings read only while no controller is active, and controller bindings
            // only while one is, so one of the two kinds is at 0 at any time. The sign is tested
            // before the cast, which would turn -1 into 4294967295.
            down = !ControllerActive() && index >= 0 &&
                   static_cast<uint32_t>(index) < current.mJoystickButtons.GetCount() &&
                   current.mJoystickButtons[static_cast<uint32_t>(index)] != 0;
            break;
        case NControlBinding::kControllerButton:
            down = ControllerActive() && index >= 0 &&
                   static_cast<uint32_t>(index) < current.mControllerButtons.GetCount() &&
                   current.mControllerButtons[static_cast<uint32_t>(index)] != 0;
            break;
        default:
            break;
        }
        value = down ? 1.0f : 0.0f;
    }
    else if (binding.mKind == NControlBinding::kAxis)
    {
        const int32_t code = binding.mCode;
        const int32_t joystickAxis = NControlBinding::JoystickAxisOfCode(code);
        if (code == NControlBinding::kMouseX || code == NControlBinding::kMouseY)
        {
            value = code == NControlBinding::kMouseX ? current.mMouseVelocityX : current.mMouseVelocityY;
            // Tested before ApplyDirection, so motion marks the mouse whichever way the binding
            // points. The anyActive flag below goes by the final value instead. Mouse buttons
            // leave this flag alone.
            if (value != 0.0f)
                mouse = true;
        }
        else if (joystickAxis >= 0)
        {
            const uint32_t axis = static_cast<uint32_t>(joystickAxis);
            // Measured from the baseline: an axis that read 300 there and reads 16300 now passes
            // 16000 to the scaling. The 16-bit operands widen to int first, so the difference
            // cannot overflow. An axis missing from the baseline counts as 0 there.
            if (!ControllerActive() && axis < current.mJoystickAxes.GetCount())
                value = ScaleStickAxis(current.mJoystickAxes[axis] - ValueAt(baseline.mJoystickAxes, axis));
        }
        else if (code == NControlBinding::kHatX || code == NControlBinding::kHatY)
        {
            if (!ControllerActive() && current.mJoystickHats.GetCount() > 0)
            {
                const Vec2 direction = HatDirection(current.mJoystickHats[0]);
                value = code == NControlBinding::kHatX ? direction.x : direction.y;
            }
        }
        else if (code >= NControlBinding::kLeftStickX && code <= NControlBinding::kRightStickY)
        {
            // Subtracting the first stick code gives the array index, 0 to 3, so four entries are
            // enough here. The triggers sit at 4 and 5 and need six.
            if (ControllerActive() && current.mControllerAxes.GetCount() >= 4)
                value = ScaleStickAxis(current.mControllerAxes[static_cast<uint32_t>(code - NControlBinding::kLeftStickX)]);
        }
        else if (code == NControlBinding::kLeftTrigger || code == NControlBinding::kRightTrigger)
        {
            if (ControllerActive() && current.mControllerAxes.GetCount() >= 6)
                value = ScaleTriggerAxis(current.mControllerAxes[code == NControlBinding::kLeftTrigger ? 4u : 5u]);
        }
        value = binding.ApplyDirection(value);
    }
    if (value != 0.0f)
        anyActive = true;
    return value;
}

// Both snapshots are measured against the same baseline. The controller test inside also asks for
// the present state, even when the previous snapshot is read.
float NInputHandler::EvaluateBinding(const NControlBinding& binding, bool previous, bool& anyActive, bool& mouse) const
{
    return GetBindingValue(previous ? mPrevious : mCurrent, mBaseline, binding, anyActive, mouse);
}

bool NInputHandler::CaptureNewInput(NControlBinding& out) const
{
    // Asked once, so that the three frames agree on whether the pad counts.
    const bool pad = ControllerActive();
    // The member hides the free function of the same name, hence the leading colons. The frames
    // are temporaries that point into the handler's own snapshots and last until the call is over.
    return ::CaptureNewInput(CaptureFrameOf(mCurrent, pad), CaptureFrameOf(mPrevious, pad),
                             CaptureFrameOf(mBaseline, pad), CaptureRules(), out);
}

void NInputHandler::GetBindingName(const NControlBinding& binding, NHashedString& section, NHashedString& key)
{
    static const char* const kAxisNames[] = {
        "MouseX",      "MouseY",      "MouseZ",        "JoyPosX",       "JoyPosY",       "JoyPosZ",
        "JoyPosRotX",  "JoyPosRotY",  "JoyPosRotZ",    "JoyPosSlider",  "JoyVelX",       "JoyVelY",
        "JoyVelZ",     "JoyVelRotX",  "JoyVelRotY",    "JoyVelRotZ",    "JoyVelSlider",  "JoyAccX",
        "JoyAccY",     "JoyAccZ",     "JoyAccRotX",    "JoyAccRotY",    "JoyAccRotZ",    "JoyAccSlider",
        "JoyForceX",   "JoyForceY",   "JoyForceZ",     "JoyForceRotX",  "JoyForceRotY",  "JoyForceRotZ",
        "JoyForceSlider", "JoyPOVHatX", "JoyPOVHatY", "XboxLSX",       "XboxLSY",       "XboxRSX",
        "XboxRSY",     "XboxLT",      "XboxRT"};
    static_assert(sizeof(kAxisNames) / sizeof(kAxisNames[0]) == 39);

    char text[64];
    // Stays null for the "Bad" names below; the recognised cases overwrite it.
    section = gNullNameId;
    if (binding.mKind == NControlBinding::kButton)
    {
        const int32_t index = binding.GetIndex();
        switch (binding.mCode)
        {
        case NControlBinding::kKey:
            section = gKeyboardDeviceId;
            key = IndexedName<"TOSK_Key%d">(index);
            return;
        case NControlBinding::kMouseButton:
            section = gMouseDeviceId;
            key = IndexedName<"MB%d">(index);
            return;
        case NControlBinding::kJoystickButton:
            section = gJoystickDeviceId;
            key = IndexedName<"JB%d">(index);
            return;
        case NControlBinding::kControllerButton:
            section = gXboxDeviceId;
            key = IndexedName<"TOSK_XB%d">(index);
            return;
        default:
            snprintf(text, sizeof(text), "Bad button %d", binding.mCode);
            break;
        }
    }
    else
    {
        // Axes, and bindings of no kind, which name themselves as an axis.
        const int32_t code = binding.mCode;
        // Codes start at 1 and the table at 0. Codes 1 to 3 belong to the mouse, 4 to 33 to the
        // joystick and 34 to 39 to the controller. Code 34 with a negative direction gives
        // "XboxLSX(-)", kept in axisKeys[33][0].
        if (code >= 1 && code <= 39)
        {
            section = code <= 3 ? gMouseDeviceId : (code <= 33 ? gJoystickDeviceId : gXboxDeviceId);
            // Each axis direction's name, made and looked up once.
            static NHashedString axisKeys[39][2];
            // A direction of 0 counts as positive.
            const bool positive = binding.GetDirection() >= 0.0f;
            NHashedString& axisKey = axisKeys[code - 1][positive ? 1 : 0];
            // The null name marks a slot not filled yet, which relies on a default-made
            // NHashedString being equal to it.
            if (axisKey == gNullNameId)
            {
                snprintf(text, sizeof(text), "%s%s", kAxisNames[code - 1], positive ? "(+)" : "(-)");
                axisKey = NHashedString::FromText(text);
            }
            key = axisKey;
            return;
        }
        else
        {
            snprintf(text, sizeof(text), "Bad axis %d", code);
        }
    }
    key = NHashedString::FromText(text);
}

void NInputHandler::NameBinding(const NControlBinding& binding, NHashedString& section, NHashedString& key) const
{
    GetBindingName(binding, section, key);
}

// Looks through the active device's translations for a row whose new input matches, and names that
// row's default input in place of the binding. The first matching row wins; without one the
// binding is named as it is.
void NInputHandler::GetBindingDisplay(const NControlBinding& binding, NHashedString& section, NHashedString& key) const
{
    const NDeviceTranslationSet& entry = NDeviceTranslations::GetInstance()->GetActiveDevice();
    for (const NDeviceTranslation& row : entry.mRows)
    {
        if (row.mNewInput.Matches(binding))
        {
            NameBinding(row.mDefaultInput, section, key);
            return;
        }
    }
    NameBinding(binding, section, key);
}
