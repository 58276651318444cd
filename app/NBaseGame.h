#pragma once
// The engine's application class: start-up in three phases, the engine
// settings, the frame loop with its fixed steps, pause and quit, video modes
// and the window, and the orderly shutdown. A game derives its own class,
// overrides the steps it extends and calls the engine's version from them.
//
// The window system and the drawing device are reached through NAppPlatform
// and NRenderDevice, installed by the program before run; the subsystems built
// above this library are reached through NAppServices.
//
// Ownership: one application object per process, created by the program's
// entry (it stores itself as the application object) and deleted after run
// returns. It owns its window, the start-up cinematic queue and the game's
// object list entries' deletion. Main thread only; worker threads only ask
// whether to log (an atomic flag kept in step with "DoLogging").

#include "app/NAppDrawing.h"
#include "app/NAppFlow.h"
#include "app/NAppFrame.h"
#include "app/NAppNames.h"
#include "app/NAppPlatform.h"
#include "app/NAppScreen.h"
#include "app/NAppServices.h"
#include "app/NFrameClock.h"
#include "app/NRenderSettingsSource.h"
#include "app/NVideoLayout.h"
#include "core/NArray.h"
#include "core/NCoreApp.h"
#include "core/NHandle.h"
#include "core/NHashedString.h"
#include "core/NMatrix.h"
#include "core/NString.h"
#include "core/NTimer.h"
#include "core/NTreeMap.h"
#include "core/NVector.h"
#include "data/NIniFile.h"

#include <cstddef>
#include <cstdint>

class ConfirmationMenu;
class NCamera;
class NDatum;
class NEntity;
class NMaterial;
class NMesh;
class NMenu;
class NRenderDevice;
class NResSensListener;
class NTask;
class NTextInputListener;
class NWindow;
class NWindowShell;
class TextEntryMenu;
struct NEntitySaveState;
class NFont;

class NBaseGame : public NCoreApp,
                  public NRenderSettingsSource,
                  public NAppScreen,
                  public NAppNames,
                  public NAppDrawing,
                  public NAppFrame,
                  public NAppFlow
{
public:
    NBaseGame();
    ~NBaseGame() override;

    // The application object; a plain NBaseGame is made when none exists, and
    // null is answered once the program is exiting and the object is gone.
    static NBaseGame* GetInstance();
    // Set by Quit: the frame loop ends after the current frame.
    static bool IsExiting();

    // Installed by the program before run.
    void SetPlatform(NAppPlatform* platform) { mPlatform = platform; }
    void SetRenderDevice(NRenderDevice* device) { mDevice = device; }
    NAppPlatform* GetPlatform() const override { return mPlatform; }
    NRenderDevice* GetRenderDevice() const { return mDevice; }
    NAppServices& GetServices() { return mServices; }

    // ---- Core application answers ----
    const char* GetProductName() const override { return "VELK Base Game"; }
    bool IsBareCore() const override { return false; }
    bool IsLoggingEnabled() const override;
    void SetLoggingEnabled(bool enabled) override;
    virtual void ReleaseAudio();

    // ---- Online event service ----
    // Starts an exchange with the event web service: a handshake, then the
    // action with params; the final reply's tree reaches handler on the main
    // thread. A new exchange replaces one still in flight.
    virtual void BeginServiceRequest(NStringMap params, NServiceReplyHandler handler);
    // Posts the action of the running exchange with the handshake's key.
    virtual void PostServiceAction(NString key);
    // Called after each step of an exchange has been handled.
    virtual void OnServiceCallback() {}
    // "0x%08x" of the ELF hash of the console's debug name when one is set,
    // else of the computer name: the client's id at the web service.
    NString GetClientId() const;

    // ---- Frame (run and its steps) ----
    // Start-up, the frame loop and shutdown; 0 after an orderly end. When the
    // window system, the window or the drawing device cannot start, start-up
    // stops there, the reason is shown (or printed), nothing is saved over the
    // player's files and the result is 1.
    int run(const char* commandLine);
    // One pass of the frame loop after the events: timing, the fixed steps,
    // the updates, rendering and presentation, typed text, then the rest of
    // the time slice. Nothing but presentation with VSync waits for the next.
    void RunFrame();
    virtual bool PumpEvents();
    virtual bool ShouldUpdate();
    virtual void UpdateTiming();
    virtual void Update();
    virtual void FixedUpdate();
    virtual void LateUpdate();
    virtual void PreRender() {}
    virtual void PostRender() {}
    virtual void RenderFrame();
    virtual void DispatchTextInput();

    // ---- Start-up and shutdown ----
    virtual void preinit();
    virtual void init();
    virtual void postinit();
    virtual void addStreamSources();
    // Adds the package as the next stream source, as one the program cannot
    // run without: start-up ends with a message when it serves nothing.
    void AddRequiredPackage(const char* path);
    virtual void registerConfigVars();
    virtual void setupWindow();
    virtual void shutdown();
    virtual void OnShutdown() {}
    // The game's singletons that go after the menus and before the handles
    // (palette, collision, glyph aliases).
    virtual void TeardownEarly() {}
    virtual void CreateRenderPasses();
    virtual void CreateAudioBuses();
    virtual void CreateControls();
    virtual void LoadControlBindings();
    // Binds the engine's default inputs; the bindings reader asks for them
    // each time it reads, before the user's file.
    void SetUpDefaultControlBindings() override;
    virtual void AddLocStringFiles();
    virtual void AddLocLanguages();
    virtual void CheckStartupThrottling(float* engineDelta);
    virtual void OnStartupThrottlingEnded() {}
    virtual void PreInitRenderer() {}
    virtual void OnPreInit() {}
    void initSubSystems();
    // preinit's connection of the script layer to this application: the text
    // filter and named-value hooks, the script and verb services it answers,
    // and the spawn, deletion and save-store notifications.
    void ConnectScriptLayer();
    static void InitInput();
    static void DeinitInput();
    void RestartInput() override;

    // ---- Text and value hooks ----
    // "this" (any case): the acting entity's first definition name without its
    // first three and last four characters. Other names are not known here.
    virtual bool ResolveNamedDatum(NHandle acting, NHandle other, NHashedString name, NDatum& out);
    virtual NString FilterText(const NString& text) { return text; }
    virtual NString FilterSpawnName(const NString& text) { return text; }

    // ---- Fixed names of passes, groups and buses ----
    // Render-path files and engine code meet on these names, registered before
    // the program's entry (core/StaticInit.h).
    enum EngineFixedName
    {
        kPreHUDRTSetter,
        kDefaultPass,
        kFinalRTSetter,
        kPreHUDPass,
        kHUDPass,
        kMenuPass,
        kConsolePass,
        kActualRTSetter,
        kFinalPass,
        kDefaultGroup,
        kDefaultBackdropGroup,
        kDefaultAlphaGroup,
        kPreHUDGroup,
        kHUDGroup,
        kHUDGlyphGroup,
        kMenuGroup,
        kMenuGlyphGroup,
        kMenuBackdropGroup,
        kMenuUnderlayGroup,
        kConsoleBackdropGroup,
        kConsoleGroup,
        kConsoleGlyphGroup,
        kFinalGroup,
        kUIBus,
        kSFXBus,
        kBGMBus,
        kDefaultTitleScreenGroup,
        kFixedNameCount
    };
    // The name id of a fixed name.
    static NHashedString GetFixedNameId(EngineFixedName name);

    NHashedString GetPreHUDRTSetterId() const override { return GetFixedNameId(kPreHUDRTSetter); }
    NHashedString GetDefaultPassId() const override { return GetFixedNameId(kDefaultPass); }
    NHashedString GetFinalRTSetterId() const override { return GetFixedNameId(kFinalRTSetter); }
    NHashedString GetPreHUDPassId() const override { return GetFixedNameId(kPreHUDPass); }
    NHashedString GetHUDPassId() const override { return GetFixedNameId(kHUDPass); }
    NHashedString GetMenuPassId() const override { return GetFixedNameId(kMenuPass); }
    NHashedString GetConsolePassId() const override { return GetFixedNameId(kConsolePass); }
    NHashedString GetActualRTSetterId() const override { return GetFixedNameId(kActualRTSetter); }
    NHashedString GetFinalPassId() const override { return GetFixedNameId(kFinalPass); }
    NHashedString GetDefaultGroupId() const override { return GetFixedNameId(kDefaultGroup); }
    NHashedString GetDefaultBackdropGroupId() const override { return GetFixedNameId(kDefaultBackdropGroup); }
    NHashedString GetDefaultAlphaGroupId() const override { return GetFixedNameId(kDefaultAlphaGroup); }
    NHashedString GetPreHUDGroupId() const override { return GetFixedNameId(kPreHUDGroup); }
    NHashedString GetHUDGroupId() const override { return GetFixedNameId(kHUDGroup); }
    NHashedString GetHUDGlyphGroupId() const override { return GetFixedNameId(kHUDGlyphGroup); }
    NHashedString GetMenuGroupId() const override { return GetFixedNameId(kMenuGroup); }
    NHashedString GetMenuGlyphGroupId() const override { return GetFixedNameId(kMenuGlyphGroup); }
    NHashedString GetMenuBackdropGroupId() const override { return GetFixedNameId(kMenuBackdropGroup); }
    NHashedString GetMenuUnderlayGroupId() const override { return GetFixedNameId(kMenuUnderlayGroup); }
    NHashedString GetConsoleBackdropGroupId() const override { return GetFixedNameId(kConsoleBackdropGroup); }
    NHashedString GetConsoleGroupId() const override { return GetFixedNameId(kConsoleGroup); }
    NHashedString GetConsoleGlyphGroupId() const override { return GetFixedNameId(kConsoleGlyphGroup); }
    NHashedString GetFinalGroupId() const override { return GetFixedNameId(kFinalGroup); }
    NHashedString GetUIBusId() const override { return GetFixedNameId(kUIBus); }
    NHashedString GetSFXBusId() const override { return GetFixedNameId(kSFXBus); }
    NHashedString GetBGMBusId() const override { return GetFixedNameId(kBGMBus); }

    // ---- Title screen, calibration, sprites and other answers ----
    virtual bool ShowsTitleText() const { return false; }
    bool UsesDefaultTitleItems() const override { return true; }
    NHashedString GetDefaultTitleScreenGroupId() const override { return GetFixedNameId(kDefaultTitleScreenGroup); }
    const char* GetTitleTextureName() const override { return "default_title.dds"; }
    float GetTitleScale() const override { return 0.5f; }
    float GetTitleOffsetY() const override { return 0.35f; }
    const char* GetCalibrationTextureName() const override { return "default_calibration.dds"; }
    float GetCalibrationConstant() const override { return 0.4f; }
    float GetCalibrationOffsetY() const override { return 0.35f; }
    virtual bool ShowsMenuExtras() const { return true; }
    virtual int32_t GetFixedTimeSeed() const { return 0; }
    virtual NHashedString GetSpriteGroupId() const { return GetDefaultGroupId(); }
    // The shared mesh and the material sprites draw with, by name; none here.
    virtual NMesh* GetSpriteSheet(NHashedString) const { return nullptr; }
    virtual NMaterial* GetSpriteMaterial(NHashedString) const { return nullptr; }
    virtual NHashedString GetNullNameId() const { return gNullNameId; }
    // A text the game supplies for a string file, section and key (dialog texts).
    virtual NString ResolveTextToken(const char*, NHashedString, NHashedString) const { return NString(); }
    NString GetPauseMenuExtraText() const override { return NString(); }

    // ---- Menu factories ----
    // Each makes a new engine menu (owned by the caller until it is opened),
    // or null when this program has no such menu; menus that open another
    // ask these, so a game can put its own menus in place.
    enum MenuKind
    {
        kTitleMenu,
        kPauseMenu,
        kOptionsMenu,
        kVideoMenu,
        kAudioMenu,
        kControlsMenu,
        kGameOptionsMenu,
        kAccessibilityMenu,
        kAboutMenu,
        kLanguageMenu,
        kBrightnessMenu,
        kControlGroupsMenu,
        kMouseMenu,
        kJoysticksMenu,
    };
    NMenu* CreateMenu(MenuKind kind, bool flag = false);
    NMenu* CreateTitleMenu(bool demo) override { return CreateMenu(kTitleMenu, demo); }
    NMenu* CreatePauseMenu() override { return CreateMenu(kPauseMenu); }
    // Built with its items at once.
    NMenu* CreateOptionsMenu() override { return CreateMenu(kOptionsMenu); }
    NMenu* CreateVideoMenu() override { return CreateMenu(kVideoMenu); }
    NMenu* CreateAudioMenu() override { return CreateMenu(kAudioMenu); }
    NMenu* CreateControlsMenu() override { return CreateMenu(kControlsMenu); }
    NMenu* CreateGameOptionsMenu() override { return CreateMenu(kGameOptionsMenu); }
    NMenu* CreateAccessibilityMenu() override { return CreateMenu(kAccessibilityMenu); }
    NMenu* CreateAboutMenu() override { return CreateMenu(kAboutMenu); }
    NMenu* CreateLanguageMenu() override { return CreateMenu(kLanguageMenu); }
    NMenu* CreateBrightnessMenu() override { return CreateMenu(kBrightnessMenu); }
    NMenu* CreateControlGroupsMenu() override { return CreateMenu(kControlGroupsMenu); }
    NMenu* CreateMouseMenu() override { return CreateMenu(kMouseMenu); }
    NMenu* CreateJoysticksMenu() override { return CreateMenu(kJoysticksMenu); }
    // The capture screen for one control of a registered group.
    NMenu* CreateBindingsMenu(NHashedString groupId, NHashedString controlId) override;
    ConfirmationMenu* CreateConfirmationMenu(bool withCancel) override;
    TextEntryMenu* CreateTextEntryMenu(bool withCancel) override;
    virtual int32_t GetVesperId() const { return 0; }
    virtual int32_t GetIconResourceId() const { return 0; }
    virtual bool UsesDepthBackdrop() const { return true; }
    // Spawns the entity that fills the background with [Video] BackgroundColor.
    virtual NEntity* CreateDepthBackdrop();
    // The engine's materials and the backdrop's mesh, made by the renderer; a
    // game returns its own.
    NMaterial* CreatePreHUDPassMaterial() override;
    NMaterial* CreateDepthBackdropMaterial() override;
    NMesh* CreateDepthBackdropQuad() override;
    NMaterial* CreateMenuUnderlayMaterial() override;
    int32_t GetDefaultRenderTargetFormat() const override { return 3; } // ARGB16F
    int32_t QueryRenderTargetFormat(NHashedString) const override { return 0; }
    bool QueryRenderTargetMips(NHashedString) const override { return false; }
    virtual const char* GetLegalNotice() const { return "Copyright Greyfold Studio. All rights reserved."; }
    virtual const char* GetAuthorName() const { return "Ilse Marrow"; }
    NHandle GetPlayerHandle() const override { return NHandle(); }
    virtual NHandle GetFallbackPlayerHandle() const { return NHandle(); }
    NHandle GetWorldHandle() const override { return NHandle(); }
    virtual NHandle GetAchievementsHandle() const { return NHandle(); }
    // What the entity rides on: -1 without a basing component, 0 when it
    // rides on nothing, 1 with outBase set to the base's handle number.
    virtual int32_t GetBasingState(NHandle, uint32_t*) const { return -1; }

    // ---- Entity and script hooks ----
    // Told by the entity layer (spawn, deletion) and the save store (a state
    // read for a live entity, before it is stored).
    virtual void OnEntitySpawned(NEntity*) {}
    virtual void OnEntityDeleted(NEntity*, int32_t) {}
    virtual void OnPackageStateLoaded(NEntity*, const NEntitySaveState&) {}
    virtual void OnCheckpointReached(NHandle, int32_t, int32_t) {}
    virtual void OnDialogStart(int32_t) {}
    virtual void CheckAchievement(NHashedString) {}
    // The achievements component reached from GetAchievementsHandle.
    virtual void UnlockAchievement(NHashedString achievement);
    virtual void ResetAchievements();

    // ---- Focus ----
    virtual void OnFocusGained(bool byClick);
    virtual void OnFocusLost();

    // ---- File names, title and version ----
    virtual const char* GetConfigFileName() const { return "Config.ini"; }
    virtual const char* GetConsoleMemoryFileName() const { return "ConsoleMemory.txt"; }
    // Each program keeps its own bindings file (the input layer names it), so
    // running one never costs the other its bindings.
    virtual const char* GetControlBindingsFileName() const;
    virtual const char* GetSplashImageName() const { return "splash.bmp"; }
    virtual const char* GetLanguageListFileName() const { return "Language List.ini"; }
    virtual const char* GetVersionFileName() const { return "Version.ini"; }
    const char* GetTitle() const override { return "VELK Base Game"; }
    virtual const char* GetVersionString() const { return "1.00.0000"; }
    // The program's own name for the engine (its window system's; the SDL
    // program's without one).
    virtual const char* GetEngineName() const;
    virtual NString GetEngineVersionString() const;
    virtual int GetEngineChangeList() const;
    virtual int GetProjectChangeList() const { return 0; }
    virtual NString BuildLibraryConfigText() const;

    // ---- Pause, focus, quit and game state ----
    void RequestPause(bool pause) override;
    virtual void SetPaused(bool paused);
    void Quit(const char* cause) override;
    // Says in the log, once a run, what asked the program to end: the first
    // cause noted counts (a close that the window system follows with its
    // own quit is one end).
    void NoteEndCause(const char* cause);
    void LeaveGame(bool deferred) override { EndGame(deferred); }
    virtual void EndGame(bool deferred) { UnloadWorld(deferred); }
    virtual void UnloadWorld(bool deferred);
    virtual void OnCloseRequested() {}
    bool StartNewGame() override;
    void EnterTitleScreen(int) override;
    bool IsMenuBlocking() override;
    virtual bool IsCursorRequested() const { return false; }
    virtual bool IsConsoleAllowedInDemoMode() const { return false; }
    virtual bool IsDebugCameraEnabled() const { return false; }
    virtual void UpdateDebugCamera() {}
    virtual void OnPreResetRenderer();
    virtual void OnPostResetRenderer();
    virtual void OnLostDevice();
    NCamera* GetCamera() const override { return mCamera; }
    NCamera* GetGameplayCamera() const override { return mCamera; }
    NCamera* GetRenderCamera(NHashedString) const override { return mCamera; }
    // The camera's combined view-projection matrix; identity without a camera.
    NMatrix GetViewProjectionMatrix() override;
    virtual void OnCameraFovChanged() {}
    void ApplyCursorVisibility(bool force);
    void UpdateCursorVisibility();
    int32_t GetPauseCount() const { return mPauseCount; }
    bool IsRunning() const { return mRunning; }
    // Set while a menu captures raw input (binding capture, joystick set-up):
    // the console key is then the menu's.
    void SetInputCaptureMenuOpen(bool open) override { mInputCaptureMenuOpen = open; }
    bool IsInputCaptureMenuOpen() const { return mInputCaptureMenuOpen; }

    // The game's objects: deletion at once or deferred to the next fixed step.
    void AddObject(NEntity* entity) override { mObjects.Add(entity); }
    const NArray<NEntity*>& GetObjects() const { return mObjects; }
    void TrackObject(NHashedString name, NEntity* entity) override { mTrackedObjects.Set(name, entity); }
    NEntity* FindTrackedObject(NHashedString name) override { return mTrackedObjects.FindOrInsert(name); }
    virtual void DeleteAllObjects(bool deferred);
    virtual void DeleteObjectsOfTypes(NArray<NHashedString> types, bool deferred);
    virtual void DeleteObjectsExceptTypes(NArray<NHashedString> types, bool deferred);
    virtual void DeleteTrackedObjects(bool deferred);
    virtual void SetGameObjectsVisible(bool visible);
    virtual void SetTrackedObjectsVisible(bool visible);
    // The sweep after each fixed step: dead entities of the object list go.
    void DeleteDeadObjects();

    // ---- Engine assets ----
    // Makes the engine's glyph sets; a game loads its own assets after it.
    virtual void PreLoadEngineAssets();
    // Makes the camera that follows the screen's aspect ("FOV", the chosen
    // resolution's width / height, near 0.01, far 1000) and keeps it as the
    // application's camera; null in a program without cameras. A camera kept
    // before is not deleted: start-up calls this once.
    virtual NCamera* CreateCamera();
    // Deletes the fonts, glyph sets, console backdrop and camera made at start-up.
    void ReleaseEngineAssets();
    NEngineAssets& GetEngineAssets() override { return mEngineAssets; }
    // The overlays' font; the HUD font unless a game draws them otherwise.
    NFont* GetDefaultFont() const override { return mEngineAssets.mHUDFont; }
    NFont* GetHUDFont() const override { return mEngineAssets.mHUDFont; }
    NFont* GetMenuFont() const override { return mEngineAssets.mMenuFont; }
    NFont* GetConsoleFont() const override { return mEngineAssets.mConsoleFont; }
    // The font of the HUD and in-world texts: the HUD font unless a game has its own.
    NFont* GetGameFont() const override { return mEngineAssets.mHUDFont; }

    // ---- Settings ----
    float GetDefaultFOV() const override { return 75.0f; }
    virtual float GetDefaultFixedEngineFPS() const { return 0.0f; }
    virtual float GetDefaultFixedGameFPS() const { return 0.0f; }
    virtual float GetDefaultMinGameFPS() const { return 10.0f; }
    virtual float GetDefaultRecGameFPS() const { return 60.0f; }
    virtual Vec4 GetDefaultBackgroundColor() const { return Vec4(0.0f, 0.0f, 0.0f, 1.0f); }
    virtual bool GetDefaultHighPerfMode() const { return false; }
    virtual float GetDefaultMouseScalar() const { return 0.0f; }
    virtual float GetDefaultVolume() const { return 0.7f; }
    virtual float GetDefaultMusicVolume() const { return 0.3f; }
    virtual float GetDefaultSoundVolume() const { return 0.7f; }
    static constexpr float kDefaultDeadlockCheckTime = 10.0f; // seconds
    virtual uint32_t GetFrameTimeHistoryLength() const { return 16; }
    virtual uint32_t GetStepCountHistoryLength() const { return 32; }
    virtual void ApplyBrightness();
    bool IsBrightnessAvailable() const override;
    bool UsesHighPerfMode() const override;
    bool WantsVSync() const override;
    virtual void PlayIntroSplash();
    void StartIntroSplash(NTask* cinematic);
    // The next start-up cinematic becomes a task; with none left a new game
    // starts (quick start 2) or the title menu opens. Nothing while exiting.
    void AdvanceIntroSplash() override;
    // Sent to the pre-HUD pass as "FadeOut": 1 shows the picture, 0 is black.
    float GetFadeValue() const override { return mFadeValue; }
    void SetFadeValue(float value) override { mFadeValue = value; }
    void SaveConfig();
    int IsQuickStart() const;
    float GetTimeScale() const;
    void SetTimeScale(NHashedString name, float factor) { mTimeScales.Set(name, factor); }
    void RemoveTimeScale(NHashedString name) { mTimeScales.Erase(name); }
    void SetSlowMotion(float rate);
    float GetBrightnessFactor() const override { return mBrightnessFactor; }

    static void OnFpsSettingsChanged();
    static void OnFovChanged();
    static void ApplyMouseSettings();
    static void OnLockCursorChanged();
    static void OnBrightnessChanged();
    static void OnBackgroundColorChanged();
    static void ApplyAudioSettings();
    static void OnLanguageChanged();
    // A language name becomes a folder name under the localization folder, so
    // it may not climb out of it; any other text counts as no language.
    static bool IsLanguageName(const char* name);
    static void OnGlyphSetChanged();
    static void OnRenderSettingChanged();
    static void OnDoLoggingChanged();
    static void ApplyVideoOptionsCallback(); // the console's "applyvideooptions"

    // Mouse scale, acceleration and pivot from the three [Input] settings.
    static void ComputeMouseSettings(float scalar, float accel, float pivot, float& outScale, float& outAccel,
                                     float& outPivot);

    // ---- Video, window and display modes ----
    void ApplyVideoOptions(int32_t width, int32_t height);
    // A client size the window system gave the game window by itself, once
    // its window manager has settled (the player's resize, a maximised or
    // restored window, a tiling manager's tile): a size the player gave a
    // window whose manager takes the sizes asked is applied
    // (ApplyVideoOptions); while fullscreen is asked for, from a manager that
    // sizes the window its own way, or for a window smaller than the settings
    // keep (GetLeastWindowSize), it is the window system's, taken for this
    // run only.
    void TakeClientSize(int width, int height);
    // The least client size of a window the settings keep, their lower
    // ends: the window system is told it (the game window's least size), and
    // a window it makes smaller all the same is used for that run only.
    static void GetLeastWindowSize(int& width, int& height);
    // The display may have another size now (another program set its mode):
    // the mode is applied anew for it, fullscreen following it as a window
    // manager's fullscreen does, and no setting is written.
    void HandleDisplayChange();
    void ApplyResolution();
    void SetAllVideoOptions(int32_t width, int32_t height, bool vsync, bool fullscreen) override;
    void ToggleFullscreen();
    // Opens a web page (or a folder, a file) in a new window of the desktop,
    // leaving fullscreen first so that the window is not hidden behind ours.
    void OpenUrl(const NString& url) override;
    // Opens a folder, a file or a web address with the desktop's handler.
    virtual bool OpenInShell(const char* target);
    void LeaveFullscreenForUrl();
    void ResetRenderer();
    void ChooseResolution();
    void SetWindowMode(bool beforeReset);
    void ResizeWindow();
    void CenterWindow();
    NRect GetDisplayBounds(NRect& out, bool useCached);
    bool WindowCoversDisplay(bool useCached);
    void UpdateCursorLock(bool force);
    void GetMousePosition(float out[2]) override;
    void EnumScreenModes(NArray<NResolution>& out);
    virtual void UpdateFinalPassViewport() { SetFinalPassViewport(); }
    // Letterboxes (or pillarboxes) the final image: the final pass's viewport
    // keeps the chosen resolution's aspect inside the window.
    virtual void SetFinalPassViewport();
    // The final pass's viewport fractions (x, y, width, height) for an image
    // of aspect in a window of the size given.
    static void ComputeFinalPassViewport(float aspect, float windowWidth, float windowHeight, float out[4]);
    // After the render passes, buses and controls: the engine's fonts and
    // console backdrop, the camera, the brightness settings, then the depth
    // backdrop.
    void LoadEngineAssets();
    // Objects that follow the screen size (NResSensListener joins and leaves
    // by itself); each is added once.
    void AddResolutionListener(NResSensListener* listener) { mResolutionListeners.AddUnique(listener); }
    void RemoveResolutionListener(NResSensListener* listener);

    int32_t GetChosenWidth() const override { return mChosenWidth; }
    int32_t GetChosenHeight() const override { return mChosenHeight; }
    int32_t GetWindowWidth() const { return mWindowWidth; }
    int32_t GetWindowHeight() const { return mWindowHeight; }
    // Whether the frame drawn last was drawn for the window as the display
    // server shows it now: only such a frame is presented.
    bool DrawnForTheWindow() const;
    // Whether the frame drawn last was drawn for a window shown at width x
    // height.
    bool DrawnFor(int width, int height) const;
    // Presents the frame drawn last when it was drawn for the window as it
    // is (forTheWindow), else withholds it.
    void PresentDrawnFrame(bool forTheWindow);
    // The size the frame is drawn at: the window's client area as the
    // display server shows it, once the frame has looked at it.
    int32_t GetDrawnWidth() const { return mDrawnWidth; }
    int32_t GetDrawnHeight() const { return mDrawnHeight; }
    const NVideoLayout& GetLayout() const override { return mLayout; }
    NWindow* GetWindow() const { return mWindow; }
    const NArray<NResolution>& GetScreenModes() const override { return mScreenModes; }
    bool IsMaximized() const { return mMaximized; }
    void SetMaximized(bool maximized) { mMaximized = maximized; }

    // ---- Frame clock, statistics and the developer stopwatch ----
    NFrameClock& GetClock() override { return mClock; }
    void GetFixedGameStep(bool& fixed, float& step);
    void ToggleTimeCapture();
    void CaptureTime();
    void ClearTimeCapture();
    bool IsCapturingTime() const { return mCapturing; }
    float GetCaptureTime() const { return mCaptureTime; }
    const NArray<float>& GetLaps() const { return mLaps; }

    // ---- Typed text ----
    void PushTextInputListener(NTextInputListener* listener) override { mTextListeners.Add(listener); }
    void RemoveTextInputListener(NTextInputListener* listener) override;
    uint32_t GetQueuedTextCount() const { return mTextQueue.GetCount(); }

    // The user's settings folder + name ("%s%s" of the Config path and name).
    NString BuildUserFilePath(const char* fileName) const;

    // Keeps the first reason start-up cannot go on (with the window system's
    // own words, when it has any and they are asked for); run stops after the
    // current phase.
    void FailStart(const char* what, bool withPlatformDetail = true);

protected:
    // Advances the frame timer; tests drive it with counter readings instead.
    virtual void AdvanceFrameTimer();
    // Gives up the rest of the main thread's time slice at the end of a frame;
    // tests count the calls.
    virtual void YieldTimeSlice();
    // The shutdown wait's stopwatch; tests step it.
    virtual double ReadShutdownClock(NTimer& timer);
    // Whether any worker thread still runs (web requests, registered threads).
    virtual bool AreWorkersBusy();
    // Waits for the worker threads: until the deadlock warning when
    // "DeadlockCheckTime" is positive, else for as long as they run; true
    // when they all ended.
    bool WaitForWorkerThreads();
    // Deletes the engine singletons in order; with workers still running the
    // ones they use stay alive.
    void DestroyEngineSubsystems(bool workersStopped);
    bool CreateEngineSubsystems();
    // Names each package that serves nothing (missing, not a file, damaged)
    // and fails the start when it is a required one: without its files the
    // game would run with gaps, error boxes and a blank window.
    void CheckPackages();
    bool HasStartFailed() const { return !mStartFailure.IsEmpty(); }
    // Shows the reason and releases what start-up made, without saving.
    void AbandonStart();
    // Deletes the splash window, when still there, and the game window.
    void DeleteWindows();
    // The player's files as the orderly end writes them: the controller
    // selected, the settings, the bindings and the console history. Only
    // what start-up has read: an end before that keeps a file as it is.
    void SaveUserFiles();
    // A connection to the display server that is lost ends the program at
    // once (PlatformSetDisplayLostHook): the files are written without a
    // window or drawing call.
    static void SaveFilesForLostDisplay();
    // The platform's own handling of the game window; null when it has none.
    NWindowShell* GetWindowShell() const { return mPlatform ? mPlatform->GetWindowShell() : nullptr; }
    void FocusGameWindow();
    // One warning box of the drawing device's start-up warnings, each key's
    // text from the "General" table, section "D3DInitWarnings".
    void ShowInitWarnings(const NArray<NString>& keys);
    // The size a mode's settings give on this display: their own (a negative
    // fullscreen side: the display's) when the drawing device draws the
    // picture and, for a window, the display can show it; else, for this run
    // only, the display's own (fullscreen; its shape at the longest side the
    // device draws where the display is longer) or the default window for it.
    // False in that case: the settings keep the player's size.
    bool SizeForDisplay(bool fullscreen, const NRect& display, int32_t& width, int32_t& height) const;
    // Says, once for each size and display, that the mode's size in the
    // settings does not fit this display or the drawing device, and which
    // size is used instead.
    void SayUnfitSize(bool fullscreen, const NRect& display, int32_t usedWidth, int32_t usedHeight);
    // The longest side a picture is drawn at: what the drawing
    // device draws, up to what a display of unknown size allows (all of that
    // before the device is made).
    int32_t LargestDrawnSide() const;
    // A size asked for that the display cannot show or the drawing device
    // cannot draw: width and height become
    // the size the mode's settings give on this display (SizeForDisplay), and
    // the console and the log say which size is kept.
    void KeepFittingSize(const NRect& display, int32_t& width, int32_t& height);
    // The game window's client area as the window system has it; false
    // without a window or while it has no area.
    bool ReadClientSize(int& width, int& height) const;
    // The mode and sizes the settings hold, as used on this display, applied
    // to the window and the drawing; reads the settings, writes none. What
    // the window system gives is its answer once its manager has settled
    // (FollowWindowSystem).
    void ApplyMode();
    // The window system's news, once a pump, after it is read: the display's
    // size, a window manager that came, went, took another's place or refused
    // the fullscreen asked (the mode is asked for anew), the desktop's change
    // of the mode (FollowDesktopMode), and once the manager has settled, its
    // answer to the mode asked (TakeAnswer) or a size the
    // window took by itself (TakeClientSize). The picture follows the window
    // as it is meanwhile (FollowShownSize). displayNews: the display server
    // said a display changed.
    void FollowWindowSystem(bool displayNews);
    // The desktop changed the window's mode: the game takes it as the
    // player's choice (fullscreen or a window).
    void FollowDesktopMode(bool fullscreen);
    // The window manager's answer to the mode last asked, the window being
    // width x height: as asked, or the window system's window for this run
    // (TakeGivenWindow).
    void TakeAnswer(int width, int height);
    // The frame is drawn at the size the window has as the display server
    // shows it, whatever was asked or answered: the drawing is reset to it
    // when it differs.
    void FollowShownSize();
    // The renderer reset for a drawing of width x height.
    void ResetRendererAt(int width, int height);
    // The window system's window of width x height in place of the one the
    // settings ask for: the game draws at its size for this run only, the
    // settings keep the player's sizes and mode, and one line says so.
    void TakeGivenWindow(int width, int height);
    bool HasGivenWindow() const { return mGivenWidth > 0 && mGivenHeight > 0; }
    // Whether the display's size is another than the one the resolution was
    // last chosen for.
    bool DisplaySizeChanged();
    // The game window's client area on the screen.
    NRect ClientAreaOnScreen() const;
    // Whether the game window's client area lies wholly on its display.
    bool WindowWithinDisplay();
    // Deletes (or marks) the entities that are (ofTypes) or are not of any of types.
    void DeleteObjectsWhere(const NArray<NHashedString>& types, bool ofTypes, bool deferred);
    void ApplyLanguage(bool critical);
    // Lines on a name setting whose text names nothing known, saying what is
    // used: a language without texts (English shows), a glyph set not
    // registered (no controller glyphs show).
    void SayUnknownLanguage() const;
    void SayUnknownGlyphSet() const;
    // The [Audio] volume, 0 while muted.
    static float GetMasterVolume();
    // The [Video] background colour as red, green, blue, alpha bytes.
    static void GetBackgroundColor(uint8_t rgba[4]);
    // A start-up or shutdown step's line: gTimer is brought up to date first.
    void LogStep(const char* text, bool print = true) const;
    // The seconds a player has waited: since the process started, as the
    // system recorded it, else since the application object was made (the
    // first thing each program does).
    double SecondsIntoStartup();
    // A line of the running frame, written (and printed) when logging is on.
    void LogLine(const char* text, bool print = false) const;
    // Deletes the temporary files of writes an earlier run did not finish.
    void RemoveStaleTemporaryFiles() const;
    // The "General" label of key, cut to the buffer, looked up on first use.
    const char* OverlayLabel(char* buffer, size_t size, uint32_t bit, NHashedString key);
    // The developer overlays of the frame (frame rate, mute, recorder, base, stopwatch).
    void DrawOverlays(bool devMode, bool alt);

    NAppPlatform* mPlatform = nullptr;
    NRenderDevice* mDevice = nullptr;
    NAppServices mServices;

    NCamera* mCamera = nullptr;
    NEngineAssets mEngineAssets;
    NFrameClock mClock;
    NString mCommandLine;
    NString mStartFailure;            // why start-up cannot go on; empty while it can
    NArray<NString> mRequiredPackages; // paths as added
    NTreeMap<NHashedString, float> mTimeScales;
    float mBrightnessFactor = 1.0f;
    float mFadeValue = 1.0f;          // animated by the logo splash and the title menu
    bool mForceLogging = true;        // until preinit registered the settings
    int32_t mChosenWidth = 0;
    int32_t mChosenHeight = 0;
    int32_t mDesktopWidth = -1;
    int32_t mDesktopHeight = -1;
    int32_t mWindowWidth = 0;
    int32_t mWindowHeight = 0;
    int32_t mResolutionWidth = 0;     // the chosen resolution as last applied
    int32_t mResolutionHeight = 0;
    int32_t mChosenForDisplay[2] = {}; // the display's size it was chosen for
    // The last unfit size said: fullscreen, width, height, display width, height.
    int32_t mUnfitSizeSaid[5] = {};
    // The client area the window system gave the game window in place of the
    // one the settings ask for (a fullscreen it did not give, a window it
    // sized itself): this run's only. 0 x 0 while it gave what was asked.
    int32_t mGivenWidth = 0;
    int32_t mGivenHeight = 0;
    // What the settings asked when it gave that window: fullscreen, width, height.
    int32_t mGivenFor[3] = {};
    // The last such window said: fullscreen asked, width, height, asked width, height.
    int32_t mGivenWindowSaid[5] = {};
    // The mode asked last awaits the window manager's answer.
    bool mAnswerDue = false;
    // The window manager gave the window the size asked last (a tiling one,
    // or one that keeps rows for a panel, sizes it its own way): a size the
    // window takes by itself afterwards is the player's only then.
    bool mManagerTakesSizes = true;
    // A size changed while a mouse button was held (a drag of the window's
    // frame), until a look finds the window's size unchanged.
    bool mPlayerSizing = false;
    // The mode is applied for a size the player gave the window: it asks the
    // window system for nothing.
    bool mWindowAsSized = false;
    // The window's client size as last looked at, once settled.
    int32_t mSeenWidth = 0;
    int32_t mSeenHeight = 0;
    // The size the drawing is made for (the renderer's last reset), and the
    // size the frame drawn last was drawn at.
    int32_t mDrawnWidth = 0;
    int32_t mDrawnHeight = 0;
    int32_t mFrameWidth = 0;
    int32_t mFrameHeight = 0;
    // The window's size as shown when the drawing context last took it up.
    int32_t mTakenUpWidth = 0;
    int32_t mTakenUpHeight = 0;
    NVideoLayout mLayout;
    NWindow* mWindow = nullptr;
    NWindow* mSplashWindow = nullptr;   // from preinit until the first frame is presented
    bool mDrawn = false;                 // a frame of the game window was drawn
    bool mPresented = false;             // one reached the screen
    bool mTitleFramePending = false;     // the title opened at start-up, not yet drawn
    bool mEndCauseSaid = false;          // what asked the program to end is in the log
    bool mTitleFrameShown = false;       // its first frame was, once in the program's life
    bool mLanguagesListed = false;       // the language list was read
    bool mEngineAssetsLoaded = false;    // from LoadEngineAssets to ReleaseEngineAssets
    NArray<NResolution> mScreenModes;
    NArray<NResSensListener*> mResolutionListeners; // told after each ChooseResolution
    NTimer mStartupTimer; // from the making of the application object
    bool mRunning = false;
    NRect mDisplayBounds{-1, -1, -1, -1};
    NArray<NTask*> mStartupCinematics; // owned until started
    NIniFile mVersionInfo;
    NArray<NEntity*> mObjects;
    NTreeMap<NHashedString, NEntity*> mTrackedObjects;
    // A typed text as it came: queued in storage kept from frame to frame, so
    // that typing, or a held key, allocates nothing.
    struct QueuedText
    {
        char text[sizeof(NAppEvent::text)];
        int32_t key; // NAppEvent::key
    };
    NArray<QueuedText> mTextQueue;
    NArray<NTextInputListener*> mTextListeners; // last = topmost
    int32_t mPauseCount = 0;
    bool mCursorShown = false;
    bool mMaximized = false;
    bool mThrottlingEnded = false;
    bool mCapturing = false;
    bool mInputCaptureMenuOpen = false;
    int32_t mFullscreenTaps = 0;  // Alt+Enter taps not yet toggled, one a frame
    bool mCapturePaused = false;
    float mCaptureTime = 0.0f;
    NArray<float> mLaps;
    // Overlay labels, looked up once on first use: a later language change
    // keeps them.
    char mFpsLabel[32] = {};
    char mMuteLabel[40] = {};
    char mRecordLabel[40] = {};
    char mPlayLabel[40] = {};
    char mStopwatchLabel[256] = {};
    char mLapLabel[256] = {};
    uint32_t mLoadedLabels = 0; // one bit per label
    bool mTornDown = false;           // the engine singletons are gone
    bool mSettingsRead = false;       // "Config.ini" was read
    // The settings, the console history and the bindings were read, with
    // the input devices open.
    bool mPlayerFilesRead = false;
};
