#pragma once
// Stand-ins for the application's service entries. Each answers a call with
// the function the test set for it, else with the service it wraps (a real one
// whose single answer the test replaces), else with what a program without the
// subsystem gets. Install with Use(): it clears what an earlier test set.

#include "app/NAudioService.h"
#include "app/NCameraService.h"
#include "app/NCinematicService.h"
#include "app/NConsoleService.h"
#include "app/NControlService.h"
#include "app/NControllerService.h"
#include "app/NEngineAssetService.h"
#include "app/NEngineMaterials.h"
#include "app/NEntityService.h"
#include "app/NInputService.h"
#include "app/NKeyService.h"
#include "app/NLocalizationService.h"
#include "app/NMenuService.h"
#include "app/NRecorderService.h"
#include "app/NRenderService.h"

#include <functional>
#include <type_traits>
#include <utility>

template <class Service, class Self>
class FakeService : public Service
{
public:
    // Clears what was set and wraps inner (null: none); returns the fake.
    Self* Use(Service* inner = nullptr)
    {
        if (inner == this)
            inner = mInner;
        Self& self = static_cast<Self&>(*this);
        self = Self();
        mInner = inner;
        return &self;
    }

protected:
    template <class R, class... Args, class... Given>
    R Answer(const std::function<R(Args...)>& set, R (Service::*method)(Args...), std::type_identity_t<R> fallback,
             Given&&... args)
    {
        if (set)
            return set(std::forward<Given>(args)...);
        return mInner ? (mInner->*method)(std::forward<Given>(args)...) : fallback;
    }

    template <class... Args, class... Given>
    void Do(const std::function<void(Args...)>& set, void (Service::*method)(Args...), Given&&... args)
    {
        if (set)
            set(std::forward<Given>(args)...);
        else if (mInner)
            (mInner->*method)(std::forward<Given>(args)...);
    }

private:
    Service* mInner = nullptr;
};

class FakeMenus final : public FakeService<NMenuService, FakeMenus>
{
public:
    int32_t BlockingCount() override { return Answer(blockingCount, &NMenuService::BlockingCount, 0); }
    void Update(float engineTime) override { Do(update, &NMenuService::Update, engineTime); }
    void HandleInput() override { Do(handleInput, &NMenuService::HandleInput); }
    void DestroyAll() override { Do(destroyAll, &NMenuService::DestroyAll); }
    bool OpenTitle() override { return Answer(openTitle, &NMenuService::OpenTitle, false); }
    bool OpenPause() override { return Answer(openPause, &NMenuService::OpenPause, false); }
    uint32_t OpacityColor() override { return Answer(opacityColor, &NMenuService::OpacityColor, 0xFFFFFFFFu); }
    float SlideOffset() override { return Answer(slideOffset, &NMenuService::SlideOffset, 0); }
    void AdjustOffset(MenuOffset which, float& offset) override
    {
        Do(adjustOffset, &NMenuService::AdjustOffset, which, offset);
    }
    float BackdropOpacity() override { return Answer(backdropOpacity, &NMenuService::BackdropOpacity, 0); }
    void Teardown() override { Do(teardown, &NMenuService::Teardown); }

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

class FakeCinematics final : public FakeService<NCinematicService, FakeCinematics>
{
public:
    NTask* CreateLogoSplash() override
    {
        return Answer(createLogoSplash, &NCinematicService::CreateLogoSplash, nullptr);
    }
    NTask* CreateLeadIn() override { return Answer(createLeadIn, &NCinematicService::CreateLeadIn, nullptr); }
    void SetDuration(NTask* cinematic, float seconds) override
    {
        Do(setDuration, &NCinematicService::SetDuration, cinematic, seconds);
    }

    std::function<NTask*()> createLogoSplash;
    std::function<NTask*()> createLeadIn;
    std::function<void(NTask*, float)> setDuration;
};

class FakeConsole final : public FakeService<NConsoleService, FakeConsole>
{
public:
    bool IsOpen() override { return Answer(isOpen, &NConsoleService::IsOpen, false); }
    void Toggle() override { Do(toggle, &NConsoleService::Toggle); }
    void Draw() override { Do(draw, &NConsoleService::Draw); }
    void Init() override { Do(init, &NConsoleService::Init); }
    void LoadMemory(const char* path) override { Do(loadMemory, &NConsoleService::LoadMemory, path); }
    void SaveMemory(const char* path) override { Do(saveMemory, &NConsoleService::SaveMemory, path); }
    void RegisterCommands() override { Do(registerCommands, &NConsoleService::RegisterCommands); }
    void RunCommandLine(const char* commandLine, int pass) override
    {
        Do(runCommandLine, &NConsoleService::RunCommandLine, commandLine, pass);
    }

    std::function<bool()> isOpen;
    std::function<void()> toggle;
    std::function<void()> draw;
    std::function<void()> init;
    std::function<void(const char*)> loadMemory;
    std::function<void(const char*)> saveMemory;
    std::function<void()> registerCommands;
    std::function<void(const char*, int)> runCommandLine;
};

class FakeInput final : public FakeService<NInputService, FakeInput>
{
public:
    void Init() override { Do(init, &NInputService::Init); }
    void Deinit() override { Do(deinit, &NInputService::Deinit); }
    void Frame(float engineDelta) override { Do(frame, &NInputService::Frame, engineDelta); }
    void Settle() override { Do(settle, &NInputService::Settle); }
    void SetMouseSettings(float scale, float acceleration, float pivot) override
    {
        Do(setMouseSettings, &NInputService::SetMouseSettings, scale, acceleration, pivot);
    }
    void SetPaused(bool paused) override { Do(setPaused, &NInputService::SetPaused, paused); }
    void FocusGained() override { Do(focusGained, &NInputService::FocusGained); }
    void RaiseMouseOverride() override { Do(raiseMouseOverride, &NInputService::RaiseMouseOverride); }
    void Teardown() override { Do(teardown, &NInputService::Teardown); }

    std::function<void()> init;
    std::function<void()> deinit;
    std::function<void(float)> frame;
    std::function<void()> settle;
    std::function<void(float, float, float)> setMouseSettings;
    std::function<void(bool)> setPaused;
    std::function<void()> focusGained;
    std::function<void()> raiseMouseOverride;
    std::function<void()> teardown;
};

class FakeControllers final : public FakeService<NControllerService, FakeControllers>
{
public:
    void OpenDevices() override { Do(openDevices, &NControllerService::OpenDevices); }
    void SelectByName(const char* name, bool& notFound) override
    {
        Do(selectByName, &NControllerService::SelectByName, name, notFound);
    }
    void SelectFirst() override { Do(selectFirst, &NControllerService::SelectFirst); }
    void ResetDeviceNameCallbacks() override
    {
        Do(resetDeviceNameCallbacks, &NControllerService::ResetDeviceNameCallbacks);
    }
    NHashedString SelectedName() override
    {
        return Answer(selectedName, &NControllerService::SelectedName, gNullNameId);
    }
    void ResolveGlyphSetFamily(NHashedString& family) override
    {
        Do(resolveGlyphSetFamily, &NControllerService::ResolveGlyphSetFamily, family);
    }
    bool IsKeyboardMouse() override { return Answer(isKeyboardMouse, &NControllerService::IsKeyboardMouse, false); }

    std::function<void()> openDevices;
    std::function<void(const char*, bool&)> selectByName;
    std::function<void()> selectFirst;
    std::function<void()> resetDeviceNameCallbacks;
    std::function<NHashedString()> selectedName;
    std::function<void(NHashedString&)> resolveGlyphSetFamily;
    std::function<bool()> isKeyboardMouse;
};

class FakeKeys final : public FakeService<NKeyService, FakeKeys>
{
public:
    bool Pressed(int scancode) override { return Answer(pressed, &NKeyService::Pressed, false, scancode); }
    bool Held(int scancode) override { return Answer(held, &NKeyService::Held, false, scancode); }
    NKeyRepeatState* RepeatState() override { return Answer(repeatState, &NKeyService::RepeatState, nullptr); }
    int TypeFromKeys(char* out, int limit) override
    {
        return Answer(typeFromKeys, &NKeyService::TypeFromKeys, 0, out, limit);
    }
    void DropKeys() override { Do(dropKeys, &NKeyService::DropKeys); }

    std::function<bool(int)> pressed;
    std::function<bool(int)> held;
    std::function<NKeyRepeatState*()> repeatState;
    std::function<int(char*, int)> typeFromKeys;
    std::function<void()> dropKeys;
};

class FakeControls final : public FakeService<NControlService, FakeControls>
{
public:
    void Update(float delta, float time, int phase) override
    {
        Do(update, &NControlService::Update, delta, time, phase);
    }
    bool Pressed(const char* group, const char* control) override
    {
        return Answer(pressed, &NControlService::Pressed, false, group, control);
    }
    void CreateControls() override { Do(createControls, &NControlService::CreateControls); }
    void BindDefaults() override { Do(bindDefaults, &NControlService::BindDefaults); }
    const char* BindingsFileName() override
    {
        return Answer(bindingsFileName, &NControlService::BindingsFileName, "ControlBindings.bnd");
    }
    void LoadBindings(const char* path) override { Do(loadBindings, &NControlService::LoadBindings, path); }
    void WriteBindings(const char* path) override { Do(writeBindings, &NControlService::WriteBindings, path); }

    std::function<void(float, float, int)> update;
    std::function<bool(const char*, const char*)> pressed;
    std::function<void()> createControls;
    std::function<void()> bindDefaults;
    std::function<const char*()> bindingsFileName;
    std::function<void(const char*)> loadBindings;
    std::function<void(const char*)> writeBindings;
};

class FakeRecorder final : public FakeService<NRecorderService, FakeRecorder>
{
public:
    bool Active(float* outStep) override { return Answer(active, &NRecorderService::Active, false, outStep); }
    int32_t Mode() override { return Answer(mode, &NRecorderService::Mode, 0); }
    void SetStep(float step) override { Do(setStep, &NRecorderService::SetStep, step); }
    void ToggleRecording() override { Do(toggleRecording, &NRecorderService::ToggleRecording); }
    void TogglePlayback() override { Do(togglePlayback, &NRecorderService::TogglePlayback); }

    std::function<bool(float*)> active;
    std::function<int32_t()> mode;
    std::function<void(float)> setStep;
    std::function<void()> toggleRecording;
    std::function<void()> togglePlayback;
};

class FakeAudio final : public FakeService<NAudioService, FakeAudio>
{
public:
    void Init(float masterVolume, float streamLength, float streamUpdatePercent, float streamWriteDelay,
              bool muteWhenUnfocused) override
    {
        Do(init, &NAudioService::Init, masterVolume, streamLength, streamUpdatePercent, streamWriteDelay,
           muteWhenUnfocused);
    }
    bool Started() override { return Answer(started, &NAudioService::Started, false); }
    void SetMasterVolume(float volume) override { Do(setMasterVolume, &NAudioService::SetMasterVolume, volume); }
    void SetBusVolume(NHashedString bus, float volume) override
    {
        Do(setBusVolume, &NAudioService::SetBusVolume, bus, volume);
    }
    void SetStreamWriteDelay(float seconds) override
    {
        Do(setStreamWriteDelay, &NAudioService::SetStreamWriteDelay, seconds);
    }
    void CreateBus(NHashedString bus) override { Do(createBus, &NAudioService::CreateBus, bus); }
    void ReleaseAllSounds() override { Do(releaseAllSounds, &NAudioService::ReleaseAllSounds); }
    void StopThread() override { Do(stopThread, &NAudioService::StopThread); }
    void Teardown() override { Do(teardown, &NAudioService::Teardown); }

    std::function<void(float, float, float, float, bool)> init;
    std::function<bool()> started;
    std::function<void(float)> setMasterVolume;
    std::function<void(NHashedString, float)> setBusVolume;
    std::function<void(float)> setStreamWriteDelay;
    std::function<void(NHashedString)> createBus;
    std::function<void()> releaseAllSounds;
    std::function<void()> stopThread;
    std::function<void()> teardown;
};

class FakeLocalization final : public FakeService<NLocalizationService, FakeLocalization>
{
public:
    void AddLanguage(const char* language, const char* prefix) override
    {
        Do(addLanguage, &NLocalizationService::AddLanguage, language, prefix);
    }
    void AddStringFile(const char* fileName) override
    {
        Do(addStringFile, &NLocalizationService::AddStringFile, fileName);
    }
    void SetDefaultPath(bool critical) override { Do(setDefaultPath, &NLocalizationService::SetDefaultPath, critical); }
    void SetLocalizedPath(const char* language, bool critical) override
    {
        Do(setLocalizedPath, &NLocalizationService::SetLocalizedPath, language, critical);
    }
    void SetTestFlag(bool on) override { Do(setTestFlag, &NLocalizationService::SetTestFlag, on); }
    NString GetString(const char* file, const char* section, const char* key) override
    {
        return Answer(getString, &NLocalizationService::GetString, NString(key), file, section, key);
    }
    void Teardown() override { Do(teardown, &NLocalizationService::Teardown); }

    std::function<void(const char*, const char*)> addLanguage;
    std::function<void(const char*)> addStringFile;
    std::function<void(bool)> setDefaultPath;
    std::function<void(const char*, bool)> setLocalizedPath;
    std::function<void(bool)> setTestFlag;
    std::function<NString(const char*, const char*, const char*)> getString;
    std::function<void()> teardown;
};

class FakeRender final : public FakeService<NRenderService, FakeRender>
{
public:
    void LoadRenderPath(const char* fileName) override
    {
        Do(loadRenderPath, &NRenderService::LoadRenderPath, fileName);
    }
    void RenderPasses() override { Do(renderPasses, &NRenderService::RenderPasses); }
    void SetFinalClearColor(const uint8_t rgba[4]) override
    {
        Do(setFinalClearColor, &NRenderService::SetFinalClearColor, rgba);
    }
    void SelectFinalPassTechnique(float brightness, bool highPerfMode) override
    {
        Do(selectFinalPassTechnique, &NRenderService::SelectFinalPassTechnique, brightness, highPerfMode);
    }
    void ApplyHighPerfPasses(bool highPerfMode) override
    {
        Do(applyHighPerfPasses, &NRenderService::ApplyHighPerfPasses, highPerfMode);
    }
    void SetFinalPassViewport(float x, float y, float width, float height) override
    {
        Do(setFinalPassViewport, &NRenderService::SetFinalPassViewport, x, y, width, height);
    }
    NRenderObject* DetachPreHUDMaterial() override
    {
        return Answer(detachPreHUDMaterial, &NRenderService::DetachPreHUDMaterial, nullptr);
    }
    void AttachPreHUDMaterial(NRenderObject* quad, NMaterial* material) override
    {
        Do(attachPreHUDMaterial, &NRenderService::AttachPreHUDMaterial, quad, material);
    }
    void DumpRenderStates() override { Do(dumpRenderStates, &NRenderService::DumpRenderStates); }
    void ReleaseRenderResources() override { Do(releaseRenderResources, &NRenderService::ReleaseRenderResources); }
    void ClearTextureBindings() override { Do(clearTextureBindings, &NRenderService::ClearTextureBindings); }
    void AppendEngineHandlers() override { Do(appendEngineHandlers, &NRenderService::AppendEngineHandlers); }
    void Teardown() override { Do(teardown, &NRenderService::Teardown); }

    std::function<void(const char*)> loadRenderPath;
    std::function<void()> renderPasses;
    std::function<void(const uint8_t*)> setFinalClearColor;
    std::function<void(float, bool)> selectFinalPassTechnique;
    std::function<void(bool)> applyHighPerfPasses;
    std::function<void(float, float, float, float)> setFinalPassViewport;
    std::function<NRenderObject*()> detachPreHUDMaterial;
    std::function<void(NRenderObject*, NMaterial*)> attachPreHUDMaterial;
    std::function<void()> dumpRenderStates;
    std::function<void()> releaseRenderResources;
    std::function<void()> clearTextureBindings;
    std::function<void()> appendEngineHandlers;
    std::function<void()> teardown;
};

class FakeMaterials final : public FakeService<NEngineMaterials, FakeMaterials>
{
public:
    NMaterial* CreatePreHUDPassMaterial() override
    {
        return Answer(createPreHUDPassMaterial, &NEngineMaterials::CreatePreHUDPassMaterial, nullptr);
    }
    NMaterial* CreateDepthBackdropMaterial() override
    {
        return Answer(createDepthBackdropMaterial, &NEngineMaterials::CreateDepthBackdropMaterial, nullptr);
    }
    NMesh* CreateDepthBackdropQuad() override
    {
        return Answer(createDepthBackdropQuad, &NEngineMaterials::CreateDepthBackdropQuad, nullptr);
    }
    NMaterial* CreateMenuUnderlayMaterial() override
    {
        return Answer(createMenuUnderlayMaterial, &NEngineMaterials::CreateMenuUnderlayMaterial, nullptr);
    }

    std::function<NMaterial*()> createPreHUDPassMaterial;
    std::function<NMaterial*()> createDepthBackdropMaterial;
    std::function<NMesh*()> createDepthBackdropQuad;
    std::function<NMaterial*()> createMenuUnderlayMaterial;
};

class FakeAssets final : public FakeService<NEngineAssetService, FakeAssets>
{
public:
    void SetGlyphSetAlias(NHashedString glyphSet) override
    {
        Do(setGlyphSetAlias, &NEngineAssetService::SetGlyphSetAlias, glyphSet);
    }
    void PreLoad() override { Do(preLoad, &NEngineAssetService::PreLoad); }
    void Load() override { Do(load, &NEngineAssetService::Load); }
    void Release() override { Do(release, &NEngineAssetService::Release); }
    NCamera* CreateCamera(float fieldOfView, float aspect, float nearZ, float farZ) override
    {
        return Answer(createCamera, &NEngineAssetService::CreateCamera, nullptr, fieldOfView, aspect, nearZ, farZ);
    }
    void DestroyCamera(NCamera* camera) override { Do(destroyCamera, &NEngineAssetService::DestroyCamera, camera); }
    void DrawOverlayText(int line, const char* text, const uint8_t rgba[4]) override
    {
        Do(drawOverlayText, &NEngineAssetService::DrawOverlayText, line, text, rgba);
    }

    std::function<void(NHashedString)> setGlyphSetAlias;
    std::function<void()> preLoad;
    std::function<void()> load;
    std::function<void()> release;
    std::function<NCamera*(float, float, float, float)> createCamera;
    std::function<void(NCamera*)> destroyCamera;
    std::function<void(int, const char*, const uint8_t*)> drawOverlayText;
};

class FakeCameras final : public FakeService<NCameraService, FakeCameras>
{
public:
    void SetFov(NCamera* camera, float degrees) override { Do(setFov, &NCameraService::SetFov, camera, degrees); }
    void ViewProjection(NCamera* camera, NMatrix& out) override
    {
        Do(viewProjection, &NCameraService::ViewProjection, camera, out);
    }

    std::function<void(NCamera*, float)> setFov;
    std::function<void(NCamera*, NMatrix&)> viewProjection;
};

class FakeEntities final : public FakeService<NEntityService, FakeEntities>
{
public:
    bool IsDead(NEntity* entity) override { return Answer(isDead, &NEntityService::IsDead, false, entity); }
    void ReleaseLinks(NEntity* entity) override { Do(releaseLinks, &NEntityService::ReleaseLinks, entity); }
    void Delete(NEntity* entity) override { Do(deleteEntity, &NEntityService::Delete, entity); }
    void MarkDead(NEntity* entity) override { Do(markDead, &NEntityService::MarkDead, entity); }
    void SetVisible(NEntity* entity, bool visible) override
    {
        Do(setVisible, &NEntityService::SetVisible, entity, visible);
    }
    bool IsA(NEntity* entity, NHashedString classId) override
    {
        return Answer(isA, &NEntityService::IsA, false, entity, classId);
    }

    std::function<bool(NEntity*)> isDead;
    std::function<void(NEntity*)> releaseLinks;
    std::function<void(NEntity*)> deleteEntity;
    std::function<void(NEntity*)> markDead;
    std::function<void(NEntity*, bool)> setVisible;
    std::function<bool(NEntity*, NHashedString)> isA;
};
