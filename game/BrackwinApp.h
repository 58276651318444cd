#pragma once
// The game's application class. It names the game (title, product folder,
// version, language list, icon), changes a few of the engine's defaults (field
// of view, volumes, background colour, mouse, render-target format, title
// picture), adds the game's packages and string files, connects the
// collision and physics libraries and appends the game's entries to the
// extension chains at start-up, puts the game's effects on the audio buses
// and registers its sound cues, creates the "Gameplay" controls with their
// default bindings, makes and places the camera, and flushes the deferred script lines
// after each fixed step. It has no intro cinematic.
//
// The player and the world are set by the game flow; until a game runs both
// are null and their handles the null handle.

#include "app/NBaseGame.h"

class NEntity;
class NNoiseGenerator;

class BrackwinApp : public NBaseGame
{
public:
    BrackwinApp();
    ~BrackwinApp() override;

    // ---- Names, version and defaults ----
    const char* GetProductName() const override { return "Quendle"; }
    const char* GetTitle() const override { return "Quendle"; }
    const char* GetLanguageListFileName() const override { return "Brackwin Language List.ini"; }
    // "%d.%02d.%04d" of 0, 0 and the game version: 123 reads 0.00.0123.
    const char* GetVersionString() const override;
    // [Version] GameVersion of the version information, as atoi reads it.
    int GetProjectChangeList() const override;
    int32_t GetIconResourceId() const override { return 101; }
    float GetDefaultFOV() const override { return 60.0f; }
    Vec4 GetDefaultBackgroundColor() const override { return Vec4(0.4f, 0.65f, 0.95f, 1.0f); }
    float GetDefaultMouseScalar() const override { return -2.0f; }
    float GetDefaultVolume() const override { return 0.85f; }
    float GetDefaultMusicVolume() const override { return 0.25f; }
    float GetDefaultSoundVolume() const override { return 0.95f; }
    int32_t GetDefaultRenderTargetFormat() const override { return 1; } // XRGB8
    const char* GetTitleTextureName() const override { return "title.dds"; }
    float GetTitleScale() const override { return 1.0f; }
    bool IsConsoleAllowedInDemoMode() const override { return true; }

    // ---- The running game ----
    NHandle GetPlayerHandle() const override;
    NHandle GetWorldHandle() const override;
    // The player entity holds the achievements.
    NHandle GetAchievementsHandle() const override { return GetPlayerHandle(); }
    NNoiseGenerator* GetShakeNoise() const { return mShakeNoise; }

    // ---- Start-up and shutdown ----
    void addStreamSources() override;
    void AddLocStringFiles() override;
    void preinit() override;
    void init() override;
    void shutdown() override;
    void CreateRenderPasses() override;
    void CreateAudioBuses() override;
    void CreateControls() override;
    void SetUpDefaultControlBindings() override;
    void PlayIntroSplash() override {}
    // The sound cues, then the camera-shake noise and the start camera.
    void RegisterSoundCues();

    void FixedUpdate() override;

protected:
    NEntity* mPlayer = nullptr; // of the running game; null outside one
    NEntity* mWorld = nullptr;

private:
    NNoiseGenerator* mShakeNoise = nullptr; // from init to shutdown, ticking in group 1
    mutable char mVersion[32] = {};
};
