/*
 * Connects the application's service table to the input singletons. The NInputSystem constructor
 * puts one shared object into the table's five input entries, and that object forwards calls to
 * the input handler, the control manager, the recorder or free functions. Calls the other way, for
 * localized text, default bindings, the cursor and the menu state, reach the application through
 * gInstalled. They use that pointer without a test, so they may run only while a system is
 * installed. The destructor takes the entries and hooks out again.
 */
#include "input/NInputSystem.h"

#include "app/NBaseGame.h"
#include "app/NConsoleCommands.h"
#include "input/ControlAppServices.h"
#include "input/EngineControls.h"
#include "input/NControlMgr.h"
#include "input/NDeviceTranslations.h"
#include "input/NInputHandler.h"
#include "input/NInputRecorder.h"

namespace
{
NInputSystem* gInstalled = nullptr;

// The input handler, the control registry and the recorder behind the
// application's service table.
class NEngineInput final : public NInputServices,
                           public NControllerServices,
                           public NKeyServices,
                           public NControlServices,
                           public NRecorderServices
{
public:
    void Init() override;
    void Deinit() override;
    void Frame(float delta) override;
    void Settle() override;
    void SetMouseSettings(float scale, float acceleration, float pivot) override;
    void SetPaused(bool paused) override;
    void FocusGained() override;
    void RaiseMouseOverride() override;
    void Teardown() override;

    void OpenDevices() override;
    void SelectByName(const char* name, bool& notFound) override;
    void SelectFirst() override;
    void ResetDeviceNameCallbacks() override;
    NHashedString SelectedName() override;
    void ResolveGlyphSetFamily(NHashedString& family) override;
    bool IsKeyboardMouse() override;

    bool Pressed(int scancode) override;
    bool Held(int scancode) override;
    int PressesWithAlt(int scancode) override;
    NKeyRepeatState* RepeatState() override;
    int TypeFromKeys(char* out, int limit) override;
    void DropKeys() override;
    bool IsConsoleKey(int scancode) override;

    void Update(float delta, float time, int phase) override;
    bool Pressed(NHashedString group, NHashedString control) override;
    void CreateControls() override { CreateEngineControls(); }
    void BindDefaults() override { BindEngineDefaults(); }
    const char* BindingsFileName() override;
    void LoadBindings(const char* path) override { LoadEngineControlBindings(path); }
    void WriteBindings(const char* path) override;

    bool Active(float* outStep) override;
    int32_t Mode() override;
    void SetStep(float step) override;
    void ToggleRecording() override;
    void TogglePlayback() override;
};

// Has no fields of its own: the state lives in the singletons it forwards to, so one static object
// can stand behind all five interfaces.
NEngineInput gEngineInput;

// Fetched anew for each call and not kept, because Deinit and Teardown destroy the instance.
NInputHandler* Handler()
{
    return NInputHandler::GetInstance();
}

const char* NEngineInput::BindingsFileName()
{
    return Handler()->GetBindingsFileName();
}

void NEngineInput::Init()
{
    Handler()->BuildKeyTextTable();
}

void NEngineInput::OpenDevices()
{
    Handler()->InitInputDevices();
}

void NEngineInput::SelectByName(const char* name, bool& notFound)
{
    Handler()->SelectJoystickByName(name, notFound);
}

void NEngineInput::SelectFirst()
{
    Handler()->SelectPreferredController();
}

// Without a localization service the id's own text stands in for the device name. A null text
// pointer is replaced before an NString is made from it.
NString DeviceTextCallback(const NString&, NHashedString kindId)
{
    NLocalizationServices* localization = gInstalled->GetApp().GetServices().localization;
    return localization ? localization->GetString(FixedName<"Input">(), FixedName<"Devices">(), kindId)
                        : NString(kindId.GetText() ? kindId.GetText() : "");
}

void NEngineInput::ResetDeviceNameCallbacks()
{
    // Cleared first, so that calling this again does not add the callback a second time.
    LocalizeCallbackListClear();
    LocalizeCallbackListAdd(&DeviceTextCallback);
}

// Ends the handler alone; the control manager, the recorder and the translation table last until
// Teardown.
void NEngineInput::Deinit()
{
    NInputHandler::DestroyInstance();
}

void NEngineInput::Frame(float delta)
{
    Handler()->Frame(delta);
}

void NEngineInput::Settle()
{
    // Both polls pass zero elapsed time. The input kind is updated after them, so that it is
    // judged on what they read.
    Handler()->Poll(0.0f);
    Handler()->Poll(0.0f);
    NControlMgr::GetInstance()->UpdateInputKind();
}

void NEngineInput::Update(float delta, float time, int phase)
{
    NControlMgr::GetInstance()->Update(delta, time, phase);
}

bool NEngineInput::Pressed(NHashedString group, NHashedString control)
{
    return NControlMgr::GetInstance()->IsPressed(group, control, 0.5f);
}

bool NEngineInput::Pressed(int scancode)
{
    // Callers pass scancodes while the handler's key queries take its own key codes, so the code
    // is converted first, as in Held and PressesWithAlt.
    return Handler()->IsKeyPressed(Handler()->KeyCodeOf(scancode));
}

bool NEngineInput::Held(int scancode)
{
    return Handler()->IsKeyDown(Handler()->KeyCodeOf(scancode));
}

int NEngineInput::PressesWithAlt(int scancode)
{
    return Handler()->CountPressesWithAlt(Handler()->KeyCodeOf(scancode));
}

int NEngineInput::TypeFromKeys(char* out, int limit)
{
    // Gives 0 and leaves the buffer alone while the handler does not type from keys. The filter
    // handed over is the free IsConsoleKey, which takes key codes, unlike the member of that name.
    return Handler()->TypesFromKeys() ? Handler()->TypeFromKeys(out, limit, true, &::IsConsoleKey) : 0;
}

bool NEngineInput::IsConsoleKey(int scancode)
{
    // The leading colons pick the free function. Without them the member would call itself without
    // end.
    return ::IsConsoleKey(Handler()->KeyCodeOf(scancode));
}

void NEngineInput::DropKeys()
{
    // The handler drops its keys before the controls are told to rest the dropped ones.
    Handler()->DropKeys();
    NControlMgr::GetInstance()->RestDroppedKeys();
}

NKeyRepeatState* NEngineInput::RepeatState()
{
    return &Handler()->GetRepeatState();
}

void NEngineInput::SetMouseSettings(float scale, float acceleration, float pivot)
{
    Handler()->SetMouseSettings(scale, acceleration, pivot);
}

void NEngineInput::SetPaused(bool paused)
{
    Handler()->SetPaused(paused);
}

void NEngineInput::FocusGained()
{
    Handler()->SetFocusGained();
}

void NEngineInput::RaiseMouseOverride()
{
    Handler()->RaiseMouseOverride();
}

bool NEngineInput::IsKeyboardMouse()
{
    return NControlMgr::GetInstance()->GetActiveInputKind() == NControlBinding::kKeyboardMouse;
}

void NEngineInput::WriteBindings(const char* path)
{
    NControlMgr::GetInstance()->WriteBindings(path);
}

NHashedString NEngineInput::SelectedName()
{
    // Null while no device is selected, which becomes the null name.
    const NInputDeviceInfo* info = Handler()->GetSelectedDevice();
    return info ? info->mDeviceId : gNullNameId;
}

void NEngineInput::ResolveGlyphSetFamily(NHashedString& family)
{
    Handler()->ResolveGlyphSetId(family);
}

// The step is written only when the result is true, and the caller may pass null for it. With a
// record step of 0.02 it is 0 while the start delay runs and 0.02 afterwards.
bool NEngineInput::Active(float* outStep)
{
    const NInputRecorder* recorder = NInputRecorder::GetInstance();
    if (recorder->GetMode() == NInputRecorder::kIdle)
        return false;
    if (outStep)
        *outStep = recorder->GetStartDelay() > 0 ? 0.0f : recorder->GetRecordStep();
    return true;
}

int32_t NEngineInput::Mode()
{
    return NInputRecorder::GetInstance()->GetMode();
}

void NEngineInput::SetStep(float step)
{
    NInputRecorder::GetInstance()->SetRecordStep(step);
}

void NEngineInput::ToggleRecording()
{
    NInputRecorder::GetInstance()->ToggleRecording();
}

void NEngineInput::TogglePlayback()
{
    NInputRecorder::GetInstance()->TogglePlayback();
}

void NEngineInput::Teardown()
{
    // The recorder goes first because its Tick calls the control manager.
    NInputRecorder::DestroyInstance();
    NControlMgr::DestroyInstance();
    NInputHandler::DestroyInstance();
    NDeviceTranslations::DestroyTable();
}

// The application behind the control registry.
class NControlApp final : public NControlAppServices
{
public:
    void SetUpDefaultBindings() override { gInstalled->GetApp().SetUpDefaultControlBindings(); }
    void InputKindChanged() override { gInstalled->GetApp().UpdateCursorVisibility(); }
    bool GetString(NHashedString file, NHashedString section, NHashedString key, NString& out) override
    {
        NLocalizationServices* localization = gInstalled->GetApp().GetServices().localization;
        // False means there is no localization service, and the output is left as it was. True
        // says that the lookup was made, not that a text was found.
        if (!localization)
            return false;
        out = localization->GetString(file, section, key);
        return true;
    }
};

NControlApp gControlApp;

bool IsMenuBlocking()
{
    return gInstalled->GetApp().IsMenuBlocking();
}

class NInputConsole final : public NInputConsoleServices
{
public:
    void ClearDeviceTranslations() override
    {
        // The active device is cleared before the translations are applied, so that the controls
        // do not take up the old rows again.
        NDeviceTranslations::GetInstance()->ClearActiveDevice();
        NControlMgr::GetInstance()->ApplyDeviceTranslations();
    }

    void ExportDeviceTranslations() override { NDeviceTranslations::GetInstance()->Save(); }
};

NInputConsole gInputConsole;

// Fills the input entries, or clears them again.
void SetInputEntries(NAppServices& s, bool on)
{
    // Each assignment converts the same object to the interface of that entry, so the stored
    // addresses can differ although one object is behind them.
    s.input = on ? &gEngineInput : nullptr;
    s.controllers = on ? &gEngineInput : nullptr;
    s.keys = on ? &gEngineInput : nullptr;
    s.controls = on ? &gEngineInput : nullptr;
    s.recorder = on ? &gEngineInput : nullptr;
}
} // namespace

NInputSystem::NInputSystem(NBaseGame& app, NInputDevices* devices) : mApp(app)
{
    // Set before the hooks below are registered, because they reach the application through it.
    gInstalled = this;
    NInputHandler::SetDevices(devices);
    SetInputEntries(app.GetServices(), true);
    SetControlAppServices(&gControlApp);
    NInputRecorder::SetMenuBlockingQuery(&IsMenuBlocking);
}

NInputSystem::~NInputSystem()
{
    // The entries and hooks are removed while gInstalled is still set, since a call through one of
    // the hooks would dereference it.
    SetInputEntries(mApp.GetServices(), false);
    SetControlAppServices(nullptr);
    NInputRecorder::SetMenuBlockingQuery(nullptr);
    // The device list is destroyed while the handler still has its devices set.
    DestroyInputDeviceList();
    NInputHandler::SetDevices(nullptr);
    // A system built after this one has already put itself here, and its pointer must survive.
    if (gInstalled == this)
        gInstalled = nullptr;
}

void NInputSystem::InstallConsoleCommands(NConsoleSubsystems& subsystems)
{
    // Points at a static object, so the receiver must not delete it.
    subsystems.input = &gInputConsole;
}
