#pragma once
// The game's application class. So far it names the game (title, product
// folder, version), adds the game's packages as data sources, connects the
// collision and physics libraries and the game's chain entries at start-up,
// flushes the deferred script lines after each fixed step, answers the base
// the player rides on for the developer overlay and has the collision manager
// torn down in the engine's order; the game's world, player, menus and its
// other overrides come with the game itself.

#include "app/NBaseGame.h"

class BrackwinApp : public NBaseGame
{
public:
    BrackwinApp();

    const char* GetProductName() const override { return "Quendle"; }
    const char* GetTitle() const override { return "Quendle"; }
    const char* GetVersionString() const override;
    // [Version] GameVersion of the version information.
    int GetProjectChangeList() const override;
    bool IsConsoleAllowedInDemoMode() const override { return true; }
    // The player entity holds the achievements.
    NHandle GetAchievementsHandle() const override { return GetPlayerHandle(); }
    float GetDefaultFOV() const override { return 60.0f; }
    void addStreamSources() override;
    void preinit() override;
    // The menu sound, before the start-up cinematics and the title menu.
    void postinit() override;
    void FixedUpdate() override;

private:
    mutable char mVersion[32] = {}; // "0.00.%04d" of GameVersion
};
