#pragma once
// The menu an unattended demo shows: "Resume" over a label counting down the
// whole seconds left. Resume (or Cancel) closes the menus and the game goes
// on; when the count runs out the game is left, every menu closes and the
// title menu opens. Opened by the idle watch (IdleComponent). Ticks in
// kFrameGroup, so it counts while the game stands still under it. Main thread only.

#include "core/NTickMgr.h"
#include "game/GameMenus.h"
#include "ui/NMenu.h"

class NMenuItem;

class DemoIdleMenu : public NMenu, public NTickable
{
public:
    // A countdown of 0 or less takes the default of 15.99 seconds.
    explicit DemoIdleMenu(float countdown);

    void HandleInput(int32_t message, const NMenuPointerEvent* pointer) override;
    void Tick(float dt, uint8_t mask) override;
    void LateTick(float dt, uint8_t mask) override;

    const DemoIdleMenuState& GetState() const { return mState; }
    NMenuItem* GetCountdownLabel() const { return mCountdownLabel; }

private:
    NString CountdownText() const;

    DemoIdleMenuState mState;
    NMenuItem* mCountdownLabel = nullptr; // owned by the menu
};
