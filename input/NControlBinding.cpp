/*
 * Packs a key, a button or an axis direction into one small value and answers questions about it.
 * The kind decides how the other words are read: a button keeps its index as an integer, an axis
 * keeps the bits of a float. Matching and the device family branch on that kind, and direction
 * filtering decodes the float again.
 */
#include "input/NControlBinding.h"

#include <cstring>

namespace
{
// Gives 1, 0 or -1, so directions 0.5 and 1.0 fall in one class when axis bindings are compared.
int32_t SignClass(float value)
{
    return (value > 0.0f) - (value < 0.0f);
}
} // namespace

NControlBinding NControlBinding::MakeButton(int32_t device, int32_t index)
{
    NControlBinding binding;
    binding.mKind = kButton;
    binding.mCode = device;
    binding.mValue = static_cast<uint32_t>(index);
    return binding;
}

NControlBinding NControlBinding::MakeAxis(int32_t code, float direction)
{
    NControlBinding binding;
    binding.mKind = kAxis;
    binding.mCode = code;
    // Copies the bits instead of converting the number, which keeps fraction and sign;
    // GetDirection reverses it.
    memcpy(&binding.mValue, &direction, sizeof(direction));
    return binding;
}

float NControlBinding::GetDirection() const
{
    float direction = 0.0f;
    memcpy(&direction, &mValue, sizeof(direction));
    return direction;
}

// With direction -1, a reading of -0.5 gives 0.5 and a reading of 0.5 gives zero.
float NControlBinding::ApplyDirection(float value) const
{
    const float direction = GetDirection();
    if (direction > 0.0f)
        value = value > 0.0f ? value : 0.0f;
    else
        value = value < 0.0f ? value : 0.0f;
    return value * direction;
}

int32_t NControlBinding::GetInputKind() const
{
    if (mKind == kButton)
    {
        switch (mCode)
        {
        case kKey:
        case kMouseButton:
            return kKeyboardMouse;
        case kJoystickButton:
            return kJoystick;
        case kControllerButton:
            return kGameController;
        default:
            return kNoInput;
        }
    }
    if (mKind == kAxis)
    {
        if (mCode >= kMouseX && mCode <= kMouseWheel)
            return kKeyboardMouse;
        if (mCode >= kFirstJoystickAxis && mCode <= kHatY)
            return kJoystick;
        if (mCode >= kLeftStickX && mCode <= kRightTrigger)
            return kGameController;
    }
    return kNoInput;
}

bool NControlBinding::IsPadInput() const
{
    const int32_t kind = GetInputKind();
    return kind == kGameController || kind == kJoystick;
}

bool NControlBinding::Matches(const NControlBinding& other) const
{
    if (mKind != other.mKind)
        return false;
    if (mKind == kButton)
        return mCode == other.mCode && mValue == other.mValue;
    if (mKind == kAxis)
        return mCode == other.mCode && SignClass(GetDirection()) == SignClass(other.GetDirection());
    return true;
}

int32_t NControlBinding::JoystickAxisOfCode(int32_t code)
{
    // Four runs of six axes (position, velocity, acceleration, force), each
    // followed by a slider code that reads nothing.
    if (code < kFirstJoystickAxis || code > 30)
        return -1;
    const int32_t offset = code - kFirstJoystickAxis;
    // Code 12 has offset 8, the second axis of the second run, and gives axis 7; code 10 has
    // offset 6, a slider.
    if (offset % 7 == 6)
        return -1;
    return (offset / 7) * 6 + offset % 7;
}

// Inverse of JoystickAxisOfCode, stepping over one slider code per full run: axis 7 gives 4 + 7 +
// 1 = 12. The argument is not range-checked.
int32_t NControlBinding::CodeOfJoystickAxis(int32_t axis)
{
    return kFirstJoystickAxis + (axis / 6) * 7 + axis % 6;
}
