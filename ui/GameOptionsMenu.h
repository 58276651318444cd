#pragma once
// The game's own options page: the engine's holds only Back and the
// confirm-on-leave logic a game's page builds on (mChanged). Main thread only.

#include "ui/NMenu.h"

class GameOptionsMenu : public NMenu
{
public:
    GameOptionsMenu();

    void HandleInput(int32_t message, const NMenuPointerEvent* pointer) override;
    // Closes at once without a change, else asks (Cancel selected); Yes and No both leave.
    void Leave();

    bool mChanged = false;
};
