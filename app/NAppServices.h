#pragma once
// Where the application framework reaches the subsystems that sit above it or
// beside it: the menus, the developer console, input and controls, audio,
// localization, the renderer's passes and materials, the overlay font, the
// start-up cinematics, the web requests and the entity lifecycle. Each is a
// plain function pointer that the subsystem's own start-up installs
// (NBaseGame::GetServices); a null entry means the subsystem is not part of
// this program yet, and the framework then skips that step, as it skips any
// object that does not exist yet. Main thread only.

#include "core/NHandle.h"
#include "core/NHashedString.h"
#include "core/NString.h"
#include "core/NStringMap.h"

#include <cstdint>

class ConfirmationMenu;
class NBaseGame;
class NEntity;
class NMaterial;
class NMenu;
class NMatrix;
class NMesh;
class NRenderObject;
class NServiceXmlNode;
class NTask;
class NCamera;
class TextEntryMenu;
struct NKeyRepeatState;

// Receives the final reply of an exchange with the event web service, on the
// main thread: the reply's tree and the game.
using NServiceReplyHandler = void (*)(const NServiceXmlNode& root, NBaseGame* game);

struct NAppServices
{
    // ---- Menus ----
    int32_t (*menuBlockingCount)() = nullptr;   // menus on the stack + queued opens
    void (*menuUpdate)(float engineTime) = nullptr;
    void (*menuHandleInput)() = nullptr;        // the "Menus" controls to the top menu
    void (*menuDestroyAll)() = nullptr;
    bool (*menuOpenTitle)() = nullptr;          // false when no title menu was made
    bool (*menuOpenPause)() = nullptr;
    // What the menu materials read: the fade colour (packed, red in the
    // lowest byte; opaque white without menus), the horizontal slide, and the
    // top menu's adjustment of an offset.
    enum MenuOffset
    {
        kMenuOffsetX,
        kMenuOffsetY,
        kMenuOffsetTitleY,
    };
    uint32_t (*menuOpacityColor)() = nullptr;
    float (*menuSlideOffset)() = nullptr;
    void (*menuAdjustOffset)(MenuOffset which, float& offset) = nullptr;
    // The engine's stock menus, one new menu per call (null: not in this
    // program); kind is an NBaseGame::MenuKind, flag its one argument.
    NMenu* (*createMenu)(int32_t kind, bool flag) = nullptr;
    ConfirmationMenu* (*createConfirmationMenu)(bool withCancel) = nullptr;
    TextEntryMenu* (*createTextEntryMenu)(bool withCancel) = nullptr;
    NMenu* (*createBindingsMenu)(NHashedString groupId, NHashedString controlId) = nullptr;
    // The menu backdrop's opacity 0..1 (0 with no menu open or no menus).
    float (*menuBackdropOpacity)() = nullptr;

    // ---- Developer console ----
    bool (*consoleIsOpen)() = nullptr;
    void (*consoleToggle)() = nullptr;
    void (*consoleDraw)() = nullptr;
    void (*consoleInit)() = nullptr;
    void (*consoleLoadMemory)(const char* path) = nullptr;
    void (*consoleSaveMemory)(const char* path) = nullptr;
    void (*registerConsoleCommands)() = nullptr;
    void (*runCommandLine)(const char* commandLine, int pass) = nullptr;

    // ---- Input and controls ----
    void (*inputInit)() = nullptr;          // makes the input handler, builds its key-text table
    void (*inputOpenDevices)() = nullptr;   // enumerates the joysticks afresh
    // Selects the joystick whose device id text is name; notFound is set
    // when none matches.
    void (*selectControllerByName)(const char* name, bool& notFound) = nullptr;
    void (*selectFirstController)() = nullptr; // when any joystick is known
    // Empties the device-name callbacks and adds the engine's ("Input" table,
    // section "Devices").
    void (*resetDeviceNameCallbacks)() = nullptr;
    void (*inputDeinit)() = nullptr;
    // The frame's device snapshot: poll, baseline resync, mouse override,
    // mouse curve and pad fix-ups.
    void (*inputFrame)(float engineDelta) = nullptr;
    // Two polls of no time, so the current and previous snapshots agree, then
    // the control registry's input kind from the open device.
    void (*settleInput)() = nullptr;
    void (*controlsUpdate)(float delta, float time, int phase) = nullptr;
    bool (*controlPressed)(const char* group, const char* control) = nullptr;
    bool (*keyPressed)(int scancode) = nullptr; // down now, up in the previous snapshot
    bool (*keyHeld)(int scancode) = nullptr;
    NKeyRepeatState* (*keyRepeatState)() = nullptr; // the input handler's shared key repeat
    // The characters the keys typed this frame, up to limit, in a build whose
    // window system delivers no typed text; 0 in the others.
    int (*typeFromKeys)(char* out, int limit) = nullptr;
    void (*setMouseSettings)(float scale, float acceleration, float pivot) = nullptr;
    void (*setInputPaused)(bool paused) = nullptr;
    void (*setInputFocusGained)() = nullptr;
    void (*setInputFocusLost)() = nullptr; // the pads fall silent while another program has the input
    void (*raiseMouseOverride)() = nullptr;
    bool (*inputKindIsKeyboardMouse)() = nullptr;
    void (*createControls)() = nullptr;
    void (*bindDefaultControls)() = nullptr;
    const char* (*controlBindingsFileName)() = nullptr; // this program's, in the Config folder
    void (*loadControlBindings)(const char* path) = nullptr;
    void (*writeControlBindings)(const char* path) = nullptr;
    NHashedString (*selectedControllerName)() = nullptr; // null name: none
    // "Xbox", "Gen" and "PS" become the glyph-set family of the pad in use.
    void (*resolveGlyphSetFamily)(NHashedString& family) = nullptr;
    bool (*recorderActive)(float* outStep) = nullptr;   // recording or playing
    int32_t (*recorderMode)() = nullptr;                // 0 idle, 1 recording, 2 playing
    void (*setRecorderStep)(float step) = nullptr;
    void (*toggleRecording)() = nullptr;
    void (*togglePlayback)() = nullptr;

    // ---- Audio ----
    // Opens the device and starts the streaming thread with the settings stored.
    void (*audioInit)(float masterVolume, float streamLength, float streamUpdatePercent, float streamWriteDelay,
                      bool muteWhenUnfocused) = nullptr;
    bool (*audioStarted)() = nullptr;
    void (*setMasterVolume)(float volume) = nullptr;
    void (*setBusVolume)(NHashedString bus, float volume) = nullptr;
    void (*setStreamWriteDelay)(float seconds) = nullptr;
    void (*createAudioBus)(NHashedString bus) = nullptr;
    void (*releaseAllSounds)() = nullptr;
    void (*stopAudioThread)() = nullptr;

    // ---- Localization ----
    void (*locAddLanguage)(const char* language, const char* prefix) = nullptr;
    void (*locAddStringFile)(const char* fileName) = nullptr;
    void (*locSetDefaultPath)(bool critical) = nullptr;
    void (*locSetLocalizedPath)(const char* language, bool critical) = nullptr;
    void (*locSetTestFlag)(bool on) = nullptr;
    NString (*locGetString)(const char* file, const char* section, const char* key) = nullptr;

    // ---- Renderer passes, materials and assets ----
    void (*loadRenderPath)(const char* fileName) = nullptr;
    void (*renderPasses)() = nullptr;  // frame state reset, then the root pass
    void (*setFinalClearColor)(const uint8_t rgba[4]) = nullptr;
    void (*selectFinalPassTechnique)(float brightness, bool highPerfMode) = nullptr;
    void (*applyHighPerfPasses)(bool highPerfMode) = nullptr; // pre-HUD pass and setters
    // The final pass's viewport, as fractions of the back buffer.
    void (*setFinalPassViewport)(float x, float y, float width, float height) = nullptr;
    // The engine's materials and the backdrop mesh (NBaseGame's defaults).
    NMaterial* (*createPreHUDPassMaterial)() = nullptr;
    NMaterial* (*createDepthBackdropMaterial)() = nullptr;
    NMesh* (*createDepthBackdropQuad)() = nullptr;
    NMaterial* (*createMenuUnderlayMaterial)() = nullptr;
    // Around a change of video options: the pre-HUD quad gives up its
    // material (the quad is returned, null without one) and takes a new one
    // (deleted unless it is a post-process material).
    NRenderObject* (*detachPreHUDMaterial)() = nullptr;
    void (*attachPreHUDMaterial)(NRenderObject* quad, NMaterial* material) = nullptr;
    // Lists every render-state value the loaded effects use (Alt+R).
    void (*dumpRenderStates)() = nullptr;
    void (*setGlyphSetAlias)(NHashedString glyphSet) = nullptr; // null name: remove
    // The engine's glyph sets; then its fonts and console backdrop; then
    // their deletion (NEngineAssets of the application object).
    void (*preLoadEngineAssets)() = nullptr;
    void (*loadEngineAssets)() = nullptr;
    void (*releaseEngineAssets)() = nullptr;
    // After the engine assets: the root pass, render targets, passes, groups
    // and the objects handed to the renderer.
    void (*releaseRenderResources)() = nullptr;
    void (*clearTextureBindings)() = nullptr;
    // The engine's camera, which follows the screen's aspect (field of view
    // in degrees, width / height, near and far), and its deletion.
    NCamera* (*createCamera)(float fieldOfView, float aspect, float nearZ, float farZ) = nullptr;
    void (*destroyCamera)(NCamera* camera) = nullptr;
    void (*setCameraFov)(NCamera* camera, float degrees) = nullptr;
    // Rebuilds the camera's matrices when needed and copies the product out.
    void (*cameraViewProjection)(NCamera* camera, NMatrix& out) = nullptr;
    // Draws one overlay line of the default font at line k.
    void (*drawOverlayText)(int line, const char* text, const uint8_t rgba[4]) = nullptr;

    // ---- Start-up cinematics (each a task) ----
    NTask* (*createLogoSplash)() = nullptr;
    NTask* (*createLeadIn)() = nullptr;
    void (*setCinematicDuration)(NTask* cinematic, float seconds) = nullptr;

    // ---- Web requests and the desktop ----
    int32_t (*httpRunningRequests)() = nullptr;
    // Once a frame: the replies and failures request threads handed over.
    void (*httpDeliverReplies)() = nullptr;
    // The bodies of NBaseGame::BeginServiceRequest and PostServiceAction.
    void (*beginServiceRequest)(NBaseGame& game, const NStringMap& params, NServiceReplyHandler handler) = nullptr;
    void (*postServiceAction)(NBaseGame& game, const NString& key) = nullptr;
    // Opens a folder, a file or a web address with the desktop's handler
    // (the platform's, installed by NBaseGame).
    bool (*openInShell)(const char* target) = nullptr;

    // ---- Extension chains ----
    // Appends the renderer's entries: the render-path element parser, the
    // default alpha sort and the material creator, after the entity,
    // component, verb and condition entries preinit appends itself.
    void (*appendEngineHandlers)() = nullptr;

    // ---- Entities ----
    bool (*entityIsDead)(NEntity* entity) = nullptr;       // its delete component is marked dead
    void (*entityReleaseLinks)(NEntity* entity) = nullptr;
    void (*entityDelete)(NEntity* entity) = nullptr;
    void (*entityMarkDead)(NEntity* entity) = nullptr;     // deferred deletion
    void (*entitySetVisible)(NEntity* entity, bool visible) = nullptr;
    bool (*entityIsA)(NEntity* entity, NHashedString classId) = nullptr;
    // What the entity rides on: -1 without a basing component, 0 when it
    // rides on nothing, 1 with outBase set to the base's handle number.
    int32_t (*basingState)(NHandle entity, uint32_t* outBase) = nullptr;

    // ---- Teardown of the singletons of later subsystems, in engine order ----
    // After the save store and the definition cache, before the handles.
    void (*teardownMenus)() = nullptr;         // before the early ones
    void (*teardownEarly)() = nullptr;         // palette, collision, glyph aliases
    void (*teardownRenderAssets)() = nullptr;  // textures and effects: before the device
    void (*teardownAudio)() = nullptr;
    void (*teardownInput)() = nullptr;         // recorder, controls, input handler, translations
    void (*teardownLocalization)() = nullptr;
};
