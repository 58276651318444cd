#pragma once
// One frame's state of every input device, as the input handler takes it: the
// keyboard by key code (SDL scancodes), the mouse's relative motion, buttons
// and curved velocity, the open plain joystick's axes, buttons, hats and balls,
// and the open game controller's six axes and fifteen buttons. Arrays are
// empty while no such device is open. Plain values: copies are deep.

#include "core/NArray.h"

#include <cstdint>

struct NJoystickBall
{
    int32_t dx = 0;
    int32_t dy = 0;
};

struct NInputSnapshot
{
    static constexpr int kKeyCount = 256;
    static constexpr int kControllerAxes = 6;     // left x, y, right x, y, left and right trigger
    static constexpr int kControllerButtons = 15; // A, B, X, Y, back, guide, start, sticks, shoulders, pad

    uint8_t mKeys[kKeyCount] = {}; // nonzero while down
    int32_t mMouseX = 0;           // pixels since the previous poll
    int32_t mMouseY = 0;
    uint32_t mMouseButtons = 0;    // bit 0 left, 1 middle, 2 right, 3 and 4 extra
    NArray<int16_t> mJoystickAxes;
    NArray<uint8_t> mJoystickButtons;
    NArray<uint8_t> mJoystickHats;  // bits 1 up, 2 right, 4 down, 8 left
    NArray<NJoystickBall> mJoystickBalls;
    NArray<int16_t> mControllerAxes;
    NArray<uint8_t> mControllerButtons;
    float mMouseVelocityX = 0.0f;  // pixels per second after the mouse curve
    float mMouseVelocityY = 0.0f;
};

// A key that went down between two snapshots, with the modifiers held as it
// went down. Keys typed faster than the frames all read down in one snapshot;
// these records keep the order they were typed in and how.
struct NKeyPress
{
    uint8_t mCode = 0;      // key code
    bool mShift = false;    // a Shift key held
    bool mCapsLock = false; // Caps Lock on
    bool mChord = false;    // a Ctrl or Alt key held
    bool mAlt = false;      // an Alt key held
};
