#pragma once
// The engine's widget test page, opened by the console's "uitest": a prompt,
// a text box, a slider bound to the field of view whose help text shows in
// the prompt, a free slider and Accept (and Cancel). The Cancel control does
// not close it; without a Cancel button only Accept leaves it. No menu
// backdrop is drawn behind it. Main thread only.

#include "core/NString.h"
#include "ui/NMenu.h"

class NMenuConfigSlider;
class NMenuItem;
class NMenuTextBox;

class TextEntryMenu : public NMenu
{
public:
    explicit TextEntryMenu(bool withCancel);

    void HandleInput(int32_t message, const NMenuPointerEvent* pointer) override;
    void AdjustBackdropOpacity(float& opacity, int32_t) const override { opacity = 0.0f; }

    void SetPrompt(NString text);

    NMenuItem* mPrompt = nullptr;
    NMenuTextBox* mTextBox = nullptr;
    NMenuConfigSlider* mTestSlider = nullptr;
    bool mWithCancel = false;
};
