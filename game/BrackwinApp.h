#pragma once
// The game's application class. So far it names the game (title, product
// folder, version), adds the game's packages as data sources, connects the
// collision, physics and gameplay libraries and the game's chain entries at
// start-up, owns the game's camera, flushes the deferred script lines after
// each fixed step, answers the base the player rides on for the developer
// overlay and has the collision manager
// torn down in the engine's order. It shakes the world's view by the player's
// speed (the camera itself never moves for it); the game's world, player,
// menus and its other overrides come with the game itself.

#include "app/NBaseGame.h"

class NNoiseGenerator;

class BrackwinApp : public NBaseGame
{
public:
    BrackwinApp();
    ~BrackwinApp() override;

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
    // Makes the game's camera once the window's size is known.
    void init() override;
    void shutdown() override;
    void FixedUpdate() override;
    // The engine's update, then the shake angles from the noise.
    void Update() override;
    // The camera's view-projection with the shake turning the view.
    NMatrix GetViewProjectionMatrix() override;
    NNoiseGenerator* GetShakeNoise() const { return mShakeNoise; }
    void UpdateCameraShake();

    // Set by the player's controller each step from the ball's speed (0: still).
    float mShakeAmount = 0.0f;
    // The rolling sound while a game runs (0: none); its volume follows the ball.
    uint32_t mRollingVoice = 0;

private:
    NNoiseGenerator* mShakeNoise = nullptr; // from init to shutdown, ticking in group 1
    Vec2 mShakeAngles;                      // radians
    mutable char mVersion[32] = {}; // "0.00.%04d" of GameVersion
};
