#pragma once
// The capture of a new binding from the next input, shared by both input
// handlers: each fills frames from its own snapshots, and what differs
// between the builds (which mouse axes count, how pad buttons are coded, the
// joystick's axis table) comes as rules.

#include "input/NControlBinding.h"

#include <cstdint>

// One joystick axis of a build's table: its binding code, and whether it is a
// slider, which counts on its positive side only and has no resting value.
struct NCaptureAxis
{
    int32_t mCode;
    bool mSlider;
};

// One poll's inputs as capture reads them.
struct NCaptureFrame
{
    static constexpr uint32_t kKeyCount = 256;
    static constexpr uint32_t kMouseButtons = 8;
    static constexpr uint32_t kMaxJoystickAxes = 32;

    int32_t mMouse[3] = {};                     // x, y, wheel since the previous poll
    uint8_t mMouseButtons[kMouseButtons] = {};  // nonzero while down
    const uint8_t* mKeys = nullptr;             // kKeyCount, nonzero while down

    bool mPadActive = false;   // the game controller is in use, not the plain joystick
    bool mPadHasAxes = false;  // its sticks and triggers can be read
    int32_t mTriggers[2] = {}; // left, right
    int32_t mSticks[4] = {};   // left x, y, right x, y; down is positive
    uint32_t mPadButtonsDown = 0; // bit i: pad button i

    int32_t mJoystickAxes[kMaxJoystickAxes] = {}; // in the order of the build's axis table
    uint32_t mJoystickAxisCount = 0;
    bool mHasHat = false;
    float mHatX = 0.0f; // the first hat's direction: x east, y south
    float mHatY = 0.0f;
    const uint8_t* mJoystickButtons = nullptr; // nonzero while down
    uint32_t mJoystickButtonCount = 0;
};

// What differs between the builds, as data.
struct NCaptureRules
{
    int32_t mMouseAxes;     // 1: horizontal motion only; 3: x, y and wheel
    int32_t mPadButtons;    // pad buttons read, from bit 0
    bool mPadButtonMasks;   // a pad button's code is its mask bit, not its index
    const NCaptureAxis* mJoystickAxes;
    uint32_t mJoystickAxisCount;
};

// The binding of the first input that went active between before and now, in
// the order mouse motion, mouse buttons, keys; a stick, trigger or joystick
// axis of the same poll wins over those, and pad or joystick buttons and the
// hat come last. Joystick axes are measured from their values in rest. False,
// with out unchanged, when nothing went active.
bool CaptureNewInput(const NCaptureFrame& now, const NCaptureFrame& before, const NCaptureFrame& rest,
                     const NCaptureRules& rules, NControlBinding& out);
