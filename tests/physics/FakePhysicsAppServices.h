/*
 * Supplies time, menu state and control input to physics code from functions a test may replace at
 * any moment, since each call looks at its function afresh. The queries are independent and share
 * no input state. Setting controlValue to return 1, for example, does not make ControlPressed or
 * ControlHeld true.
 */
#pragma once
// The physics library's application services as a test fills them: each
// query a test sets answers through its function, the others as a program
// without that part would (no time, a whole step, no menu, no input).

#include "physics/PhysicsAppServices.h"

#include <functional>

class FakePhysicsAppServices final : public NPhysicsAppServices
{
public:
    using Query = std::function<bool(NHashedString, NHashedString, float)>;

    std::function<float()> fixedTime;
    std::function<float()> interpolationFraction;
    std::function<bool()> isMenuBlocking;
    std::function<float(NHashedString, NHashedString)> controlValue;
    Query controlPressed;
    Query controlReleased;
    Query controlHeld;
    Query controlUp;
    std::function<bool(NHashedString, NHashedString)> controlPressedRepeat;

    float FixedTime() override { return fixedTime ? fixedTime() : 0.0f; }
    // The default is 1 rather than 0, unlike the other numeric queries here.
    float InterpolationFraction() override { return interpolationFraction ? interpolationFraction() : 1.0f; }
    // Testing the function first matters, because calling an empty std::function throws
    // std::bad_function_call.
    bool IsMenuBlocking() override { return isMenuBlocking && isMenuBlocking(); }
    float ControlValue(NHashedString group, NHashedString control) override
    {
        return controlValue ? controlValue(group, control) : 0.0f;
    }
    bool ControlPressed(NHashedString group, NHashedString control, float threshold) override
    {
        // The threshold reaches the test's function unchanged; no comparison is made here.
        return controlPressed && controlPressed(group, control, threshold);
    }
    bool ControlReleased(NHashedString group, NHashedString control, float threshold) override
    {
        return controlReleased && controlReleased(group, control, threshold);
    }
    bool ControlHeld(NHashedString group, NHashedString control, float threshold) override
    {
        return controlHeld && controlHeld(group, control, threshold);
    }
    bool ControlUp(NHashedString group, NHashedString control, float threshold) override
    {
        // Not derived from ControlHeld: with neither function set, a control is neither held nor
        // up, so a test that needs it up must set controlUp.
        return controlUp && controlUp(group, control, threshold);
    }
    bool ControlPressedRepeat(NHashedString group, NHashedString control) override
    {
        return controlPressedRepeat && controlPressedRepeat(group, control);
    }
};
