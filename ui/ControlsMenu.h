#pragma once
// The hub of the input screens: bindings, mouse, controllers. Opening it
// detects the input devices again, so a device plugged in since start-up
// appears. Main thread only.

#include "ui/NMenu.h"

class ControlsMenu : public NMenu
{
public:
    ControlsMenu();

    void HandleInput(int32_t message, const NMenuPointerEvent* pointer) override;
};
