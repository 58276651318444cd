/*
 * Declares the engine's control groups, gives them default bindings and loads the bindings kept in
 * a file. Everything goes into the one control registry, where a control is addressed by its group
 * and name together, so the names used for binding must match those used for creation. Keys and
 * pad buttons first pass through the input handler, which turns them into the build's codes. The
 * registry and the handler must therefore exist before any defaults are bound, and the controls
 * should be created first.
 */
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
    // These values follow SDL's game-controller button order and cannot be renumbered freely;
    // BindPad has the handler translate them.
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

void Bind(NHashedString group, NHashedString control, const NControlBinding& binding)
{
    NControlMgr::GetInstance()->Bind(group, control, binding);
}

// Keys and pad buttons are named by SDL's numbering and bound by the build's.
void BindKeys(NHashedString group, NHashedString control, std::initializer_list<int32_t> keys)
{
    const NInputHandler* handler = NInputHandler::GetInstance();
    for (int32_t key : keys)
    {
        // Skipping one key leaves the rest of the list in force: if one of OpenConsole's two keys
        // has no code, the other is still bound.
        const int32_t code = handler->KeyCodeOf(key);
        if (code > 0) // a key the build has no code for
            Bind(group, control, NControlBinding::MakeButton(NControlBinding::kKey, code));
    }
}

void BindPad(NHashedString group, NHashedString control, std::initializer_list<int32_t> buttons)
{
    // A build may code pad buttons by index or by mask bit (see NCaptureRules), so the SDL number
    // is not bound directly.
    const NInputHandler* handler = NInputHandler::GetInstance();
    for (int32_t button : buttons)
        Bind(group, control, NControlBinding::MakeButton(NControlBinding::kControllerButton, handler->PadButtonOf(button)));
}

// Joystick buttons are bound by plain index without translation, the same form CaptureNewInput
// stores for them.
void BindJoystick(NHashedString group, NHashedString control, std::initializer_list<int32_t> buttons)
{
    for (int32_t button : buttons)
        Bind(group, control, NControlBinding::MakeButton(NControlBinding::kJoystickButton, button));
}

// One direction applies to the whole list. Binding the same codes once with -1 and once with 1
// splits each axis between two controls, as NavUp and NavDown do.
void BindAxes(NHashedString group, NHashedString control, std::initializer_list<int32_t> codes, float direction)
{
    for (int32_t code : codes)
        Bind(group, control, NControlBinding::MakeAxis(code, direction));
}

void BindAccept(NHashedString group)
{
    BindKeys(group, FixedName<"Accept">(), {kKeyReturn, kKeyKeypadEnter});
    BindPad(group, FixedName<"Accept">(), {kPadA, kPadStart});
    BindJoystick(group, FixedName<"Accept">(), {1, 9});
}

void BindCancelAndClick(NHashedString group)
{
    BindKeys(group, FixedName<"Cancel">(), {kKeyEscape});
    BindPad(group, FixedName<"Cancel">(), {kPadB});
    BindJoystick(group, FixedName<"Cancel">(), {2});
    // Three separate bindings on one control, so each of these mouse buttons counts as Click.
    for (int32_t button : {0, 1, 2})
        Bind(group, FixedName<"Click">(), NControlBinding::MakeButton(NControlBinding::kMouseButton, button));
}
} // namespace

// Each group is added before the controls that name it, and the engine mark is set last, once all
// five groups have been added.
void CreateEngineControls()
{
    NControlMgr* controls = NControlMgr::GetInstance();
    controls->AddGroup(FixedName<"General">(), true, false, true, false);
    controls->AddControl(FixedName<"General">(), FixedName<"Pause">(), false);

    controls->AddGroup(FixedName<"Utility">(), false, true, true, false);
    controls->AddControl(FixedName<"Utility">(), FixedName<"OpenConsole">(), false);
    controls->AddControl(FixedName<"Utility">(), FixedName<"DeviceRecognition">(), true);

    controls->AddGroup(FixedName<"Menus">(), false, false, true, false);
    for (const NHashedString name :
         {FixedName<"NavUp">(), FixedName<"NavDown">(), FixedName<"NavLeft">(), FixedName<"NavRight">(),
          FixedName<"NavNext">(), FixedName<"Accept">(), FixedName<"Cancel">(), FixedName<"Click">(),
          FixedName<"PrevTab">(), FixedName<"NextTab">(), FixedName<"PageUp">(), FixedName<"PageDown">()})
        controls->AddControl(FixedName<"Menus">(), name, false);

    controls->AddGroup(FixedName<"VisOnly">(), false, false, true, true);
    controls->AddControl(FixedName<"VisOnly">(), FixedName<"PressStart">(), true);

    controls->AddGroup(FixedName<"GameTimeSubs">(), false, false, false, true);
    // These names also exist in Menus, but the group makes them separate controls with bindings of
    // their own.
    for (const NHashedString name : {FixedName<"Accept">(), FixedName<"Cancel">(), FixedName<"Click">()})
        controls->AddControl(FixedName<"GameTimeSubs">(), name, true);

    // A control added to one of these groups needs no change here, but a new engine group must
    // join this list to be marked.
    for (const NHashedString group : {FixedName<"General">(), FixedName<"Utility">(), FixedName<"Menus">(),
                                      FixedName<"VisOnly">(), FixedName<"GameTimeSubs">()})
    {
        if (NControlGroup* engineGroup = controls->GetGroup(group))
            engineGroup->mEngine = 1;
    }
}

// Asks the current bindings rather than a fixed list, so rebinding changes the answer. Pause
// counts as well: with the defaults, Escape qualifies through it just as the grave key does
// through OpenConsole.
bool IsConsoleKey(int32_t keyCode)
{
    const NControlMgr* controls = NControlMgr::GetInstance();
    return controls->IsKeyBound(FixedName<"Utility">(), FixedName<"OpenConsole">(), keyCode) ||
           controls->IsKeyBound(FixedName<"General">(), FixedName<"Pause">(), keyCode);
}

void BindEngineDefaults()
{
    // Any movement of the mouse, either stick, the hat or the main joystick
    // axes, in either direction.
    for (int32_t code : {1, 2, 34, 35, 36, 37, 4, 5, 11, 12, 18, 19, 7, 8, 14, 15, 21, 22, 32, 33})
    {
        // An axis binding carries a single direction, so each code needs two; the 20 codes make 40
        // bindings.
        Bind(FixedName<"Utility">(), FixedName<"DeviceRecognition">(), NControlBinding::MakeAxis(code, 1.0f));
        Bind(FixedName<"Utility">(), FixedName<"DeviceRecognition">(), NControlBinding::MakeAxis(code, -1.0f));
    }

    // Escape is bound again as Cancel in Menus and GameTimeSubs, and the pad's Start and joystick
    // button 9 again as Accept. The overlap is between different groups, so a change here leaves
    // those bindings alone.
    BindKeys(FixedName<"General">(), FixedName<"Pause">(), {kKeyEscape});
    BindPad(FixedName<"General">(), FixedName<"Pause">(), {kPadStart});
    BindJoystick(FixedName<"General">(), FixedName<"Pause">(), {9});

    BindKeys(FixedName<"Utility">(), FixedName<"OpenConsole">(), {kKeyGrave, kKeyLang5});

    BindKeys(FixedName<"Menus">(), FixedName<"NavUp">(), {kKeyW, kKeyUp, kKeyKeypad8});
    BindPad(FixedName<"Menus">(), FixedName<"NavUp">(), {kPadUp});
    // NavUp and NavDown share these three axes and differ only in sign. Up is negative because
    // vertical axes count downwards as positive, so the two signs must stay opposite.
    BindAxes(FixedName<"Menus">(), FixedName<"NavUp">(), {35, 33, 5}, -1.0f);
    BindKeys(FixedName<"Menus">(), FixedName<"NavDown">(), {kKeyS, kKeyDown, kKeyKeypad2});
    BindPad(FixedName<"Menus">(), FixedName<"NavDown">(), {kPadDown});
    BindAxes(FixedName<"Menus">(), FixedName<"NavDown">(), {35, 33, 5}, 1.0f);
    BindKeys(FixedName<"Menus">(), FixedName<"NavLeft">(), {kKeyA, kKeyLeft, kKeyKeypad4});
    BindPad(FixedName<"Menus">(), FixedName<"NavLeft">(), {kPadLeft});
    BindAxes(FixedName<"Menus">(), FixedName<"NavLeft">(), {34, 32, 4}, -1.0f);
    BindKeys(FixedName<"Menus">(), FixedName<"NavRight">(), {kKeyD, kKeyRight, kKeyKeypad6});
    BindPad(FixedName<"Menus">(), FixedName<"NavRight">(), {kPadRight});
    BindAxes(FixedName<"Menus">(), FixedName<"NavRight">(), {34, 32, 4}, 1.0f);
    BindKeys(FixedName<"Menus">(), FixedName<"NavNext">(), {kKeyTab});
    BindAccept(FixedName<"Menus">());
    BindKeys(FixedName<"Menus">(), FixedName<"PrevTab">(), {kKeyQ});
    BindPad(FixedName<"Menus">(), FixedName<"PrevTab">(), {kPadLeftShoulder});
    BindJoystick(FixedName<"Menus">(), FixedName<"PrevTab">(), {4});
    BindKeys(FixedName<"Menus">(), FixedName<"NextTab">(), {kKeyE});
    BindPad(FixedName<"Menus">(), FixedName<"NextTab">(), {kPadRightShoulder});
    BindJoystick(FixedName<"Menus">(), FixedName<"NextTab">(), {5});
    BindKeys(FixedName<"Menus">(), FixedName<"PageUp">(), {kKeyPageUp});
    // The triggers are axes, not buttons, and are bound in the positive direction only, the same
    // sign CapturePad gives them.
    BindAxes(FixedName<"Menus">(), FixedName<"PageUp">(), {NControlBinding::kLeftTrigger}, 1.0f);
    BindJoystick(FixedName<"Menus">(), FixedName<"PageUp">(), {6});
    BindKeys(FixedName<"Menus">(), FixedName<"PageDown">(), {kKeyPageDown});
    BindAxes(FixedName<"Menus">(), FixedName<"PageDown">(), {NControlBinding::kRightTrigger}, 1.0f);
    BindJoystick(FixedName<"Menus">(), FixedName<"PageDown">(), {7});

    // Narrower than Accept, which also takes the keypad's Enter, the pad's Start and joystick
    // button 9.
    BindKeys(FixedName<"VisOnly">(), FixedName<"PressStart">(), {kKeyReturn});
    BindPad(FixedName<"VisOnly">(), FixedName<"PressStart">(), {kPadA});
    BindJoystick(FixedName<"VisOnly">(), FixedName<"PressStart">(), {1});

    BindCancelAndClick(FixedName<"Menus">());
    // GameTimeSubs gets the same Accept, Cancel and Click inputs as Menus through the shared
    // helpers, so an edit to a helper changes both groups.
    BindAccept(FixedName<"GameTimeSubs">());
    BindCancelAndClick(FixedName<"GameTimeSubs">());
}

// Loads the device translations, then the bindings at path. When ReadBindings finds none, the
// application's default table is used instead (see NControlAppServices), so the controls should
// already have been created.
void LoadEngineControlBindings(const char* path)
{
    NDefNode root;
    // The handler supplies the name without its extension: "pads" would load "pads.ndd".
    root.LoadFile(FormatTempString("%s.ndd", NInputHandler::GetInstance()->GetTranslationsName()));
    NDeviceTranslations::GetInstance()->Load(root);
    NControlMgr::GetInstance()->ReadBindings(path);
}
