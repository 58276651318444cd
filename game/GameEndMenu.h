#pragma once
// The menu that ends a game: the result (victory or game over) over one item
// that leaves the game for the title menu. Cancel does nothing here. Opened by
// the game's per-frame update once the end-of-game slow-down has run out;
// game time stands still while it is open. Main thread only.

#include "game/GameMenus.h"
#include "ui/NMenu.h"

class NMenuItem;

class GameEndMenu : public NMenu
{
public:
    explicit GameEndMenu(bool victory);

    void HandleInput(int32_t message, const NMenuPointerEvent* pointer) override;

    const GameEndMenuState& GetState() const { return mState; }
    NMenuItem* GetResultLabel() const { return mResultLabel; }

private:
    GameEndMenuState mState;
    NMenuItem* mResultLabel = nullptr; // owned by the menu
};

// What the game flow asks of the menus: the game-end menu opened, every menu
// closed. Installed once by the game.
void InstallGameMenuAccess();
