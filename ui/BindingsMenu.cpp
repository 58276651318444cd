/*
 * Waits for one new input and stores it for a control. The constructor turns capture mode on,
 * restarts the input handler and shows the instruction; the frame messages then poll for Escape,
 * Backspace or a new input, and the first one found sets mDone and closes the menu. The destructor
 * turns capture mode off again.
 */
#include "ui/BindingsMenu.h"

#include "app/KeyCodes.h"
#include "app/NAppFlow.h"
#include "input/NControlBinding.h"
#include "input/NControlMgr.h"
#include "input/NDeviceTranslations.h"
#include "input/NInputHandler.h"
#include "ui/NLocMgr.h"
#include "ui/NMenuItem.h"
#include "ui/NMenuMgr.h"
#include "ui/StockMenuItems.h"

namespace
{
constexpr NFixedNameGetter kSection = FixedName<"BindingsMenu">;

void SetCapturing(bool capturing)
{
    if (NAppFlow* game = NAppFlow::Get())
        game->SetInputCaptureMenuOpen(capturing);
}

// The instruction with the control's name in place of its "%s". The text
// comes from the string files, so it is never given to printf: only the
// first "%s" takes the name, and "%%" reads as "%".
NString FillInstruction(const NString& format, const NString& name)
{
    // With "Hold %s for 50%%" and the name "Jump", at is 5, the text before is "Hold " and the
    // text after starts at byte 7, giving "Hold Jump for 50%".
    const int at = format.Find(NString("%s"));
    if (at < 0)
        return format.Replace(NString("%%"), NString("%"));
    // The halves are unescaped before the name goes in, so percent signs in the name itself stay
    // as they are.
    const NString before = format.Left(at).Replace(NString("%%"), NString("%"));
    const NString after = format.Mid(at + 2, format.GetByteLength() - at - 2).Replace(NString("%%"), NString("%"));
    return before + name + after;
}
} // namespace

BindingsMenu::BindingsMenu(NHashedString groupId, NHashedString controlId) : mGroupId(groupId), mControlId(controlId)
{
    SetCapturing(true);
    if (NAppFlow* app = NAppFlow::Get())
        app->RestartInput();
    // The new handler starts from empty snapshots: read the devices twice so
    // that a key still held from choosing the control (Accept) is not new.
    NInputHandler* input = NInputHandler::GetInstance();
    input->Poll(0.0f);
    input->Poll(0.0f);
    mCancelLocked = true;

    const NControlGroup* group = NControlMgr::GetInstance()->GetGroup(groupId);
    // A group that is not found takes its control names from Controls.
    const NHashedString file = group && group->mEngine ? FixedName<"EngineControls">() : FixedName<"Controls">();
    const NString name = NLocMgr::GetInstance()->GetString(file, groupId, controlId);
    const NString text = FillInstruction(GetMenuText(kSection(), FixedName<"HowTo">()), name).ExpandNewlineEscapes();
    AddItem(new NMenuItem(text, 512.0f, 128.0f, 2, NMenuMgr::GetMenuFont(), GetMenuTextScale(1.0f), gNullNameId));
    AddUnderlay(80.0f, 64.0f);
}

BindingsMenu::~BindingsMenu()
{
    // Done here rather than at each CloseMenu call, so capture mode ends however the menu goes
    // away.
    SetCapturing(false);
}

NControlBinding BindingsMenu::NormaliseCapturedBinding(const NControlBinding& captured)
{
    const NDeviceTranslationSet& device = NDeviceTranslations::GetInstance()->GetActiveDevice();
    for (const NDeviceTranslation& row : device.mRows)
    {
        // Differs is negated, so this is a match. Where several rows match, the first one wins; an
        // input without a row is kept as captured.
        if (!NControlBinding::Differs(row.mNewInput, captured))
            return row.mDefaultInput;
    }
    return captured;
}

void BindingsMenu::HandleInput(int32_t message, const NMenuPointerEvent* pointer)
{
    NMenu::HandleInput(message, pointer);
    if (message == kMenuOpened)
    {
        SelectItem(0);
        return;
    }
    // Devices are examined once per frame message. After mDone, frames that still arrive while the
    // menu closes must not bind a second input.
    if (message != kMenuFrame || mDone)
        return;
    const NInputHandler* input = NInputHandler::GetInstance();
    NMenuMgr* manager = NMenuMgr::GetInstance();
    if (input->IsKeyPressed(input->KeyCodeOf(kKeyEscape)))
    {
        mDone = true;
        manager->CloseMenu();
        return;
    }
    if (input->IsKeyPressed(input->KeyCodeOf(kKeyBackspace)))
    {
        mDone = true;
        NControlMgr::GetInstance()->ClearBindings(mGroupId, mControlId);
        manager->CloseMenu();
        return;
    }
    NControlBinding captured;
    // Nothing new in this frame: stay open and try again in the next.
    if (!input->CaptureNewInput(captured))
        return;
    mDone = true;
    // Bind comes before CloseMenu, while the menu and its ids certainly still exist.
    NControlMgr::GetInstance()->Bind(mGroupId, mControlId, NormaliseCapturedBinding(captured));
    manager->CloseMenu();
}
