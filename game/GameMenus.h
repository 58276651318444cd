#pragma once
// What the game's own two menus do, apart from how the menu framework shows
// them: the demo idle menu, which counts down while an unattended demo waits
// and then returns it to the title menu, and the game-end menu, which reports
// victory or game over and returns to the title menu. The menu screens hold
// one of these, pass their Accept and Cancel and their ticks on, and show the
// texts. Their texts come from the "BrackwinGame" string table.
//
// Leaving the game goes through the application (NBaseGame::LeaveGame,
// deferred); closing the menus through the game's menu access (GameFlow.h);
// the title menu through the engine's menu services. Main thread only.

#include "core/NHashedString.h"
#include "core/NString.h"

inline constexpr NFixedNameGetter kGameStringTable = FixedName<"BrackwinGame">;
inline constexpr NFixedNameGetter kResumeItemId = FixedName<"Resume">;
inline constexpr NFixedNameGetter kReturnItemId = FixedName<"Return">;

// The countdown label's text: the format with the whole seconds. The format
// comes from a data file, so only one integer conversion ("%d", "%i", with
// flags and width) is filled in; "%%" gives "%" and any other conversion is
// kept as written.
NString FormatCountdownText(const char* format, int seconds);

class DemoIdleMenuState
{
public:
    static constexpr float kDefaultCountdown = 15.99f; // seconds

    // A countdown of 0 or less takes the default.
    explicit DemoIdleMenuState(float countdown);

    void Tick(float dt) { mCountdown -= dt; }
    // Once the count has run out: the game is left, the menus close and the
    // title menu opens, once only, however long the menu takes to fade out.
    // True in the tick that did it.
    bool LateTick();
    // Accept on the "Resume" item closes the menus: the game goes on.
    void Accept(NHashedString selectedItemId);
    // Cancel closes the menus unless the menu keeps Cancel from closing it.
    void Cancel(bool cancelLocked);

    float GetCountdown() const { return mCountdown; }
    int GetWholeSeconds() const { return static_cast<int>(mCountdown); }
    bool HasLeft() const { return mLeft; }

private:
    float mCountdown;
    bool mLeft = false;
};

class GameEndMenuState
{
public:
    explicit GameEndMenuState(bool victory) : mVictory(victory) {}

    // The key of the result label's markup in the "GameEndMenu" section.
    NHashedString GetResultKey() const { return mVictory ? FixedName<"Victory">() : FixedName<"GameOver">(); }
    bool IsVictory() const { return mVictory; }
    // Accept on the "Return" item: the game is left, the menus close and the
    // title menu opens. True when it did. Cancel does nothing in this menu.
    bool Accept(NHashedString selectedItemId);

private:
    bool mVictory;
};
