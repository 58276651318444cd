#pragma once
// The game's application class. It names the game (title, product folder,
// version, language list, icon), changes a few of the engine's defaults (field
// of view, volumes, background colour, mouse, render-target format, title
// picture), adds the game's packages and string files, connects the
// collision and physics libraries and appends the game's entries to the
// extension chains at start-up, puts the game's effects on the audio buses
// and registers its sound cues, creates the "Gameplay" controls with their
// default bindings, makes its menu and game fonts and HUD glyphs and gives the
// menus its underlay, makes and places the camera, and flushes the deferred
// script lines after each fixed step. It shakes the world's view by the
// player's speed (the camera itself never moves for it). It runs the game's
// course: a new game, the capsule-toy drops, the end of a game and the way
// back to the title screen. It has no intro cinematic.
//
// The player and the world are set by the game flow; until a game runs both
// are null and their handles the null handle.

#include "app/NBaseGame.h"
#include "game/CapsuleToyList.h"

class GameFont;
class HUDGlyphs;
class NEntity;
class NNoiseGenerator;
class NParticleEmitter;
class PrimaryFont;

class BrackwinApp : public NBaseGame
{
public:
    BrackwinApp();
    ~BrackwinApp() override;
    // The running game's application; null while none exists or the running
    // game is another application (a tool or test game).
    static BrackwinApp* GetInstance() { return dynamic_cast<BrackwinApp*>(NBaseGame::GetInstance()); }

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
    // The game's underlay panel behind the menus.
    NMaterial* CreateMenuUnderlayMaterial() override;
    // The engine's options with the language and about entries.
    NMenu* CreateOptionsMenu() override;

    // ---- Fonts and HUD glyphs ----
    // After the engine's glyph sets and before the engine's fonts: the menu
    // font, the game font and the HUD glyphs, each with its material and in
    // its render group, in this order; then the explosion emitter.
    void PreLoadEngineAssets() override;
    NFont* GetMenuFont() const override;
    NFont* GetGameFont() const override;
    HUDGlyphs* GetHudGlyphs() const { return mHudGlyphs; }
    // Deletes the menu font, the HUD glyphs and the game font with their
    // materials, and the explosion emitter (shutdown; also when the object
    // goes without one).
    void ReleaseGameAssets();

    // ---- The running game ----
    NHandle GetPlayerHandle() const override;
    NHandle GetWorldHandle() const override;
    // The player entity holds the achievements.
    NHandle GetAchievementsHandle() const override { return GetPlayerHandle(); }
    // The base the player rides on, for the developer overlay.
    int32_t GetBasingState(NHandle entity, uint32_t* outBase) const override;
    NNoiseGenerator* GetShakeNoise() const { return mShakeNoise; }

    // ---- The explosion ----
    // The emitter the next explosion draws with, made with its material when
    // the game's assets load: a bomb going off then makes no buffers, loads
    // nothing and, once a game has drawn it (StartNewGame), compiles nothing.
    // Null while an explosion has it.
    NParticleEmitter* TakeExplosionEmitter();
    // Keeps an emitter an explosion is done with (out of every render group,
    // no particles) for the next one; false when one is kept already or the
    // assets are released, and the caller deletes it.
    bool KeepExplosionEmitter(NParticleEmitter* emitter);

    // ---- Start-up and shutdown ----
    void addStreamSources() override;
    void AddLocStringFiles() override;
    void preinit() override;
    void init() override;
    void shutdown() override;
    // The gameplay singletons and the collision manager.
    void TeardownEarly() override;
    void CreateRenderPasses() override;
    void CreateAudioBuses() override;
    void CreateControls() override;
    void SetUpDefaultControlBindings() override;
    void PlayIntroSplash() override {}
    // After the sound cues: the camera-shake noise, the start camera, the
    // world's up axis (+Z) and the collision skin margin.
    void SetUpCameraAndCollision();
    // The menu sound, before the start-up cinematics and the title menu.

    void FixedUpdate() override;
    // The engine's update, the shake angles from the noise, then the end of a game.
    void Update() override;
    // The camera's view-projection with the shake turning the view.
    NMatrix GetViewProjectionMatrix() override;
    void UpdateCameraShake();

    // Set by the player's controller each step from the ball's speed (0: still).
    float mShakeAmount = 0.0f;

    // ---- The game's course (BrackwinApp_Flow.cpp) ----
    // Title music off, game music and the rolling sound on, then the player,
    // the world, the pocket radars and the tree; toys follow on their schedule.
    bool StartNewGame() override;
    // Once a frame after an end state: the slow-down and the game-end menu.
    void UpdateEndOfGame();
    // The game's music off, then its objects; deletion is always immediate.
    void UnloadWorld(bool deferred) override;
    // The title's music on.
    void EnterTitleScreen(int) override;
    // Drops the capsule toys whose time has come in a step of dt seconds.
    void SpawnCapsuleToys(float dt);
    // A victory (the tree) or a game over (the third strike) starts the
    // countdown while the game is being played; an end already reached stays.
    void EnterEndState(int32_t state);
    // A one-up pocketed during a game over plays on.
    void CancelGameOver();
    int32_t GetEndState() const { return mEndState; }
    float GetEndCountdown() const { return mEndCountdown; }
    uint32_t GetRollingVoice() const { return mRollingVoice; }
    // The toys in play in drop order; a toy takes itself out when it goes.
    CapsuleToyList& GetCapsules() { return mCapsules; }
    // Toys that may still drop; a toy that leaves play gives its place back.
    int32_t& ToysToSpawn() { return mToysToSpawn; }
    float GetSpawnTimer() const { return mSpawnTimer; }

protected:
    NEntity* mPlayer = nullptr; // of the running game; null outside one
    NEntity* mWorld = nullptr;
    uint32_t mRollingVoice = 0;
    int32_t mToysToSpawn = 0;
    CapsuleToyList mCapsules;   // null where the spawned entity is no capsule toy
    float mSpawnTimer = 0.0f;   // seconds of game time to the next drop
    int32_t mEndState = 0;      // GameEndState
    float mEndCountdown = -1.0f;

private:
    PrimaryFont* mMenuFont = nullptr; // from PreLoadEngineAssets to shutdown
    GameFont* mGameFont = nullptr;
    HUDGlyphs* mHudGlyphs = nullptr;
    // Puts the kept explosion emitter, one particle of no size, in the
    // explosions' render group until a frame has drawn it, so that the driver
    // builds the explosion's programs as a game starts rather than in play.
    void WarmExplosion();
    void EndExplosionWarmUp();

    // Holds the explosion's effect, textures and buffers, from PreLoadEngineAssets
    // to ReleaseGameAssets, except while an explosion draws with it.
    NParticleEmitter* mExplosionEmitter = nullptr;
    bool mKeepsExplosionEmitter = false; // the game's assets are loaded
    int32_t mExplosionWarmUpdates = 0;   // per-frame updates until the warm-up ends
    NNoiseGenerator* mShakeNoise = nullptr; // from init to shutdown, ticking in kFrameGroup
    Vec2 mShakeAngles;                      // radians
    mutable char mVersion[32] = {};
};
