#pragma once
// Captures one new input for one control: the first key, button or axis
// that becomes active is added to the control's bindings (in the
// device-independent form of the active device's translations) and the menu
// closes. Escape leaves without a change and Backspace removes every binding
// of the control; both are tested first, so neither can be bound here. The
// Cancel control does not close it (it is captured like any input). While it
// is open the console key belongs to it. An input already held when it opens
// (the Accept that chose the control) is not new, so it is not captured.
// Main thread only.

#include "core/NHashedString.h"
#include "ui/NMenu.h"

struct NControlBinding;

class BindingsMenu : public NMenu
{
public:
    // The group must be a registered one (the control groups screen passes
    // only groups it lists).
    BindingsMenu(NHashedString groupId, NHashedString controlId);
    ~BindingsMenu() override;

    void HandleInput(int32_t message, const NMenuPointerEvent* pointer) override;

    // The binding as the registry stores it: the default input of the first
    // row of the active device's translations that the captured one matches.
    static NControlBinding NormaliseCapturedBinding(const NControlBinding& captured);

    NHashedString mGroupId;
    NHashedString mControlId;
    bool mDone = false; // captured (or left); later frames are ignored
};
