#pragma once
// The game's application class. So far it names the game (title, product
// folder, version) and adds the game's packages as data sources; the game's
// world, player, menus and its other overrides come with the game itself.

#include "app/NBaseGame.h"

class BrackwinApp : public NBaseGame
{
public:
    const char* GetProductName() const override { return "Quendle"; }
    const char* GetTitle() const override { return "Quendle"; }
    const char* GetVersionString() const override;
    bool IsConsoleAllowedInDemoMode() const override { return true; }
    float GetDefaultFOV() const override { return 60.0f; }
    void addStreamSources() override;

private:
    mutable char mVersion[32] = {}; // "0.00.%04d" of GameVersion
};
