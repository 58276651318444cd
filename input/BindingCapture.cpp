/*
 * Compares two successive polls and turns the first input that became active into one binding.
 * Buttons and axes are tested for a change, resting before and active now, so something held down
 * is not captured again. One found flag passes from the mouse and keyboard stages into either the
 * pad or the joystick stage. Button loops stop once it is set, while the axis loops ignore it and
 * may overwrite the pending result.
 */
#include "input/BindingCapture.h"

#include <cmath>
#include <cstdlib>

namespace
{
// How far an input must move past its resting state to be captured.
constexpr int32_t kCaptureMouse = 10;    // pixels (wheel steps) in one poll
constexpr int32_t kCaptureAxis = 16384;  // half of an axis's travel
constexpr int32_t kCaptureTrigger = 64;
constexpr float kCaptureHat = 0.01f;

// Each comparison counts as 0 or 1, so -5 gives 0 - 1 = -1 and 0 gives 0.
int32_t SignOf(int32_t n)
{
    return (n > 0) - (n < 0);
}

NControlBinding SignedAxis(int32_t code, int32_t sign)
{
    return NControlBinding::MakeAxis(code, static_cast<float>(sign));
}

// With now 0b110 and before 0b010, bit 2 went down and bit 1 was merely held. The bit must be
// below 32, the width of the shifted value.
bool WentDown(uint32_t now, uint32_t before, uint32_t bit)
{
    return (now & (1u << bit)) != 0 && (before & (1u << bit)) == 0;
}

bool CapturePad(const NCaptureFrame& now, const NCaptureFrame& before, const NCaptureRules& rules, bool found,
                NControlBinding& result)
{
    if (now.mPadHasAxes)
    {
        // Kept apart from found so that an axis can replace a mouse or key match, while the first
        // axis still shuts out later ones. Triggers are tried before sticks.
        bool axisFound = false;
        for (int32_t trigger = 0; trigger < 2 && !axisFound; ++trigger)
        {
            if (now.mTriggers[trigger] > kCaptureTrigger && before.mTriggers[trigger] <= kCaptureTrigger)
            {
                result = SignedAxis(trigger == 0 ? NControlBinding::kLeftTrigger : NControlBinding::kRightTrigger, 1);
                axisFound = true;
            }
        }
        for (int32_t stick = 0; stick < 4 && !axisFound; ++stick)
        {
            const int32_t value = now.mSticks[stick];
            if (std::abs(value) > kCaptureAxis && std::abs(before.mSticks[stick]) <= kCaptureAxis)
            {
                // Relies on the four stick codes being consecutive and in the order of mSticks.
                result = SignedAxis(NControlBinding::kLeftStickX + stick, SignOf(value));
                axisFound = true;
            }
        }
        found = found || axisFound;
    }
    for (int32_t button = 0; !found && button < rules.mPadButtons; ++button)
    {
        if (WentDown(now.mPadButtonsDown, before.mPadButtonsDown, uint32_t(button)))
        {
            // With masks, button 3 is stored as 8; without them, as 3.
            result = NControlBinding::MakeButton(NControlBinding::kControllerButton,
                                                 rules.mPadButtonMasks ? int32_t(1u << button) : button);
            found = true;
        }
    }
    return found;
}

bool CaptureJoystick(const NCaptureFrame& now, const NCaptureFrame& before, const NCaptureFrame& rest,
                     const NCaptureRules& rules, bool found, NControlBinding& result)
{
    // Only axes known to the table and to both polls are compared: a table of 10 with polls of 8
    // and 6 gives 6. After a joystick appears, its first poll therefore captures no axis.
    uint32_t axes = rules.mJoystickAxisCount < NCaptureFrame::kMaxJoystickAxes ? rules.mJoystickAxisCount
                                                                              : NCaptureFrame::kMaxJoystickAxes;
    axes = now.mJoystickAxisCount < axes ? now.mJoystickAxisCount : axes;
    axes = before.mJoystickAxisCount < axes ? before.mJoystickAxisCount : axes;

    bool axisFound = false;
    for (uint32_t axis = 0; axis < axes && !axisFound; ++axis)
    {
        if (rules.mJoystickAxes[axis].mSlider)
            continue;
        // An axis resting at -32768 that goes from -30000 to -10000 was 2768 away from rest and is
        // now 22768 away, so it passes 16384 and is captured as +1.
        const int32_t restValue = rest.mJoystickAxes[axis];
        const int32_t value = now.mJoystickAxes[axis];
        if (std::abs(value - restValue) > kCaptureAxis &&
            std::abs(before.mJoystickAxes[axis] - restValue) <= kCaptureAxis)
        {
            // The direction away from rest: a trigger resting at its minimum
            // pulls towards +1 while its raw value is still negative.
            result = SignedAxis(rules.mJoystickAxes[axis].mCode, SignOf(value - restValue));
            axisFound = true;
        }
    }
    // Sliders get their own pass, so an ordinary axis wins even if it stands later in the table.
    for (uint32_t axis = 0; axis < axes && !axisFound; ++axis)
    {
        if (!rules.mJoystickAxes[axis].mSlider)
            continue;
        if (now.mJoystickAxes[axis] > kCaptureAxis && std::abs(before.mJoystickAxes[axis]) <= kCaptureAxis)
        {
            result = SignedAxis(rules.mJoystickAxes[axis].mCode, 1);
            axisFound = true;
        }
    }
    // Merged only after both passes; merging earlier would not let an axis override a key.
    found = found || axisFound;

    if (!found && now.mHasHat && before.mHasHat)
    {
        // x is tested first, so a diagonal that appears in one poll is captured as horizontal.
        if (std::fabs(now.mHatX) > kCaptureHat && std::fabs(before.mHatX) <= kCaptureHat)
        {
            result = SignedAxis(NControlBinding::kHatX, now.mHatX > 0.0f ? 1 : -1);
            found = true;
        }
        else if (std::fabs(now.mHatY) > kCaptureHat && std::fabs(before.mHatY) <= kCaptureHat)
        {
            result = SignedAxis(NControlBinding::kHatY, now.mHatY > 0.0f ? 1 : -1);
            found = true;
        }
    }

    // The smaller count keeps the index inside both button arrays; a poll without buttons, whose
    // array may be null, gives 0 and the loop is skipped.
    const uint32_t buttons = now.mJoystickButtonCount < before.mJoystickButtonCount ? now.mJoystickButtonCount
                                                                                    : before.mJoystickButtonCount;
    for (uint32_t button = 0; !found && button < buttons; ++button)
    {
        if (now.mJoystickButtons[button] != 0 && before.mJoystickButtons[button] == 0)
        {
            result = NControlBinding::MakeButton(NControlBinding::kJoystickButton, static_cast<int32_t>(button));
            found = true;
        }
    }
    return found;
}
} // namespace

bool CaptureNewInput(const NCaptureFrame& now, const NCaptureFrame& before, const NCaptureFrame& rest,
                     const NCaptureRules& rules, NControlBinding& out)
{
    bool found = false;
    NControlBinding result;

    // mMouse holds three entries, so a larger rule is cut to 3.
    const int32_t mouseAxes = rules.mMouseAxes < 3 ? rules.mMouseAxes : 3;
    for (int32_t axis = 0; !found && axis < mouseAxes; ++axis)
    {
        // Motion is already a difference between polls, so the earlier frame is not consulted. A
        // move of 10 is ignored; -11 on the first entry gives kMouseX with direction -1.
        if (std::abs(now.mMouse[axis]) > kCaptureMouse)
        {
            result = SignedAxis(NControlBinding::kMouseX + axis, SignOf(now.mMouse[axis]));
            found = true;
        }
    }
    for (uint32_t button = 0; !found && button < NCaptureFrame::kMouseButtons; ++button)
    {
        if (now.mMouseButtons[button] != 0 && before.mMouseButtons[button] == 0)
        {
            result = NControlBinding::MakeButton(NControlBinding::kMouseButton, static_cast<int32_t>(button));
            found = true;
        }
    }
    // A null key array in either frame skips the keyboard. The two frames must point at separate
    // snapshots, since one shared array would never show a change.
    for (uint32_t key = 0; !found && key < NCaptureFrame::kKeyCount && now.mKeys && before.mKeys; ++key)
    {
        if (now.mKeys[key] != 0 && before.mKeys[key] == 0)
        {
            result = NControlBinding::MakeButton(NControlBinding::kKey, static_cast<int32_t>(key));
            found = true;
        }
    }

    // A stick, trigger or axis pushed in the same poll wins over a key.
    found = now.mPadActive ? CapturePad(now, before, rules, found, result)
                           : CaptureJoystick(now, before, rest, rules, found, result);
    if (found)
        out = result;
    return found;
}
