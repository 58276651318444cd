#pragma once
// Mouse speed, acceleration and its threshold as three sliders over the
// [Input] settings, applied at every step. Main thread only.

#include "ui/NMenu.h"

class MouseMenu : public NMenu
{
public:
    MouseMenu();

    void HandleInput(int32_t message, const NMenuPointerEvent* pointer) override;
};
