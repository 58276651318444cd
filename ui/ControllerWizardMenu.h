#pragma once
// The controller-setup wizard: it asks for 24 inputs of the selected
// joystick or game controller one after the other (face buttons, pad, shoulders,
// triggers, stick directions, stick clicks, back and start), showing each as it
// looks on an Xbox-style and a PlayStation-style pad, and at the end stores
// the inputs that differ from the expected ones as the device's translation
// rows, so every control bound to the standard layout works on that device.
//
// Escape leaves without writing; Backspace skips a step with its expected
// input. Keyboard keys, mouse buttons and mouse movement never fill a step;
// the input that opened the wizard is not taken for the first step, and the
// same input is not taken for two steps within 0.2 s. While it is open the
// console key belongs to it. Main thread only.

#include "core/NArray.h"
#include "core/NString.h"
#include "input/NControlBinding.h"
#include "ui/NMenu.h"

#include <cstdint>

class NMenuItem;
class NMenuUnderlay;

struct ControllerWizardStep
{
    NString glyphName;              // the same in the "xbox" and "ps" glyph sets
    int32_t stepKind = 1;           // 1 button, 2 stick axis (the instruction's wording)
    NControlBinding defaultBinding; // what a standard device delivers
};

class ControllerWizardMenu : public NMenu
{
public:
    static constexpr float kCooldown = 0.2f; // seconds

    ControllerWizardMenu();
    ~ControllerWizardMenu() override;

    void HandleInput(int32_t message, const NMenuPointerEvent* pointer) override;
    void UpdateTexts();
    // Writes the device translations and closes the menu.
    void Finish();

    // The 24 steps with the game-controller or the plain-joystick inputs.
    static void BuildSteps(bool gameController, NArray<ControllerWizardStep>& out);

    NArray<ControllerWizardStep> steps;
    NArray<NControlBinding> captured;
    int32_t stepIndex = 0;
    bool busy = false;
    float cooldown = kCooldown;
    NMenuItem* guideItem = nullptr;
    NMenuItem* glyphItem = nullptr;
    NString footerText;

private:
    bool InSteps() const { return stepIndex >= 0 && static_cast<uint32_t>(stepIndex) < steps.GetCount(); }
    void Advance(const NControlBinding& input);
    // Grows the panel around the items to frame the footer too.
    void FramePanel(NMenuUnderlay& panel) const;
};
