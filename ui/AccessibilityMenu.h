#pragma once
// Colour-blind correction and simulation, screen shake and flashing
// strengths, and the colour-blind mode, over the calibration picture. The
// sliders write their settings at every step; the mode is written at once and
// read back, so the setting's own rule decides which modes exist. Main thread
// only.

#include "core/NString.h"
#include "ui/CalibrationPreview.h"
#include "ui/NMenu.h"

#include <cstdint>

class NMenuItem;

class AccessibilityMenu : public NMenu
{
public:
    AccessibilityMenu();

    void HandleInput(int32_t message, const NMenuPointerEvent* pointer) override;
    void Spin(int32_t step);

    int32_t mColorBlindType = 0;
    CalibrationPreview mPreview;

private:
    NString FormatMode() const;
    NMenuItem* mModeSpinner = nullptr;
};
