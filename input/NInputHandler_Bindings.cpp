// Reading bindings from the snapshots: one binding's value, the capture of a
// new binding from the next input, and the language-neutral binding names.

#include "core/InputRange.h"
#include "core/StaticInit.h"
#include "input/NDeviceTranslations.h"
#include "input/NInputHandler.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
// The first hat's direction, y pointing down.
Vec2 HatDirection(uint8_t hat)
{
    constexpr float kDiagonal = 0.707107f;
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

int32_t SignOf(int32_t n)
{
    return (n > 0) - (n < 0);
}

template <typename T>
T ValueAt(const NArray<T>& values, uint32_t index)
{
    return index < values.GetCount() ? values[index] : T();
}

NControlBinding MakeSignedAxis(int32_t code, int32_t sign)
{
    return NControlBinding::MakeAxis(code, static_cast<float>(sign));
}
} // namespace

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
            if (value != 0.0f)
                mouse = true;
        }
        else if (joystickAxis >= 0)
        {
            const uint32_t axis = static_cast<uint32_t>(joystickAxis);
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

float NInputHandler::EvaluateBinding(const NControlBinding& binding, bool previous, bool& anyActive, bool& mouse) const
{
    return GetBindingValue(previous ? mPrevious : mCurrent, mBaseline, binding, anyActive, mouse);
}

bool NInputHandler::CaptureNewInput(NControlBinding& out) const
{
    const NInputSnapshot& now = mCurrent;
    const NInputSnapshot& before = mPrevious;
    bool found = false;
    NControlBinding result;

    if (abs(now.mMouseX) > 10)
    {
        result = MakeSignedAxis(NControlBinding::kMouseX, SignOf(now.mMouseX));
        found = true;
    }
    for (int32_t button = 0; !found && button < 8; ++button)
    {
        if (IsMouseButtonDown(now, button) && !IsMouseButtonDown(before, button))
        {
            result = NControlBinding::MakeButton(NControlBinding::kMouseButton, button);
            found = true;
        }
    }
    for (int32_t key = 0; !found && key < NInputSnapshot::kKeyCount; ++key)
    {
        if (now.mKeys[key] != 0 && before.mKeys[key] == 0)
        {
            result = NControlBinding::MakeButton(NControlBinding::kKey, key);
            found = true;
        }
    }

    if (ControllerActive())
    {
        // A stick or trigger pushed in the same frame wins over a key.
        if (now.mControllerAxes.GetCount() >= 6)
        {
            bool axisFound = false;
            for (uint32_t trigger = 4; trigger < 6 && !axisFound; ++trigger)
            {
                if (now.mControllerAxes[trigger] > 64 && ValueAt(before.mControllerAxes, trigger) <= 64)
                {
                    result = NControlBinding::MakeAxis(trigger == 4 ? NControlBinding::kLeftTrigger
                                                                    : NControlBinding::kRightTrigger,
                                                       1.0f);
                    axisFound = true;
                }
            }
            for (uint32_t stick = 0; stick < 4 && !axisFound; ++stick)
            {
                const int32_t value = now.mControllerAxes[stick];
                if (abs(value) > 16384 && abs(static_cast<int32_t>(ValueAt(before.mControllerAxes, stick))) <= 16384)
                {
                    result = MakeSignedAxis(NControlBinding::kLeftStickX + static_cast<int32_t>(stick), SignOf(value));
                    axisFound = true;
                }
            }
            found = found || axisFound;
        }
        for (uint32_t button = 0; !found && button < now.mControllerButtons.GetCount() && button < 15; ++button)
        {
            if (now.mControllerButtons[button] != 0 && ValueAt(before.mControllerButtons, button) == 0)
            {
                result = NControlBinding::MakeButton(NControlBinding::kControllerButton, static_cast<int32_t>(button));
                found = true;
            }
        }
    }
    else
    {
        bool axisFound = false;
        for (uint32_t axis = 0; axis < 24 && !axisFound; ++axis)
        {
            if (axis >= now.mJoystickAxes.GetCount() || axis >= before.mJoystickAxes.GetCount())
                break;
            const int32_t rest = ValueAt(mBaseline.mJoystickAxes, axis);
            const int32_t value = now.mJoystickAxes[axis];
            if (abs(value - rest) > 16384 && abs(before.mJoystickAxes[axis] - rest) <= 16384)
            {
                // The direction away from rest: a trigger resting at -32768
                // pulls towards +1 while its raw value is still negative.
                result = MakeSignedAxis(NControlBinding::CodeOfJoystickAxis(static_cast<int32_t>(axis)),
                                        SignOf(value - rest));
                axisFound = true;
            }
        }
        found = found || axisFound;
        if (!found && now.mJoystickHats.GetCount() > 0 && before.mJoystickHats.GetCount() > 0 &&
            now.mJoystickHats[0] != 0)
        {
            const Vec2 hatNow = HatDirection(now.mJoystickHats[0]);
            const Vec2 hatBefore = HatDirection(before.mJoystickHats[0]);
            if (fabsf(hatNow.x) > 0.01f && fabsf(hatBefore.x) <= 0.01f)
            {
                result = MakeSignedAxis(NControlBinding::kHatX, hatNow.x > 0.0f ? 1 : -1);
                found = true;
            }
            else if (fabsf(hatNow.y) > 0.01f && fabsf(hatBefore.y) <= 0.01f)
            {
                result = MakeSignedAxis(NControlBinding::kHatY, hatNow.y > 0.0f ? 1 : -1);
                found = true;
            }
        }
        const uint32_t buttons = now.mJoystickButtons.GetCount() < before.mJoystickButtons.GetCount()
                                     ? now.mJoystickButtons.GetCount()
                                     : before.mJoystickButtons.GetCount();
        for (uint32_t button = 0; !found && button < buttons; ++button)
        {
            if (now.mJoystickButtons[button] != 0 && before.mJoystickButtons[button] == 0)
            {
                result = NControlBinding::MakeButton(NControlBinding::kJoystickButton, static_cast<int32_t>(button));
                found = true;
            }
        }
    }
    if (found)
        out = result;
    return found;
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
    section = gNullNameId;
    if (binding.mKind == NControlBinding::kButton)
    {
        const int32_t index = binding.GetIndex();
        switch (binding.mCode)
        {
        case NControlBinding::kKey:
            section = gKeyboardDeviceId;
            snprintf(text, sizeof(text), "TOSK_Key%d", index);
            break;
        case NControlBinding::kMouseButton:
            section = gMouseDeviceId;
            snprintf(text, sizeof(text), "MB%d", index);
            break;
        case NControlBinding::kJoystickButton:
            section = gJoystickDeviceId;
            snprintf(text, sizeof(text), "JB%d", index);
            break;
        case NControlBinding::kControllerButton:
            section = gXboxDeviceId;
            snprintf(text, sizeof(text), "TOSK_XB%d", index);
            break;
        default:
            snprintf(text, sizeof(text), "Bad button %d", binding.mCode);
            break;
        }
    }
    else
    {
        // Axes, and bindings of no kind, which name themselves as an axis.
        const int32_t code = binding.mCode;
        if (code >= 1 && code <= 39)
        {
            section = code <= 3 ? gMouseDeviceId : (code <= 33 ? gJoystickDeviceId : gXboxDeviceId);
            snprintf(text, sizeof(text), "%s%s", kAxisNames[code - 1], binding.GetDirection() >= 0.0f ? "(+)" : "(-)");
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
