/*
 * Lays out the pause buttons and acts on the selected one when Accept arrives. Resume closes the
 * menu and Options opens another on top. Title only builds a question, and leaving the game
 * happens in OnConfirmTitle, run as its yes callback. Demo mode decides both the layout and how
 * the title menu is opened.
 */
#include "ui/PauseMenu.h"

#include "app/EngineSettings.h"
#include "app/NAppFlow.h"
#include "ui/ConfirmationMenu.h"
#include "ui/NMenuItem.h"
#include "ui/NMenuMgr.h"
#include "ui/StockMenuItems.h"

namespace
{
constexpr NFixedNameGetter kSection = FixedName<"PauseMenu">;

bool IsDemoMode()
{
    return EngineSettings::kDemoMode.Get();
}
} // namespace

PauseMenu::PauseMenu()
{
    const bool demo = IsDemoMode();
    AddMenuButton(*this, kSection(), FixedName<"Resume">(), 512.0f, 328.0f);
    if (!demo)
        AddMenuButton(*this, kSection(), FixedName<"Options">(), 512.0f, 384.0f);
    // Without Options, Title moves up into its row, so the buttons stay 56 units apart: 328 and
    // 384 in place of 328, 384 and 440.
    AddMenuButton(*this, kSection(), FixedName<"Title">(), 512.0f, demo ? 384.0f : 440.0f);
    AddUnderlay(80.0f, 64.0f);
}

void PauseMenu::HandleInput(int32_t message, const NMenuPointerEvent* pointer)
{
    // The base class goes first and the selection is read afterwards, so a selection changed by
    // this same message is the one that counts.
    NMenu::HandleInput(message, pointer);
    const NMenuItem* selected = GetSelectedItem();
    if (message != kMenuAccept || !selected)
        return;
    NAppFlow* game = NAppFlow::Get();
    NMenuMgr* manager = NMenuMgr::GetInstance();
    if (selected->mId == FixedName<"Resume">())
    {
        manager->CloseMenu();
    }
    else if (selected->mId == FixedName<"Options">())
    {
        if (game)
            manager->OpenMenu(game->CreateOptionsMenu());
    }
    else if (selected->mId == FixedName<"Title">() && game)
    {
        NString text = GetMenuText(kSection(), FixedName<"ConfirmReset">());
        const NString extra = game->GetPauseMenuExtraText();
        if (!extra.IsEmpty())
            text = text + "\n\n" + extra;
        ConfirmationMenu* confirmation = game->CreateConfirmationMenu(false);
        // With no menu to ask the question, the choice is dropped and play is not left
        // unconfirmed.
        if (!confirmation)
            return;
        confirmation->SetMessage(text);
        confirmation->mUserData = this;
        confirmation->mOnYes = &PauseMenu::OnConfirmTitle;
        manager->OpenMenu(confirmation);
    }
}

void PauseMenu::OnConfirmTitle(void*)
{
    const bool demo = IsDemoMode();
    NAppFlow* game = NAppFlow::Get();
    NMenuMgr* manager = NMenuMgr::GetInstance();
    if (game)
        game->LeaveGame(true);
    // Has to come before the title menu is opened, or that menu would be closed along with the
    // rest.
    manager->CloseAll(NMenuMgr::kBack);
    if (game)
        manager->OpenMenu(game->CreateTitleMenu(!demo));
    if (!demo)
        manager->SkipEntryEffects();
}
