#pragma once
// One binding of a control to an input: a key, a mouse button, a joystick or
// game-controller button, or one direction of an axis (mouse, joystick axes
// and hat, controller sticks and triggers). Four 32-bit words: the first
// three are what "ControlBindings.bnd" stores and what device translations
// match; the fourth is the update time at which a resolved binding's value
// last changed.
//
// Input kinds (which device family a binding belongs to): 1 keyboard and
// mouse, 2 game controller, 3 plain joystick, 0 none.

#include <cstdint>

struct NControlBinding
{
    enum Kind : int32_t
    {
        kEmpty = 0,
        kButton = 1,
        kAxis = 2,
    };
    // Button devices (the code of a button binding).
    enum ButtonDevice : int32_t
    {
        kKey = 1,
        kMouseButton = 2,
        kJoystickButton = 3,
        kControllerButton = 4,
    };
    // Axis codes (the code of an axis binding).
    enum AxisCode : int32_t
    {
        kMouseX = 1,
        kMouseY = 2,
        kMouseWheel = 3,          // reads 0 here
        kFirstJoystickAxis = 4,   // joystick axes 0-23 in four runs of six, sliders between
        kHatX = 32,
        kHatY = 33,
        kLeftStickX = 34,
        kLeftStickY = 35,
        kRightStickX = 36,
        kRightStickY = 37,
        kLeftTrigger = 38,
        kRightTrigger = 39,
    };
    enum InputKind : int32_t
    {
        kNoInput = 0,
        kKeyboardMouse = 1,
        kGameController = 2,
        kJoystick = 3,
    };

    static NControlBinding MakeButton(int32_t device, int32_t index);
    static NControlBinding MakeAxis(int32_t code, float direction);

    int32_t GetIndex() const { return static_cast<int32_t>(mValue); }
    float GetDirection() const;
    // An axis reading seen through the direction: only deflection in the
    // binding's own direction counts, as a value of the direction's sign
    // times its size; direction 0 gives 0.
    float ApplyDirection(float value) const;

    // The family of device the binding reads (InputKind).
    int32_t GetInputKind() const;
    // A joystick or game-controller input, buttons included.
    bool IsPadInput() const;
    // Same kind; buttons: same device and index; axes: same code and the same
    // sign of direction (+, - or 0). Bindings of any other kind are equal.
    // The time never takes part.
    bool Matches(const NControlBinding& other) const;
    static bool Differs(const NControlBinding& a, const NControlBinding& b) { return !a.Matches(b); }

    // The joystick axis (0-23) an axis code reads, -1 for any other code.
    static int32_t JoystickAxisOfCode(int32_t code);
    // The axis code of joystick axis 0-23.
    static int32_t CodeOfJoystickAxis(int32_t axis);

    int32_t mKind = kEmpty;
    int32_t mCode = 0;   // button device or axis code
    uint32_t mValue = 0; // button index (int) or axis direction (the float's bits)
    float mTime = 0.0f;  // seconds of the update clock
};
static_assert(sizeof(NControlBinding) == 16);
