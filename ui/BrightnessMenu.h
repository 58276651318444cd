#pragma once
// One slider for the brightness, applied at every step, with the calibration
// picture to judge it by; the picture shows only while this is the top menu.
// Main thread only.

#include "ui/CalibrationPreview.h"
#include "ui/NMenu.h"

class BrightnessMenu : public NMenu
{
public:
    BrightnessMenu();

    void HandleInput(int32_t message, const NMenuPointerEvent* pointer) override;

    CalibrationPreview mPreview;
};
