#include "input/NInputSystem.h"

#include "app/NBaseGame.h"
#include "app/NConsoleCommands.h"
#include "input/EngineControls.h"
#include "input/NControlMgr.h"
#include "input/NDeviceTranslations.h"
#include "input/NInputHandler.h"
#include "input/NInputRecorder.h"

namespace
{
NInputSystem* gInstalled = nullptr;

NHashedString Id(const char* text)
{
    return NHashedString::FromText(text);
}

NInputHandler* Handler()
{
    return NInputHandler::GetInstance();
}

void InputInit()
{
    Handler()->BuildKeyTextTable();
}

void InputOpenDevices()
{
    Handler()->InitInputDevices();
}

void SelectControllerByName(const char* name, bool& notFound)
{
    Handler()->SelectJoystickByName(name, notFound);
}

void SelectFirstController()
{
    Handler()->SelectPreferredController();
}

NString DeviceTextCallback(const NString&, NHashedString kindId)
{
    const NAppServices& services = gInstalled->GetApp().GetServices();
    const char* key = kindId.GetText() ? kindId.GetText() : "";
    return services.locGetString ? services.locGetString("Input", "Devices", key) : NString(key);
}

void ResetDeviceNameCallbacks()
{
    LocalizeCallbackListClear();
    LocalizeCallbackListAdd(&DeviceTextCallback);
}

void InputDeinit()
{
    NInputHandler::DestroyInstance();
}

void InputFrame(float delta)
{
    Handler()->Frame(delta);
}

void SettleInput()
{
    Handler()->Poll(0.0f);
    Handler()->Poll(0.0f);
    NControlMgr::GetInstance()->UpdateInputKind();
}

void ControlsUpdate(float delta, float time, int phase)
{
    NControlMgr::GetInstance()->Update(delta, time, phase);
}

bool ControlPressed(const char* group, const char* control)
{
    return NControlMgr::GetInstance()->IsPressed(Id(group), Id(control), 0.5f);
}

bool KeyPressed(int scancode)
{
    return Handler()->IsKeyPressed(Handler()->KeyCodeOf(scancode));
}

bool KeyHeld(int scancode)
{
    return Handler()->IsKeyDown(Handler()->KeyCodeOf(scancode));
}

int TypeFromKeys(char* out, int limit)
{
    return Handler()->TypesFromKeys() ? Handler()->TypeFromKeys(out, limit) : 0;
}

NKeyRepeatState* KeyRepeatState()
{
    return &Handler()->GetRepeatState();
}

void SetMouseSettings(float scale, float acceleration, float pivot)
{
    Handler()->SetMouseSettings(scale, acceleration, pivot);
}

void SetInputPaused(bool paused)
{
    Handler()->SetPaused(paused);
}

void SetInputFocusGained()
{
    Handler()->SetFocusGained();
}

void RaiseMouseOverride()
{
    Handler()->RaiseMouseOverride();
}

bool InputKindIsKeyboardMouse()
{
    return NControlMgr::GetInstance()->GetActiveInputKind() == NControlBinding::kKeyboardMouse;
}

const char* ControlBindingsFileName()
{
    return Handler()->GetBindingsFileName();
}

void WriteControlBindings(const char* path)
{
    NControlMgr::GetInstance()->WriteBindings(path);
}

NHashedString SelectedControllerName()
{
    const NInputDeviceInfo* info = Handler()->GetSelectedDevice();
    return info ? info->mDeviceId : gNullNameId;
}

void ResolveGlyphSetFamily(NHashedString& family)
{
    Handler()->ResolveGlyphSetId(family);
}

bool RecorderActive(float* outStep)
{
    const NInputRecorder* recorder = NInputRecorder::GetInstance();
    if (recorder->GetMode() == NInputRecorder::kIdle)
        return false;
    if (outStep)
        *outStep = recorder->GetStartDelay() > 0 ? 0.0f : recorder->GetRecordStep();
    return true;
}

int32_t RecorderMode()
{
    return NInputRecorder::GetInstance()->GetMode();
}

void SetRecorderStep(float step)
{
    NInputRecorder::GetInstance()->SetRecordStep(step);
}

void ToggleRecording()
{
    NInputRecorder::GetInstance()->ToggleRecording();
}

void TogglePlayback()
{
    NInputRecorder::GetInstance()->TogglePlayback();
}

void TeardownInput()
{
    NInputRecorder::DestroyInstance();
    NControlMgr::DestroyInstance();
    NInputHandler::DestroyInstance();
    NDeviceTranslations::DestroyTable();
}

void SetUpDefaultBindings()
{
    gInstalled->GetApp().SetUpDefaultControlBindings();
}

void InputKindChanged()
{
    gInstalled->GetApp().UpdateCursorVisibility();
}

bool GetLocalizedString(const char* file, const char* section, const char* key, NString& out)
{
    const NAppServices& services = gInstalled->GetApp().GetServices();
    if (!services.locGetString)
        return false;
    out = services.locGetString(file, section, key);
    return true;
}

bool IsMenuBlocking()
{
    return gInstalled->GetApp().IsMenuBlocking();
}

void ClearDeviceTranslations()
{
    NDeviceTranslations::GetInstance()->ClearActiveDevice();
    NControlMgr::GetInstance()->ApplyDeviceTranslations();
}

void ExportDeviceTranslations()
{
    NDeviceTranslations::GetInstance()->Save();
}

// Fills the input entries, or clears them again.
void SetInputEntries(NAppServices& s, bool on)
{
    s.inputInit = on ? &InputInit : nullptr;
    s.inputOpenDevices = on ? &InputOpenDevices : nullptr;
    s.selectControllerByName = on ? &SelectControllerByName : nullptr;
    s.selectFirstController = on ? &SelectFirstController : nullptr;
    s.resetDeviceNameCallbacks = on ? &ResetDeviceNameCallbacks : nullptr;
    s.inputDeinit = on ? &InputDeinit : nullptr;
    s.inputFrame = on ? &InputFrame : nullptr;
    s.settleInput = on ? &SettleInput : nullptr;
    s.controlsUpdate = on ? &ControlsUpdate : nullptr;
    s.controlPressed = on ? &ControlPressed : nullptr;
    s.keyPressed = on ? &KeyPressed : nullptr;
    s.keyHeld = on ? &KeyHeld : nullptr;
    s.keyRepeatState = on ? &KeyRepeatState : nullptr;
    s.typeFromKeys = on ? &TypeFromKeys : nullptr;
    s.setMouseSettings = on ? &SetMouseSettings : nullptr;
    s.setInputPaused = on ? &SetInputPaused : nullptr;
    s.setInputFocusGained = on ? &SetInputFocusGained : nullptr;
    s.raiseMouseOverride = on ? &RaiseMouseOverride : nullptr;
    s.inputKindIsKeyboardMouse = on ? &InputKindIsKeyboardMouse : nullptr;
    s.createControls = on ? &CreateEngineControls : nullptr;
    s.bindDefaultControls = on ? &BindEngineDefaults : nullptr;
    s.controlBindingsFileName = on ? &ControlBindingsFileName : nullptr;
    s.loadControlBindings = on ? &LoadEngineControlBindings : nullptr;
    s.writeControlBindings = on ? &WriteControlBindings : nullptr;
    s.selectedControllerName = on ? &SelectedControllerName : nullptr;
    s.resolveGlyphSetFamily = on ? &ResolveGlyphSetFamily : nullptr;
    s.recorderActive = on ? &RecorderActive : nullptr;
    s.recorderMode = on ? &RecorderMode : nullptr;
    s.setRecorderStep = on ? &SetRecorderStep : nullptr;
    s.toggleRecording = on ? &ToggleRecording : nullptr;
    s.togglePlayback = on ? &TogglePlayback : nullptr;
    s.teardownInput = on ? &TeardownInput : nullptr;
}
} // namespace

NInputSystem::NInputSystem(NBaseGame& app, NInputDevices* devices) : mApp(app)
{
    gInstalled = this;
    NInputHandler::SetDevices(devices);
    SetInputEntries(app.GetServices(), true);
    NControlMgr::Hooks hooks;
    hooks.setUpDefaultBindings = &SetUpDefaultBindings;
    hooks.inputKindChanged = &InputKindChanged;
    hooks.getString = &GetLocalizedString;
    NControlMgr::SetHooks(hooks);
    NInputRecorder::SetMenuBlockingQuery(&IsMenuBlocking);
}

NInputSystem::~NInputSystem()
{
    SetInputEntries(mApp.GetServices(), false);
    NControlMgr::SetHooks(NControlMgr::Hooks());
    NInputRecorder::SetMenuBlockingQuery(nullptr);
    DestroyInputDeviceList();
    NInputHandler::SetDevices(nullptr);
    if (gInstalled == this)
        gInstalled = nullptr;
}

void NInputSystem::InstallConsoleCommands(NConsoleSubsystems& subsystems)
{
    subsystems.clearDeviceTranslations = &ClearDeviceTranslations;
    subsystems.exportDeviceTranslations = &ExportDeviceTranslations;
}
