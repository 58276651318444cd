#include "input/EngineControls.h"

#include "app/KeyCodes.h"
#include "core/TextFormat.h"
#include "data/NDefNode.h"
#include "input/NControlMgr.h"
#include "input/NDeviceTranslations.h"
#include "input/NInputHandler.h"

#include <initializer_list>

namespace
{
// Game-controller buttons of the default table.
enum : int32_t
{
    kPadA = 0,
    kPadB = 1,
    kPadStart = 6,
    kPadLeftShoulder = 9,
    kPadRightShoulder = 10,
    kPadUp = 11,
    kPadDown = 12,
    kPadLeft = 13,
    kPadRight = 14,
};

NHashedString Id(const char* text)
{
    return NHashedString::FromText(text);
}

void Bind(const char* group, const char* control, const NControlBinding& binding)
{
    NControlMgr::GetInstance()->Bind(Id(group), Id(control), binding);
}

// Keys and pad buttons are named by SDL's numbering and bound by the build's.
void BindKeys(const char* group, const char* control, std::initializer_list<int32_t> keys)
{
    const NInputHandler* handler = NInputHandler::GetInstance();
    for (int32_t key : keys)
    {
        const int32_t code = handler->KeyCodeOf(key);
        if (code > 0) // a key the build has no code for
            Bind(group, control, NControlBinding::MakeButton(NControlBinding::kKey, code));
    }
}

void BindPad(const char* group, const char* control, std::initializer_list<int32_t> buttons)
{
    const NInputHandler* handler = NInputHandler::GetInstance();
    for (int32_t button : buttons)
        Bind(group, control, NControlBinding::MakeButton(NControlBinding::kControllerButton, handler->PadButtonOf(button)));
}

void BindJoystick(const char* group, const char* control, std::initializer_list<int32_t> buttons)
{
    for (int32_t button : buttons)
        Bind(group, control, NControlBinding::MakeButton(NControlBinding::kJoystickButton, button));
}

void BindAxes(const char* group, const char* control, std::initializer_list<int32_t> codes, float direction)
{
    for (int32_t code : codes)
        Bind(group, control, NControlBinding::MakeAxis(code, direction));
}

void BindAccept(const char* group)
{
    BindKeys(group, "Accept", {kKeyReturn, kKeyKeypadEnter});
    BindPad(group, "Accept", {kPadA, kPadStart});
    BindJoystick(group, "Accept", {1, 9});
}

void BindCancelAndClick(const char* group)
{
    BindKeys(group, "Cancel", {kKeyEscape});
    BindPad(group, "Cancel", {kPadB});
    BindJoystick(group, "Cancel", {2});
    for (int32_t button : {0, 1, 2})
        Bind(group, "Click", NControlBinding::MakeButton(NControlBinding::kMouseButton, button));
}
} // namespace

void CreateEngineControls()
{
    NControlMgr* controls = NControlMgr::GetInstance();
    controls->AddGroup(Id("General"), true, false, true, false);
    controls->AddControl(Id("General"), Id("Pause"), false);

    controls->AddGroup(Id("Utility"), false, true, true, false);
    controls->AddControl(Id("Utility"), Id("OpenConsole"), false);
    controls->AddControl(Id("Utility"), Id("DeviceRecognition"), true);

    controls->AddGroup(Id("Menus"), false, false, true, false);
    for (const char* name : {"NavUp", "NavDown", "NavLeft", "NavRight", "NavNext", "Accept", "Cancel", "Click",
                             "PrevTab", "NextTab", "PageUp", "PageDown"})
        controls->AddControl(Id("Menus"), Id(name), false);

    controls->AddGroup(Id("VisOnly"), false, false, true, true);
    controls->AddControl(Id("VisOnly"), Id("PressStart"), true);

    controls->AddGroup(Id("GameTimeSubs"), false, false, false, true);
    for (const char* name : {"Accept", "Cancel", "Click"})
        controls->AddControl(Id("GameTimeSubs"), Id(name), true);

    for (const char* group : {"General", "Utility", "Menus", "VisOnly", "GameTimeSubs"})
    {
        if (NControlGroup* engineGroup = controls->GetGroup(Id(group)))
            engineGroup->mEngine = 1;
    }
}

bool IsConsoleKey(int32_t keyCode)
{
    const NControlMgr* controls = NControlMgr::GetInstance();
    return controls->IsKeyBound(Id("Utility"), Id("OpenConsole"), keyCode) ||
           controls->IsKeyBound(Id("General"), Id("Pause"), keyCode);
}

void BindEngineDefaults()
{
    // Any movement of the mouse, either stick, the hat or the main joystick
    // axes, in either direction.
    for (int32_t code : {1, 2, 34, 35, 36, 37, 4, 5, 11, 12, 18, 19, 7, 8, 14, 15, 21, 22, 32, 33})
    {
        Bind("Utility", "DeviceRecognition", NControlBinding::MakeAxis(code, 1.0f));
        Bind("Utility", "DeviceRecognition", NControlBinding::MakeAxis(code, -1.0f));
    }

    BindKeys("General", "Pause", {kKeyEscape});
    BindPad("General", "Pause", {kPadStart});
    BindJoystick("General", "Pause", {9});

    BindKeys("Utility", "OpenConsole", {kKeyGrave, kKeyLang5});

    BindKeys("Menus", "NavUp", {kKeyW, kKeyUp, kKeyKeypad8});
    BindPad("Menus", "NavUp", {kPadUp});
    BindAxes("Menus", "NavUp", {35, 33, 5}, -1.0f);
    BindKeys("Menus", "NavDown", {kKeyS, kKeyDown, kKeyKeypad2});
    BindPad("Menus", "NavDown", {kPadDown});
    BindAxes("Menus", "NavDown", {35, 33, 5}, 1.0f);
    BindKeys("Menus", "NavLeft", {kKeyA, kKeyLeft, kKeyKeypad4});
    BindPad("Menus", "NavLeft", {kPadLeft});
    BindAxes("Menus", "NavLeft", {34, 32, 4}, -1.0f);
    BindKeys("Menus", "NavRight", {kKeyD, kKeyRight, kKeyKeypad6});
    BindPad("Menus", "NavRight", {kPadRight});
    BindAxes("Menus", "NavRight", {34, 32, 4}, 1.0f);
    BindKeys("Menus", "NavNext", {kKeyTab});
    BindAccept("Menus");
    BindKeys("Menus", "PrevTab", {kKeyQ});
    BindPad("Menus", "PrevTab", {kPadLeftShoulder});
    BindJoystick("Menus", "PrevTab", {4});
    BindKeys("Menus", "NextTab", {kKeyE});
    BindPad("Menus", "NextTab", {kPadRightShoulder});
    BindJoystick("Menus", "NextTab", {5});
    BindKeys("Menus", "PageUp", {kKeyPageUp});
    BindAxes("Menus", "PageUp", {NControlBinding::kLeftTrigger}, 1.0f);
    BindJoystick("Menus", "PageUp", {6});
    BindKeys("Menus", "PageDown", {kKeyPageDown});
    BindAxes("Menus", "PageDown", {NControlBinding::kRightTrigger}, 1.0f);
    BindJoystick("Menus", "PageDown", {7});

    BindKeys("VisOnly", "PressStart", {kKeyReturn});
    BindPad("VisOnly", "PressStart", {kPadA});
    BindJoystick("VisOnly", "PressStart", {1});

    BindCancelAndClick("Menus");
    BindAccept("GameTimeSubs");
    BindCancelAndClick("GameTimeSubs");
}

void LoadEngineControlBindings(const char* path)
{
    NDefNode root;
    root.LoadFile(FormatTempString("%s.ndd", NInputHandler::GetInstance()->GetTranslationsName()));
    NDeviceTranslations::GetInstance()->Load(root);
    NControlMgr::GetInstance()->ReadBindings(path);
}
