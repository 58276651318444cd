/*
 * Lets a test replace single answers of the application's services while the rest keep working.
 * The FakeService template holds the shared mechanism, and each class below it adds one
 * std::function field per service method plus an override that passes that field, the method's
 * address and the call's arguments to Answer, or to Do when nothing is returned. The fields are
 * read anew at each call, so a test may change them between calls. Use() has to come before the
 * fields are set, as it resets the whole object.
 */
#pragma once
// Stand-ins for the application's service entries. Each answers a call with
// the function the test set for it, else with the service it wraps (a real one
// whose single answer the test replaces), else with what a program without the
// subsystem gets. Install with Use(): it clears what an earlier test set.

#include "app/NAudioServices.h"
#include "app/NCameraServices.h"
#include "app/NCinematicServices.h"
#include "app/NConsoleServices.h"
#include "app/NControlServices.h"
#include "app/NControllerServices.h"
#include "app/NEngineAssetServices.h"
#include "app/NEngineMaterialServices.h"
#include "app/NEntityLifecycleServices.h"
#include "app/NInputServices.h"
#include "app/NKeyServices.h"
#include "app/NLocalizationServices.h"
#include "app/NMenuServices.h"
#include "app/NRecorderServices.h"
#include "app/NRenderServices.h"

#include <functional>
#include <type_traits>
#include <utility>

// Self is the class deriving from this template, named so that Use() can reset and return the full
// fake, fields included, without a virtual call. Self must be default-constructible and assignable
// for that, and must be the real derived type, or the cast in Use() is undefined.
template <class Service, class Self>
class FakeService : public Service
{
public:
    // Clears what was set and wraps inner (null: none); returns the fake.
    Self* Use(Service* inner = nullptr)
    {
        // A test may pass the service currently in place, which can be this very fake. Wrapping
        // itself would make an unset method call itself without end, so the service already
        // wrapped is kept instead. It has to be read here, before the reset below sets mInner to
        // null.
        if (inner == this)
            inner = mInner;
        // The function fields live in the derived class, out of this template's sight, so the
        // reset has to go through Self.
        Self& self = static_cast<Self&>(*this);
        // Assigning a fresh object empties every std::function and nulls mInner at once. A field
        // added to a fake later is covered with no change here.
        self = Self();
        // Must follow the assignment, which would otherwise wipe the new pointer.
        mInner = inner;
        // The pointer has the derived type, so the caller can set fields through it. Use() only
        // prepares the fake; putting it in the service entry is up to the caller.
        return &self;
    }

protected:
    // Picks the answer of a method that returns a value. R and Args are deduced from both the
    // field and the method, so their signatures must match exactly. fallback is kept out of the
    // deduction by type_identity_t, which lets nullptr or a plain 0 convert to R. Given is deduced
    // apart from Args so that references arrive as references. Example: with blockingCount
    // returning 2, BlockingCount() gives 2; with it unset and a wrapped service that returns 5, it
    // gives 5; with neither, 0.
    template <class R, class... Args, class... Given>
    R Answer(const std::function<R(Args...)>& set, R (Service::*method)(Args...), std::type_identity_t<R> fallback,
             Given&&... args)
    {
        // An empty std::function throws when called, so it is tested first. A set function
        // replaces the wrapped service's call entirely; to add to the real behaviour, it must call
        // that service itself.
        if (set)
            return set(std::forward<Given>(args)...);
        // The call through the member pointer is virtual, so it reaches the wrapped object's own
        // override, which may be another fake with its own fields. On the fallback path the
        // arguments are ignored: out references and buffers keep what the caller had in them.
        return mInner ? (mInner->*method)(std::forward<Given>(args)...) : fallback;
    }

    // The counterpart of Answer for methods that return nothing, with the same order of choice. It
    // needs no fallback: with neither a function nor a wrapped service the call has no effect, and
    // reference arguments stay unchanged.
    template <class... Args, class... Given>
    void Do(const std::function<void(Args...)>& set, void (Service::*method)(Args...), Given&&... args)
    {
        if (set)
            set(std::forward<Given>(args)...);
        else if (mInner)
            (mInner->*method)(std::forward<Given>(args)...);
    }

private:
    // Not owned: the wrapped service must outlive its use through this fake. Null means that unset
    // methods take their fallback.
    Service* mInner = nullptr;
};

// With nothing set, no menu blocks and neither the title nor the pause menu opens. Opening is not
// remembered: a test whose openPause returns true must also set blockingCount if the code under
// test should then see a menu.
class FakeMenus final : public FakeService<NMenuServices, FakeMenus>
{
public:
    int32_t BlockingCount() override { return Answer(blockingCount, &NMenuServices::BlockingCount, 0); }
    void Update(float engineTime) override { Do(update, &NMenuServices::Update, engineTime); }
    void HandleInput() override { Do(handleInput, &NMenuServices::HandleInput); }
    void DestroyAll() override { Do(destroyAll, &NMenuServices::DestroyAll); }
    bool OpenTitle() override { return Answer(openTitle, &NMenuServices::OpenTitle, false); }
    bool OpenPause() override { return Answer(openPause, &NMenuServices::OpenPause, false); }
    // Falls back to all bits set, unlike the zero fallbacks around it, so code that combines this
    // value with a colour by a bitwise and leaves that colour unchanged.
    uint32_t OpacityColor() override { return Answer(opacityColor, &NMenuServices::OpacityColor, 0xFFFFFFFFu); }
    float SlideOffset() override { return Answer(slideOffset, &NMenuServices::SlideOffset, 0); }
    // offset is both input and output. The set function gets a reference to the caller's variable
    // and may alter it in place; otherwise it keeps its value.
    void AdjustOffset(MenuOffset which, float& offset) override
    {
        Do(adjustOffset, &NMenuServices::AdjustOffset, which, offset);
    }
    float BackdropOpacity() override { return Answer(backdropOpacity, &NMenuServices::BackdropOpacity, 0); }
    void Teardown() override { Do(teardown, &NMenuServices::Teardown); }

    std::function<int32_t()> blockingCount;
    std::function<void(float)> update;
    std::function<void()> handleInput;
    std::function<void()> destroyAll;
    std::function<bool()> openTitle;
    std::function<bool()> openPause;
    std::function<uint32_t()> opacityColor;
    std::function<float()> slideOffset;
    std::function<void(MenuOffset, float&)> adjustOffset;
    std::function<float()> backdropOpacity;
    std::function<void()> teardown;
};

// Both create calls fall back to null, the answer of a program without cinematics. A task returned
// by a test's function is passed on as it is; the fake neither keeps nor frees it.
class FakeCinematics final : public FakeService<NCinematicServices, FakeCinematics>
{
public:
    NTask* CreateLogoSplash() override
    {
        return Answer(createLogoSplash, &NCinematicServices::CreateLogoSplash, nullptr);
    }
    NTask* CreateLeadIn() override { return Answer(createLeadIn, &NCinematicServices::CreateLeadIn, nullptr); }
    void SetDuration(NTask* cinematic, float seconds) override
    {
        Do(setDuration, &NCinematicServices::SetDuration, cinematic, seconds);
    }

    std::function<NTask*()> createLogoSplash;
    std::function<NTask*()> createLeadIn;
    std::function<void(NTask*, float)> setDuration;
};

// The console reads as closed until isOpen is set, and Toggle does not change that by itself: a
// test that wants the two to agree shares a variable between both functions.
class FakeConsole final : public FakeService<NConsoleServices, FakeConsole>
{
public:
    bool IsOpen() override { return Answer(isOpen, &NConsoleServices::IsOpen, false); }
    void Toggle() override { Do(toggle, &NConsoleServices::Toggle); }
    void Draw() override { Do(draw, &NConsoleServices::Draw); }
    void Init() override { Do(init, &NConsoleServices::Init); }
    void LoadMemory(const char* path) override { Do(loadMemory, &NConsoleServices::LoadMemory, path); }
    void SaveMemory(const char* path) override { Do(saveMemory, &NConsoleServices::SaveMemory, path); }
    void RegisterCommands() override { Do(registerCommands, &NConsoleServices::RegisterCommands); }
    void RunCommandLine(const char* commandLine, int pass) override
    {
        Do(runCommandLine, &NConsoleServices::RunCommandLine, commandLine, pass);
    }

    std::function<bool()> isOpen;
    std::function<void()> toggle;
    std::function<void()> draw;
    std::function<void()> init;
    // Gets the caller's own pointer, here as in saveMemory and runCommandLine. A test that checks
    // the text after the call should store it as a std::string, since the caller's buffer may be
    // gone by then.
    std::function<void(const char*)> loadMemory;
    std::function<void(const char*)> saveMemory;
    std::function<void()> registerCommands;
    // The second argument is the pass, so a recording test can tell repeated runs of the same
    // command line apart.
    std::function<void(const char*, int)> runCommandLine;
};

// Nothing here returns a value, so an unset method on an unwrapped fake does nothing at all. Tests
// mostly set these fields to record that a call came, in which order and with what arguments.
class FakeInput final : public FakeService<NInputServices, FakeInput>
{
public:
    void Init() override { Do(init, &NInputServices::Init); }
    void Deinit() override { Do(deinit, &NInputServices::Deinit); }
    void Frame(float engineDelta) override { Do(frame, &NInputServices::Frame, engineDelta); }
    void Settle() override { Do(settle, &NInputServices::Settle); }
    void SetMouseSettings(float scale, float acceleration, float pivot) override
    {
        Do(setMouseSettings, &NInputServices::SetMouseSettings, scale, acceleration, pivot);
    }
    void SetPaused(bool paused) override { Do(setPaused, &NInputServices::SetPaused, paused); }
    void FocusGained() override { Do(focusGained, &NInputServices::FocusGained); }
    void RaiseMouseOverride() override { Do(raiseMouseOverride, &NInputServices::RaiseMouseOverride); }
    void Teardown() override { Do(teardown, &NInputServices::Teardown); }

    std::function<void()> init;
    std::function<void()> deinit;
    std::function<void(float)> frame;
    std::function<void()> settle;
    // The order is scale, acceleration, pivot. All three are floats, so a lambda that mixes them
    // up still compiles.
    std::function<void(float, float, float)> setMouseSettings;
    std::function<void(bool)> setPaused;
    std::function<void()> focusGained;
    std::function<void()> raiseMouseOverride;
    std::function<void()> teardown;
};

// Without a function or a wrapped service no device is selected: the name is gNullNameId, and
// IsKeyboardMouse is false as well, so code that needs keyboard and mouse has to be told so.
class FakeControllers final : public FakeService<NControllerServices, FakeControllers>
{
public:
    void OpenDevices() override { Do(openDevices, &NControllerServices::OpenDevices); }
    // notFound is written only by the set function or the wrapped service. The caller must give it
    // a value beforehand, because the fallback does not touch it.
    void SelectByName(const char* name, bool& notFound) override
    {
        Do(selectByName, &NControllerServices::SelectByName, name, notFound);
    }
    void SelectFirst() override { Do(selectFirst, &NControllerServices::SelectFirst); }
    void ResetDeviceNameCallbacks() override
    {
        Do(resetDeviceNameCallbacks, &NControllerServices::ResetDeviceNameCallbacks);
    }
    NHashedString SelectedName() override
    {
        return Answer(selectedName, &NControllerServices::SelectedName, gNullNameId);
    }
    // The fallback leaves family as passed in, so the name the caller asked for stands.
    void ResolveGlyphSetFamily(NHashedString& family) override
    {
        Do(resolveGlyphSetFamily, &NControllerServices::ResolveGlyphSetFamily, family);
    }
    bool IsKeyboardMouse() override { return Answer(isKeyboardMouse, &NControllerServices::IsKeyboardMouse, false); }

    std::function<void()> openDevices;
    std::function<void(const char*, bool&)> selectByName;
    std::function<void()> selectFirst;
    std::function<void()> resetDeviceNameCallbacks;
    std::function<NHashedString()> selectedName;
    std::function<void(NHashedString&)> resolveGlyphSetFamily;
    std::function<bool()> isKeyboardMouse;
};

// The queries do not know of each other: a key for which pressed returns true is not held unless
// held says so too. DropKeys likewise does not clear what the other functions report.
class FakeKeys final : public FakeService<NKeyServices, FakeKeys>
{
public:
    bool Pressed(int scancode) override { return Answer(pressed, &NKeyServices::Pressed, false, scancode); }
    bool Held(int scancode) override { return Answer(held, &NKeyServices::Held, false, scancode); }
    int PressesWithAlt(int scancode) override
    {
        return Answer(pressesWithAlt, &NKeyServices::PressesWithAlt, 0, scancode);
    }
    NKeyRepeatState* RepeatState() override { return Answer(repeatState, &NKeyServices::RepeatState, nullptr); }
    // The fallback returns 0 and writes nothing to out, not even a terminating zero, so callers
    // must go by the returned count.
    int TypeFromKeys(char* out, int limit) override
    {
        return Answer(typeFromKeys, &NKeyServices::TypeFromKeys, 0, out, limit);
    }
    void DropKeys() override { Do(dropKeys, &NKeyServices::DropKeys); }
    bool IsConsoleKey(int scancode) override
    {
        return Answer(isConsoleKey, &NKeyServices::IsConsoleKey, false, scancode);
    }

    std::function<bool(int)> pressed;
    std::function<bool(int)> held;
    std::function<int(int)> pressesWithAlt;
    std::function<NKeyRepeatState*()> repeatState;
    // The function writes into the caller's buffer itself and has to respect the limit passed as
    // its second argument; the fake does not check it.
    std::function<int(char*, int)> typeFromKeys;
    std::function<void()> dropKeys;
    std::function<bool(int)> isConsoleKey;
};

// No control counts as pressed by default, whatever the group. LoadBindings and WriteBindings
// touch no file unless a wrapped service does.
class FakeControls final : public FakeService<NControlServices, FakeControls>
{
public:
    void Update(float delta, float time, int phase) override
    {
        Do(update, &NControlServices::Update, delta, time, phase);
    }
    bool Pressed(const char* group, const char* control) override
    {
        return Answer(pressed, &NControlServices::Pressed, false, group, control);
    }
    void CreateControls() override { Do(createControls, &NControlServices::CreateControls); }
    void BindDefaults() override { Do(bindDefaults, &NControlServices::BindDefaults); }
    const char* BindingsFileName() override
    {
        // The one fallback here that is neither false nor empty: callers building a path from the
        // name still get a usable string. Being a literal, it stays valid for the whole program.
        return Answer(bindingsFileName, &NControlServices::BindingsFileName, "ControlBindings.bnd");
    }
    void LoadBindings(const char* path) override { Do(loadBindings, &NControlServices::LoadBindings, path); }
    void WriteBindings(const char* path) override { Do(writeBindings, &NControlServices::WriteBindings, path); }

    std::function<void(float, float, int)> update;
    // Both names come as C strings, so compare their text, for example through std::string_view;
    // comparing the pointers may fail for equal names.
    std::function<bool(const char*, const char*)> pressed;
    std::function<void()> createControls;
    std::function<void()> bindDefaults;
    // The returned pointer is used after the function has ended, so return a literal or the text
    // of a string that lives on, not that of a local one.
    std::function<const char*()> bindingsFileName;
    std::function<void(const char*)> loadBindings;
    std::function<void(const char*)> writeBindings;
};

// Nothing is recorded or played back by default: Active is false and Mode is 0. Toggling does not
// alter either, and a step given to SetStep does not come back from Active unless the test's
// functions share it.
class FakeRecorder final : public FakeService<NRecorderServices, FakeRecorder>
{
public:
    bool Active(float* outStep) override { return Answer(active, &NRecorderServices::Active, false, outStep); }
    int32_t Mode() override { return Answer(mode, &NRecorderServices::Mode, 0); }
    void SetStep(float step) override { Do(setStep, &NRecorderServices::SetStep, step); }
    void ToggleRecording() override { Do(toggleRecording, &NRecorderServices::ToggleRecording); }
    void TogglePlayback() override { Do(togglePlayback, &NRecorderServices::TogglePlayback); }

    // Receives the outStep pointer as the caller passed it, so check it for null before writing.
    // When unset and unwrapped, the step is not written.
    std::function<bool(float*)> active;
    std::function<int32_t()> mode;
    std::function<void(float)> setStep;
    std::function<void()> toggleRecording;
    std::function<void()> togglePlayback;
};

// Audio reads as not started, even after Init, until started is set. The other calls then have no
// effect, so code can be run without a sound device.
class FakeAudio final : public FakeService<NAudioServices, FakeAudio>
{
public:
    void Init(float masterVolume, float streamLength, float streamUpdatePercent, float streamWriteDelay,
              bool muteWhenUnfocused) override
    {
        Do(init, &NAudioServices::Init, masterVolume, streamLength, streamUpdatePercent, streamWriteDelay,
           muteWhenUnfocused);
    }
    bool Started() override { return Answer(started, &NAudioServices::Started, false); }
    float GetLongestStreamLength() override
    {
        // This fallback is not zero, so a test that expects a particular stream length should set
        // longestStreamLength instead of relying on it. The field's name drops the method's Get.
        return Answer(longestStreamLength, &NAudioServices::GetLongestStreamLength, 1521.742798f);
    }
    void SetMasterVolume(float volume) override { Do(setMasterVolume, &NAudioServices::SetMasterVolume, volume); }
    void SetBusVolume(NHashedString bus, float volume) override
    {
        Do(setBusVolume, &NAudioServices::SetBusVolume, bus, volume);
    }
    void SetStreamWriteDelay(float seconds) override
    {
        Do(setStreamWriteDelay, &NAudioServices::SetStreamWriteDelay, seconds);
    }
    void CreateBus(NHashedString bus) override { Do(createBus, &NAudioServices::CreateBus, bus); }
    void ReleaseAllSounds() override { Do(releaseAllSounds, &NAudioServices::ReleaseAllSounds); }
    void StopThread() override { Do(stopThread, &NAudioServices::StopThread); }
    void Teardown() override { Do(teardown, &NAudioServices::Teardown); }

    // The order is master volume, stream length, update percent, write delay, then the mute flag.
    // Four floats in a row convert silently if swapped, and a bool would convert to a float too.
    std::function<void(float, float, float, float, bool)> init;
    std::function<bool()> started;
    std::function<float()> longestStreamLength;
    std::function<void(float)> setMasterVolume;
    std::function<void(NHashedString, float)> setBusVolume;
    std::function<void(float)> setStreamWriteDelay;
    std::function<void(NHashedString)> createBus;
    std::function<void()> releaseAllSounds;
    std::function<void()> stopThread;
    std::function<void()> teardown;
};

// With nothing set no language is known, and adding one does not change that: a test that adds a
// language and then asks for it must link addLanguage and knowsLanguage itself.
class FakeLocalization final : public FakeService<NLocalizationServices, FakeLocalization>
{
public:
    void AddLanguage(const char* language, const char* prefix) override
    {
        Do(addLanguage, &NLocalizationServices::AddLanguage, language, prefix);
    }
    void AddStringFile(const char* fileName) override
    {
        Do(addStringFile, &NLocalizationServices::AddStringFile, fileName);
    }
    void SetDefaultPath(bool critical) override { Do(setDefaultPath, &NLocalizationServices::SetDefaultPath, critical); }
    void SetLocalizedPath(const char* language, bool critical) override
    {
        Do(setLocalizedPath, &NLocalizationServices::SetLocalizedPath, language, critical);
    }
    bool KnowsLanguage(const char* language) override
    {
        return Answer(knowsLanguage, &NLocalizationServices::KnowsLanguage, false, language);
    }
    void SetTestFlag(bool on) override { Do(setTestFlag, &NLocalizationServices::SetTestFlag, on); }
    NString GetString(const char* file, const char* section, const char* key) override
    {
        // Text falls back to the key: GetString("Menus", "Pause", "Resume") gives an NString made
        // from "Resume", with file and section ignored. The fallback is an argument, so it is
        // built on every call, even when the set function or the wrapped service answers; key must
        // therefore always be one that NString can take.
        return Answer(getString, &NLocalizationServices::GetString, NString(key), file, section, key);
    }
    void Teardown() override { Do(teardown, &NLocalizationServices::Teardown); }

    std::function<void(const char*, const char*)> addLanguage;
    std::function<void(const char*)> addStringFile;
    std::function<void(bool)> setDefaultPath;
    std::function<void(const char*, bool)> setLocalizedPath;
    std::function<bool(const char*)> knowsLanguage;
    std::function<void(bool)> setTestFlag;
    std::function<NString(const char*, const char*, const char*)> getString;
    std::function<void()> teardown;
};

// Lets the frame's sequence of render calls be watched without drawing. With nothing set each call
// does nothing, and DetachPreHUDMaterial returns null.
class FakeRender final : public FakeService<NRenderServices, FakeRender>
{
public:
    void LoadRenderPath(const char* fileName) override
    {
        Do(loadRenderPath, &NRenderServices::LoadRenderPath, fileName);
    }
    void RenderPasses() override { Do(renderPasses, &NRenderServices::RenderPasses); }
    void SetFinalClearColor(const uint8_t rgba[4]) override
    {
        Do(setFinalClearColor, &NRenderServices::SetFinalClearColor, rgba);
    }
    void SelectFinalPassTechnique(float brightness, bool highPerfMode) override
    {
        Do(selectFinalPassTechnique, &NRenderServices::SelectFinalPassTechnique, brightness, highPerfMode);
    }
    void ApplyHighPerfPasses(bool highPerfMode) override
    {
        Do(applyHighPerfPasses, &NRenderServices::ApplyHighPerfPasses, highPerfMode);
    }
    void SetFinalPassViewport(float x, float y, float width, float height) override
    {
        Do(setFinalPassViewport, &NRenderServices::SetFinalPassViewport, x, y, width, height);
    }
    NRenderObject* DetachPreHUDMaterial() override
    {
        return Answer(detachPreHUDMaterial, &NRenderServices::DetachPreHUDMaterial, nullptr);
    }
    void AttachPreHUDMaterial(NRenderObject* quad, NMaterial* material) override
    {
        Do(attachPreHUDMaterial, &NRenderServices::AttachPreHUDMaterial, quad, material);
    }
    void DumpRenderStates() override { Do(dumpRenderStates, &NRenderServices::DumpRenderStates); }
    void ReleaseRenderResources() override { Do(releaseRenderResources, &NRenderServices::ReleaseRenderResources); }
    void ClearTextureBindings() override { Do(clearTextureBindings, &NRenderServices::ClearTextureBindings); }
    void AppendEngineHandlers() override { Do(appendEngineHandlers, &NRenderServices::AppendEngineHandlers); }
    void Teardown() override { Do(teardown, &NRenderServices::Teardown); }

    std::function<void(const char*)> loadRenderPath;
    std::function<void()> renderPasses;
    // An array parameter is really a pointer, so the field takes const uint8_t* to match
    // SetFinalClearColor. Copy the four bytes during the call; the pointer belongs to the caller.
    std::function<void(const uint8_t*)> setFinalClearColor;
    std::function<void(float, bool)> selectFinalPassTechnique;
    std::function<void(bool)> applyHighPerfPasses;
    std::function<void(float, float, float, float)> setFinalPassViewport;
    std::function<NRenderObject*()> detachPreHUDMaterial;
    // Not tied to detachPreHUDMaterial: to check that a detached quad is attached again, have that
    // function return a known pointer and compare it with the first argument here.
    std::function<void(NRenderObject*, NMaterial*)> attachPreHUDMaterial;
    std::function<void()> dumpRenderStates;
    std::function<void()> releaseRenderResources;
    std::function<void()> clearTextureBindings;
    std::function<void()> appendEngineHandlers;
    std::function<void()> teardown;
};

// Everything falls back to null, as nothing can be built without the subsystem. A set function
// runs on each call, so it decides whether callers share one object or get a new one each time;
// the fake caches none.
class FakeMaterials final : public FakeService<NEngineMaterialServices, FakeMaterials>
{
public:
    NMaterial* CreatePreHUDPassMaterial() override
    {
        return Answer(createPreHUDPassMaterial, &NEngineMaterialServices::CreatePreHUDPassMaterial, nullptr);
    }
    NMaterial* CreateDepthBackdropMaterial() override
    {
        return Answer(createDepthBackdropMaterial, &NEngineMaterialServices::CreateDepthBackdropMaterial, nullptr);
    }
    NMesh* CreateDepthBackdropQuad() override
    {
        return Answer(createDepthBackdropQuad, &NEngineMaterialServices::CreateDepthBackdropQuad, nullptr);
    }
    NMaterial* CreateMenuUnderlayMaterial() override
    {
        return Answer(createMenuUnderlayMaterial, &NEngineMaterialServices::CreateMenuUnderlayMaterial, nullptr);
    }

    std::function<NMaterial*()> createPreHUDPassMaterial;
    std::function<NMaterial*()> createDepthBackdropMaterial;
    std::function<NMesh*()> createDepthBackdropQuad;
    std::function<NMaterial*()> createMenuUnderlayMaterial;
};

// Loading does nothing and no glyph set exists by default, so code that looks for a family takes
// its not-found path unless hasGlyphSet is set.
class FakeAssets final : public FakeService<NEngineAssetServices, FakeAssets>
{
public:
    void SetGlyphSetAlias(NHashedString glyphSet) override
    {
        Do(setGlyphSetAlias, &NEngineAssetServices::SetGlyphSetAlias, glyphSet);
    }
    bool HasGlyphSet(NHashedString family) override
    {
        return Answer(hasGlyphSet, &NEngineAssetServices::HasGlyphSet, false, family);
    }
    void PreLoad() override { Do(preLoad, &NEngineAssetServices::PreLoad); }
    void Load() override { Do(load, &NEngineAssetServices::Load); }
    void Release() override { Do(release, &NEngineAssetServices::Release); }
    NCamera* CreateCamera(float fieldOfView, float aspect, float nearZ, float farZ) override
    {
        return Answer(createCamera, &NEngineAssetServices::CreateCamera, nullptr, fieldOfView, aspect, nearZ, farZ);
    }
    void DestroyCamera(NCamera* camera) override { Do(destroyCamera, &NEngineAssetServices::DestroyCamera, camera); }
    void DrawOverlayText(int line, const char* text, const uint8_t rgba[4]) override
    {
        Do(drawOverlayText, &NEngineAssetServices::DrawOverlayText, line, text, rgba);
    }

    std::function<void(NHashedString)> setGlyphSetAlias;
    std::function<bool(NHashedString)> hasGlyphSet;
    std::function<void()> preLoad;
    std::function<void()> load;
    std::function<void()> release;
    // Set destroyCamera along with this when a service is wrapped, or that service is asked to
    // destroy a camera it did not make. Unwrapped, an unset destroyCamera frees nothing and the
    // camera stays the test's to release.
    std::function<NCamera*(float, float, float, float)> createCamera;
    std::function<void(NCamera*)> destroyCamera;
    // Gets the line, the text and a pointer to four colour bytes. Text and bytes are the caller's,
    // so a test that compares them later must copy both.
    std::function<void(int, const char*, const uint8_t*)> drawOverlayText;
};

// Neither method returns a value. Unset and unwrapped, SetFov is dropped and ViewProjection leaves
// the matrix as the caller had it, so a test that reads the matrix must fill it through
// viewProjection.
class FakeCameras final : public FakeService<NCameraServices, FakeCameras>
{
public:
    void SetFov(NCamera* camera, float degrees) override { Do(setFov, &NCameraServices::SetFov, camera, degrees); }
    void ViewProjection(NCamera* camera, NMatrix& out) override
    {
        Do(viewProjection, &NCameraServices::ViewProjection, camera, out);
    }

    std::function<void(NCamera*, float)> setFov;
    std::function<void(NCamera*, NMatrix&)> viewProjection;
};

// Entities count as alive and belong to no class by default. MarkDead does not make IsDead true; a
// test that follows an entity's life keeps that state itself, for example in a set of pointers
// shared by both functions.
class FakeEntities final : public FakeService<NEntityLifecycleServices, FakeEntities>
{
public:
    bool IsDead(NEntity* entity) override { return Answer(isDead, &NEntityLifecycleServices::IsDead, false, entity); }
    void ReleaseLinks(NEntity* entity) override { Do(releaseLinks, &NEntityLifecycleServices::ReleaseLinks, entity); }
    void Delete(NEntity* entity) override { Do(deleteEntity, &NEntityLifecycleServices::Delete, entity); }
    void MarkDead(NEntity* entity) override { Do(markDead, &NEntityLifecycleServices::MarkDead, entity); }
    void SetVisible(NEntity* entity, bool visible) override
    {
        Do(setVisible, &NEntityLifecycleServices::SetVisible, entity, visible);
    }
    bool IsA(NEntity* entity, NHashedString classId) override
    {
        return Answer(isA, &NEntityLifecycleServices::IsA, false, entity, classId);
    }

    std::function<bool(NEntity*)> isDead;
    std::function<void(NEntity*)> releaseLinks;
    // Named deleteEntity because delete is a keyword. Unset and unwrapped, Delete frees nothing,
    // so an entity the test made stays its own to destroy.
    std::function<void(NEntity*)> deleteEntity;
    std::function<void(NEntity*)> markDead;
    std::function<void(NEntity*, bool)> setVisible;
    std::function<bool(NEntity*, NHashedString)> isA;
};
