/*
 * Registers the player's controls with the shared control manager and then attaches hardware
 * inputs to them. CreateGameControls builds the group, the controls, their scales and the two axis
 * mappings; BindGameDefaults goes through the small helpers above it, which wrap a key, button or
 * axis as a binding and file it under the same group. Group and control names come from
 * NGameplayControls in both, so the two functions agree without passing anything between them.
 * Opposite controls share one axis code and differ only in the sign of the direction.
 */
#include "game/GameControls.h"

#include "app/KeyCodes.h"
#include "input/NControlMgr.h"
#include "input/NInputHandler.h"
#include "physics/NGameplayControls.h"

#include <initializer_list>

namespace
{
// Game-controller buttons, bound by the build's own codes.
enum : int32_t
{
    kPadA = 0,
    kPadUp = 11,
    kPadDown = 12,
    kPadLeft = 13,
    kPadRight = 14,
};
enum : int32_t
{
    kJoystickX = 4,
    kJoystickY = 5,
    kJoystickZ = 6,
    kJoystickRotZ = 9,
};
constexpr int32_t kJoystickSecondButton = 1;

constexpr float kLookMouseScale = 0.0016f;

const NGameplayControls& Gameplay()
{
    return NGameplayControls::Get();
}

void Bind(NHashedString control, const NControlBinding& binding)
{
    NControlMgr::GetInstance()->Bind(Gameplay().group, control, binding);
}

NControlBinding Key(int32_t scancode)
{
    // The handler translates the scancode first, so the binding holds the handler's key code and
    // not the raw SDL one.
    return NControlBinding::MakeButton(NControlBinding::kKey, NInputHandler::GetInstance()->KeyCodeOf(scancode));
}

NControlBinding PadButton(int32_t button)
{
    return NControlBinding::MakeButton(NControlBinding::kControllerButton,
                                       NInputHandler::GetInstance()->PadButtonOf(button));
}

NControlBinding Axis(int32_t code, float direction)
{
    return NControlBinding::MakeAxis(code, direction);
}

// Keyboard keys, stick, d-pad, joystick axis, hat: the order of the table.
void BindMove(NHashedString control, std::initializer_list<int32_t> keys, int32_t stick, int32_t pad, int32_t joystick,
              int32_t hat, float direction)
{
    // The list may hold any number of keys; each becomes a binding of its own beside the others,
    // so W and the up arrow both drive forward.
    for (int32_t key : keys)
        Bind(control, Key(key));
    Bind(control, Axis(stick, direction));
    Bind(control, PadButton(pad));
    Bind(control, Axis(joystick, direction));
    Bind(control, Axis(hat, direction));
}

// Look controls take axes only. The same axis codes are passed for both controls of a pair, and
// direction picks the half that drives this one.
void BindLook(NHashedString control, int32_t mouse, int32_t stick, int32_t joystick, float direction)
{
    Bind(control, Axis(mouse, direction));
    Bind(control, Axis(stick, direction));
    Bind(control, Axis(joystick, direction));
}

void SetLookScales(NControlMgr& controls, NHashedString control, float curveScale)
{
    // The control is looked up by name, so it must have been added before; one that is not found
    // keeps whatever scales it has, without an error.
    if (NControl* look = controls.GetControl(Gameplay().group, control))
    {
        look->mMouseScale = kLookMouseScale;
        look->mScale = curveScale;
    }
}

// A null mapping is accepted and skipped, which lets the result of AddAxisMapping be passed
// straight in. Note that cap is stored in mBase.
void SetCurve(NAxisMapping* mapping, float exponent, float cap, float threshold, float delay, float rate)
{
    if (!mapping)
        return;
    mapping->mCurve.mExponent = exponent;
    mapping->mCurve.mBase = cap;
    mapping->mCurve.mThreshold = threshold;
    mapping->mCurve.mDelay = delay;
    mapping->mCurve.mRate = rate;
}
} // namespace

void CreateGameControls()
{
    NControlMgr& controls = *NControlMgr::GetInstance();
    const NGameplayControls& c = Gameplay();
    controls.AddGroup(c.group, true, true, false, false);
    // The controls must exist before the scales below are set, since SetLookScales finds them by
    // name.
    for (NHashedString control :
         {c.forward, c.backward, c.left, c.right, c.pitchUp, c.pitchDown, c.yawLeft, c.yawRight, c.jump})
        controls.AddControl(c.group, control, false);
    SetLookScales(controls, c.pitchUp, 0.875f);
    SetLookScales(controls, c.pitchDown, 0.875f);
    SetLookScales(controls, c.yawLeft, 1.0f);
    SetLookScales(controls, c.yawRight, 1.0f);

    // With exponent 4 a stick pushed halfway gives 0.5^4 = 0.0625 of full movement, which leaves
    // fine control near the centre. The cap of 1.0 holds nothing back, unlike the look stick's
    // 0.35.
    SetCurve(controls.AddAxisMapping(c.group, c.forward, c.backward, c.right, c.left), 4.0f, 1.0f, 1.0f, 0.0f, 1.0f);
    // Same argument order as for movement: the up and down pair first, then right before left.
    // Swapping two names would mirror the stick.
    NAxisMapping* look = controls.AddAxisMapping(c.group, c.pitchUp, c.pitchDown, c.yawRight, c.yawLeft);
    SetCurve(look, 4.0f, 0.35f, 0.85f, 0.1f, 2.0f);
    // The threshold is the cosine of 45 degrees, not an angle, so a value nearer 1 makes smaller
    // turns count.
    if (look)
        look->mDirectionChangeThreshold = 0.707107f; // turning by more than 45 degrees restarts the cap
}

void BindGameDefaults()
{
    const NGameplayControls& c = Gameplay();
    // Forward takes the negative half of the Y axes, because SDL reports a stick pushed away from
    // the player as negative.
    BindMove(c.forward, {kKeyW, kKeyUp}, NControlBinding::kLeftStickY, kPadUp, kJoystickY, NControlBinding::kHatY,
             -1.0f);
    BindMove(c.backward, {kKeyS, kKeyDown}, NControlBinding::kLeftStickY, kPadDown, kJoystickY,
             NControlBinding::kHatY, 1.0f);
    BindMove(c.left, {kKeyA, kKeyLeft}, NControlBinding::kLeftStickX, kPadLeft, kJoystickX, NControlBinding::kHatX,
             -1.0f);
    BindMove(c.right, {kKeyD, kKeyRight}, NControlBinding::kLeftStickX, kPadRight, kJoystickX,
             NControlBinding::kHatX, 1.0f);
    // Pitch and yaw read the joystick's RotZ and Z axes, leaving X and Y to movement so that the
    // two sticks do not drive each other's controls.
    BindLook(c.pitchUp, NControlBinding::kMouseY, NControlBinding::kRightStickY, kJoystickRotZ, -1.0f);
    BindLook(c.pitchDown, NControlBinding::kMouseY, NControlBinding::kRightStickY, kJoystickRotZ, 1.0f);
    BindLook(c.yawLeft, NControlBinding::kMouseX, NControlBinding::kRightStickX, kJoystickZ, -1.0f);
    BindLook(c.yawRight, NControlBinding::kMouseX, NControlBinding::kRightStickX, kJoystickZ, 1.0f);
    Bind(c.jump, PadButton(kPadA));
    // Joystick buttons count from 0, so index 1 is the second one.
    Bind(c.jump, NControlBinding::MakeButton(NControlBinding::kJoystickButton, kJoystickSecondButton));
    Bind(c.jump, Key(kKeySpace));
}
