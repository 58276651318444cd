#pragma once
// The menu the Pause control opens during play: Resume, Options (not in demo
// mode) and Title, which asks for confirmation before leaving the game for a
// new title menu. Main thread only.

#include "ui/NMenu.h"

class PauseMenu : public NMenu
{
public:
    PauseMenu();

    void HandleInput(int32_t message, const NMenuPointerEvent* pointer) override;
    bool AllowsIdleTimer() const override { return true; }
    bool FadesBackdropIn() const override { return true; }
    bool FadesBackdropOut() const override { return true; }
    float ReservedFactor() const override { return 0.0f; }

    // Yes to the Title question: leaves the game, closes every menu and opens
    // the title menu (in place, without its entry effects, outside demo mode).
    static void OnConfirmTitle(void* userData);
};
